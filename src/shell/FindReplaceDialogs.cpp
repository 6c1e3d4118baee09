#include "FindReplaceDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace karvolin {
namespace {

template <typename T>
T* Named(T* Widget, const char* Name) {
  Widget->setObjectName(Name);
  return Widget;
}

void ShowOrRaise(QDialog* Dialog) {
  Dialog->show();
  Dialog->raise();
  Dialog->activateWindow();
}

}  // namespace

TFindDialog::TFindDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FindDialog1");
  setWindowTitle(QStringLiteral("查找"));
  setModal(false);

  FindWhat = Named(new QLineEdit(this), "FindWhat");
  MatchCase = Named(new QCheckBox(QStringLiteral("区分大小写(&C)"), this), "MatchCase");
  WholeWord = Named(new QCheckBox(QStringLiteral("全字匹配(&W)"), this), "WholeWord");
  FindNext = Named(new QPushButton(QStringLiteral("查找下一个(&F)"), this), "FindNext");
  Cancel = Named(new QPushButton(QStringLiteral("取消"), this), "Cancel");
  FindNext->setDefault(true);

  auto* label = new QLabel(QStringLiteral("查找内容(&N)："), this);
  label->setBuddy(FindWhat);
  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  grid->addWidget(FindNext, 0, 2);
  grid->addWidget(WholeWord, 1, 0, 1, 2);
  grid->addWidget(Cancel, 1, 2);
  grid->addWidget(MatchCase, 2, 0, 1, 2);

  connect(FindNext, &QPushButton::clicked, this, &TFindDialog::OnFind);
  connect(Cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString TFindDialog::FindTextValue() const {
  return FindWhat->text();
}

void TFindDialog::SetFindText(const QString& Text) {
  FindWhat->setText(Text);
}

void TFindDialog::Execute() {
  ShowOrRaise(this);
  FindWhat->setFocus();
  FindWhat->selectAll();
}

TReplaceDialog::TReplaceDialog(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ReplaceDialog1");
  setWindowTitle(QStringLiteral("替换"));
  setModal(false);

  FindWhat = Named(new QLineEdit(this), "FindWhat");
  ReplaceWith = Named(new QLineEdit(this), "ReplaceWith");
  MatchCase = Named(new QCheckBox(QStringLiteral("区分大小写(&C)"), this), "MatchCase");
  WholeWord = Named(new QCheckBox(QStringLiteral("全字匹配(&W)"), this), "WholeWord");
  auto* direction = new QGroupBox(QStringLiteral("方向"), this);
  DirectionUp = Named(new QRadioButton(QStringLiteral("向上(&U)"), direction), "DirectionUp");
  DirectionDown = Named(new QRadioButton(QStringLiteral("向下(&D)"), direction), "DirectionDown");
  DirectionDown->setChecked(true);
  auto* directionLayout = new QHBoxLayout(direction);
  directionLayout->addWidget(DirectionUp);
  directionLayout->addWidget(DirectionDown);
  FindNext = Named(new QPushButton(QStringLiteral("查找下一个(&F)"), this), "FindNext");
  Replace = Named(new QPushButton(QStringLiteral("替换(&R)"), this), "Replace");
  ReplaceAll = Named(new QPushButton(QStringLiteral("全部替换(&A)"), this), "ReplaceAll");
  Cancel = Named(new QPushButton(QStringLiteral("取消"), this), "Cancel");
  FindNext->setDefault(true);

  auto* findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
  findLabel->setBuddy(FindWhat);
  auto* replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
  replaceLabel->setBuddy(ReplaceWith);
  auto* grid = new QGridLayout;
  grid->addWidget(findLabel, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  grid->addWidget(replaceLabel, 1, 0);
  grid->addWidget(ReplaceWith, 1, 1);
  grid->addWidget(WholeWord, 2, 0, 1, 2);
  grid->addWidget(MatchCase, 3, 0, 1, 2);
  grid->addWidget(direction, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(FindNext);
  buttons->addWidget(Replace);
  buttons->addWidget(ReplaceAll);
  buttons->addWidget(Cancel);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(FindNext, &QPushButton::clicked, this, &TReplaceDialog::OnFind);
  connect(Replace, &QPushButton::clicked, this, [this] {
    action_ = Action::Replace;
    emit OnReplace();
  });
  connect(ReplaceAll, &QPushButton::clicked, this, [this] {
    action_ = Action::ReplaceAll;
    emit OnReplace();
  });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::close);
}

QString TReplaceDialog::FindTextValue() const {
  return FindWhat->text();
}

void TReplaceDialog::SetFindText(const QString& Text) {
  FindWhat->setText(Text);
}

QString TReplaceDialog::ReplaceTextValue() const {
  return ReplaceWith->text();
}

void TReplaceDialog::Execute() {
  ShowOrRaise(this);
  FindWhat->setFocus();
  FindWhat->selectAll();
}

}  // namespace karvolin
