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

// The bytes of a base64 text (RFC 4648, with or without its '=' padding); nothing when it holds
// anything else.
[[nodiscard]] std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace karvolin::cli
