// The clean-up stage of the formatting pass.
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// The clean-up stage: labels, bars, arrows, surplus spaces, leading breaks and dot.
// Reads "[DelAllSP]" and "[DelLnSP]" of OptionTokens.
[[nodiscard]] std::string DeleteUselessInfo(std::string_view input, std::string_view optionTokens);

}  // namespace karvolin
