// The command line of karvolin-cli: what it asks for, read from the arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Version.h"
#include "processing/run/ProcessingOptions.h"

namespace karvolin::cli {

// Exit statuses of karvolin-cli.
enum class ExitStatus : int {
  Success = 0,
  RunFailed = 1,  // a file could not be read or saved (the others were), or the output failed
  Usage = 2,      // bad options; nothing was read or written
};

// The number of processors this process may run on (at least 1).
[[nodiscard]] int DefaultJobs();

struct CliOptions {
  ProcessingOptions processing;
  std::vector<std::string> files;     // as given: the system's bytes
  std::optional<std::string> output;  // -o FILE, as given
  int jobs = DefaultJobs();           // -j N: files converted at once
  bool log = false;
  // --print0: saved names end with NUL instead of a line break, as find -print0 does, so a
  // name holding a line break reaches a script whole.
  bool print0 = false;
  // --list-chapters: the chapter headings of each result are written in place of its text.
  bool listChapters = false;
  // -r, --recursive: a FILE that is a folder stands for every page and text of its tree.
  bool recursive = false;
  // --output-dir: a batch saves each result under this folder, at its input's place in the tree
  // given with -r (or at the top for a FILE given alone), as given: the system's bytes.
  std::optional<std::string> outputDir;
  // --skip-unchanged: with --output-dir, inputs whose results there are up to date (recorded in
  // the folder's manifest with the same size, time and options) are left out.
  bool skipUnchanged = false;
  // --jsonl: documents come as JSON lines on standard input, results go out the same way.
  bool jsonl = false;
  // --max-input-size: with --jsonl, a larger document is an error record.
  std::optional<std::int64_t> maxInputSize;
  bool help = false;
  bool version = false;
};

struct ParseResult {
  std::optional<CliOptions> options;  // set when the command line is sound
  std::string error;                  // otherwise: what is wrong, one line
};

// Reads the arguments after the program name. --help and --version win over everything else.
[[nodiscard]] ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
[[nodiscard]] std::string UsageText();

inline constexpr const char* ProgramName = "karvolin-cli";
inline constexpr const char* ProgramVersion = ProgramVersionText;

}  // namespace karvolin::cli
