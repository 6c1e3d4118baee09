#include "engine/LineList.h"

#include <cstring>

namespace karvolin {

void LineList::SetText(std::string_view text) {
  lines_.clear();
  // A NUL ends the whole text, as it does for the platform's string lists.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t end = i;
    while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
    lines_.emplace_back(text.substr(i, end - i));
    if (end < n) {
      // CR LF is one break; LF then CR is two, leaving an empty line between them.
      end += (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2u : 1u;
    }
    i = end;
  }
}

std::string LineList::Text() const {
  std::size_t size = 0;
  for (const auto& line : lines_) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& line : lines_) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string LineList::EntryOrEmpty(std::size_t i) const {
  return i < lines_.size() ? lines_[i] : std::string();
}

}  // namespace karvolin
