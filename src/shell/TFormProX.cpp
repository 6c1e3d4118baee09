#include "TFormProX.h"

#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

#include "GbkCodec.h"
#include "GbkEdit.h"
#include "Shell.h"

namespace karvolin {

TFormProX::TFormProX(Shell& /*App*/) : QWidget(nullptr) {
  setObjectName("FormProX");
  setWindowTitle(QStringLiteral("处理明细"));
  setWindowIcon(AppIcon());
  // A dialog border: no minimize or maximize box, not resizable; always on top.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setFont(SongFont(12, true));
  setFixedSize(295, 190);
  move(539, 393);

  Memo1 = new platform::GbkEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(8, 8, 281, 121);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setUndoRedoEnabled(false);
  Memo1->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(8, 139, 281, 13);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  Button1 = new QPushButton(QStringLiteral("清除"), this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(152, 160, 65, 25);
  Button2 = new QPushButton(QStringLiteral("关闭"), this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(224, 160, 65, 25);
  connect(Button1, &QPushButton::clicked, this, &TFormProX::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFormProX::Button2Click);
}

void TFormProX::Show() {
  show();
  raise();
  activateWindow();
}

void TFormProX::AddLine(std::string_view Line) {
  std::string bytes(Line);
  bytes += "\r\n";
  QTextCursor cursor(Memo1->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(platform::DisplayFromGbk(bytes));
  Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TFormProX::ReplaceText(std::string_view Text) {
  Memo1->SetText(Text);
}

void TFormProX::Clear() {
  Memo1->ClearLines();
}

void TFormProX::SetProgressMax(std::int32_t Max) {
  // Qt resets a bar whose position falls outside its new range (the position then reads -1);
  // the position stays, held at the new maximum.
  const int position = ProgressBar1->value();
  ProgressBar1->setRange(0, std::max(Max, 0));
  ProgressBar1->setValue(std::clamp(position, 0, ProgressBar1->maximum()));
  RepaintProgress();
}

void TFormProX::SetProgressPosition(std::int32_t Position) {
  // The bar holds a position beyond either end at that end, so further steps leave it full.
  ProgressBar1->setValue(std::clamp(Position, ProgressBar1->minimum(), ProgressBar1->maximum()));
  RepaintProgress();
}

void TFormProX::StepProgress() {
  SetProgressPosition(ProgressBar1->value() + 1);
}

std::string TFormProX::LogText() const {
  return Memo1->Text();
}

void TFormProX::Button1Click() {
  Clear();
}

void TFormProX::Button2Click() {
  Clear();
  hide();
}

void TFormProX::RepaintProgress() {
  // A run holds the user-interface thread to its end; painting the bar now lets the user
  // follow it without handing control back to the event loop.
  if (ProgressBar1->isVisible()) ProgressBar1->repaint();
}

}  // namespace karvolin
