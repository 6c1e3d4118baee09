// File names between the system and the program: any name the system holds has a form in the
// program's GB18030 text and comes back byte for byte, and names the program builds from page
// text hold nothing that hides or disguises what they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace karvolin {

// The program's form of a name as the system holds it (UTF-8 by convention, but any bytes).
// UTF-8 characters become GB18030; each byte of anything else (a name written in GBK, broken
// UTF-8, a character GB18030 lacks) becomes a four-byte sequence outside Unicode's range that
// no text conversion produces, so it cannot be confused with a character.
[[nodiscard]] std::string PathFromSystem(std::string_view systemBytes);

// The system's bytes for a name in the program's form; nothing when it holds a byte that is
// neither a GB18030 character nor an escaped system byte.
[[nodiscard]] std::optional<std::string> SystemFromPath(std::string_view path);

// A name in the program's form as UTF-8 for messages: escaped and invalid bytes show as U+FFFD.
[[nodiscard]] std::string ShownPath(std::string_view path);

// Removes the characters that make a name lie about itself: C0 controls, DEL, C1 controls,
// bidirectional controls and invisible format characters (zero-width spaces and joiners, word
// joiners, the byte-order mark, tag characters). Text is GB18030; other bytes pass unchanged.
[[nodiscard]] std::string DropDeceivingCharacters(std::string_view text);

// True when Text is empty or nothing but white space, the ideographic space U+3000 included.
[[nodiscard]] bool IsBlank(std::string_view text);

}  // namespace karvolin
