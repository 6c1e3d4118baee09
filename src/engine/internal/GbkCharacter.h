// The length of one GBK or GB18030 character, as the long-text rules read lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace karvolin::internal {

// The length of the character starting at I: 2 or 4 for a whole one, 1 for ASCII or a lone byte
// (a lead byte before a line break, or before any byte no trail can be, stands alone).
inline std::size_t GbkCharacterLength(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x81 || byte == 0xFF || i + 1 >= text.size()) return 1;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second >= 0x30 && second <= 0x39) {
    const bool whole = i + 4 <= text.size() && static_cast<unsigned char>(text[i + 2]) >= 0x81 &&
                       static_cast<unsigned char>(text[i + 3]) >= 0x30 &&
                       static_cast<unsigned char>(text[i + 3]) <= 0x39;
    return whole ? 4 : 1;
  }
  return second >= 0x40 && second != 0x7F && second != 0xFF ? 2 : 1;
}

}  // namespace karvolin::internal
