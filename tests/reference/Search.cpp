// The character walk and the single-pass replacement, step by step.
#include "reference/PascalStrings.h"
#include "reference/Reference.h"

namespace karvolin::reference {

namespace {

using detail::ByteAt;
using detail::Length;

unsigned char Fold(unsigned char b) {
  return (b >= 0x61 && b <= 0x7A) ? static_cast<unsigned char>(b & 0xDF) : b;
}

// One walk for both comparisons, so that the two cannot drift apart.
BytePos Walk(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
             BytePos startPos, bool folded) {
  if (findLen < 1) return 0;
  if (startPos < 1) startPos = 1;
  const std::string_view text(source, sourceLen > 0 ? static_cast<std::size_t>(sourceLen) : 0);
  const std::string_view pattern(find, static_cast<std::size_t>(findLen));
  const auto cmp = [folded](unsigned char b) { return folded ? Fold(b) : b; };

  // Step 1: the last position at which the pattern fits.
  const BytePos last = sourceLen - findLen + 1;
  if (startPos > last) return 0;

  // The pattern's first byte is folded once, before the walk.
  const unsigned char first = cmp(ByteAt(pattern, 1));

  // Step 2: the start position is taken as a character start, unchecked.
  BytePos p = startPos;
  for (;;) {
    // Step 3: first-byte test.
    if (cmp(ByteAt(text, p)) == first) {
      // Step 4: the rest, from the pattern's last byte down to its second.
      bool matched = true;
      for (BytePos k = findLen; k >= 2; --k) {
        if (cmp(ByteAt(text, p + k - 1)) != cmp(ByteAt(pattern, k))) {
          matched = false;
          break;
        }
      }
      if (matched) return p;
    }
    // Step 5: the width of the character at p, whatever failed.
    p += ByteAt(text, p) >= 0x80 ? 2 : 1;
    if (p > last) return 0;
  }
}

}  // namespace

// The same entry points as src/engine/FReplace.cpp on purpose, over this file's own walk.
BytePos FindExact(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
                  BytePos startPos) {
  return Walk(source, find, sourceLen, findLen, startPos, false);
}

BytePos FindNoCase(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
                   BytePos startPos) {
  return Walk(source, find, sourceLen, findLen, startPos, true);
}

BytePos FindNoCaseFrom(std::string_view text, std::string_view sub, BytePos start) {
  if (sub.empty()) return 0;
  return FindNoCase(text.data(), sub.data(), Length(text), Length(sub), start);
}

std::string ReplaceAll(std::string_view find, std::string_view with, std::string_view source,
                       bool caseSensitive) {
  if (find.empty()) return std::string(source);

  // Step 1: a deletion always compares exactly.
  const bool exact = with.empty() || caseSensitive;
  const auto search = [&](BytePos from) {
    return exact ? FindExact(source.data(), find.data(), Length(source), Length(find), from)
                 : FindNoCase(source.data(), find.data(), Length(source), Length(find), from);
  };

  std::string result;
  // Steps 3 to 5: p is both the next search start and the start of the next unchanged run.
  BytePos p = 1;
  for (BytePos m = search(p); m != 0; m = search(p)) {
    for (BytePos i = p; i <= m - 1; ++i) result += static_cast<char>(ByteAt(source, i));
    result += with;
    p = m + Length(find);
  }
  // Step 6: the rest of Source.
  for (BytePos i = p; i <= Length(source); ++i) result += static_cast<char>(ByteAt(source, i));
  return result;
}

}  // namespace karvolin::reference
