// The details window: the log of the runs, a progress bar, "清除" and "关闭". It is the
// LogSink through which a run reports.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>

#include "Ports.h"

class QProgressBar;
class QPushButton;

namespace karvolin {

namespace platform {
class GbkEdit;
}
class Shell;

class TFormProX : public QWidget, public LogSink {
  Q_OBJECT

 public:
  explicit TFormProX(Shell& App);

  // LogSink
  void Show() override;
  void AddLine(std::string_view Line) override;
  void ReplaceText(std::string_view Text) override;
  void Clear() override;
  void SetProgressMax(std::int32_t Max) override;
  void SetProgressPosition(std::int32_t Position) override;
  void StepProgress() override;

  // The log as GBK bytes, each line ended by CR LF.
  [[nodiscard]] std::string LogText() const;

  platform::GbkEdit* Memo1;
  QProgressBar* ProgressBar1;
  QPushButton* Button1;
  QPushButton* Button2;

 public slots:
  void Button1Click();
  void Button2Click();

 private:
  void RepaintProgress();
};

}  // namespace karvolin
