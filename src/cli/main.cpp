// karvolin-cli: the processing run without windows.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "Allocator.h"
#include "Cli.h"

int main(int argc, char** argv) {
  karvolin::TuneAllocatorForLargeTexts();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> Args(argv + 1, argv + argc);
  karvolin::cli::Terminal Term;
  const char* TermName = std::getenv("TERM");
  // Overprinting needs a real terminal that understands a carriage return and erase-line.
  Term.ErrIsTerminal =
      ::isatty(STDERR_FILENO) == 1 && TermName != nullptr && std::strcmp(TermName, "dumb") != 0;
  karvolin::PosixFileSystem Files;
  return static_cast<int>(karvolin::cli::RunCli(Args, std::cin, std::cout, std::cerr, Files, Term));
}
