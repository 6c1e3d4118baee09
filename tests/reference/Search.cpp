// The character walk and the single-pass replacement, step by step.
#include "PascalStrings.h"
#include "Reference.h"

namespace karvolin::reference {

namespace {

using detail::ByteAt;
using detail::Length;

unsigned char Fold(unsigned char b) {
  return (b >= 0x61 && b <= 0x7A) ? static_cast<unsigned char>(b & 0xDF) : b;
}

// One walk for both comparisons, so that the two cannot drift apart.
BytePos Walk(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
             BytePos StartPos, bool Folded) {
  if (FindLen < 1) return 0;
  if (StartPos < 1) StartPos = 1;
  const std::string_view Text(Source, SourceLen > 0 ? static_cast<std::size_t>(SourceLen) : 0);
  const std::string_view Pattern(Find, static_cast<std::size_t>(FindLen));
  const auto Cmp = [Folded](unsigned char b) { return Folded ? Fold(b) : b; };

  // Step 1: the last position at which the pattern fits.
  const BytePos Last = SourceLen - FindLen + 1;
  if (StartPos > Last) return 0;

  // The pattern's first byte is folded once, before the walk.
  const unsigned char First = Cmp(ByteAt(Pattern, 1));

  // Step 2: the start position is taken as a character start, unchecked.
  BytePos p = StartPos;
  for (;;) {
    // Step 3: first-byte test.
    if (Cmp(ByteAt(Text, p)) == First) {
      // Step 4: the rest, from the pattern's last byte down to its second.
      bool Matched = true;
      for (BytePos k = FindLen; k >= 2; --k) {
        if (Cmp(ByteAt(Text, p + k - 1)) != Cmp(ByteAt(Pattern, k))) {
          Matched = false;
          break;
        }
      }
      if (Matched) return p;
    }
    // Step 5: the width of the character at p, whatever failed.
    p += ByteAt(Text, p) >= 0x80 ? 2 : 1;
    if (p > Last) return 0;
  }
}

}  // namespace

BytePos FindExact(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
                  BytePos StartPos) {
  return Walk(Source, Find, SourceLen, FindLen, StartPos, false);
}

BytePos FindNoCase(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
                   BytePos StartPos) {
  return Walk(Source, Find, SourceLen, FindLen, StartPos, true);
}

BytePos FindNoCaseFrom(std::string_view Text, std::string_view Sub, BytePos Start) {
  if (Sub.empty()) return 0;
  return FindNoCase(Text.data(), Sub.data(), Length(Text), Length(Sub), Start);
}

std::string ReplaceAll(std::string_view Find, std::string_view With, std::string_view Source,
                       bool CaseSensitive) {
  if (Find.empty()) return std::string(Source);

  // Step 1: a deletion always compares exactly.
  const bool Exact = With.empty() || CaseSensitive;
  const auto Search = [&](BytePos From) {
    return Exact ? FindExact(Source.data(), Find.data(), Length(Source), Length(Find), From)
                 : FindNoCase(Source.data(), Find.data(), Length(Source), Length(Find), From);
  };

  std::string Result;
  // Steps 3 to 5: p is both the next search start and the start of the next unchanged run.
  BytePos p = 1;
  for (BytePos m = Search(p); m != 0; m = Search(p)) {
    for (BytePos i = p; i <= m - 1; ++i) Result += static_cast<char>(ByteAt(Source, i));
    Result += With;
    p = m + Length(Find);
  }
  // Step 6: the rest of Source.
  for (BytePos i = p; i <= Length(Source); ++i) Result += static_cast<char>(ByteAt(Source, i));
  return Result;
}

}  // namespace karvolin::reference
