// Paragraphs repaired from the wrap itself: a text hard-wrapped at a fixed width (novels saved
// from e-book sites, PDF conversions) gets one line per paragraph back, whatever the last
// character of each wrapped line is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"

namespace karvolin {

// What RepairParagraphs read from a text's line lengths and signals.
struct WrapReading {
  // The width the text is wrapped at, in display columns (a GBK or GB18030 character counts 2,
  // ASCII 1); 0 when the text has no consistent wrap and passes through.
  int width = 0;
  // A line at least this wide was cut by the wrap (a few columns short of the width count, as
  // the text shows).
  int fullWidth = 0;
  // Whether an indent (ideographic or ASCII spaces, a tab) starts its paragraphs.
  bool indentStartsParagraphs = false;
};

// Reads the wrap of Text (GBK/GB18030 bytes, lines ended by CR LF), section by section: a text
// whose preface is wrapped at another width than its chapters is read in parts.
// Then joins every line the wrap cut (a line that reaches the width, followed by one that does
// not start a paragraph) and keeps every true paragraph end: a blank or whitespace line, an
// indented line where indents start paragraphs, a line clearly shorter than the width. A text
// without a consistent wrap (one paragraph per line already) comes back unchanged. Linear.
// Before that, page numbers ("Page 12", "- 12 -", "第 12 页") and running heads and feet (a short
// line repeated) are removed where they recur at page intervals, with the blank lines around
// them; LeftoversRemoved, when given, is set to how many lines of text that took, and WholeWidth to
// the width of the whole text as ReadWrap reads it (0 for none), from the same reading of its
// lines.
// Headings, when given, are the text's chapter headings: their lines are never joined to the line
// before or after. On return each holds its line and offset in the result; one taken out as a page
// leftover is left out.
[[nodiscard]] std::string RepairParagraphs(std::string_view text,
                                           std::size_t* leftoversRemoved = nullptr,
                                           int* wholeWidth = nullptr,
                                           std::vector<ChapterHeading>* headings = nullptr);

// The reading of the whole text, as RepairParagraphs takes it for one section (for tests and the
// log).
[[nodiscard]] WrapReading ReadWrap(std::string_view text);

}  // namespace karvolin
