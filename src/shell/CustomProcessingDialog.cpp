#include "shell/CustomProcessingDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include <initializer_list>

#include "shell/Shell.h"
#include "shell/SystemPaths.h"
#include "shell/WindowParts.h"

namespace karvolin {
namespace {

constexpr char16_t FolderCaptionText[] = u"结果保存在：";

QString FolderCaption() {
  return QString::fromUtf16(FolderCaptionText);
}

}  // namespace

CustomProcessingDialog::CustomProcessingDialog(Shell& app) : QWidget(nullptr), app_(app) {
  // System menu only: no minimize or maximize box; its size follows its captions.
  DressWindow(*this, "customProcessingDialog", QStringLiteral("高级定制处理"),
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  outputModeGroup = Named(new QGroupBox(QStringLiteral("保存文件方式"), this), "outputModeGroup");
  mergeButton =
      Named(new QRadioButton(QStringLiteral("合并处理，把多个文件合并成一个文件"), outputModeGroup),
            "mergeButton");
  batchButton =
      Named(new QRadioButton(QStringLiteral("批量处理，把多个文件分别保存"), outputModeGroup),
            "batchButton");
  editButton = Named(new QRadioButton(QStringLiteral("处理编辑窗口下的文本"), outputModeGroup),
                     "editButton");
  epubBox =
      Named(new QCheckBox(QStringLiteral("保存为电子书（EPUB）(&E)"), outputModeGroup), "epubBox");
  epubBox->setToolTip(
      QStringLiteral("批量处理时把每个文件保存为一本 EPUB 电子书（.epub），章节标题成为目录。"));
  mergeButton->setChecked(true);
  // The book choice belongs to the batch: it stands under it, indented as far as the radio
  // buttons' captions, and is greyed while another mode is chosen. Its four rows go without gaps
  // between them, so the window stays low enough for a small screen at scale 2.
  auto* saveLayout = new QVBoxLayout(outputModeGroup);
  saveLayout->setSpacing(0);
  saveLayout->addWidget(mergeButton);
  saveLayout->addWidget(batchButton);
  auto* bookRow = new QHBoxLayout;
  const QStyle& look = *batchButton->style();
  bookRow->addSpacing(look.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, batchButton) +
                      look.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, batchButton));
  bookRow->addWidget(epubBox);
  saveLayout->addLayout(bookRow);
  saveLayout->addWidget(editButton);
  connect(batchButton, &QRadioButton::toggled, epubBox, &QCheckBox::setEnabled);

  namingRuleGroup =
      Named(new QGroupBox(QStringLiteral("保存文件命名规则"), this), "namingRuleGroup");
  nameFromFileButton =
      Named(new QRadioButton(QStringLiteral("原文件名，扩展名改为.TXT"), namingRuleGroup),
            "nameFromFileButton");
  nameFromTitleButton = Named(new QRadioButton(QStringLiteral("用标题作为文件名"), namingRuleGroup),
                              "nameFromTitleButton");
  nameFromLineButton =
      Named(new QRadioButton(QStringLiteral("用文章第一行作为文件名"), namingRuleGroup),
            "nameFromLineButton");
  nameFromLineButton->setChecked(true);
  auto* nameLayout = new QVBoxLayout(namingRuleGroup);
  for (QWidget* radio : {nameFromFileButton, nameFromTitleButton, nameFromLineButton}) {
    nameLayout->addWidget(radio);
  }

