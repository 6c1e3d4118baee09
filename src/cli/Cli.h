// karvolin-cli as a function over injected streams and file system, so tests can drive it.
#pragma once

#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "processing/storage/FileSystemPort.h"

namespace karvolin::cli {

struct Terminal {
  // Standard error is a terminal that can overprint a progress line.
  bool errIsTerminal = false;
  // How long a run lasts before the progress line appears.
  std::chrono::milliseconds progressDelay{500};
  // In is the process's standard input: it is read from descriptor 0, so that a read error
  // (a closed or unreadable input) is told apart from the end of the input.
  bool inIsStandardInput = false;
  // The locale's charset is UTF-8: a short text on standard input that is valid UTF-8 was
  // typed or pasted as UTF-8, though it would read as GBK too.
  bool utf8Locale = false;
  // The locale asks for messages in Chinese: the files that failed are told in Chinese.
  bool chineseMessages = false;
};

// Runs the command line Args (without the program name); returns the exit status.
[[nodiscard]] ExitStatus RunCli(const std::vector<std::string>& args, std::istream& in,
                                std::ostream& out, std::ostream& err, FileSystemPort& files,
                                const Terminal& term = {});

}  // namespace karvolin::cli
