// Removal of marked stretches of a text. Pure: byte strings in, a new byte string out.
#pragma once

#include <string>
#include <string_view>

#include "engine/FReplace.h"

namespace karvolin {

// Removes every stretch from StartMark through the first EndMark after the whole StartMark.
// MaxLen 0 removes all stretches; MaxLen > 0 only those shorter than MaxLen bytes (both markers
// counted); a negative MaxLen removes nothing. An empty marker leaves Text unchanged.
[[nodiscard]] std::string DeleteBetween(std::string_view startMark, std::string_view endMark,
                                        std::string_view text, BytePos maxLen);

}  // namespace karvolin
