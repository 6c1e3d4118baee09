// karvolin-cli: the processing run without windows.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Allocator.h"
#include "cli/Cli.h"
#include "processing/PosixFileSystem.h"

int main(int argc, char** argv) {
  karvolin::TuneAllocatorForLargeTexts();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  karvolin::cli::Terminal term;
  const char* termName = std::getenv("TERM");
  // Overprinting needs a real terminal that understands a carriage return and erase-line.
  term.errIsTerminal =
      ::isatty(STDERR_FILENO) == 1 && termName != nullptr && std::strcmp(termName, "dumb") != 0;
  karvolin::PosixFileSystem files;
  return static_cast<int>(karvolin::cli::RunCli(args, std::cin, std::cout, std::cerr, files, term));
}
