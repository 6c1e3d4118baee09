// One GBK or GB18030 character, and the spaces and sentence ends of a line, as the long-text
// rules read lines.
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

// Display columns of the character of Length bytes at I: a GBK or GB18030 character 2, a tab 4,
// other ASCII 1.
inline int CharacterColumns(std::string_view text, std::size_t i, std::size_t length) {
  return length > 1 ? 2 : (text[i] == '\t' ? 4 : 1);
}

// The display columns of a whole text, as the long-text rules measure lines.
inline int DisplayColumns(std::string_view text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = GbkCharacterLength(text, i);
    columns += CharacterColumns(text, i, length);
    i += length;
  }
  return columns;
}

inline bool IsSpaceByte(char c) {
  return c == ' ' || c == '\t';
}

inline constexpr std::string_view IdeographicSpace = "\xA1\xA1";

// Trailing ASCII and ideographic spaces off, walking characters from the start so that a trail
// byte is never taken for a space's.
inline std::string_view TrimEnd(std::string_view text) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = GbkCharacterLength(text, i);
    const std::string_view character = text.substr(i, length);
    i += length;
    if (!(length == 1 && IsSpaceByte(character[0])) && character != IdeographicSpace) end = i;
  }
  return text.substr(0, end);
}

inline std::string_view TrimStart(std::string_view text) {
  for (;;) {
    if (!text.empty() && IsSpaceByte(text.front())) {
      text.remove_prefix(1);
    } else if (text.starts_with(IdeographicSpace)) {
      text.remove_prefix(2);
    } else {
      return text;
    }
  }
}

// Whether a line ends a sentence: 。！？ or a closing quote after one.
inline bool EndsSentence(std::string_view line) {
  const std::string_view text = TrimEnd(line);
  for (const std::string_view mark : {"\xA1\xA3", "\xA3\xA1", "\xA3\xBF", "\xA1\xB1", "\xA1\xAF"}) {
    // 。！？”’ as whole characters: a trail byte is never a lead byte of these.
    if (text.ends_with(mark)) return true;
  }
  return false;
}

}  // namespace karvolin::internal
