#include "processing/text/FileNames.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "processing/text/Encoding.h"
#include "processing/text/Gb18030.h"
#include "processing/text/Utf8.h"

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

// The code point of a whole GB18030 character, or nothing when glibc has none for it (a
// four-byte sequence outside Unicode's range, an escape among them).
std::optional<char32_t> CodePointOf(std::string_view character) {
  if (character.size() == 1) return static_cast<unsigned char>(character[0]);
  const std::optional<std::string> utf8 = Gb18030ToUtf8(character);
  if (!utf8 || utf8->empty()) return std::nullopt;
  const Utf8Sequence sequence = DecodeUtf8(*utf8);
  if (!sequence.valid || sequence.length != utf8->size()) return std::nullopt;
  return sequence.codePoint;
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

// Walks a name in the program's form as the runs of text between its escapes, in order:
// Text(run) for each run that is not empty, Escape(system byte) for each escape. An escape is
// a four-byte GB18030 sequence, so the character walk meets it whole. Stops with false as soon
// as Text returns false.
template <typename TextVisitor, typename EscapeVisitor>
bool ForEachRun(std::string_view path, TextVisitor&& text, EscapeVisitor&& escape) {
  std::size_t runStart = 0;
  for (const Gb18030Char character : Gb18030Characters(path)) {
    const std::optional<unsigned char> byte = EscapedByte(character.bytes);
    if (!byte) continue;
    if (character.offset > runStart && !text(path.substr(runStart, character.offset - runStart))) {
      return false;
    }
    escape(*byte);
    runStart = character.offset + character.bytes.size();
  }
  return runStart == path.size() || text(path.substr(runStart));
}

}  // namespace

std::string PathFromSystem(std::string_view systemBytes) {
  if (std::optional<std::string> whole = Utf8ToGb18030(systemBytes)) return *whole;
  // Character by character: only what does not convert pays for the slow path.
  std::string out;
  std::size_t i = 0;
  while (i < systemBytes.size()) {
    const Utf8Sequence sequence = DecodeUtf8(systemBytes.substr(i));
    std::optional<std::string> converted;
    if (sequence.valid) converted = Utf8ToGb18030(systemBytes.substr(i, sequence.length));
    if (converted) {
      out += *converted;
      i += sequence.length;
      continue;
    }
    // Everything of a character that does not convert, byte by byte: each is 80 or above. Of
    // an invalid sequence only the first byte: the next may start a character.
    const std::size_t escaped = sequence.valid ? sequence.length : 1;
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
  const bool converted = ForEachRun(
      path,
      [&out](std::string_view text) {
        const std::optional<std::string> utf8 = Gb18030ToUtf8(text);
        if (utf8) out += *utf8;
        return utf8.has_value();
      },
      [&out](unsigned char byte) { out += static_cast<char>(byte); });
  if (!converted) return std::nullopt;
  return out;
}

std::string ShownPath(std::string_view path) {
  std::string out;
  ForEachRun(
      path,
      [&out](std::string_view text) {
        out += Gb18030ToUtf8Lossy(text);
        return true;
      },
      [&out](unsigned char) { out += Utf8Replacement; });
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
    for (const Gb18030Char character : Gb18030Characters(out)) {
      const std::optional<char32_t> codePoint =
          character.whole ? CodePointOf(character.bytes) : std::nullopt;
      if (codePoint && Deceiving(*codePoint)) continue;
      stray = stray || !codePoint;
      kept.append(character.bytes);
    }
    const bool again = stray && kept.size() < out.size();
    out = std::move(kept);
    if (!again) return out;
  }
}

bool IsBlank(std::string_view text) {
  return std::ranges::all_of(Gb18030Characters(text), [](const Gb18030Char& character) {
    const std::optional<char32_t> codePoint =
        character.whole ? CodePointOf(character.bytes) : std::nullopt;
    return codePoint && WhiteSpace(*codePoint);
  });
}

}  // namespace karvolin