  flagsGroup = Named(new QGroupBox(QStringLiteral("处理内容"), this), "flagsGroup");
  mainContentBox = MainContentBox(flagsGroup);
  // The boxes are made row by row as they are read, the order Tab follows.
  deleteLineSpacesBox =
      Named(new QCheckBox(QStringLiteral("删除行首空格"), flagsGroup), "deleteLineSpacesBox");
  indentBox = Named(new QCheckBox(QStringLiteral("行首增加空格"), flagsGroup), "indentBox");
  blankLineBox = Named(new QCheckBox(QStringLiteral("增加段间距"), flagsGroup), "blankLineBox");
  keepTitleBox = Named(new QCheckBox(QStringLiteral("保留网页标题"), flagsGroup), "keepTitleBox");
  findChaptersBox =
      Named(new QCheckBox(QStringLiteral("识别章节标题"), flagsGroup), "findChaptersBox");
  findChaptersBox->setToolTip(
      QStringLiteral("识别“第一章”“第一回”“序章”“番外”“Chapter 1”等章节标题：标题单独成行、不缩进，"
                     "前面空一行；处理明细列出章节。"));
  deleteLinksBox =
      Named(new QCheckBox(QStringLiteral("删除链接内容"), flagsGroup), "deleteLinksBox");
  smartParagraphsBox =
      Named(new QCheckBox(QStringLiteral("智能分段"), flagsGroup), "smartParagraphsBox");
  repairParagraphsBox =
      Named(new QCheckBox(QStringLiteral("按行宽修复段落"), flagsGroup), "repairParagraphsBox");
  repairParagraphsBox->setToolTip(
      QStringLiteral("按文本自身的固定行宽把被折断的行接回段落（适合从电子书网站保存的小说），"
                     "代替智能分段；没有固定行宽的文本保持原样。"));
  deleteUselessBox =
      Named(new QCheckBox(QStringLiteral("删除无用信息"), flagsGroup), "deleteUselessBox");
  deleteAllSpacesBox =
      Named(new QCheckBox(QStringLiteral("删除全部空格"), flagsGroup), "deleteAllSpacesBox");
  deleteAdLinesBox =
      Named(new QCheckBox(QStringLiteral("删除广告行"), flagsGroup), "deleteAdLinesBox");
  deleteAdLinesBox->setToolTip(
      QStringLiteral("删除小说网站插入正文的广告行（如“本章未完，请点击下一页继续阅读”、网址），"
                     "以及含有“处理设置”中自定义词语的行；其他内容不会被删除。"));
  // What part of a page is converted comes before how it is formatted: the main-content box
  // heads the group on a row of its own. Below it two columns, read row by row as before: left
  // column first in each row.
  auto* contentLayout = new QGridLayout(flagsGroup);
  contentLayout->addWidget(mainContentBox, 0, 0, 1, 2);
  QCheckBox* const columns[4][2] = {{deleteLineSpacesBox, indentBox},
                                    {blankLineBox, keepTitleBox},
                                    {deleteLinksBox, smartParagraphsBox},
                                    {deleteUselessBox, deleteAllSpacesBox}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 2; ++column) {
      contentLayout->addWidget(columns[row][column], row + 1, column);
    }
  }
  // The long-text choices make a third column, each beside the flag it is closest to: chapter
  // headings beside the page title, repair in place of smart paragraphs, ad lines beside the
  // other deletion of clutter. The window grows no higher.
  contentLayout->addWidget(findChaptersBox, 2, 2);
  contentLayout->addWidget(repairParagraphsBox, 3, 2);
  contentLayout->addWidget(deleteAdLinesBox, 4, 2);
  SetOptions(ProcessingOptions());

  // Only a click of the user's on these three boxes, or on the free area of the group, applies
  // the rules; turning a box on from within the rules gives the same result again.
  connect(blankLineBox, &QCheckBox::clicked, this, &CustomProcessingDialog::ApplyFlagLocks);
  connect(indentBox, &QCheckBox::clicked, this, &CustomProcessingDialog::ApplyFlagLocks);
  connect(repairParagraphsBox, &QCheckBox::clicked, this, &CustomProcessingDialog::ApplyFlagLocks);
  flagsGroup->installEventFilter(this);
  // Every change of a choice, by the user or by the lock rules, reaches the Shell.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           mergeButton, batchButton, editButton, epubBox, nameFromFileButton, nameFromTitleButton,
           nameFromLineButton, mainContentBox, deleteLineSpacesBox, indentBox, blankLineBox,
           keepTitleBox, deleteLinksBox, smartParagraphsBox, repairParagraphsBox, deleteUselessBox,
           deleteAllSpacesBox, deleteAdLinesBox, findChaptersBox}) {
    connect(button, &QAbstractButton::toggled, this, &CustomProcessingDialog::HandOver);
  }

  // Where a batch saves: beside each input, or under a folder the user chose. The label is as
  // wide whatever it shows: a folder chosen does not widen the window, which must fit a small
  // screen at scale 2 beside the two buttons that choose.
  outputFolderLabel = Named(new QLabel(this), "outputFolderLabel");
  outputFolderLabel->setFixedWidth(outputFolderLabel->fontMetrics().horizontalAdvance(
                                       FolderCaption() + QStringLiteral("原文件旁")) +
                                   2);
  saveToFolderButton =
      Named(new QPushButton(QStringLiteral("保存到文件夹(&O)…"), this), "saveToFolderButton");
  besideInputsButton =
      Named(new QPushButton(QStringLiteral("原文件旁(&B)"), this), "besideInputsButton");
  connect(saveToFolderButton, &QPushButton::clicked, this,
          &CustomProcessingDialog::ChooseOutputFolder);
  connect(besideInputsButton, &QPushButton::clicked, this,
          &CustomProcessingDialog::SaveBesideInputs);

  startButton = Named(new QPushButton(QStringLiteral("开始"), this), "startButton");
  closeButton = Named(new QPushButton(QStringLiteral("关闭"), this), "closeButton");
  startButton->setDefault(true);
  connect(startButton, &QPushButton::clicked, this, &CustomProcessingDialog::Start);
  connect(closeButton, &QPushButton::clicked, this, &CustomProcessingDialog::CloseWindow);
  // The two choices side by side keep the window low enough for a small screen at scale 2.
  auto* choices = new QHBoxLayout;
  choices->addWidget(outputModeGroup);
  choices->addWidget(namingRuleGroup);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(choices);
  layout->addWidget(flagsGroup);
  // The folder's row ends in the window's own buttons: the window grows no higher.
  QHBoxLayout* buttons = ButtonRow({startButton, closeButton});
  buttons->insertWidget(0, outputFolderLabel);
  buttons->insertWidget(1, saveToFolderButton);
  buttons->insertWidget(2, besideInputsButton);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ShowOutputFolder({});

  CloseOnEscape(*this, [this] { CloseWindow(); });
}

