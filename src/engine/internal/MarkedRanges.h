// Engine-internal form of DeleteBetween, used by the conversions to skip copies.
#pragma once

#include <string>
#include <string_view>

#include "engine/FReplace.h"

namespace karvolin::walk {

// Appends Text without its stretches to `out` and returns true; false (out untouched) when
// nothing is removed.
bool DeleteBetweenInto(std::string_view startMark, std::string_view endMark, std::string_view text,
                       BytePos maxLen, std::string& out);

}  // namespace karvolin::walk
