// The formatting pass: clean-up, smart paragraphs and indentation, chunk by chunk.
//
// Desktop program: not called directly; the run (Run.h) calls it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"
#include "processing/run/ProcessingOptions.h"

namespace karvolin {

// A text longer than this is cut into chunks, so that the stages never see much more.
inline constexpr std::size_t ChunkThreshold = 51200;
// A chunk ends with "。" and CR LF.
inline constexpr std::string_view ChunkSeparator = "\xA1\xA3\r\n";            // 。 CR LF
inline constexpr std::string_view IndentPlain = "\r\n\xA1\xA1\xA1\xA1";       // CR LF 　　
inline constexpr std::string_view IndentSpaced = "\r\n\r\n\xA1\xA1\xA1\xA1";  // CR LF CR LF 　　

// The chunks of Text, in order, without gap or overlap. A text of at most ChunkThreshold bytes
// is one chunk (an empty text one empty chunk); a longer one is cut after the first separator
// that the character walk meets from ChunkThreshold bytes past each chunk's start.
[[nodiscard]] std::vector<std::string_view> CutIntoChunks(std::string_view text);

// Formats Text with the stages whose flags are on (deleteUseless, smartParagraphs, indent,
// with blankLine choosing the indentation) and calls ProgressStep exactly three times
// for every chunk, whether or not a stage ran.
//
// The chunks are independent, so up to Threads of them (0: one per core) are formatted at
// once; the result is the same bytes whatever the count. ProgressStep is called only from the
// calling thread, chunk after chunk in order, once a chunk is done.
[[nodiscard]] std::string FormatText(
    std::string_view text, const ProcessingFlags& flags, std::string_view optionTokens,
    const std::vector<std::string>& wideMarks, const std::vector<std::string>& narrowMarks,
    int minParagraphBytes, const std::function<void()>& progressStep, unsigned threads = 0);

// Lays out a text with chapter headings: the text between two headings (Headings' lines,
// ascending) goes through Format on its own, so no paragraph runs into a heading; each heading
// stays a line of its own as it is written, unindented, after a blank line (none at the start),
// and is followed by AfterHeading (a line break, with the first paragraph's indent when the
// formatting indents) when text follows it. Headings whose line the text lacks are dropped; the
// others get the line and offset where the result holds them.
[[nodiscard]] std::string LayOutChapters(std::string_view text,
                                         std::vector<ChapterHeading>& headings,
                                         const std::function<std::string(std::string_view)>& format,
                                         std::string_view afterHeading);

}  // namespace karvolin