void CustomProcessingDialog::SetOptions(const ProcessingOptions& options) {
  mergeButton->setChecked(options.mode == OutputMode::Merge);
  batchButton->setChecked(options.mode == OutputMode::Batch);
  editButton->setChecked(options.mode == OutputMode::Edit);
  epubBox->setChecked(options.resultForm == ResultForm::Epub);
  epubBox->setEnabled(options.mode == OutputMode::Batch);
  nameFromFileButton->setChecked(options.naming == NamingRule::InputName);
  nameFromTitleButton->setChecked(options.naming == NamingRule::Title);
  nameFromLineButton->setChecked(options.naming == NamingRule::FirstLine);
  mainContentBox->setChecked(options.mainContent);
  const ProcessingFlags& flags = options.flags;
  deleteLineSpacesBox->setChecked(flags.deleteLineSpaces);
  indentBox->setChecked(flags.indent);
  blankLineBox->setChecked(flags.blankLine);
  keepTitleBox->setChecked(flags.keepTitle);
  deleteLinksBox->setChecked(flags.deleteLinks);
  smartParagraphsBox->setChecked(flags.smartParagraphs);
  repairParagraphsBox->setChecked(options.repairParagraphs);
  deleteUselessBox->setChecked(flags.deleteUseless);
  deleteAllSpacesBox->setChecked(flags.deleteAllSpaces);
  deleteAdLinesBox->setChecked(options.deleteAdLines);
  findChaptersBox->setChecked(options.findChapters);
  // States that satisfy the lock rules stay; applying them sets the enabled states.
  ApplyFlagLocks();
  HandOver();
}

void CustomProcessingDialog::ShowMainContent(bool on) {
  const QSignalBlocker quiet(mainContentBox);
  mainContentBox->setChecked(on);
}

void CustomProcessingDialog::ShowOutputFolder(const QByteArray& folder) {
  besideInputsButton->setEnabled(!folder.isEmpty());
  if (folder.isEmpty()) {
    outputFolderLabel->setText(FolderCaption() + QStringLiteral("原文件旁"));
    outputFolderLabel->setToolTip({});
    return;
  }
  // A name longer than the label loses its start, keeping the folder's own name in view; the
  // tip shows it whole.
  const QString shown = ShownSystemPath(folder);
  const QFontMetrics metrics = outputFolderLabel->fontMetrics();
  const int room = outputFolderLabel->width() - metrics.horizontalAdvance(FolderCaption()) - 2;
  outputFolderLabel->setText(FolderCaption() + metrics.elidedText(shown, Qt::ElideLeft, room));
  outputFolderLabel->setToolTip(shown);
}

void CustomProcessingDialog::ChooseOutputFolder() {
  const QString folder = app_.dialogs.OpenFolder(this);
  if (folder.isEmpty()) return;
  app_.SetOutputFolder(SystemPathOf(folder));
  // A folder takes a file per input: only a batch saves there.
  batchButton->setChecked(true);
}

void CustomProcessingDialog::SaveBesideInputs() {
  app_.SetOutputFolder({});
}

void CustomProcessingDialog::HandOver() {
  app_.CustomProcessingChanged(Mode(), Form(), Naming(), Flags(), MainContent(), RepairParagraphs(),
                               DeleteAdLines(), FindChapters());
}

OutputMode CustomProcessingDialog::Mode() const {
  if (batchButton->isChecked()) return OutputMode::Batch;
  if (editButton->isChecked()) return OutputMode::Edit;
  return OutputMode::Merge;
}

ResultForm CustomProcessingDialog::Form() const {
  return epubBox->isChecked() ? ResultForm::Epub : ResultForm::Text;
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

bool CustomProcessingDialog::MainContent() const {
  return mainContentBox->isChecked();
}

bool CustomProcessingDialog::RepairParagraphs() const {
  return repairParagraphsBox->isChecked();
}

bool CustomProcessingDialog::DeleteAdLines() const {
  return deleteAdLinesBox->isChecked();
}

bool CustomProcessingDialog::FindChapters() const {
  return findChaptersBox->isChecked();
}

void CustomProcessingDialog::ApplyFlagLocks() {
  ProcessingFlags flags = Flags();
  const FlagLocks locks = ApplyLockRules(flags);
  indentBox->setChecked(flags.indent);
  indentBox->setEnabled(!locks.indentLocked);
  deleteLineSpacesBox->setChecked(flags.deleteLineSpaces);
  deleteLineSpacesBox->setEnabled(!locks.deleteLineSpacesLocked);
  // A run that repairs paragraphs ignores 智能分段; the box keeps the user's choice for when
  // repair is off again.
  smartParagraphsBox->setEnabled(!repairParagraphsBox->isChecked());
}

void CustomProcessingDialog::Start() {
  hide();
  app_.StartRun();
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
