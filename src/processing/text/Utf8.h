// UTF-8 read strictly: no overlong forms, no surrogates, nothing past U+10FFFF. The one decoder
// of the program's UTF-8, for detection, conversion with replacement and system names alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace karvolin {

// U+FFFD in UTF-8.
inline constexpr std::string_view Utf8Replacement = "\xEF\xBF\xBD";

// Whether an iconv charset name (upper case) names UTF-8.
[[nodiscard]] bool IsUtf8Name(std::string_view name);

// The UTF-8 sequence at the start of some bytes.
struct Utf8Sequence {
  // A valid sequence's length; for an invalid one, the length of its longest valid start (at
  // least 1): one U+FFFD stands for that whole start.
  std::size_t length = 0;
  bool valid = false;
  char32_t codePoint = 0;  // 0 when not valid
};
// REQUIRES: Bytes is not empty.
[[nodiscard]] Utf8Sequence DecodeUtf8(std::string_view bytes);

// Validity of UTF-8.
struct Utf8Check {
  bool valid = true;
  std::size_t multiByteSequences = 0;  // counted up to the first invalid byte
};
[[nodiscard]] Utf8Check CheckUtf8(std::string_view bytes);

// The whole of a text read as UTF-8: its valid multi-byte sequences, and its bad ones, each
// the longest start of a sequence that cannot go on (one U+FFFD when converted).
struct Utf8Census {
  std::size_t multiByte = 0;
  std::size_t bad = 0;
};
[[nodiscard]] Utf8Census CountUtf8(std::string_view bytes);

}  // namespace karvolin
