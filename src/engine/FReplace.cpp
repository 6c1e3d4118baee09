/*
 * Maps the 1-based positions of the search calls onto the zero-based offsets of the character walk
 * and back, with one helper behind both the exact and the folded search. Replacement hands its
 * work to the same walk, while the byte copy stands apart.
 */
#include "engine/FReplace.h"

#include "engine/internal/CharWalk.h"

namespace karvolin {

namespace {

BytePos FindIn(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
               BytePos startPos, bool fold) {
  // Lengths are signed, so this test must precede the casts: a length of -1 would become a huge
  // size_t.
  if (source == nullptr || find == nullptr || findLen < 1 || sourceLen < 1) return 0;
  if (startPos < 1) startPos = 1;
  const std::string_view text(source, static_cast<std::size_t>(sourceLen));
  const walk::Needle needle(std::string_view(find, static_cast<std::size_t>(findLen)), fold);
  const std::size_t at = walk::Find(text, needle, static_cast<std::size_t>(startPos - 1));
  // A match at offset 0 returns 1, which leaves 0 free for "not found".
  return at == walk::Npos ? 0 : static_cast<BytePos>(at) + 1;
}

}  // namespace

// tests/reference/Search.cpp has the same entry points on purpose, over its own naive walk.
BytePos FindExact(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
                  BytePos startPos) {
  return FindIn(source, find, sourceLen, findLen, startPos, false);
}

BytePos FindNoCase(const char* source, const char* find, BytePos sourceLen, BytePos findLen,
                   BytePos startPos) {
  return FindIn(source, find, sourceLen, findLen, startPos, true);
}

BytePos FindNoCaseFrom(std::string_view text, std::string_view sub, BytePos start) {
  return FindNoCase(text.data(), sub.data(), static_cast<BytePos>(text.size()),
                    static_cast<BytePos>(sub.size()), start);
}

std::string ReplaceAll(std::string_view find, std::string_view with, std::string_view source,
                       bool caseSensitive) {
  std::string out;
  // False means nothing was replaced, so the result is a plain copy of the source.
  if (!walk::ReplaceInto(source, find, with, caseSensitive, out)) return std::string(source);
  return out;
}

void CopyBytes(const char* src, char* dst, BytePos count) {
  // If dst is src + 1, the first byte spreads over the whole range, unlike with memmove.
  for (BytePos i = 0; i < count; ++i) dst[i] = src[i];
}

}  // namespace karvolin
