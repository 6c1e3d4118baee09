// Marked ranges, line edges and paths, with in-place deletion and literal restarts.
#include "reference/PascalStrings.h"
#include "reference/Reference.h"

namespace karvolin::reference {

using detail::ByteAt;
using detail::Delete;
using detail::Length;

std::string DeleteBetween(std::string_view startMark, std::string_view endMark,
                          std::string_view text, BytePos maxLen) {
  std::string result(text);
  if (startMark.empty() || endMark.empty()) return result;
  BytePos pos = 1;
  for (;;) {
    const BytePos s = FindNoCaseFrom(result, startMark, pos);
    if (s == 0) return result;
    // The end marker is looked for only after the whole start marker.
    const BytePos e = FindNoCaseFrom(result, endMark, s + Length(startMark));
    if (e == 0) {
      pos = s + 1;
      continue;
    }
    const BytePos l = e + Length(endMark) - s;
    if (maxLen == 0 || l < maxLen) {
      Delete(result, s, l);
      pos = s;  // now the first byte after the removed stretch
    } else {
      pos = s + 1;
    }
  }
}

std::string TrimLineEdge(std::string_view str, std::string_view text, int mode) {
  const std::string crLf = "\r\n";
  std::string s = ReplaceAll(crLf + crLf, crLf, text, false);
  if (str.empty()) return s;
  if (mode == 0) {
    const std::string pattern = crLf + std::string(str);
    for (BytePos b = FindNoCaseFrom(s, pattern, 1); b != 0; b = FindNoCaseFrom(s, pattern, b)) {
      Delete(s, b + 2, Length(str));
    }
  } else if (mode == 1) {
    const std::string pattern = std::string(str) + crLf;
    BytePos b = FindNoCaseFrom(s, pattern, 1);
    while (b != 0) {
      Delete(s, b, Length(str));
      const BytePos back = b - Length(str) < 1 ? 1 : b - Length(str);
      // Restart at the start of the character that holds Back, found by walking from the
      // first byte: a restart on a second byte could delete half of a character (億 + "|").
      BytePos restart = 1;
      while (restart + (ByteAt(s, restart) >= 0x80 ? 2 : 1) <= back) {
        restart += ByteAt(s, restart) >= 0x80 ? 2 : 1;
      }
      b = FindNoCaseFrom(s, pattern, restart);
    }
  }
  return s;
}

std::string ExtractDirPart(std::string_view path) {
  if (path.empty()) return {};
  BytePos remembered = 1;
  for (BytePos i = 1; i <= Length(path); ++i) {
    if (ByteAt(path, i) == '/') remembered = i;
  }
  return std::string(path.substr(0, static_cast<std::size_t>(remembered)));
}

}  // namespace karvolin::reference
