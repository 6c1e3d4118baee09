// How results are written: GB18030 (the program's own bytes) or UTF-8, with CR LF or LF line
// ends, and what a run says when UTF-8 output had to replace bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace karvolin {

enum class OutputCharset { Gb18030, Utf8 };
enum class LineEnds { CrLf, Lf };

struct OutputFormat {
  OutputCharset charset = OutputCharset::Gb18030;
  LineEnds lineEnds = LineEnds::CrLf;
};

// gb18030 | utf-8 (any letter case; utf8 too); nothing for anything else.
[[nodiscard]] std::optional<OutputCharset> ParseOutputCharset(std::string_view name);
// crlf | lf (any letter case); nothing for anything else.
[[nodiscard]] std::optional<LineEnds> ParseLineEnds(std::string_view name);

struct EncodedText {
  std::string bytes;
  // Bytes of the text that form no GB18030 character and became U+FFFD in UTF-8 output.
  std::size_t replaced = 0;
};

// A result as written to a file: the default format moves Text through untouched; UTF-8 is
// strict (an invalid byte becomes U+FFFD, counted); LF turns every CR LF into LF.
[[nodiscard]] EncodedText EncodeOutput(std::string text, const OutputFormat& format);

// The bytes EncodeOutput(Text, Format) gives, counted without writing them. Linear.
[[nodiscard]] std::size_t EncodedSize(std::string_view text, const OutputFormat& format);

// The log line after a result written as UTF-8 in which Replaced bytes that form no character
// became U+FFFD, GBK bytes; empty when there were none.
[[nodiscard]] std::string OutputReplacedLogLine(std::size_t replaced);
// The same as a warning (UTF-8) naming where the result went (OutputPath, a GB18030 path, or
// standard output when there is none), e.g.
// `"/d/A.txt": U+FFFD written for 2 byte(s) that form no character`; a batch and a merge warn
// alike.
[[nodiscard]] std::string OutputReplacedWarning(std::optional<std::string_view> outputPath,
                                                std::size_t replaced);

}  // namespace karvolin
