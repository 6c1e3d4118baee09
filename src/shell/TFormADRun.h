// The custom-processing window: output mode, naming rule and the eight flags, with the rules
// by which some flags lock others, and the Start and Close buttons.
#pragma once

#include <QWidget>

#include "ProcessingOptions.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace karvolin {

class Shell;

class TFormADRun : public QWidget {
  Q_OBJECT

 public:
  explicit TFormADRun(Shell& App);

  // The options as the controls hold them (a locked flag counts as on).
  [[nodiscard]] OutputMode Mode() const;
  [[nodiscard]] NamingRule Naming() const;
  [[nodiscard]] ProcessingFlags Flags() const;

  QGroupBox* GroupBoxSave;
  QRadioButton* RadioButtonSaveAdd;
  QRadioButton* RadioButtonSaveBatch;
  QRadioButton* RadioButtonSaveEdit;
  QGroupBox* GroupBoxName;
  QRadioButton* RadioButtonNameFile;
  QRadioButton* RadioButtonNameTitle;
  QRadioButton* RadioButtonNameLine;
  QGroupBox* GroupBoxContent;
  QCheckBox* CheckBoxDelLnSP;
  QCheckBox* CheckBoxAddLnSP;
  QCheckBox* CheckBoxSegment;
  QCheckBox* CheckBoxTitle;
  QCheckBox* CheckBoxLink;
  QCheckBox* CheckBoxChap;
  QCheckBox* CheckBoxDelX;
  QCheckBox* CheckBoxDelAllSP;
  QPushButton* ButtonStart;
  QPushButton* ButtonClose;

 public slots:
  void GroupBoxContentClick();
  void ButtonStartClick();
  void ButtonCloseClick();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  Shell& app_;
};

}  // namespace karvolin
