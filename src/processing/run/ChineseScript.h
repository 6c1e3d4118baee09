// Traditional and Simplified Chinese: conversion through OpenCC's configurations, the detection
// of Traditional text from OpenCC's own character dictionaries, and the quote marks of the two
// scripts. Texts are the program's GB18030 bytes; OpenCC sees UTF-8 and nothing that is not a
// whole character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvolin {

enum class ScriptConversion : std::uint8_t {
  None,
  Auto,   // Traditional text to Simplified; any other text stays as it is
  T2s,    // Traditional to Simplified
  Tw2sp,  // Taiwan to Simplified, with Taiwan's phrases
  Hk2s,   // Hong Kong to Simplified
  S2t,    // Simplified to Traditional
  S2twp,  // Simplified to Taiwan, with Taiwan's phrases
  S2hk,   // Simplified to Hong Kong
};

// Every choice, in the order a front end lists them.
inline constexpr std::array<ScriptConversion, 8> ScriptConversions = {
    ScriptConversion::None,  ScriptConversion::Auto, ScriptConversion::T2s,
    ScriptConversion::Tw2sp, ScriptConversion::Hk2s, ScriptConversion::S2t,
    ScriptConversion::S2twp, ScriptConversion::S2hk,
};

// What Auto converts a Traditional text with: most Traditional pages and novels come from
// Taiwan, and its phrases (軟體, 滑鼠) read as nothing else in Simplified.
inline constexpr ScriptConversion AutoConversion = ScriptConversion::Tw2sp;

// "none", "auto", or the OpenCC configuration's name: "t2s", "tw2sp", "hk2s", "s2t", "s2twp",
// "s2hk".
[[nodiscard]] std::string_view ScriptConversionName(ScriptConversion conversion);
// The choice a name gives (any letter case); nothing for any other name.
[[nodiscard]] std::optional<ScriptConversion> ParseScriptConversion(std::string_view name);
// Every name, in the order of ScriptConversions, joined by Separator.
[[nodiscard]] std::string ScriptConversionNames(std::string_view separator);
// A choice as the desktop program lists it (GBK), e.g. "繁体 → 简体（t2s）", "繁体自动转简体".
[[nodiscard]] std::string ScriptConversionCaption(ScriptConversion conversion);

// An OpenCC configuration or dictionary that is missing or cannot be read; what() names the
// file (UTF-8).
class ScriptDataError : public std::runtime_error {
 public:
  explicit ScriptDataError(const std::string& detail)
      : std::runtime_error("OpenCC data cannot be read: " + detail), detail_(detail) {}
  // The file and the reason, "FILE: REASON", for a front end's own words around them.
  [[nodiscard]] const std::string& Detail() const { return detail_; }

 private:
  std::string detail_;
};

// The folder OpenCC's configurations and dictionaries are read from: KARVOLIN_OPENCC_DATA when
// the environment names one, otherwise where the system's OpenCC keeps them.
[[nodiscard]] std::string OpenCcDataFolder();

// The Han characters of a text, and how many of them are written only in Traditional or only in
// Simplified Chinese (as OpenCC's character dictionaries tell: a character that one script's
// dictionary always changes and that the other never writes).
struct ScriptCensus {
  std::size_t han = 0;
  std::size_t traditionalOnly = 0;
  std::size_t simplifiedOnly = 0;
};
// Throws ScriptDataError when the dictionaries cannot be read. Linear.
[[nodiscard]] ScriptCensus CountScripts(std::string_view text);
// Whether a text with this census is Traditional Chinese.
[[nodiscard]] bool IsTraditional(const ScriptCensus& census);

// Reads Conversion's configuration now (it is kept for the rest of the process), so that a
// missing data file is told before any text is converted. Nothing for None; Auto reads the
// dictionaries of detection and AutoConversion's configuration. Throws ScriptDataError.
void LoadScriptConversion(ScriptConversion conversion);

// Text converted with Conversion's configuration (not None or Auto), the same characters as
// OpenCC gives for the text in UTF-8. Bytes that form no character, and NULs, stay as they are
// and OpenCC never sees them. The text is cut at line breaks, which no phrase crosses, and up to
// Threads pieces (0: one per core) are converted at once. Throws ScriptDataError.
[[nodiscard]] std::string ConvertScript(std::string_view text, ScriptConversion conversion,
                                        unsigned threads = 0);

// The conversion step of a run: Text converted as Choice says (Auto: with AutoConversion when it
// is Traditional, otherwise left alone). Returns the log line (GBK) that tells what was found and
// done, empty for None. Throws ScriptDataError.
[[nodiscard]] std::string ApplyScriptConversion(std::string& text, ScriptConversion choice,
                                                unsigned threads = 0);

// The quote marks of a text: left as written, corner brackets 「」『』 (Traditional usage) or
// curly quotes “”‘’ (Simplified usage).
enum class QuoteStyle : std::uint8_t { Unchanged, Corner, Curly };

// "none", "corner", "curly".
[[nodiscard]] std::string_view QuoteStyleName(QuoteStyle style);
[[nodiscard]] std::optional<QuoteStyle> ParseQuoteStyle(std::string_view name);

// Turns the quote marks of Text into Style's, in place (every mark takes two bytes either way).
// Outer quotes become “” or 「」, those inside them ‘’ or 『』, by how deep they stand; a line
// break ends every quote, as a quote running over paragraphs opens each one again. An
// apostrophe (’ between Latin letters) and every ASCII quote stay. Returns the marks changed.
std::size_t ConvertQuotes(std::string& text, QuoteStyle style);

}  // namespace karvolin
