#include "shell/SettingsDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "processing/ProcessingOptions.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"

namespace karvolin {

SpinArrows::SpinArrows(int min, int max, int increment, int position, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), increment_(increment), position_(position) {
  upButton = new QToolButton(this);
  upButton->setObjectName("upButton");
  upButton->setArrowType(Qt::UpArrow);
  downButton = new QToolButton(this);
  downButton->setObjectName("downButton");
  downButton->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {upButton, downButton}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(upButton, &QToolButton::clicked, this, &SpinArrows::StepUp);
  connect(downButton, &QToolButton::clicked, this, &SpinArrows::StepDown);
}

void SpinArrows::Associate(QLineEdit* field) {
  field_ = field;
  field_->installEventFilter(this);
  field_->setText(QString::number(position_));
}

void SpinArrows::StepUp() {
  SetPosition(position_ + increment_);
}

void SpinArrows::StepDown() {
  SetPosition(position_ - increment_);
}

void SpinArrows::SetPosition(int position) {
  // No wrap-around: at either end a further step changes nothing.
  position_ = std::clamp(position, min_, max_);
  if (field_ != nullptr) field_->setText(QString::number(position_));
}

bool SpinArrows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up) {
      StepUp();
      return true;
    }
    if (key->key() == Qt::Key_Down) {
      StepDown();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// A list of line-end marks, 73 x 73 at Left, 40, with items 12 pixels high.
QListWidget* MarkList(const char* name, int left, const std::vector<std::string>& marks,
                      QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setGeometry(left, 40, 73, 73);
  list->setUniformItemSizes(true);
  for (const std::string& mark : marks) {
    auto* item = new QListWidgetItem(platform::DisplayFromGbk(mark), list);
    item->setSizeHint(QSize(0, ListItemHeight));
  }
  return list;
}

}  // namespace

SettingsDialog::SettingsDialog(Shell& app) : QWidget(nullptr), app_(app) {
  setObjectName("settingsDialog");
  setWindowTitle(QStringLiteral("处理设置"));
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  move(498, 128);
  resize(201, 307);

  marksGroup = new QGroupBox(QStringLiteral("智能分段设置"), this);
  marksGroup->setObjectName("marksGroup");
  marksGroup->setGeometry(8, 8, 185, 153);

  marksLabel = new QLabel(QStringLiteral("行尾字符："), marksGroup);
  marksLabel->setObjectName("marksLabel");
  marksLabel->setGeometry(16, 24, 81, 13);

  wideMarkList = MarkList("wideMarkList", 16, DefaultWideMarks(), marksGroup);
  narrowMarkList = MarkList("narrowMarkList", 96, DefaultNarrowMarks(), marksGroup);

  minLengthField = new QLineEdit(marksGroup);
  minLengthField->setObjectName("minLengthField");
  minLengthField->setGeometry(120, 120, 25, 20);
  minLengthField->setReadOnly(true);
  // Read-only, so nothing is typed; Qt would cut the arrows' "100" at a limit of two.
  minLengthField->setMaxLength(3);
  minLengthField->setTextMargins(0, 0, 0, 0);

  minLengthLabel = new QLabel(QStringLiteral("分段的最小字数："), marksGroup);
  minLengthLabel->setObjectName("minLengthLabel");
  minLengthLabel->setBuddy(minLengthField);
  const int labelWidth = minLengthLabel->fontMetrics().horizontalAdvance(minLengthLabel->text());
  minLengthLabel->setGeometry(120 - 10 - labelWidth, 120, labelWidth, 20);

  minLengthArrows = new SpinArrows(MinParagraphBytesLowest, MinParagraphBytesHighest,
                                   MinParagraphBytesStep, MinParagraphBytesDefault, marksGroup);
  minLengthArrows->setObjectName("minLengthArrows");
  minLengthArrows->setGeometry(145, 120, 18, 20);
  minLengthArrows->upButton->setGeometry(0, 0, 18, 10);
  minLengthArrows->downButton->setGeometry(0, 10, 18, 10);
  minLengthArrows->Associate(minLengthField);

  closeButton = new QPushButton(QStringLiteral("关闭"), this);
  closeButton->setObjectName("closeButton");
  closeButton->setGeometry(144, 168, 49, 25);
  connect(closeButton, &QPushButton::clicked, this, &SettingsDialog::CloseWindow);

  charsetGroup = new QGroupBox(QStringLiteral("字符编码"), this);
  charsetGroup->setObjectName("charsetGroup");
  charsetGroup->setGeometry(8, 200, 185, 99);
  auto* form = new QFormLayout(charsetGroup);
  inputCharsetBox = new QComboBox(charsetGroup);
  inputCharsetBox->setObjectName("inputCharsetBox");
  // The first entry detects; any other name iconv knows may be typed.
  inputCharsetBox->addItems(
      {QStringLiteral("自动检测"), "GBK", "GB18030", "UTF-8", "UTF-16", "Big5"});
  inputCharsetBox->setEditable(true);
  inputCharsetBox->setInsertPolicy(QComboBox::NoInsert);
  connect(inputCharsetBox->lineEdit(), &QLineEdit::editingFinished, this,
          &SettingsDialog::CheckInputCharset);
  outputCharsetBox = new QComboBox(charsetGroup);
  outputCharsetBox->setObjectName("outputCharsetBox");
  outputCharsetBox->addItems({"GB18030", "UTF-8"});
  lineEndsBox = new QComboBox(charsetGroup);
  lineEndsBox->setObjectName("lineEndsBox");
  lineEndsBox->addItems({"CR LF", "LF"});
  form->addRow(QStringLiteral("输入编码"), inputCharsetBox);
  form->addRow(QStringLiteral("输出编码"), outputCharsetBox);
  form->addRow(QStringLiteral("换行符"), lineEndsBox);
}

InputCharsetChoice SettingsDialog::InputCharset() const {
  const QString shown = inputCharsetBox->currentText().trimmed();
  if (shown == inputCharsetBox->itemText(0)) return {};
  return ParseInputCharset(shown.toStdString()).value_or(InputCharsetChoice{});
}

OutputFormat SettingsDialog::Output() const {
  OutputFormat format;
  if (outputCharsetBox->currentIndex() == 1) format.charset = OutputCharset::Utf8;
  if (lineEndsBox->currentIndex() == 1) format.lineEnds = LineEnds::Lf;
  return format;
}

void SettingsDialog::CheckInputCharset() {
  const QString typed = inputCharsetBox->currentText().trimmed();
  if (typed == inputCharsetBox->itemText(0) || ParseInputCharset(typed.toStdString())) return;
  app_.ShowError(this, QStringLiteral("不支持的编码：") + typed);
  inputCharsetBox->setCurrentIndex(0);
  inputCharsetBox->setEditText(inputCharsetBox->itemText(0));
}

int SettingsDialog::MinParagraphBytes() const {
  return minLengthField->text().toInt();
}

void SettingsDialog::CloseWindow() {
  hide();
}

}  // namespace karvolin
