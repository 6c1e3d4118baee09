// karvolin-cli: the processing run without windows.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app/Allocator.h"
#include "app/Locale.h"
#include "cli/Cli.h"
#include "processing/storage/Interruption.h"
#include "processing/storage/PosixFileSystem.h"

namespace {

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) has UTF-8 as its charset. The program
// itself keeps the "C" locale: its text is bytes, and no library call should read it otherwise.
bool LocaleIsUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = ::nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace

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
  term.utf8Locale = LocaleIsUtf8();
  term.chineseMessages = karvolin::MessagesInChinese();
  // SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run between two saves (or abandon the one in
  // progress), leave no temporary file and exit with 128 + the signal; the names saved so far
  // are printed already.
  karvolin::ExitCleanlyOnInterruption();
  karvolin::PosixFileSystem files;
  return static_cast<int>(karvolin::cli::RunCli(args, std::cin, std::cout, std::cerr, files, term));
}
