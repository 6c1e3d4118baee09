// Engine-internal form of TrimLineEdge, used by the clean-up to skip copies.
#pragma once

#include <string>
#include <string_view>

namespace karvolin::walk {

// TrimLineEdge on `text` in place; `scratch` is working storage.
void TrimLineEdgeIn(std::string_view str, int mode, std::string& text, std::string& scratch);

}  // namespace karvolin::walk
