// karvolin-cli --jsonl: a stream of documents in, a stream of results out, one JSON object per
// line, for engines that pipe records through a program (Spark's RDD.pipe, Hadoop streaming, GNU
// parallel, xargs).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliOptions.h"

namespace karvolin::cli {

// A record of the input: {"id": …, "path": "…"} or {"id": …, "content": "<base64>", "name":
// "x.htm"} (name optional: "page.htm"); the id may be any JSON value and comes back as it is.
// A result: {"id": …, "title": …, "text": …, "charset": …}, or {"id": …, "error": "…"} for a
// record that is no JSON object, lacks a field, names a file that cannot be read, or is larger
// than MaxInputSize; the stream goes on. Results come in input order whatever Jobs is, and the
// records in hand are bounded (a few per job, a few MiB), so a stream of any length runs in
// bounded memory. Returns false when standard output could not be written (said on Err).
// Reads In, or standard input's descriptor itself when StandardInput.
bool ConvertJsonLines(std::istream& in, bool standardInput, std::ostream& out, std::ostream& err,
                      const CliOptions& options);

// One record of such a stream converted, for callers that hold records themselves (the Python
// module): Record is its JSON text, without the line break. A relative "path" is taken from Base
// when Base is not empty, else from the working folder; MaxInputSize caps the document as
// --max-input-size does. Never throws but for memory.
struct RecordResult {
  std::string line;  // the result's JSON, without the line break
  bool failed = false;
};
[[nodiscard]] RecordResult ConvertJsonRecord(std::string_view record,
                                             const ProcessingOptions& options,
                                             std::optional<std::int64_t> maxInputSize,
                                             std::string_view base = {});

// Appends Utf8 to Out as a JSON string, quoted and escaped as the JSON library writes it (",
// \ and control characters escaped, the rest as it is), without the library's character-by-
// character check: a result's text is tens of KB of Chinese.
// REQUIRES: Utf8 is valid UTF-8.
void AppendJsonString(std::string& out, std::string_view utf8);

// Whether a line of a stream holds no record (a stream's last line break doubled).
[[nodiscard]] bool IsBlankRecord(std::string_view line);

// The bytes of a base64 text (RFC 4648, with or without its '=' padding); nothing when it holds
// anything else.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace karvolin::cli
