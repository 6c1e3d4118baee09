// Byte tests and ASCII letter case for the text layer's parsers: charset names, option values
// and the <meta> prescan. Bytes of 0x80 and above are never letters or spaces here.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace karvolin {

// Whether byte B lies in [Low, High]: the byte classes of GB18030 and UTF-8.
inline bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Whether Text holds Prefix at byte At, in any letter case. REQUIRES: at <= text.size().
inline bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && EqualsNoCase(text.substr(at, prefix.size()), prefix);
}

// HTML's ASCII white space: space, tab, LF, FF and CR.
inline bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

inline bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace karvolin
