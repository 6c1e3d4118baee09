// Double-byte-aware search and replace over GBK byte strings.
//
// Positions are 1-based byte positions; 0 means "not found". A byte of 0x80 or
// above starts a two-byte character whatever follows it, and every search walks
// the text character by character from its start position, which it takes as a
// character start without checking.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvolin {

// 1-based byte position or length; signed so that "below 1" can be expressed.
using BytePos = std::ptrdiff_t;

// tests/reference/Reference.h declares these functions again on purpose: the naive reference
// is written apart so that the product is checked against code that does not share its faults.

// First match of Find that the character walk from StartPos meets, comparing bytes exactly.
// REQUIRES: SourceLen and FindLen are the buffers' lengths. A FindLen below 1 finds nothing;
// a StartPos below 1 counts as 1.
[[nodiscard]] BytePos FindExact(const char* source, const char* find, BytePos sourceLen,
                                BytePos findLen, BytePos startPos);

// As FindExact, but the bytes a..z compare equal to A..Z (and only those).
[[nodiscard]] BytePos FindNoCase(const char* source, const char* find, BytePos sourceLen,
                                 BytePos findLen, BytePos startPos);

// The engine's general search: FindNoCase over the whole of Text and Sub.
// An empty Sub finds nothing; a Start below 1 counts as 1.
[[nodiscard]] BytePos FindNoCaseFrom(std::string_view text, std::string_view sub, BytePos start);

// Source with every match of Find replaced by With, in one left-to-right pass whose matches
// never overlap and never look into inserted bytes. An empty With deletes, and a deletion
// always compares exactly whatever CaseSensitive says. An empty Find returns Source unchanged.
[[nodiscard]] std::string ReplaceAll(std::string_view find, std::string_view with,
                                     std::string_view source, bool caseSensitive);

// Copies Count bytes from Src to Dst, front to back; nothing for a Count of 0 or below.
void CopyBytes(const char* src, char* dst, BytePos count);

}  // namespace karvolin
