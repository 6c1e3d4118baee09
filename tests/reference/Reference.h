// A deliberately naive, step-by-step text engine, kept only to check the fast one.
//
// Every function here follows its algorithm literally: a one-byte-at-a-time character walk,
// deletions in place with the documented restart positions, one conversion row after the
// other. It is quadratic on purpose; clarity is the point, speed is not. It shares only the
// types and the three host constants with the product and calls none of its functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/DeleteUselessInfo.h"
#include "engine/FReplace.h"
#include "engine/HtmlToText.h"
#include "engine/LineEdge.h"
#include "engine/MarkedRanges.h"
#include "engine/Paths.h"
#include "engine/SmartParagraphs.h"

namespace karvolin::reference {

// The functions of the engine's headers again, on purpose: written apart from the product so
// that the two do not share their faults (the duplicate-code scan lists these pairs).

// First match of Find that the character walk from StartPos meets, comparing bytes exactly.
// A FindLen below 1 finds nothing; a StartPos below 1 counts as 1.
[[nodiscard]] BytePos FindExact(const char* source, const char* find, BytePos sourceLen,
                                BytePos findLen, BytePos startPos);

// As FindExact, with a..z folded onto A..Z.
[[nodiscard]] BytePos FindNoCase(const char* source, const char* find, BytePos sourceLen,
                                 BytePos findLen, BytePos startPos);

// FindNoCase over the whole of Text and Sub; an empty Sub finds nothing.
[[nodiscard]] BytePos FindNoCaseFrom(std::string_view text, std::string_view sub, BytePos start);

// One left-to-right pass; an empty With always deletes exact matches. An empty Find returns
// Source unchanged.
[[nodiscard]] std::string ReplaceAll(std::string_view find, std::string_view with,
                                     std::string_view source, bool caseSensitive);

// In-place removal with restarts at s (removed) or s + 1 (kept). MaxLen 0: no limit;
// MaxLen > 0: only stretches shorter than MaxLen; negative: nothing. Empty marker: unchanged.
[[nodiscard]] std::string DeleteBetween(std::string_view startMark, std::string_view endMark,
                                        std::string_view text, BytePos maxLen);

// Collapse, then in-place removal at line starts (Mode 0) or line ends (Mode 1). An empty Str
// or another Mode only collapses.
[[nodiscard]] std::string TrimLineEdge(std::string_view str, std::string_view text, int mode);

// Through the last '/', the first byte alone when there is none, empty for an empty Path.
[[nodiscard]] std::string ExtractDirPart(std::string_view path);

// Head cut, tail cut and the 21 rows, in order.
[[nodiscard]] std::string HtmlToText(std::string_view text, std::string_view optionTokens);

// The ten clean-up steps, in order.
[[nodiscard]] std::string DeleteUselessInfo(std::string_view text, std::string_view optionTokens);

// Collapse, decide on each break with in-place deletion (q stays at the join), collapse.
[[nodiscard]] std::string SmartParagraphs(std::string_view text,
                                          const std::vector<std::string>& wideMarks,
                                          const std::vector<std::string>& narrowMarks,
                                          int minParagraphBytes);

}  // namespace karvolin::reference
