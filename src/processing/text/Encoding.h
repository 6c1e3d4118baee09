// Conversions between the program's bytes and UTF-8, over glibc iconv.
//
// GbkText gives the program's own fixed texts (log lines, messages, fixed names) as the byte
// strings the program works in. Utf8ToGb18030 and Gb18030ToUtf8 carry texts and names across
// the program's edge, where UTF-8 is spoken, and refuse what does not convert; Gb18030ToUtf8Lossy
// always answers, for messages and for results written as UTF-8. None of them keeps the bytes of
// a text that is not valid: a name that must come back byte for byte takes the escapes of
// FileNames.h.
#pragma once

#include <cstddef>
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

// GB18030 bytes to UTF-8 whatever they hold: each byte that forms no character becomes one
// U+FFFD, so the text can always be shown or written. When Replaced is given, it is set to the
// number of such bytes.
[[nodiscard]] std::string Gb18030ToUtf8Lossy(std::string_view bytes,
                                             std::size_t* replaced = nullptr);

}  // namespace karvolin
