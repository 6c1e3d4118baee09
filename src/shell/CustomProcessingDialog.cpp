#include "shell/CustomProcessingDialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "shell/EditorWindow.h"
#include "shell/Shell.h"

namespace karvolin {
namespace {

template <typename T>
T* Make(const QString& caption, const char* name, int left, int top, int width, int height,
        QWidget* parent) {
  auto* control = new T(caption, parent);
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  return control;
}

}  // namespace

CustomProcessingDialog::CustomProcessingDialog(Shell& app) : QWidget(nullptr), app_(app) {
  setObjectName("customProcessingDialog");
  setWindowTitle(QStringLiteral("高级定制处理"));
  setWindowIcon(AppIcon());
  // System menu only: no minimize or maximize box; not resizable.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  setFixedSize(264, 392);
  move(458, 155);

  outputModeGroup =
      Make<QGroupBox>(QStringLiteral("保存文件方式"), "outputModeGroup", 8, 8, 249, 105, this);
  mergeButton = Make<QRadioButton>(QStringLiteral("合并处理，把多个文件合并成一个文件"),
                                   "mergeButton", 8, 16, 225, 25, outputModeGroup);
  batchButton = Make<QRadioButton>(QStringLiteral("批量处理，把多个文件分别保存"), "batchButton", 8,
                                   40, 225, 25, outputModeGroup);
  editButton = Make<QRadioButton>(QStringLiteral("处理编辑窗口下的文本"), "editButton", 8, 64, 225,
                                  25, outputModeGroup);
  mergeButton->setChecked(true);

  namingRuleGroup = Make<QGroupBox>(QStringLiteral("保存文件命名规则"), "namingRuleGroup", 8, 120,
                                    249, 105, this);
  nameFromFileButton = Make<QRadioButton>(QStringLiteral("原文件名，扩展名改为.TXT"),
                                          "nameFromFileButton", 8, 24, 169, 17, namingRuleGroup);
  nameFromTitleButton = Make<QRadioButton>(QStringLiteral("用标题作为文件名"),
                                           "nameFromTitleButton", 8, 48, 161, 17, namingRuleGroup);
  nameFromLineButton = Make<QRadioButton>(QStringLiteral("用文章第一行作为文件名"),
                                          "nameFromLineButton", 8, 72, 161, 17, namingRuleGroup);
  nameFromLineButton->setChecked(true);

  flagsGroup = Make<QGroupBox>(QStringLiteral("处理内容"), "flagsGroup", 8, 232, 249, 121, this);
  const ProcessingFlags defaults;
  deleteLineSpacesBox = Make<QCheckBox>(QStringLiteral("删除行首空格"), "deleteLineSpacesBox", 12,
                                        24, 97, 17, flagsGroup);
  indentBox =
      Make<QCheckBox>(QStringLiteral("行首增加空格"), "indentBox", 116, 24, 101, 17, flagsGroup);
  blankLineBox =
      Make<QCheckBox>(QStringLiteral("增加段间距"), "blankLineBox", 12, 48, 93, 17, flagsGroup);
  keepTitleBox =
      Make<QCheckBox>(QStringLiteral("保留网页标题"), "keepTitleBox", 116, 48, 100, 17, flagsGroup);
  deleteLinksBox =
      Make<QCheckBox>(QStringLiteral("删除链接内容"), "deleteLinksBox", 12, 72, 93, 17, flagsGroup);
  smartParagraphsBox = Make<QCheckBox>(QStringLiteral("智能分段"), "smartParagraphsBox", 116, 72,
                                       101, 17, flagsGroup);
  deleteUselessBox = Make<QCheckBox>(QStringLiteral("删除无用信息"), "deleteUselessBox", 12, 96, 93,
                                     17, flagsGroup);
  deleteAllSpacesBox = Make<QCheckBox>(QStringLiteral("删除全部空格"), "deleteAllSpacesBox", 116,
                                       96, 101, 17, flagsGroup);
  deleteLineSpacesBox->setChecked(defaults.deleteLineSpaces);
  indentBox->setChecked(defaults.indent);
  blankLineBox->setChecked(defaults.blankLine);
  keepTitleBox->setChecked(defaults.keepTitle);
  deleteLinksBox->setChecked(defaults.deleteLinks);
  smartParagraphsBox->setChecked(defaults.smartParagraphs);
  deleteUselessBox->setChecked(defaults.deleteUseless);
  deleteAllSpacesBox->setChecked(defaults.deleteAllSpaces);
  // The initial states satisfy the lock rules; applying them sets the enabled states.
  ApplyFlagLocks();

  // Only a click of the user's on these two boxes, or on the free area of the group, applies
  // the rules; turning a box on from within the rules gives the same result again.
  connect(blankLineBox, &QCheckBox::clicked, this, &CustomProcessingDialog::ApplyFlagLocks);
  connect(indentBox, &QCheckBox::clicked, this, &CustomProcessingDialog::ApplyFlagLocks);
  flagsGroup->installEventFilter(this);

  startButton = Make<QPushButton>(QStringLiteral("开始"), "startButton", 128, 360, 57, 25, this);
  closeButton = Make<QPushButton>(QStringLiteral("关闭"), "closeButton", 200, 360, 57, 25, this);
  connect(startButton, &QPushButton::clicked, this, &CustomProcessingDialog::Start);
  connect(closeButton, &QPushButton::clicked, this, &CustomProcessingDialog::CloseWindow);
}

OutputMode CustomProcessingDialog::Mode() const {
  if (batchButton->isChecked()) return OutputMode::Batch;
  if (editButton->isChecked()) return OutputMode::Edit;
  return OutputMode::Merge;
}

NamingRule CustomProcessingDialog::Naming() const {
  if (nameFromFileButton->isChecked()) return NamingRule::InputName;
  if (nameFromTitleButton->isChecked()) return NamingRule::Title;
  return NamingRule::FirstLine;
}

ProcessingFlags CustomProcessingDialog::Flags() const {
  ProcessingFlags flags;
  flags.deleteLineSpaces = deleteLineSpacesBox->isChecked();
  flags.blankLine = blankLineBox->isChecked();
  flags.indent = indentBox->isChecked();
  flags.keepTitle = keepTitleBox->isChecked();
  flags.deleteLinks = deleteLinksBox->isChecked();
  flags.smartParagraphs = smartParagraphsBox->isChecked();
  flags.deleteUseless = deleteUselessBox->isChecked();
  flags.deleteAllSpaces = deleteAllSpacesBox->isChecked();
  return flags;
}

void CustomProcessingDialog::ApplyFlagLocks() {
  ProcessingFlags flags = Flags();
  const FlagLocks locks = ApplyLockRules(flags);
  indentBox->setChecked(flags.indent);
  indentBox->setEnabled(!locks.indentLocked);
  deleteLineSpacesBox->setChecked(flags.deleteLineSpaces);
  deleteLineSpacesBox->setEnabled(!locks.deleteLineSpacesLocked);
}

void CustomProcessingDialog::Start() {
  hide();
  app_.editorWindow->QuickRun();
}

void CustomProcessingDialog::CloseWindow() {
  hide();
}

bool CustomProcessingDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == flagsGroup && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    ApplyFlagLocks();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace karvolin
