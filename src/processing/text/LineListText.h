// A file's bytes as the text of a line list, without holding the lines.
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// Equals setting a LineList's text to Bytes and taking it back: the text stops at its first
// NUL, every CR LF, lone CR and lone LF becomes CR LF, and a text that does not end in a line
// break gets one. A line list holds every line as a string of its own, which for a large file
// costs more than the text; this builds the same bytes in one pass.
[[nodiscard]] std::string LineListText(std::string_view bytes);

// Makes Text its line-list text. Most files end their lines with CR LF only, and for them
// that is at most a cut at the NUL and a final break: the buffer is kept, nothing is copied.
void MakeLineListText(std::string& text);

}  // namespace karvolin
