// Removal of a string repeated at line starts or line ends.
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// Collapses CR LF CR LF to CR LF once, then removes Str, with all its repetitions, at every
// line start (Mode 0) or line end (Mode 1). An empty Str or another Mode only collapses.
[[nodiscard]] std::string TrimLineEdge(std::string_view str, std::string_view text, int mode);

}  // namespace karvolin
