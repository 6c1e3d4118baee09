// The whole-text conversions: marked ranges, line edges, paths, web page to text,
// removal of useless information and smart paragraphs. Every function takes byte
// strings (GBK) and returns a new byte string; none keeps state or reports errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FReplace.h"

namespace karvolin {

// Hosts and banner text inside two of the page markers. Our own values: the markers keep
// their shape, and pages carrying them are rare enough that any fixed value serves.
inline constexpr std::string_view AdServerHost = "ads.example.com";
inline constexpr std::string_view SearchBannerHost = "img.example.com";
inline constexpr std::string_view SearchBannerAlt = "\xCB\xD1\xCB\xF7";  // 搜索

// Removes every stretch from StartMark through the first EndMark after the whole StartMark.
// MaxLen 0 removes all stretches; MaxLen > 0 only those shorter than MaxLen bytes (both markers
// counted); a negative MaxLen removes nothing. An empty marker leaves Text unchanged.
[[nodiscard]] std::string DeleteBetween(std::string_view startMark, std::string_view endMark,
                                        std::string_view text, BytePos maxLen);

// Collapses CR LF CR LF to CR LF once, then removes Str, with all its repetitions, at every
// line start (Mode 0) or line end (Mode 1). An empty Str or another Mode only collapses.
[[nodiscard]] std::string TrimLineEdge(std::string_view str, std::string_view text, int mode);

// The folder part of Path through its last '/', its first byte alone when it has none.
[[nodiscard]] std::string ExtractDirPart(std::string_view path);

// Converts the bytes of a saved web page to plain text. Reads only "[Link]" of OptionTokens.
[[nodiscard]] std::string HtmlToText(std::string_view text, std::string_view optionTokens);

// The clean-up stage: labels, bars, arrows, surplus spaces, leading breaks and dot.
// Reads "[DelAllSP]" and "[DelLnSP]" of OptionTokens.
[[nodiscard]] std::string DeleteUselessInfo(std::string_view text, std::string_view optionTokens);

// Joins hard-wrapped lines into paragraphs: a break stays after a line that ends in a mark
// or is shorter than MinParagraphBytes (the length rule applies only with WideMarks).
[[nodiscard]] std::string SmartParagraphs(std::string_view text,
                                          const std::vector<std::string>& wideMarks,
                                          const std::vector<std::string>& narrowMarks,
                                          int minParagraphBytes);

}  // namespace karvolin
