/*
 * Turns raw bytes into lines that each end in CR LF, stopping at the first NUL, and checks whether
 * a text already has that form.
 */
#include "processing/TextLoad.h"

namespace karvolin {

std::string LineListText(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t lineBreak = bytes.find_first_of("\r\n", i);
    if (lineBreak == std::string_view::npos) {
      text.append(bytes.substr(i));
      text += "\r\n";
      break;
    }
    text.append(bytes.substr(i, lineBreak - i));
    text += "\r\n";
    i = lineBreak + 1;
    // CR LF counts as one break, so "a\r\n\nb" gives the lines "a", "" and "b".
    if (bytes[lineBreak] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return text;
}

bool IsLineListText(std::string_view text) {
  if (text.empty()) return true;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  std::size_t i = 0;
  while (true) {
    // The explicit length keeps the NUL in the search set; a NUL, a lone CR or a lone LF fails the
    // check.
    const std::size_t stop = text.find_first_of(std::string_view("\r\n\0", 3), i);
    if (stop == std::string_view::npos) return true;
    if (text[stop] != '\r' || stop + 1 >= text.size() || text[stop + 1] != '\n') return false;
    i = stop + 2;
  }
}

}  // namespace karvolin
