#include "processing/TextLoad.h"

#include <algorithm>
#include <cstring>

namespace karvolin {
namespace {

// Whether every CR is followed by an LF and every LF follows a CR. Compares all pairs of
// neighbours in blocks, which the compiler turns into vector code, and stops at the first
// block with a lone one.
bool BreaksAreCrLfOnly(std::string_view bytes) {
  const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n == 0) return true;
  if (t[0] == '\n' || t[n - 1] == '\r') return false;
  constexpr std::size_t kBlock = 4096;
  for (std::size_t from = 0; from + 1 < n; from += kBlock) {
    const std::size_t to = std::min(n - 1, from + kBlock);
    unsigned lone = 0;
    for (std::size_t i = from; i < to; ++i) {
      lone |= static_cast<unsigned>(t[i] == '\r') ^ static_cast<unsigned>(t[i + 1] == '\n');
    }
    if (lone != 0) return false;
  }
  return true;
}

}  // namespace

std::string LineListText(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // The next CR and the next LF, each found by memchr: find_first_of tests every byte
  // against both.
  auto next = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  const char* cr = next(begin, '\r');
  const char* lf = next(begin, '\n');
  const char* i = begin;
  while (i < end) {
    const char* lineBreak = std::min(cr, lf);
    text.append(i, static_cast<std::size_t>(lineBreak - i));
    text += "\r\n";
    if (lineBreak == end) break;
    i = lineBreak + 1;
    if (*lineBreak == '\r' && i < end && *i == '\n') ++i;
    if (cr < i) cr = next(i, '\r');
    if (lf < i) lf = next(i, '\n');
  }
  return text;
}

void MakeLineListText(std::string& text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  if (!BreaksAreCrLfOnly(text)) {
    text = LineListText(text);
    return;
  }
  if (!text.empty() && !text.ends_with("\r\n")) text += "\r\n";
}

}  // namespace karvolin
