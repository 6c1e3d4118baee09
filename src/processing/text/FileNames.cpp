#include "processing/text/FileNames.h"

#include <cstdint>
#include <utility>

#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

// The escape of system byte B: FD 30 (81 + (B - 80) / 10) (30 + (B - 80) % 10). GB18030's
// four-byte sequences reach U+10FFFF at E3 32 9A 35; everything from FD on names no character.
constexpr unsigned char EscapeLead = 0xFD;
constexpr unsigned char EscapeSecond = 0x30;

void AppendEscape(std::string& out, unsigned char byte) {
  const unsigned offset = byte - 0x80U;
  out += static_cast<char>(EscapeLead);
  out += static_cast<char>(EscapeSecond);
  out += static_cast<char>(0x81U + offset / 10);
  out += static_cast<char>(0x30U + offset % 10);
}

// The system byte an escape at the start of Text stands for, or nothing.
std::optional<unsigned char> EscapedByte(std::string_view text) {
  if (text.size() < 4 || static_cast<unsigned char>(text[0]) != EscapeLead ||
      static_cast<unsigned char>(text[1]) != EscapeSecond) {
    return std::nullopt;
  }
  const auto third = static_cast<unsigned char>(text[2]);
  const auto fourth = static_cast<unsigned char>(text[3]);
  if (third < 0x81 || third > 0x81 + 12 || fourth < 0x30 || fourth > 0x39) return std::nullopt;
  const unsigned value = 0x80U + (third - 0x81U) * 10 + (fourth - 0x30U);
  if (value > 0xFF) return std::nullopt;
  return static_cast<unsigned char>(value);
}

// The length of the well-formed UTF-8 character at the start of Text (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
std::size_t Utf8Length(std::string_view text, char32_t* codePoint) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if (b0 < 0x80) {
    *codePoint = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1FU;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0FU;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07U;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0U) != 0x80U) return 0;
    value = (value << 6) | (b & 0x3FU);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
  *codePoint = value;
  return length;
}

// The code point of the GB18030 character of Length bytes at the start of Text, or nothing.
std::optional<char32_t> CodePointOf(std::string_view character) {
  if (character.size() == 1) return static_cast<unsigned char>(character[0]);
  const std::optional<std::string> utf8 = Gb18030ToUtf8(character);
  if (!utf8 || utf8->empty()) return std::nullopt;
  char32_t value = 0;
  if (Utf8Length(*utf8, &value) != utf8->size()) return std::nullopt;
  return value;
}

bool Deceiving(char32_t c) {
  // C0 controls, DEL, C1 controls.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  // Invisible format characters and bidirectional controls (Unicode category Cf).
  struct Range {
    char32_t first;
    char32_t last;
  };
  static constexpr Range Format[] = {
      {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
      {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
      {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
      {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
      {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
      {0xE0020, 0xE007F},
  };
  for (const Range& range : Format) {
    if (c >= range.first && c <= range.last) return true;
  }
  return false;
}

bool WhiteSpace(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Calls Visit(character bytes, code point or nothing) for each GB18030 character of Text; a byte
// that starts no character comes alone.
template <typename Visitor>
void ForEachCharacter(std::string_view text, Visitor&& visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = Gb18030CharLength(text.substr(i));
    const std::string_view character = text.substr(i, length == 0 ? 1 : length);
    visit(character, length == 0 ? std::nullopt : CodePointOf(character));
    i += character.size();
  }
}

}  // namespace

std::string PathFromSystem(std::string_view systemBytes) {
  if (std::optional<std::string> whole = Utf8ToGb18030(systemBytes)) return *whole;
  // Character by character: only what does not convert pays for the slow path.
  std::string out;
  std::size_t i = 0;
  while (i < systemBytes.size()) {
    char32_t ignored = 0;
    const std::size_t length = Utf8Length(systemBytes.substr(i), &ignored);
    std::optional<std::string> converted;
    if (length != 0) converted = Utf8ToGb18030(systemBytes.substr(i, length));
    if (converted) {
      out += *converted;
      i += length;
      continue;
    }
    // Everything of a character that does not convert, byte by byte: each is 80 or above.
    const std::size_t escaped = length == 0 ? 1 : length;
    for (std::size_t j = 0; j < escaped; ++j) {
      AppendEscape(out, static_cast<unsigned char>(systemBytes[i + j]));
    }
    i += escaped;
  }
  return out;
}

std::optional<std::string> SystemFromPath(std::string_view path) {
  if (path.find(static_cast<char>(EscapeLead)) == std::string_view::npos) {
    return Gb18030ToUtf8(path);
  }
  std::string out;
  std::size_t plainStart = 0;
  std::size_t i = 0;
  const auto flushPlain = [&](std::size_t end) {
    if (end == plainStart) return true;
    const std::optional<std::string> plain =
        Gb18030ToUtf8(path.substr(plainStart, end - plainStart));
    if (!plain) return false;
    out += *plain;
    return true;
  };
  while (i < path.size()) {
    if (const std::optional<unsigned char> byte = EscapedByte(path.substr(i))) {
      if (!flushPlain(i)) return std::nullopt;
      out += static_cast<char>(*byte);
      i += 4;
      plainStart = i;
      continue;
    }
    const std::size_t length = Gb18030CharLength(path.substr(i));
    i += length == 0 ? 1 : length;
  }
  if (!flushPlain(path.size())) return std::nullopt;
  return out;
}

std::string ShownPath(std::string_view path) {
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    if (EscapedByte(path.substr(i))) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      i += 4;
      continue;
    }
    // Up to the next escape the text shows as it converts.
    std::size_t end = i;
    while (end < path.size() && !EscapedByte(path.substr(end))) {
      const std::size_t length = Gb18030CharLength(path.substr(end));
      end += length == 0 ? 1 : length;
    }
    out += Gb18030ToUtf8Lossy(path.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string DropDeceivingCharacters(std::string_view text) {
  std::string out(text);
  // A stray lead byte before a dropped character can join the bytes after it into a new
  // character (81 00 30 81 30 leaves U+0080): such a result is looked at again.
  while (true) {
    std::string kept;
    kept.reserve(out.size());
    bool stray = false;
    ForEachCharacter(out, [&](std::string_view character, std::optional<char32_t> codePoint) {
      if (codePoint && Deceiving(*codePoint)) return;
      stray = stray || !codePoint;
      kept.append(character);
    });
    const bool again = stray && kept.size() < out.size();
    out = std::move(kept);
    if (!again) return out;
  }
}

bool IsBlank(std::string_view text) {
  bool blank = true;
  ForEachCharacter(text, [&](std::string_view, std::optional<char32_t> codePoint) {
    if (!codePoint || !WhiteSpace(*codePoint)) blank = false;
  });
  return blank;
}

}  // namespace karvolin
