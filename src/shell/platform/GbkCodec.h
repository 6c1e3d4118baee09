// GBK bytes <-> Qt text for display, without loss.
//
// The program keeps every text as GBK bytes; Qt shows Unicode. A plain decoder turns bytes that
// are no character (a lone lead byte, 0x80, 0xFF, a bad trail) into U+FFFD and cannot give them
// back, so such bytes show as code points of our own (RawByteBase + byte) and return as the byte.
// Valid four-byte GB18030 sequences (paths and typed characters outside GBK) decode as well.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace karvolin::platform {

// Reserved code points: RawByteBase + b stands for the byte b (0x80..0xFF, and 0 for NUL).
inline constexpr char32_t RawByteBase = 0xF700;

// Bytes to display text. CR LF, a lone CR and a lone LF each become one '\n', as the editor
// holds CR LF breaks only; every other byte sequence comes back unchanged from GbkFromDisplay.
[[nodiscard]] QString DisplayFromGbk(std::string_view bytes);

// Display text to bytes: '\n' (and a lone '\r') become CR LF, a reserved code point its byte,
// a character outside GBK its four-byte GB18030 sequence, a lone surrogate '?'.
[[nodiscard]] std::string GbkFromDisplay(QStringView text);

// Length in bytes of GbkFromDisplay(Text), without building it.
[[nodiscard]] std::size_t GbkLength(QStringView text);

// The index in Text of the character boundary at byte position Byte of its GBK form. A Byte
// inside a character gives that character's start, or its end when RoundUp; a Byte at or
// beyond the end gives Text.size().
[[nodiscard]] qsizetype DisplayIndexAtByte(QStringView text, std::size_t byte, bool roundUp);

// The system's own texts (log lines, status texts, fixed names) become bytes through
// GbkText of processing/text/Encoding.h, written as UTF-8 in the source; text a user typed goes
// through GbkFromDisplay.

}  // namespace karvolin::platform
