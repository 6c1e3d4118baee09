// Find and replace in the editor as editors do it: each search starts at the caret and selects
// its match (scrolled into view) without taking the focus from the dialog; Replace replaces
// the selection only when it is a match; Replace All is one undo step. The windows show the
// messages; this class only searches and edits.
#pragma once

#include <QString>

#include <optional>

#include "shell/platform/EditorSearch.h"

namespace karvolin {

namespace platform {
class GbkEdit;
}

struct SearchRequest {
  QString findText;
  platform::SearchOptions options;
  bool backward = false;
};

class EditorFinder {
 public:
  explicit EditorFinder(platform::GbkEdit& editor);

  // Selects the first match after the selection (before it, searching backward). False when
  // there is none; the selection then stays as it was. Remembered for FindAgain.
  bool FindNext(const SearchRequest& request);
  // The search around the end: the first match from the top (the last from the bottom,
  // searching backward), for when FindNext found none before the end. Remembered as FindNext.
  bool FindFromEnd(const SearchRequest& request);
  // Repeats the last search (F3); nothing when there was none yet.
  [[nodiscard]] std::optional<bool> FindAgain();
  [[nodiscard]] const std::optional<SearchRequest>& LastRequest() const { return last_; }

  struct ReplaceOutcome {
    bool replaced = false;   // the selection was a match and is replaced
    bool foundNext = false;  // the next match is selected
  };
  // Replaces the selection by `with` when the selection is a match of the request, then
  // selects the next match; otherwise only finds and selects it.
  ReplaceOutcome Replace(const SearchRequest& request, const QString& with);
  // Replaces every match in the whole text as one edit (one Undo takes it back); the number of
  // matches replaced. Each search goes on right after the text just inserted.
  int ReplaceAll(const SearchRequest& request, const QString& with);

 private:
  // The byte position of the match the request finds from the selection, or -1.
  [[nodiscard]] std::ptrdiff_t Locate(const SearchRequest& request, std::ptrdiff_t selectionStart,
                                      std::ptrdiff_t selectionEnd) const;
  void Select(std::ptrdiff_t position, std::ptrdiff_t length);

  // The match last selected, and the selection that shows it: a match that begins or ends
  // inside a shown character is selected a little wider than its own bytes.
  struct ShownMatch {
    std::ptrdiff_t position = 0;
    std::ptrdiff_t length = 0;
    std::ptrdiff_t selectionStart = 0;
    std::ptrdiff_t selectionLength = 0;
  };

  platform::GbkEdit& editor_;
  std::optional<SearchRequest> last_;
  std::optional<ShownMatch> shown_;
};

}  // namespace karvolin
