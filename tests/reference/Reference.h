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

#include "FReplace.h"
#include "Global.h"

namespace karvolin::reference {

// First match of Find that the character walk from StartPos meets, comparing bytes exactly.
// A FindLen below 1 finds nothing; a StartPos below 1 counts as 1.
[[nodiscard]] BytePos FindExact(const char* Source, const char* Find, BytePos SourceLen,
                                BytePos FindLen, BytePos StartPos);

// As FindExact, with a..z folded onto A..Z.
[[nodiscard]] BytePos FindNoCase(const char* Source, const char* Find, BytePos SourceLen,
                                 BytePos FindLen, BytePos StartPos);

// FindNoCase over the whole of Text and Sub; an empty Sub finds nothing.
[[nodiscard]] BytePos FindNoCaseFrom(std::string_view Text, std::string_view Sub, BytePos Start);

// One left-to-right pass; an empty With always deletes exact matches. An empty Find returns
// Source unchanged.
[[nodiscard]] std::string ReplaceAll(std::string_view Find, std::string_view With,
                                     std::string_view Source, bool CaseSensitive);

// In-place removal with restarts at s (removed) or s + 1 (kept). MaxLen 0: no limit;
// MaxLen > 0: only stretches shorter than MaxLen; negative: nothing. Empty marker: unchanged.
[[nodiscard]] std::string DeleteBetween(std::string_view StartMark, std::string_view EndMark,
                                        std::string_view Text, BytePos MaxLen);

// Collapse, then in-place removal at line starts (Mode 0) or line ends (Mode 1). An empty Str
// or another Mode only collapses.
[[nodiscard]] std::string TrimLineEdge(std::string_view Str, std::string_view Text, int Mode);

// Through the last '/', the first byte alone when there is none, empty for an empty Path.
[[nodiscard]] std::string ExtractDirPart(std::string_view Path);

// Head cut, tail cut and the 21 rows, in order.
[[nodiscard]] std::string HtmlToText(std::string_view Text, std::string_view OptionTokens);

// The ten clean-up steps, in order.
[[nodiscard]] std::string DeleteUselessInfo(std::string_view Text, std::string_view OptionTokens);

// Collapse, decide on each break with in-place deletion (q stays at the join), collapse.
[[nodiscard]] std::string SmartParagraphs(std::string_view Text,
                                          const std::vector<std::string>& WideMarks,
                                          const std::vector<std::string>& NarrowMarks,
                                          int MinParagraphBytes);

}  // namespace karvolin::reference
