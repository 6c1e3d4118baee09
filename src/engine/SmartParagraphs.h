// Joins hard-wrapped lines into paragraphs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karvolin {

// Joins hard-wrapped lines into paragraphs: a break stays after a line that ends in a mark
// or is shorter than MinParagraphBytes (the length rule applies only with WideMarks).
[[nodiscard]] std::string SmartParagraphs(std::string_view text,
                                          const std::vector<std::string>& wideMarks,
                                          const std::vector<std::string>& narrowMarks,
                                          int minParagraphBytes);

}  // namespace karvolin
