// Conversions between the program's bytes and UTF-8, over glibc iconv.
//
// Desktop program: use GbkText for the system's own texts that become byte strings (log
// lines, status texts, fixed names); use Utf8ToGb18030 / Gb18030ToUtf8 for paths that cross
// into Qt or the file system. Texts shown in the editor need the lossless display mapping of
// the shell, not these functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvolin {

// A text of the program, written in UTF-8 in the source, as GBK bytes.
// REQUIRES: Utf8 is valid UTF-8 of characters that GBK holds (aborts otherwise: a fixed text
// that GBK cannot hold is a mistake in the program).
[[nodiscard]] std::string GbkText(std::string_view utf8);

// GB18030 bytes (a superset of GBK) to UTF-8; nothing when a byte forms no character.
[[nodiscard]] std::optional<std::string> Gb18030ToUtf8(std::string_view bytes);

// UTF-8 to GB18030 bytes; nothing when Utf8 is not valid UTF-8.
[[nodiscard]] std::optional<std::string> Utf8ToGb18030(std::string_view utf8);

// GB18030 bytes to UTF-8 for showing on a terminal: a byte that forms no character becomes
// U+FFFD, so the text can always be shown.
[[nodiscard]] std::string Gb18030ToUtf8Lossy(std::string_view bytes);

// The length in bytes of the GB18030 character that starts Bytes: 1, 2 or 4, or 0 when the
// first byte starts no valid character (a lone lead byte, 0x80, 0xFF, a bad trail).
// REQUIRES: Bytes is not empty.
[[nodiscard]] std::size_t Gb18030CharLength(std::string_view bytes);

}  // namespace karvolin
