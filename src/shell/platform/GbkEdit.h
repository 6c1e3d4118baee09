// The editor control: a plain-text editor whose text, selection and search speak GBK bytes
// and 0-based byte positions, in place of the rich-edit control in plain-text mode.
#pragma once

#include <QPlainTextEdit>

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/platform/EditorSearch.h"

namespace karvolin::platform {

class GbkEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit GbkEdit(QWidget* parent = nullptr);

  // The whole text as GBK bytes with CR LF breaks.
  [[nodiscard]] std::string Text() const;
  // Replaces the whole text; line breaks of any kind show as breaks and come back as CR LF.
  // The undo history starts afresh.
  void SetText(std::string_view bytes);
  // Replaces the whole text as one edit that Undo takes back (and Redo brings again).
  void ReplaceAllText(std::string_view bytes);
  [[nodiscard]] std::ptrdiff_t TextLength() const;
  // Line 0 up to its break, without the break.
  [[nodiscard]] std::string FirstLine() const;
  // The first Count lines, GBK, joined by CR LF (fewer when the text has fewer).
  [[nodiscard]] std::string FirstLines(int count) const;
  // Empties the editor.
  void ClearText();

  // The selection in bytes. Setting the start empties the selection; setting the length then
  // extends it from the start and scrolls the caret into view. A position inside a
  // character moves to that character's start (its end for the end of a selection).
  [[nodiscard]] std::ptrdiff_t SelectionStart() const;
  [[nodiscard]] std::ptrdiff_t SelectionLength() const;
  void SetSelectionStart(std::ptrdiff_t pos);
  void SetSelectionLength(std::ptrdiff_t len);
  [[nodiscard]] std::string SelectedText() const;
  // Replaces the selection, as a typed edit that Undo takes back.
  void ReplaceSelection(std::string_view bytes);
  // Replaces exactly the Len bytes at Pos by Bytes, as one edit that Undo takes back, and puts
  // the caret after them. Unlike a selection, which covers whole shown characters, it keeps
  // the bytes of a character that the range only partly covers (a match the byte walk finds
  // right after a stray byte of 0x80 or above can begin inside a shown character).
  void ReplaceBytes(std::ptrdiff_t pos, std::ptrdiff_t len, std::string_view replacement);

  // FindTextIn over the editor's text.
  [[nodiscard]] std::ptrdiff_t FindText(std::string_view find, std::ptrdiff_t start,
                                        std::ptrdiff_t length, SearchOptions options) const;

  // The Edit menu's commands; ClearUndoHistory forgets what Undo and Redo could bring back.
  void Undo();
  void Redo();
  void ClearUndoHistory();
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();

 protected:
  // Files dropped here are refused: only the drop window takes files.
  [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;

 private:
  [[nodiscard]] std::ptrdiff_t BytesBefore(int index) const;
};

}  // namespace karvolin::platform
