/*
 * Builds the settings window and the spin arrows that drive its number field. An arrow click, or
 * an Up or Down key in the associated field, ends in SetPosition, which limits the number and
 * writes it into the field as text. MinParagraphBytes reads that text back, so the field and the
 * arrows' own position must stay in step, which holds as long as changes go through SetPosition.
 * Closing with the button only hides the window, so the chosen number stays for the next showing.
 */
#include "TFormSet.h"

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

#include "GbkCodec.h"
#include "ProcessingOptions.h"
#include "Shell.h"

namespace karvolin {

// Position is stored as given and not clamped until the first step, so it must already lie between
// Min and Max.
TUpDown::TUpDown(int Min, int Max, int Increment, int Position, QWidget* Parent)
    : QWidget(Parent), min_(Min), max_(Max), increment_(Increment), position_(Position) {
  UpButton = new QToolButton(this);
  UpButton->setObjectName("UpButton");
  UpButton->setArrowType(Qt::UpArrow);
  DownButton = new QToolButton(this);
  DownButton->setObjectName("DownButton");
  DownButton->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {UpButton, DownButton}) {
    // A held button emits clicked again and again, so holding it runs through the range. Without
    // focus of their own, the buttons leave the keyboard to the field.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(UpButton, &QToolButton::clicked, this, &TUpDown::StepUp);
  connect(DownButton, &QToolButton::clicked, this, &TUpDown::StepDown);
}

// Field must not be null. The current position is written at once, so the field holds a number
// before the first step.
void TUpDown::Associate(QLineEdit* Field) {
  field_ = Field;
  field_->installEventFilter(this);
  field_->setText(QString::number(position_));
}

void TUpDown::StepUp() {
  SetPosition(position_ + increment_);
}

void TUpDown::StepDown() {
  SetPosition(position_ - increment_);
}

// The clamped number is what is stored, not the overshoot: with a maximum of 100 and steps of 5, a
// step up from 100 asks for 105 and keeps 100, and the next step down gives 95. min_ must not
// exceed max_, or std::clamp is undefined.
void TUpDown::SetPosition(int Position) {
  // No wrap-around: at either end a further step changes nothing.
  position_ = std::clamp(Position, min_, max_);
  if (field_ != nullptr) field_->setText(QString::number(position_));
}

bool TUpDown::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == field_ && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() == Qt::Key_Up) {
      StepUp();
      // The key is used up here, so the field does not handle it as well.
      return true;
    }
    if (key->key() == Qt::Key_Down) {
      StepDown();
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

namespace {

// A list of line-end marks, 73 x 73 at Left, 40, with items 12 pixels high.
QListWidget* MarkList(const char* Name, int Left, const std::vector<std::string>& Marks,
                      QWidget* Parent) {
  auto* list = new QListWidget(Parent);
  list->setObjectName(Name);
  list->setGeometry(Left, 40, 73, 73);
  list->setUniformItemSizes(true);
  for (const std::string& mark : Marks) {
    // An item made with the list as its parent appends itself in order and is deleted with the
    // list.
    auto* item = new QListWidgetItem(platform::DisplayFromGbk(mark), list);
    item->setSizeHint(QSize(0, ListItemHeight));
  }
  return list;
}

}  // namespace

TFormSet::TFormSet(Shell& /*App*/) : QWidget(nullptr) {
  setObjectName("FormSet");
  setWindowTitle(QStringLiteral("处理设置"));
  setWindowIcon(AppIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  move(498, 128);
  resize(201, 202);  // outer 209 x 229 less a frame

  GroupBox2 = new QGroupBox(QStringLiteral("智能分段设置"), this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(8, 8, 185, 153);

  Label1 = new QLabel(QStringLiteral("行尾字符："), GroupBox2);
  Label1->setObjectName("Label1");
  Label1->setGeometry(16, 24, 81, 13);

  ListBox1 = MarkList("ListBox1", 16, DefaultWideMarks(), GroupBox2);
  ListBox2 = MarkList("ListBox2", 96, DefaultNarrowMarks(), GroupBox2);

  LabeledEdit1 = new QLineEdit(GroupBox2);
  LabeledEdit1->setObjectName("LabeledEdit1");
  LabeledEdit1->setGeometry(120, 120, 25, 20);
  LabeledEdit1->setReadOnly(true);
  // Read-only, so nothing is typed; Qt would cut the arrows' "100" at a limit of two.
  LabeledEdit1->setMaxLength(3);
  LabeledEdit1->setTextMargins(0, 0, 0, 0);

  LabeledEdit1Label = new QLabel(QStringLiteral("分段的最小字数："), GroupBox2);
  LabeledEdit1Label->setObjectName("LabeledEdit1Label");
  LabeledEdit1Label->setBuddy(LabeledEdit1);
  // The label is measured so that it ends 10 pixels left of the field at 120: a caption 96 pixels
  // wide starts at 14. The window's font must be set before this, since the label inherits it.
  const int labelWidth =
      LabeledEdit1Label->fontMetrics().horizontalAdvance(LabeledEdit1Label->text());
  LabeledEdit1Label->setGeometry(120 - 10 - labelWidth, 120, labelWidth, 20);

  UpDown1 = new TUpDown(MinParagraphBytesLowest, MinParagraphBytesHighest, MinParagraphBytesStep,
                        MinParagraphBytesDefault, GroupBox2);
  UpDown1->setObjectName("UpDown1");
  UpDown1->setGeometry(145, 120, 18, 20);
  UpDown1->UpButton->setGeometry(0, 0, 18, 10);
  UpDown1->DownButton->setGeometry(0, 10, 18, 10);
  UpDown1->Associate(LabeledEdit1);

  Button1 = new QPushButton(QStringLiteral("关闭"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(144, 168, 49, 25);
  connect(Button1, &QPushButton::clicked, this, &TFormSet::Button1Click);
}

int TFormSet::MinParagraphBytes() const {
  // toInt gives 0 for text that is not a number, so this relies on Associate having filled the
  // field.
  return LabeledEdit1->text().toInt();
}

void TFormSet::Button1Click() {
  hide();
}

}  // namespace karvolin
