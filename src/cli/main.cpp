// karvolin-cli: the processing run without windows.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Allocator.h"
#include "cli/Cli.h"
#include "processing/PosixFileSystem.h"
#include "processing/SafeSave.h"

int main(int argc, char** argv) {
  karvolin::TuneAllocatorForLargeTexts();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  karvolin::cli::Terminal term;
  const char* termName = std::getenv("TERM");
  // Overprinting needs a real terminal that understands a carriage return and erase-line.
  term.errIsTerminal =
      ::isatty(STDERR_FILENO) == 1 && termName != nullptr && std::strcmp(termName, "dumb") != 0;
  term.inIsStandardInput = true;
  // SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run between two saves (or abandon the one in
  // progress), leave no temporary file and exit with 128 + the signal; the names saved so far
  // are printed already.
  karvolin::ExitCleanlyOnInterruption();
  karvolin::PosixFileSystem files;
  return static_cast<int>(karvolin::cli::RunCli(args, std::cin, std::cout, std::cerr, files, term));
}
