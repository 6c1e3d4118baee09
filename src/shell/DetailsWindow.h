// The details window: the log of the runs, a progress bar, "清除" and "关闭". It is the
// RunObserver that shows a run as it goes.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "processing/run/RunObserver.h"
#include "processing/storage/BatchSave.h"
#include "processing/storage/FileSystemPort.h"

class QProgressBar;
class QPushButton;

namespace karvolin {

namespace platform {
class GbkEdit;
}
class Shell;

class DetailsWindow : public QWidget, public RunObserver {
  Q_OBJECT

 public:
  // owner: the editor window, whose window it is.
  DetailsWindow(Shell& app, QWidget* owner);

  // RunObserver
  void Show() override;
  void AddLine(std::string_view line) override;
  void SetProgressMax(std::int32_t max) override;
  void SetProgressPosition(std::int32_t position) override;
  void StepProgress() override;

  // The log becomes Text (GBK).
  void ReplaceText(std::string_view text);
  // The log becomes empty.
  void Clear();
  // After a batch run's own lines: an empty line, then each saved name ("已保存：") and where
  // a file it replaced went. Nothing when nothing was saved.
  void ShowSavedFiles(const std::vector<SavedResult>& saved);

  // The log as GBK bytes, each line ended by CR LF.
  [[nodiscard]] std::string LogText() const;

  platform::GbkEdit* logView;
  QProgressBar* progressBar;
  QPushButton* clearButton;
  QPushButton* closeButton;

 public slots:
  void ClearLog();
  void CloseWindow();

 private:
  void RepaintProgress();

  Shell& app_;
};

}  // namespace karvolin
