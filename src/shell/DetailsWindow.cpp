#include "shell/DetailsWindow.h"

#include <QBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

#include "processing/text/Encoding.h"
#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "shell/WindowParts.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {

DetailsWindow::DetailsWindow(Shell& app, QWidget* owner) : QWidget(owner, Qt::Window), app_(app) {
  // A normal window of the editor: it stays above the editor but never above the dialogs that
  // a command opens, whose buttons it would hide.
  DressWindow(
      *this, "detailsWindow", QStringLiteral("处理明细"),
      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  logView = new platform::GbkEdit(this);
  logView->setObjectName("logView");
  logView->setReadOnly(true);
  logView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  logView->setUndoRedoEnabled(false);
  logView->setFocusPolicy(Qt::ClickFocus);  // skipped by the Tab key
  logView->setMinimumSize(TextBlockSize(*logView, 24, 8));

  progressBar = new QProgressBar(this);
  progressBar->setObjectName("progressBar");
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  progressBar->setTextVisible(false);

  clearButton = new QPushButton(QStringLiteral("清除"), this);
  clearButton->setObjectName("clearButton");
  clearButton->setAutoDefault(false);
  closeButton = new QPushButton(QStringLiteral("关闭"), this);
  closeButton->setObjectName("closeButton");
  closeButton->setAutoDefault(false);
  connect(clearButton, &QPushButton::clicked, this, &DetailsWindow::ClearLog);
  connect(closeButton, &QPushButton::clicked, this, &DetailsWindow::CloseWindow);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(logView, 1);
  layout->addWidget(progressBar);
  layout->addLayout(ButtonRow({clearButton, closeButton}));

  // Esc closes it as its title bar's close button does: hidden, the log kept.
  CloseOnEscape(*this, [this] { close(); });
  resize(TextBlockSize(*this, 30, 14));
}

void DetailsWindow::Show() {
  // Over the editor, or over the drop window when the list is shown from there.
  BringForward(*this, app_.OwnerWindow());
}

void DetailsWindow::AddLine(std::string_view line) {
  std::string bytes(line);
  bytes += "\r\n";
  QTextCursor cursor(logView->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(platform::DisplayFromGbk(bytes));
  logView->verticalScrollBar()->setValue(logView->verticalScrollBar()->maximum());
}

void DetailsWindow::ReplaceText(std::string_view text) {
  logView->SetText(text);
}

void DetailsWindow::Clear() {
  logView->ClearText();
}

void DetailsWindow::ShowSavedFiles(const std::vector<SavedResult>& saved) {
  if (saved.empty()) return;
  AddLine("");
  for (const SavedResult& result : saved) {
    AddLine(GbkText("已保存：") + result.name);
    if (!result.backup.empty()) AddLine(GbkText("　原有同名文件已改名为：") + result.backup);
  }
}

void DetailsWindow::SetProgressMax(std::int32_t max) {
  // Qt resets a bar whose position falls outside its new range (the position then reads -1);
  // the position stays, held at the new maximum.
  const int position = progressBar->value();
  progressBar->setRange(0, std::max(max, 0));
  progressBar->setValue(std::clamp(position, 0, progressBar->maximum()));
  RepaintProgress();
}

void DetailsWindow::SetProgressPosition(std::int32_t position) {
  // The bar holds a position beyond either end at that end, so further steps leave it full.
  progressBar->setValue(std::clamp(position, progressBar->minimum(), progressBar->maximum()));
  RepaintProgress();
}

void DetailsWindow::StepProgress() {
  SetProgressPosition(progressBar->value() + 1);
}

std::string DetailsWindow::LogText() const {
  return logView->Text();
}

void DetailsWindow::ClearLog() {
  Clear();
}

void DetailsWindow::CloseWindow() {
  Clear();
  hide();
}

void DetailsWindow::RepaintProgress() {
  // A run holds the user-interface thread to its end; painting the bar now lets the user
  // follow it without handing control back to the event loop.
  if (progressBar->isVisible()) progressBar->repaint();
}

}  // namespace karvolin
