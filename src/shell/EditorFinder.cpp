/*
 * Searches the editor's text as GBK bytes and shows each match as a selection, so positions and
 * lengths here are byte counts. The public searches turn the current selection, or an end of the
 * text, into a range for Locate and hand a hit to Select. The selection itself is the search
 * position between calls: Replace moves the caret and then lets FindNext go on from it. Two things
 * are remembered: last_, the request FindAgain repeats, and shown_, which ties a widened selection
 * to the exact bytes of its match.
 */
#include "shell/EditorFinder.h"

#include <string>

#include "engine/CharacterWalk.h"

#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {

EditorFinder::EditorFinder(platform::GbkEdit& editor) : editor_(editor) {}

std::ptrdiff_t EditorFinder::Locate(const SearchRequest& request, std::ptrdiff_t selectionStart,
                                    std::ptrdiff_t selectionEnd) const {
  const std::string text = editor_.Text();
  const std::string find = platform::GbkFromDisplay(request.findText);
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  if (!request.backward) {
    // Starting at the selection's end keeps the selected match from being found again: with 10
    // bytes of text and bytes 2 to 4 selected, the 6 bytes from 4 on are searched.
    return platform::FindTextIn(text, find, selectionEnd, size - selectionEnd, request.options);
  }
  // Backward: the last match that ends before the selection starts. The editor's search runs
  // forward only, so walk the matches from the top; a text holds few matches of a typed word.
  std::ptrdiff_t last = -1;
  std::ptrdiff_t from = 0;
  while (from < selectionStart) {
    const std::ptrdiff_t hit =
        platform::FindTextIn(text, find, from, selectionStart - from, request.options);
    if (hit < 0) break;
    last = hit;
    // Steps over one character, not the whole match, so overlapping matches count: for "aa" in
    // "aaa" with the selection at 3, the hits are 0 and then 1, and 1 is returned. Stepping by
    // character width also avoids starting inside a double-byte character.
    from = hit + static_cast<std::ptrdiff_t>(walk::CharWidth(
                     static_cast<unsigned char>(text[static_cast<std::size_t>(hit)])));
  }
  return last;
}

void EditorFinder::Select(std::ptrdiff_t position, std::ptrdiff_t length) {
  editor_.SetSelectionStart(position);
  editor_.SetSelectionLength(length);  // scrolls the match into view
  shown_.reset();
  // The selection is read back because the editor may have widened it; Replace compares against
  // these values. A length of 0 only places the caret and leaves shown_ empty.
  if (length > 0)
    shown_ = ShownMatch{position, length, editor_.SelectionStart(), editor_.SelectionLength()};
}

bool EditorFinder::FindNext(const SearchRequest& request) {
  // Stored before searching, so FindAgain also repeats a search that found nothing.
  last_ = request;
  const std::ptrdiff_t selectionStart = editor_.SelectionStart();
  const std::ptrdiff_t selectionEnd = selectionStart + editor_.SelectionLength();
  const std::ptrdiff_t position = Locate(request, selectionStart, selectionEnd);
  if (position < 0) return false;
  Select(position, static_cast<std::ptrdiff_t>(platform::GbkFromDisplay(request.findText).size()));
  return true;
}

bool EditorFinder::FindFromEnd(const SearchRequest& request) {
  last_ = request;
  const auto size = static_cast<std::ptrdiff_t>(editor_.TextLength());
  const std::ptrdiff_t position =
      request.backward ? Locate(request, size, size) : Locate(request, 0, 0);
  if (position < 0) return false;
  Select(position, static_cast<std::ptrdiff_t>(platform::GbkFromDisplay(request.findText).size()));
  return true;
}

std::optional<bool> EditorFinder::FindAgain() {
  if (!last_) return std::nullopt;
  // A copy, because FindNext assigns its argument to last_.
  const SearchRequest request = *last_;
  return FindNext(request);
}

EditorFinder::ReplaceOutcome EditorFinder::Replace(const SearchRequest& request,
                                                   const QString& with) {
  ReplaceOutcome outcome;
  const std::string find = platform::GbkFromDisplay(request.findText);
  const auto findLength = static_cast<std::ptrdiff_t>(find.size());
  std::ptrdiff_t matchStart = editor_.SelectionStart();
  std::ptrdiff_t matchLength = editor_.SelectionLength();
  // A selection this class made for a match stands for the match's own bytes.
  if (shown_ && shown_->selectionStart == matchStart && shown_->selectionLength == matchLength) {
    matchStart = shown_->position;
    matchLength = shown_->length;
  }
  // The search is confined to the selection's own bytes, so the request's options decide whether
  // it matches. An empty search text never counts as a match.
  const bool selectionIsMatch =
      findLength > 0 && matchLength == findLength &&
      editor_.FindText(find, matchStart, matchLength, request.options) == matchStart;
  if (selectionIsMatch) {
    const std::string replacement = platform::GbkFromDisplay(with);
    editor_.ReplaceBytes(matchStart, matchLength, replacement);
    outcome.replaced = true;
    // Go on from the inserted text; searching backward, from where it starts.
    const auto insertedEnd = matchStart + static_cast<std::ptrdiff_t>(replacement.size());
    // Replacing "ab" at 10 with "abab" puts the caret at 14, so the next forward search does not
    // find the inserted text again.
    Select(request.backward ? matchStart : insertedEnd, 0);
  }
  outcome.foundNext = FindNext(request);
  return outcome;
}

int EditorFinder::ReplaceAll(const SearchRequest& request, const QString& with) {
  last_ = request;
  const platform::ReplaceAllResult result =
      platform::ReplaceAllIn(editor_.Text(), platform::GbkFromDisplay(request.findText),
                             platform::GbkFromDisplay(with), request.options);
  // Returning here leaves the text, the selection and the undo history untouched.
  if (result.count == 0) return 0;
  // One insertion over the whole text: the editor keeps it as one undo step.
  editor_.SelectAll();
  editor_.ReplaceSelection(result.text);
  // Also drops shown_, whose positions belonged to the old text.
  Select(result.lastEnd, 0);
  return result.count;
}

}  // namespace karvolin
