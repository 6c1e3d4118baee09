// One document converted in memory, as karvolin-cli converts a file given alone: for front ends
// that hold documents rather than files (the Python module, the JSON-lines stream mode).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "processing/run/ProcessingOptions.h"

namespace karvolin {

struct ConvertedDocument {
  // The bytes karvolin-cli writes for the document: its result followed by two line breaks, in
  // the output charset and line ends. Empty when it failed.
  std::string output;
  std::string title;    // the page title (GB18030); empty unless a web page with one
  std::string charset;  // the charset it was read in (iconv name)
  std::int64_t bytesRemoved = 0;
  // Bytes that form no character and became U+FFFD in UTF-8 output.
  std::size_t replaced = 0;
  std::string log;  // the run's log (GBK), each line followed by CR LF
  // Why it could not be converted (UTF-8, naming the document); then nothing else is set.
  std::optional<std::string> error;
};

// Converts Bytes, named Name (a GB18030 path: "htm" in it, or "html" in the bytes, makes a
// page), with Options in merge mode (the mode given is not read). Safe to call from many threads
// at once. Never throws for what the document holds; std::bad_alloc may pass.
[[nodiscard]] ConvertedDocument ConvertDocument(std::string bytes, std::string_view name,
                                                const ProcessingOptions& options);

}  // namespace karvolin
