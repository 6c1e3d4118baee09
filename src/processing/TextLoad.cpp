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
    if (bytes[lineBreak] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return text;
}

}  // namespace karvolin
