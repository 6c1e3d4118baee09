// karvolin-cli as a function over injected streams and file system, so tests can drive it.
#pragma once

#include <chrono>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "Ports.h"

namespace karvolin::cli {

struct Terminal {
  // Standard error is a terminal that can overprint a progress line.
  bool ErrIsTerminal = false;
  // How long a run lasts before the progress line appears.
  std::chrono::milliseconds ProgressDelay{500};
};

// Runs the command line Args (without the program name); returns the exit status.
[[nodiscard]] ExitStatus RunCli(const std::vector<std::string>& Args, std::istream& In,
                                std::ostream& Out, std::ostream& Err, FileSystemPort& Files,
                                const Terminal& Term = {});

}  // namespace karvolin::cli
