// The editor's own forward search over its GBK bytes (FindText), and Replace All on bytes.
#pragma once

#include <QFlags>

#include <cstddef>
#include <string>
#include <string_view>

namespace karvolin::platform {

// How a search matches; with neither option it finds the text anywhere, a..z folded to A..Z.
enum class SearchOption : unsigned {
  WholeWord = 0x1,  // the match has no letter, digit or '_' right before or after it
  MatchCase = 0x2,  // letters must match in case; without it only a..z fold to A..Z
};
Q_DECLARE_FLAGS(SearchOptions, SearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(SearchOptions)

// The 0-based byte position of the first match of Find that the character walk from Start
// meets and that lies wholly inside [Start, Start + Length), or -1. Two-byte characters are
// compared exactly and never matched inside; the byte before Start is judged by walking from
// the start of Text. An empty Find finds nothing.
[[nodiscard]] std::ptrdiff_t FindTextIn(std::string_view text, std::string_view find,
                                        std::ptrdiff_t from, std::ptrdiff_t length,
                                        SearchOptions options);

struct ReplaceAllResult {
  std::string text;
  int count = 0;
  // Byte position right after the last inserted text (0 when nothing was replaced).
  std::ptrdiff_t lastEnd = 0;
};

// What finding and replacing one match after the other, each search going on right after the
// text just inserted, makes of Text, computed in one pass.
[[nodiscard]] ReplaceAllResult ReplaceAllIn(std::string_view text, std::string_view find,
                                            std::string_view with, SearchOptions options);

}  // namespace karvolin::platform
