/*
 * Lets the user choose how a run saves, names and cleans its texts, and starts that run. The
 * constructor builds the controls, sets the flag defaults and applies the lock rules once; from
 * then on the controls themselves hold the choices, with no second copy to keep in step. Mode,
 * Naming and Flags read them out on demand. GroupBoxContentClick passes the flags through
 * ApplyLockRules and writes two of them back, whether a check box or the event filter set it off.
 * Start hides the window and hands control to FormRun.
 */
#include "TFormADRun.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "Shell.h"
#include "TFormRun.h"

namespace karvolin {
namespace {

// T needs a constructor taking a text and a parent. Parent owns the control and is the origin of
// its position: RadioButtonSaveAdd at 8, 16 in GroupBoxSave at 8, 8 lands at 16, 24 of the window.
template <typename T>
T* Make(const QString& Caption, const char* Name, int Left, int Top, int Width, int Height,
        QWidget* Parent) {
  auto* control = new T(Caption, Parent);
  control->setObjectName(Name);
  control->setGeometry(Left, Top, Width, Height);
  return control;
}

}  // namespace

TFormADRun::TFormADRun(Shell& App) : QWidget(nullptr), app_(App) {
  setObjectName("FormADRun");
  setWindowTitle(QStringLiteral("高级定制处理"));
  setWindowIcon(AppIcon());
  // System menu only: no minimize or maximize box; not resizable.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  // Controls sit at fixed pixels with no layout to move them: the lowest group ends at 232 + 121 =
  // 353 and the buttons span 360 to 385, so a new row needs a taller window.
  setFixedSize(264, 392);
  move(458, 155);

  GroupBoxSave =
      Make<QGroupBox>(QStringLiteral("保存文件方式"), "GroupBoxSave", 8, 8, 249, 105, this);
  // Radio buttons of one parent exclude each other, so the saving and naming groups each keep
  // their own choice. With the window as common parent, picking a name rule would clear the saving
  // mode.
  RadioButtonSaveAdd = Make<QRadioButton>(QStringLiteral("合并处理，把多个文件合并成一个文件"),
                                          "RadioButtonSaveAdd", 8, 16, 225, 25, GroupBoxSave);
  RadioButtonSaveBatch = Make<QRadioButton>(QStringLiteral("批量处理，把多个文件分别保存"),
                                            "RadioButtonSaveBatch", 8, 40, 225, 25, GroupBoxSave);
  RadioButtonSaveEdit = Make<QRadioButton>(QStringLiteral("处理编辑窗口下的文本"),
                                           "RadioButtonSaveEdit", 8, 64, 225, 25, GroupBoxSave);
  RadioButtonSaveAdd->setChecked(true);

  GroupBoxName =
      Make<QGroupBox>(QStringLiteral("保存文件命名规则"), "GroupBoxName", 8, 120, 249, 105, this);
  RadioButtonNameFile = Make<QRadioButton>(QStringLiteral("原文件名，扩展名改为.TXT"),
                                           "RadioButtonNameFile", 8, 24, 169, 17, GroupBoxName);
  RadioButtonNameTitle = Make<QRadioButton>(QStringLiteral("用标题作为文件名"),
                                            "RadioButtonNameTitle", 8, 48, 161, 17, GroupBoxName);
  RadioButtonNameLine = Make<QRadioButton>(QStringLiteral("用文章第一行作为文件名"),
                                           "RadioButtonNameLine", 8, 72, 161, 17, GroupBoxName);
  RadioButtonNameLine->setChecked(true);

  GroupBoxContent =
      Make<QGroupBox>(QStringLiteral("处理内容"), "GroupBoxContent", 8, 232, 249, 121, this);
  // The starting check marks come from a default-constructed ProcessingFlags, so a default changed
  // there shows up here too.
  const ProcessingFlags defaults;
  CheckBoxDelLnSP = Make<QCheckBox>(QStringLiteral("删除行首空格"), "CheckBoxDelLnSP", 12, 24, 97,
                                    17, GroupBoxContent);
  CheckBoxAddLnSP = Make<QCheckBox>(QStringLiteral("行首增加空格"), "CheckBoxAddLnSP", 116, 24, 101,
                                    17, GroupBoxContent);
  CheckBoxSegment = Make<QCheckBox>(QStringLiteral("增加段间距"), "CheckBoxSegment", 12, 48, 93, 17,
                                    GroupBoxContent);
  CheckBoxTitle = Make<QCheckBox>(QStringLiteral("保留网页标题"), "CheckBoxTitle", 116, 48, 100, 17,
                                  GroupBoxContent);
  CheckBoxLink = Make<QCheckBox>(QStringLiteral("删除链接内容"), "CheckBoxLink", 12, 72, 93, 17,
                                 GroupBoxContent);
  CheckBoxChap = Make<QCheckBox>(QStringLiteral("智能分段"), "CheckBoxChap", 116, 72, 101, 17,
                                 GroupBoxContent);
  CheckBoxDelX = Make<QCheckBox>(QStringLiteral("删除无用信息"), "CheckBoxDelX", 12, 96, 93, 17,
                                 GroupBoxContent);
  CheckBoxDelAllSP = Make<QCheckBox>(QStringLiteral("删除全部空格"), "CheckBoxDelAllSP", 116, 96,
                                     101, 17, GroupBoxContent);
  // All eight boxes must exist and hold their defaults before the rules are applied below, because
  // Flags reads every one of them.
  CheckBoxDelLnSP->setChecked(defaults.CheckBoxDelLnSP);
  CheckBoxAddLnSP->setChecked(defaults.CheckBoxAddLnSP);
  CheckBoxSegment->setChecked(defaults.CheckBoxSegment);
  CheckBoxTitle->setChecked(defaults.CheckBoxTitle);
  CheckBoxLink->setChecked(defaults.CheckBoxLink);
  CheckBoxChap->setChecked(defaults.CheckBoxChap);
  CheckBoxDelX->setChecked(defaults.CheckBoxDelX);
  CheckBoxDelAllSP->setChecked(defaults.CheckBoxDelAllSP);
  // The initial states satisfy the lock rules; applying them sets the enabled states.
  GroupBoxContentClick();

  // Only a click of the user's on these two boxes, or on the free area of the group, applies
  // the rules; turning a box on from within the rules gives the same result again.
  connect(CheckBoxSegment, &QCheckBox::clicked, this, &TFormADRun::GroupBoxContentClick);
  connect(CheckBoxAddLnSP, &QCheckBox::clicked, this, &TFormADRun::GroupBoxContentClick);
  // A group box that is not checkable emits no clicked signal, so clicks on its free area are
  // caught by eventFilter.
  GroupBoxContent->installEventFilter(this);

  ButtonStart = Make<QPushButton>(QStringLiteral("开始"), "ButtonStart", 128, 360, 57, 25, this);
  ButtonClose = Make<QPushButton>(QStringLiteral("关闭"), "ButtonClose", 200, 360, 57, 25, this);
  connect(ButtonStart, &QPushButton::clicked, this, &TFormADRun::ButtonStartClick);
  connect(ButtonClose, &QPushButton::clicked, this, &TFormADRun::ButtonCloseClick);
}

// Merge is the fallback when neither other button is checked, which agrees with the button the
// constructor checks.
OutputMode TFormADRun::Mode() const {
  if (RadioButtonSaveBatch->isChecked()) return OutputMode::Batch;
  if (RadioButtonSaveEdit->isChecked()) return OutputMode::Edit;
  return OutputMode::Merge;
}

NamingRule TFormADRun::Naming() const {
  if (RadioButtonNameFile->isChecked()) return NamingRule::InputName;
  if (RadioButtonNameTitle->isChecked()) return NamingRule::Title;
  return NamingRule::FirstLine;
}

// Reads the check marks regardless of whether a box is enabled, so a box disabled by a lock still
// counts as it is shown.
ProcessingFlags TFormADRun::Flags() const {
  ProcessingFlags flags;
  flags.CheckBoxDelLnSP = CheckBoxDelLnSP->isChecked();
  flags.CheckBoxSegment = CheckBoxSegment->isChecked();
  flags.CheckBoxAddLnSP = CheckBoxAddLnSP->isChecked();
  flags.CheckBoxTitle = CheckBoxTitle->isChecked();
  flags.CheckBoxLink = CheckBoxLink->isChecked();
  flags.CheckBoxChap = CheckBoxChap->isChecked();
  flags.CheckBoxDelX = CheckBoxDelX->isChecked();
  flags.CheckBoxDelAllSP = CheckBoxDelAllSP->isChecked();
  return flags;
}

// Brings the two leading-space boxes in line with the lock rules. The local flags go into
// ApplyLockRules and are read back after it; the other six boxes are left untouched.
void TFormADRun::GroupBoxContentClick() {
  ProcessingFlags flags = Flags();
  const FlagLocks locks = ApplyLockRules(flags);
  // setChecked emits toggled but not clicked, so writing the result back cannot call this slot
  // again.
  CheckBoxAddLnSP->setChecked(flags.CheckBoxAddLnSP);
  CheckBoxAddLnSP->setEnabled(!locks.AddLnSPLocked);
  CheckBoxDelLnSP->setChecked(flags.CheckBoxDelLnSP);
  CheckBoxDelLnSP->setEnabled(!locks.DelLnSPLocked);
}

void TFormADRun::ButtonStartClick() {
  hide();
  // FormRun is looked up at the click, not in the constructor, so it must be set by the time Start
  // can be pressed.
  app_.FormRun->NStartRunClick();
}

void TFormADRun::ButtonCloseClick() {
  hide();
}

// The type is tested before the cast, as other kinds of event are not QMouseEvent objects. The
// event is passed on rather than consumed, so the group box still handles it.
bool TFormADRun::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == GroupBoxContent && Event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    GroupBoxContentClick();
  }
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace karvolin
