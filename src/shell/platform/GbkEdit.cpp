/*
 * An editor whose callers deal in GBK bytes and byte positions, while the Qt document underneath
 * holds Unicode text indexed by UTF-16 unit. Reading encodes the shown text, writing decodes the
 * given bytes, and each position is converted by measuring the text before it. No byte position is
 * stored, so a conversion costs a walk over the text, and a position a caller holds is out of date
 * after an edit before it. To select a range, set the start first and then the length.
 */
#include "shell/platform/GbkEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

#include "shell/platform/GbkCodec.h"

namespace karvolin::platform {

GbkEdit::GbkEdit(QWidget* parent) : QPlainTextEdit(parent) {
  // A bar that is always there keeps the text area's width, and so the line wrapping, the same
  // when the text outgrows the view.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

std::string GbkEdit::Text() const {
  return GbkFromDisplay(toPlainText());
}

// setPlainText also drops the undo history; ReplaceAllText is the way to change everything and
// keep it.
void GbkEdit::SetText(std::string_view bytes) {
  setPlainText(DisplayFromGbk(bytes));
}

void GbkEdit::ReplaceAllText(std::string_view bytes) {
  QTextCursor cursor(document());
  // The block makes removing the old text and inserting the new one a single undo step.
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(DisplayFromGbk(bytes));
  // Qt folds text typed right after an insertion into the insertion's undo step; a character
  // put in and taken out again ends the step, so Undo takes back later typing on its own.
  cursor.insertText(QStringLiteral(" "));
  cursor.deletePreviousChar();
  cursor.endEditBlock();
  // The caret at the top, as after SetText.
  cursor.movePosition(QTextCursor::Start);
  // textCursor() hands out copies, so a change to a cursor's position reaches the widget only
  // through setTextCursor.
  setTextCursor(cursor);
}

std::ptrdiff_t GbkEdit::TextLength() const {
  return static_cast<std::ptrdiff_t>(GbkLength(toPlainText()));
}

std::string GbkEdit::FirstLine() const {
  return GbkFromDisplay(document()->firstBlock().text());
}

std::string GbkEdit::FirstLines(int count) const {
  QString lines;
  int taken = 0;
  for (QTextBlock block = document()->firstBlock(); block.isValid() && taken < count;
       block = block.next(), ++taken) {
    // The encoder counts this CR LF as one break. Two lines of "a", "b", "c" give "a", CR LF, "b",
    // with no break at the end.
    if (taken > 0) lines += QStringLiteral("\r\n");
    lines += block.text();
  }
  return GbkFromDisplay(lines);
}

void GbkEdit::ClearText() {
  clear();
}

std::ptrdiff_t GbkEdit::BytesBefore(int index) const {
  const QString text = toPlainText();
  // A line break is one unit here but two bytes: in "a\nb" index 2 gives 3.
  return static_cast<std::ptrdiff_t>(GbkLength(QStringView(text).left(index)));
}

std::ptrdiff_t GbkEdit::SelectionStart() const {
  return BytesBefore(textCursor().selectionStart());
}

std::ptrdiff_t GbkEdit::SelectionLength() const {
  const QTextCursor cursor = textCursor();
  const QString text = toPlainText();
  const QStringView view(text);
  return static_cast<std::ptrdiff_t>(GbkLength(
      view.mid(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart())));
}

// Places the caret and drops any selection. A position inside a character goes to its start, a
// negative one to 0, and one past the end to the end.
void GbkEdit::SetSelectionStart(std::ptrdiff_t pos) {
  const QString text = toPlainText();
  const auto index =
      DisplayIndexAtByte(text, static_cast<std::size_t>(std::max<std::ptrdiff_t>(pos, 0)), false);
  QTextCursor cursor = textCursor();
  cursor.setPosition(static_cast<int>(index));
  setTextCursor(cursor);
}

void GbkEdit::SetSelectionLength(std::ptrdiff_t len) {
  QTextCursor cursor = textCursor();
  // The lower end of the selection, whichever way it was made, so the start stays put while the
  // length changes.
  const int anchor = cursor.selectionStart();
  const QString text = toPlainText();
  const std::ptrdiff_t startByte =
      static_cast<std::ptrdiff_t>(GbkLength(QStringView(text).left(anchor)));
  const std::ptrdiff_t endByte = startByte + std::max<std::ptrdiff_t>(len, 0);
  // Rounding up selects a partly covered character whole: in "a中b" start 1 with length 1 selects
  // 中, and SelectionLength then says 2.
  const auto end = DisplayIndexAtByte(text, static_cast<std::size_t>(endByte), true);
  cursor.setPosition(anchor);
  cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
  ensureCursorVisible();
}

std::string GbkEdit::SelectedText() const {
  const QTextCursor cursor = textCursor();
  const QString text = toPlainText();
  return GbkFromDisplay(QStringView(text).mid(cursor.selectionStart(),
                                              cursor.selectionEnd() - cursor.selectionStart()));
}

// With nothing selected this inserts at the caret; either way the caret ends up after the new
// text.
void GbkEdit::ReplaceSelection(std::string_view bytes) {
  QTextCursor cursor = textCursor();
  cursor.insertText(DisplayFromGbk(bytes));
  setTextCursor(cursor);
}

void GbkEdit::ReplaceBytes(std::ptrdiff_t pos, std::ptrdiff_t len, std::string_view replacement) {
  const QString text = toPlainText();
  const QStringView view(text);
  const auto from = static_cast<std::size_t>(std::max<std::ptrdiff_t>(pos, 0));
  const std::size_t to = from + static_cast<std::size_t>(std::max<std::ptrdiff_t>(len, 0));
  // The shown characters that cover the range, and the bytes of theirs it leaves out.
  const qsizetype first = DisplayIndexAtByte(view, from, false);
  const qsizetype last = DisplayIndexAtByte(view, to, true);
  // Whole characters are re-encoded because kept bytes and new ones may pair up differently.
  // Replacing byte 2 of "a中b" (61 D6 D0 62) covers 中, keeps D6, and decodes it again together with
  // the replacement.
  const std::string covered = GbkFromDisplay(view.mid(first, last - first));
  const std::size_t coveredStart = GbkLength(view.left(first));
  // The first character was rounded down, so coveredStart is at most from and the subtraction
  // cannot wrap. The min covers a start past the end, where the replacement is appended.
  const std::size_t keepBefore = std::min(covered.size(), from - coveredStart);
  const std::size_t keepAfter = std::min(covered.size(), std::max(to, coveredStart) - coveredStart);
  std::string bytes = covered.substr(0, keepBefore);
  bytes += replacement;
  bytes += covered.substr(keepAfter);
  QTextCursor cursor = textCursor();
  cursor.setPosition(static_cast<int>(first));
  cursor.setPosition(static_cast<int>(last), QTextCursor::KeepAnchor);
  cursor.insertText(DisplayFromGbk(bytes));
  setTextCursor(cursor);
}

std::ptrdiff_t GbkEdit::FindText(std::string_view find, std::ptrdiff_t start, std::ptrdiff_t length,
                                 SearchOptions options) const {
  // Encodes the whole text on each call; the result is a byte position that SetSelectionStart
  // takes as it is.
  return FindTextIn(Text(), find, start, length, options);
}

bool GbkEdit::canInsertFromMimeData(const QMimeData* source) const {
  if (source->hasUrls()) {
    for (const QUrl& url : source->urls()) {
      // One local file among the URLs is enough to refuse, for a paste as well as a drop; web
      // links go on to Qt's own check.
      if (url.isLocalFile()) return false;
    }
  }
  return QPlainTextEdit::canInsertFromMimeData(source);
}

void GbkEdit::Undo() {
  undo();
}

void GbkEdit::Redo() {
  redo();
}

void GbkEdit::ClearUndoHistory() {
  // The text stays, but Undo can no longer go back past this point.
  document()->clearUndoRedoStacks();
}

void GbkEdit::Cut() {
  cut();
}

void GbkEdit::Copy() {
  copy();
}

void GbkEdit::Paste() {
  paste();
}

void GbkEdit::SelectAll() {
  selectAll();
}

}  // namespace karvolin::platform
