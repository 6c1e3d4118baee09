#include "shell/SettingsDialog.h"

#include <QEvent>
#include <QFontMetrics>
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

SettingsDialog::SettingsDialog(Shell& /*App*/) : QWidget(nullptr) {
  setObjectName("settingsDialog");
  setWindowTitle(QStringLiteral("处理设置"));
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  move(498, 128);
  resize(201, 202);  // outer 209 x 229 less a frame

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
}

int SettingsDialog::MinParagraphBytes() const {
  return minLengthField->text().toInt();
}

void SettingsDialog::CloseWindow() {
  hide();
}

}  // namespace karvolin
