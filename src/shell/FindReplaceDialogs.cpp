/*
 * Builds the find and replace dialogs and passes their button presses on as signals, without
 * touching the editor. The shared base holds the pointers to the common controls, and each derived
 * constructor creates them, lays them out and connects them. A receiver reads the texts and boxes
 * when a signal arrives, and for a replacement also asks which button was pressed.
 */
#include "shell/FindReplaceDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/WindowParts.h"
#include "shell/WindowPlacement.h"

namespace karvolin {

// The control pointers are still null here. A derived constructor must fill them before the text
// functions or ShowOrRaise are called, as these use findWhat unchecked.
SearchDialog::SearchDialog(QWidget* parent, const char* name, const QString& title)
    : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(title);
  setModal(false);
}

QString SearchDialog::FindTextValue() const {
  return findWhat->text();
}

void SearchDialog::SetFindText(const QString& text) {
  findWhat->setText(text);
}

void SearchDialog::ShowOrRaise() {
  show();
  KeepOnScreen(*this);
  // On a dialog that is already visible show changes nothing, so raising and activating bring it
  // forward. Selecting the text lets the next keystroke replace it.
  raise();
  activateWindow();
  findWhat->setFocus();
  findWhat->selectAll();
}

FindDialog::FindDialog(QWidget* parent)
    : SearchDialog(parent, "findDialog", QStringLiteral("查找")) {
  findWhat = Named(new QLineEdit(this), "FindWhat");
  matchCase = Named(new QCheckBox(QStringLiteral("区分大小写(&C)"), this), "MatchCase");
  wholeWord = Named(new QCheckBox(QStringLiteral("全字匹配(&W)"), this), "WholeWord");
  findNext = Named(new QPushButton(QStringLiteral("查找下一个(&F)"), this), "FindNext");
  cancel = Named(new QPushButton(QStringLiteral("取消"), this), "Cancel");
  // Enter in the text field presses this button.
  findNext->setDefault(true);

  auto* label = new QLabel(QStringLiteral("查找内容(&N)："), this);
  // The buddy makes Alt+N in the label move the focus to the field.
  label->setBuddy(findWhat);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(findWhat, 0, 1);
  grid->addWidget(findNext, 0, 2);
  grid->addWidget(wholeWord, 1, 0, 1, 2);
  grid->addWidget(cancel, 1, 2);
  grid->addWidget(matchCase, 2, 0, 1, 2);

  connect(findNext, &QPushButton::clicked, this, &SearchDialog::FindRequested);
  // Closing only hides the dialog, so its text and boxes are there at the next opening.
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

ReplaceDialog::ReplaceDialog(QWidget* parent)
    : SearchDialog(parent, "replaceDialog", QStringLiteral("替换")) {
  // Qt's tab order follows the order of creation, so moving these lines changes how Tab walks
  // through the dialog.
  findWhat = Named(new QLineEdit(this), "FindWhat");
  replaceWith = Named(new QLineEdit(this), "ReplaceWith");
  matchCase = Named(new QCheckBox(QStringLiteral("区分大小写(&C)"), this), "MatchCase");
  wholeWord = Named(new QCheckBox(QStringLiteral("全字匹配(&W)"), this), "WholeWord");
  auto* direction = new QGroupBox(QStringLiteral("方向"), this);
  // Radio buttons with the same parent exclude each other, which is why both belong to the group
  // box.
  directionUp = Named(new QRadioButton(QStringLiteral("向上(&U)"), direction), "DirectionUp");
  directionDown = Named(new QRadioButton(QStringLiteral("向下(&D)"), direction), "DirectionDown");
  // With Down checked, the first request has backward false.
  directionDown->setChecked(true);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(directionUp);
  directionLayout->addWidget(directionDown);
  findNext = Named(new QPushButton(QStringLiteral("查找下一个(&F)"), this), "FindNext");
  replace = Named(new QPushButton(QStringLiteral("替换(&R)"), this), "Replace");
  replaceAll = Named(new QPushButton(QStringLiteral("全部替换(&A)"), this), "ReplaceAll");
  cancel = Named(new QPushButton(QStringLiteral("取消"), this), "Cancel");
  findNext->setDefault(true);

  auto* findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
  findLabel->setBuddy(findWhat);
  auto* replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
  replaceLabel->setBuddy(replaceWith);
  auto* grid = new QGridLayout;
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(findWhat, 0, 1);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(replaceWith, 1, 1);
  grid->addWidget(wholeWord, 2, 0, 1, 2);
  grid->addWidget(matchCase, 3, 0, 1, 2);
  grid->addWidget(direction, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findNext);
  buttons->addWidget(replace);
  buttons->addWidget(replaceAll);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(findNext, &QPushButton::clicked, this, &SearchDialog::FindRequested);
  connect(replace, &QPushButton::clicked, this, [this] {
    // Set before the signal: a directly connected receiver runs inside the emit and reads
    // LastAction there.
    action_ = Action::Replace;
    emit ReplaceRequested();
  });
  connect(replaceAll, &QPushButton::clicked, this, [this] {
    action_ = Action::ReplaceAll;
    emit ReplaceRequested();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString ReplaceDialog::ReplaceTextValue() const {
  return replaceWith->text();
}

}  // namespace karvolin
