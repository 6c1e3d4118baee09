// karvolin-cli as a function over injected streams and file system, so tests can drive it.
#pragma once

#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "processing/Ports.h"

namespace karvolin::cli {

struct Terminal {
  // Standard error is a terminal that can overprint a progress line.
  bool errIsTerminal = false;
  // How long a run lasts before the progress line appears.
  std::chrono::milliseconds progressDelay{500};
};

// Runs the command line Args (without the program name); returns the exit status.
[[nodiscard]] ExitStatus RunCli(const std::vector<std::string>& args, std::istream& in,
                                std::ostream& out, std::ostream& err, FileSystemPort& files,
                                const Terminal& term = {});

}  // namespace karvolin::cli
