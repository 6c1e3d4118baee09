#include "engine/AdLines.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/internal/GbkCharacter.h"

namespace karvolin {
namespace {

constexpr std::string_view LineBreak = "\r\n";

// Injected lines are short; a longer line is the text's own whatever it mentions.
constexpr std::size_t LongestAdBytes = 100;

// The phrases of injected lines, GBK: 本章未完 点击下一页 记住本站 一秒记住 最新章节 手机阅读
// 手机用户 首发域名 无弹窗 更新最快 请收藏 本站地址 加入书签 投推荐票 求月票
constexpr std::array<std::string_view, 15> AdPhrases = {
    "\xB1\xBE\xD5\xC2\xCE\xB4\xCD\xEA", "\xB5\xE3\xBB\xF7\xCF\xC2\xD2\xBB\xD2\xB3",
    "\xBC\xC7\xD7\xA1\xB1\xBE\xD5\xBE", "\xD2\xBB\xC3\xEB\xBC\xC7\xD7\xA1",
    "\xD7\xEE\xD0\xC2\xD5\xC2\xBD\xDA", "\xCA\xD6\xBB\xFA\xD4\xC4\xB6\xC1",
    "\xCA\xD6\xBB\xFA\xD3\xC3\xBB\xA7", "\xCA\xD7\xB7\xA2\xD3\xF2\xC3\xFB",
    "\xCE\xDE\xB5\xAF\xB4\xB0",         "\xB8\xFC\xD0\xC2\xD7\xEE\xBF\xEC",
    "\xC7\xEB\xCA\xD5\xB2\xD8",         "\xB1\xBE\xD5\xBE\xB5\xD8\xD6\xB7",
    "\xBC\xD3\xC8\xEB\xCA\xE9\xC7\xA9", "\xCD\xB6\xCD\xC6\xBC\xF6\xC6\xB1",
    "\xC7\xF3\xD4\xC2\xC6\xB1"};

// The endings of a site's address.
constexpr std::array<std::string_view, 10> Domains = {".com", ".net",  ".org", ".cc", ".cn",
                                                      ".la",  ".info", ".me",  ".tw", ".co"};

// The line as a filter-dodging site writes it, undone: no spaces, full-width letters and digits
// as ASCII, lower case, and "。", "．", "点", "·" as dots. Out is reused from line to line.
void Undodge(std::string_view line, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t length = internal::GbkCharacterLength(line, i);
    const std::string_view character = line.substr(i, length);
    i += length;
    // Most characters are none of the marks, spaces or full-width letters (leads A1, A3, B5).
    const auto first = static_cast<unsigned char>(character[0]);
    if (length == 2 && first != 0xA1 && first != 0xA3 && first != 0xB5) {
      out.append(character);
      continue;
    }
    if (length == 1) {
      const char c = character[0];
      if (c == ' ' || c == '\t') continue;
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      continue;
    }
    if (character == "\xA1\xA1") continue;  // ideographic space
    if (character == "\xA1\xA3" || character == "\xA3\xAE" || character == "\xB5\xE3" ||
        character == "\xA1\xA4") {
      out += '.';
      continue;
    }
    const auto lead = static_cast<unsigned char>(character[0]);
    const auto trail = static_cast<unsigned char>(character[1]);
    if (length == 2 && lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      // Full-width ASCII: A3A1 is '!', A3FE is '~'.
      char c = static_cast<char>(trail - 0xA1 + '!');
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      out += c;
      continue;
    }
    out.append(character);
  }
}

bool IsAsciiLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// Whether the undodged line names a site: "www.", "http", or a name ending in a domain.
bool NamesASite(std::string_view text) {
  if (text.find("www.") != std::string_view::npos || text.find("http") != std::string_view::npos) {
    return true;
  }
  // Every domain starts with a dot: only the dots are looked at.
  for (std::size_t at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
    const bool named =
        at > 0 && (IsAsciiLetter(text[at - 1]) || (text[at - 1] >= '0' && text[at - 1] <= '9'));
    if (!named) continue;
    for (const std::string_view domain : Domains) {
      if (text.substr(at, domain.size()) != domain) continue;
      const std::size_t end = at + domain.size();
      if (end == text.size() || !IsAsciiLetter(text[end])) return true;
    }
  }
  return false;
}

// The two bytes of a character as one number.
std::size_t CharacterCode(std::string_view text, std::size_t i) {
  return static_cast<std::size_t>(static_cast<unsigned char>(text[i])) << 8 |
         static_cast<unsigned char>(text[i + 1]);
}

// Whether the undodged line holds one of the phrases: each character is looked up among the
// phrases' first characters, so the line is walked once, not once a phrase.
bool HoldsAdPhrase(std::string_view text) {
  static const std::vector<bool> Starts = [] {
    std::vector<bool> starts(std::size_t{1} << 16, false);
    for (const std::string_view phrase : AdPhrases) starts[CharacterCode(phrase, 0)] = true;
    return starts;
  }();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = internal::GbkCharacterLength(text, i);
    if (length == 2 && Starts[CharacterCode(text, i)]) {
      const std::string_view rest = text.substr(i);
      for (const std::string_view phrase : AdPhrases) {
        if (rest.starts_with(phrase)) return true;
      }
    }
    i += length;
  }
  return false;
}

bool IsAdLine(std::string_view line, const std::vector<std::string>& phrases,
              std::string& undodged) {
  for (const std::string& phrase : phrases) {
    if (!phrase.empty() && line.find(phrase) != std::string_view::npos) return true;
  }
  if (line.size() > LongestAdBytes) return false;
  Undodge(line, undodged);
  if (undodged.empty()) return false;
  return HoldsAdPhrase(undodged) || NamesASite(undodged);
}

}  // namespace

std::string DeleteAdLines(std::string_view text, const std::vector<std::string>& phrases,
                          std::size_t* removed) {
  std::string out;
  out.reserve(text.size());
  std::size_t count = 0;
  std::size_t start = 0;
  std::string undodged;
  while (start < text.size()) {
    std::size_t end = text.find(LineBreak, start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + LineBreak.size();
    if (end == std::string_view::npos) end = text.size();
    if (IsAdLine(text.substr(start, end - start), phrases, undodged)) {
      ++count;
    } else {
      out.append(text.substr(start, next - start));
    }
    start = next;
  }
  if (removed != nullptr) *removed = count;
  return out;
}

}  // namespace karvolin
