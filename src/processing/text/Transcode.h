// UTF-8 to GB18030 and back by lookup tables made from iconv's own mapping, a block of
// characters at a time as texts need them: the same bytes as iconv, several times faster on
// Chinese text (iconv goes through UCS-4 and a function call per character).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvolin {

// Valid UTF-8 as GB18030 bytes. Nothing when Utf8 holds a sequence that is not valid, or a
// character GB18030 has no code for: the caller's iconv conversion decides what becomes of it.
[[nodiscard]] std::optional<std::string> TableUtf8ToGb18030(std::string_view utf8);

// Valid GB18030 as UTF-8. Nothing when Bytes hold a byte that starts no character or a code
// iconv does not map, as above.
[[nodiscard]] std::optional<std::string> TableGb18030ToUtf8(std::string_view bytes);

}  // namespace karvolin
