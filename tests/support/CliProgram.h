// karvolin-cli run as a program through the shell, the way a user runs it.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin::testing {

// Text as one word of the shell.
inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Each argument quoted, separated by spaces.
inline std::string QuoteAll(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) line += (line.empty() ? "" : " ") + Quote(arg);
  return line;
}

struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Seconds a run of the program may take before it counts as hung. Only a save that blocks for
// good gets there: a busy machine or a sanitizer build (ThreadSanitizer runs a whole-corpus
// merge about ten times slower) never does.
inline constexpr std::string_view CliTimeLimit = "600";

// Runs `BEFORE karvolin-cli ARGS REDIRECTIONS` in the shell inside Folder, with a time limit so
// that a save that blocks fails the test instead of hanging it. Args are shell words as given.
// Standard input is empty and standard output goes to a file unless Redirections says otherwise.
inline ProgramResult RunCliProgram(const TempFolder& folder, const std::string& args,
                                   const std::string& redirections = "",
                                   const std::string& before = "") {
  const std::string outPath = folder.Path() + "/.stdout";
  const std::string errPath = folder.Path() + "/.stderr";
  std::string command = "cd " + Quote(folder.Path()) + " && " + before + "timeout " +
                        std::string(CliTimeLimit) + " " + Quote(KARVOLIN_CLI_PATH) + " " + args;
  command += redirections.empty() ? " </dev/null >" + Quote(outPath) : " " + redirections;
  command += " 2>" + Quote(errPath);
  const int raw = std::system(("sh -c " + Quote(command)).c_str());
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadDisk(outPath);
  result.err = ReadDisk(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

}  // namespace karvolin::testing
