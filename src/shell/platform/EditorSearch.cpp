#include "EditorSearch.h"

#include <algorithm>

namespace karvolin::platform {
namespace {

unsigned char At(std::string_view S, std::size_t I) {
  return static_cast<unsigned char>(S[I]);
}

// A byte of 0x80 or above starts a two-byte character: the search steps over it whole, as the
// text engine does, so it never matches on a trail byte (0x83 0x7C holds a "|").
std::size_t CharLength(std::string_view S, std::size_t I) {
  return At(S, I) >= 0x80 ? 2 : 1;
}

bool IsWordChar(std::string_view S, std::size_t I) {
  if (I >= S.size()) return false;
  const unsigned char b = At(S, I);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_';
}

unsigned char Fold(unsigned char B) {
  return (B >= 'a' && B <= 'z') ? static_cast<unsigned char>(B - 'a' + 'A') : B;
}

bool MatchesAt(std::string_view Text, std::size_t Pos, std::string_view Find, bool MatchCase) {
  std::size_t j = 0;
  while (j < Find.size()) {
    const unsigned char f = At(Find, j);
    if (f >= 0x80) {
      const std::size_t len = std::min<std::size_t>(2, Find.size() - j);
      if (Text.compare(Pos + j, len, Find, j, len) != 0) return false;
      j += len;
    } else {
      const unsigned char t = At(Text, Pos + j);
      if (MatchCase ? t != f : Fold(t) != Fold(f)) return false;
      ++j;
    }
  }
  return true;
}

// Whether the character that ends right at Pos is a word character, walking from Start,
// whose preceding character's word-ness is PrevWord.
bool WordBefore(std::string_view Text, std::size_t Start, std::size_t Pos, bool PrevWord) {
  std::size_t i = Start;
  while (i < Pos) {
    PrevWord = IsWordChar(Text, i);
    i += CharLength(Text, i);
  }
  return PrevWord;
}

struct Hit {
  std::ptrdiff_t Pos = -1;
  bool PrevWord = false;  // word-ness of the character before Pos
};

Hit FindFrom(std::string_view Text, std::string_view Find, std::size_t Start, std::size_t End,
             SearchTypes Types, bool PrevWord) {
  if (Find.empty()) return {};
  const bool matchCase = (Types & stMatchCase) != 0;
  const bool wholeWord = (Types & stWholeWord) != 0;
  std::size_t i = Start;
  while (i + Find.size() <= End) {
    if (MatchesAt(Text, i, Find, matchCase) &&
        (!wholeWord || (!PrevWord && !IsWordChar(Text, i + Find.size())))) {
      return {static_cast<std::ptrdiff_t>(i), PrevWord};
    }
    PrevWord = IsWordChar(Text, i);
    i += CharLength(Text, i);
  }
  return {};
}

}  // namespace

std::ptrdiff_t FindTextIn(std::string_view Text, std::string_view Find, std::ptrdiff_t Start,
                          std::ptrdiff_t Length, SearchTypes Types) {
  const auto size = static_cast<std::ptrdiff_t>(Text.size());
  Start = std::max<std::ptrdiff_t>(Start, 0);
  if (Start > size || Length <= 0) return -1;
  const std::ptrdiff_t end = std::min(size, Start + Length);
  const auto start = static_cast<std::size_t>(Start);
  const bool prevWord = WordBefore(Text, 0, start, false);
  return FindFrom(Text, Find, start, static_cast<std::size_t>(end), Types, prevWord).Pos;
}

ReplaceAllResult ReplaceAllIn(std::string_view Text, std::string_view Find, std::string_view With,
                              SearchTypes Types) {
  ReplaceAllResult result;
  // The text after k replacements is result.Text followed by Text from `rest` on; each search
  // starts where result.Text ends, so only the rest of Text is ever searched.
  std::size_t rest = 0;
  bool prevWord = false;
  const bool withEndsInWord = WordBefore(With, 0, With.size(), false);
  while (true) {
    const Hit hit = FindFrom(Text, Find, rest, Text.size(), Types, prevWord);
    if (hit.Pos < 0) break;
    const auto pos = static_cast<std::size_t>(hit.Pos);
    result.Text.append(Text.substr(rest, pos - rest));
    result.Text.append(With);
    ++result.Count;
    result.LastEnd = static_cast<std::ptrdiff_t>(result.Text.size());
    prevWord = With.empty() ? hit.PrevWord : withEndsInWord;
    rest = pos + Find.size();
  }
  result.Text.append(Text.substr(rest));
  return result;
}

}  // namespace karvolin::platform
