#include "shell/platform/EditorSearch.h"

#include <algorithm>

#include "engine/CharacterWalk.h"

namespace karvolin::platform {
namespace {

unsigned char At(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// The search takes the engine's walk, so it never matches on a trail byte (0x83 0x7C holds a "|").
std::size_t CharLength(std::string_view s, std::size_t i) {
  return walk::CharWidth(At(s, i));
}

bool IsWordChar(std::string_view s, std::size_t i) {
  if (i >= s.size()) return false;
  const unsigned char b = At(s, i);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

bool MatchesAt(std::string_view text, std::size_t pos, std::string_view find, bool matchCase) {
  std::size_t j = 0;
  while (j < find.size()) {
    const unsigned char f = At(find, j);
    if (walk::CharWidth(f) == 2) {
      // A two-byte character compares exactly: the fold is for letters typed as letters.
      const std::size_t len = std::min<std::size_t>(2, find.size() - j);
      if (text.compare(pos + j, len, find, j, len) != 0) return false;
      j += len;
    } else {
      const unsigned char t = At(text, pos + j);
      if (matchCase ? t != f : walk::Fold(t) != walk::Fold(f)) return false;
      ++j;
    }
  }
  return true;
}

// Whether the character that ends right at Pos is a word character, walking from Start,
// whose preceding character's word-ness is PrevWord.
bool WordBefore(std::string_view text, std::size_t start, std::size_t pos, bool prevWord) {
  std::size_t i = start;
  while (i < pos) {
    prevWord = IsWordChar(text, i);
    i += CharLength(text, i);
  }
  return prevWord;
}

struct Hit {
  std::ptrdiff_t pos = -1;
  bool prevWord = false;  // word-ness of the character before Pos
};

Hit FindFrom(std::string_view text, std::string_view find, std::size_t start, std::size_t end,
             SearchOptions options, bool prevWord) {
  if (find.empty()) return {};
  const bool matchCase = options.testFlag(SearchOption::MatchCase);
  const bool wholeWord = options.testFlag(SearchOption::WholeWord);
  std::size_t i = start;
  while (i + find.size() <= end) {
    if (MatchesAt(text, i, find, matchCase) &&
        (!wholeWord || (!prevWord && !IsWordChar(text, i + find.size())))) {
      return {static_cast<std::ptrdiff_t>(i), prevWord};
    }
    prevWord = IsWordChar(text, i);
    i += CharLength(text, i);
  }
  return {};
}

}  // namespace

std::ptrdiff_t FindTextIn(std::string_view text, std::string_view find, std::ptrdiff_t from,
                          std::ptrdiff_t length, SearchOptions options) {
  const auto size = static_cast<std::ptrdiff_t>(text.size());
  from = std::max<std::ptrdiff_t>(from, 0);
  if (from > size || length <= 0) return -1;
  const std::ptrdiff_t end = std::min(size, from + length);
  const auto start = static_cast<std::size_t>(from);
  const bool prevWord = WordBefore(text, 0, start, false);
  return FindFrom(text, find, start, static_cast<std::size_t>(end), options, prevWord).pos;
}

ReplaceAllResult ReplaceAllIn(std::string_view text, std::string_view find, std::string_view with,
                              SearchOptions options) {
  ReplaceAllResult result;
  // The text after k replacements is result.Text followed by Text from `rest` on; each search
  // starts where result.Text ends, so only the rest of Text is ever searched.
  std::size_t rest = 0;
  bool prevWord = false;
  const bool withEndsInWord = WordBefore(with, 0, with.size(), false);
  while (true) {
    const Hit hit = FindFrom(text, find, rest, text.size(), options, prevWord);
    if (hit.pos < 0) break;
    const auto pos = static_cast<std::size_t>(hit.pos);
    result.text.append(text.substr(rest, pos - rest));
    result.text.append(with);
    ++result.count;
    result.lastEnd = static_cast<std::ptrdiff_t>(result.text.size());
    prevWord = with.empty() ? hit.prevWord : withEndsInWord;
    rest = pos + find.size();
  }
  result.text.append(text.substr(rest));
  return result;
}

}  // namespace karvolin::platform
