// --skip-unchanged: a batch into an output folder that is interrupted and run again converts only
// what is left, never leaves a result cut short, and converts everything again when the options
// or an input change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/CliProgram.h"
#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::ReadDisk;
using testing::TempFolder;

// Makes a tree of Count texts under Root (some in subfolders), each different.
void MakeTree(const std::string& root, int count) {
  std::mt19937 random(20261218);
  for (int k = 0; k < count; ++k) {
    const std::string folder = root + (k % 3 == 0 ? "/a" : k % 3 == 1 ? "/b/c" : "");
    fs::create_directories(folder);
    std::ofstream file(folder + "/t" + std::to_string(k) + ".txt", std::ios::binary);
    const int lines = 1 + static_cast<int>(random() % 40);
    for (int line = 0; line < lines; ++line) {
      file << "\xB5\xDA" << k << " line " << line << " \xD6\xD0\xCE\xC4\xA1\xA3\r\n";
    }
  }
}

// The regular files of a tree by relative path, with their bytes.
std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[entry.path().string().substr(root.size() + 1)] = ReadDisk(entry.path().string());
    }
  }
  return files;
}

// karvolin-cli Args in Folder, sent Signal once it has printed Names saved names (or never, when
// it ends first); every name it printed, in order.
std::vector<std::string> RunAndInterrupt(const std::string& folder,
                                         const std::vector<std::string>& args, std::size_t names,
                                         int signal) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    std::string program = KARVOLIN_CLI_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  std::vector<std::string> printed;
  std::string pending;
  bool sent = false;
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      printed.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
    }
    if (!sent && printed.size() >= names) {
      ::kill(child, signal);
      sent = true;
    }
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return printed;
}

struct Summary {
  int converted = -1, skipped = -1, failed = -1;
};

Summary SummaryOf(const std::string& err) {
  static const std::regex Line("karvolin-cli: (\\d+) converted, (\\d+) skipped, (\\d+) failed\n");
  std::smatch match;
  Summary summary;
  if (std::regex_search(err, match, Line)) {
    summary = {std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3])};
  }
  return summary;
}

constexpr int TreeSize = 600;

// Interrupted at three points by SIGTERM (the group in hand is finished, saved and recorded) and
// SIGKILL (nothing more happens): the run again skips every result recorded and converts the
// rest, and the output folder then holds exactly the results of an uninterrupted run, each
// whole; a result converted again after SIGKILL keeps its identical predecessor as NAME.old.
TEST(CliResume, InterruptedRunsResumeWhereTheyStopped) {
  TempFolder temp;
  MakeTree(temp.Path() + "/in", TreeSize);
  const std::vector<std::string> common = {"-r", "--name-from=file", "-j2", "in"};
  std::vector<std::string> reference = {"--output-dir=reference"};
  reference.insert(reference.end(), common.begin(), common.end());
  const testing::ProgramResult made = testing::RunCliProgram(temp, testing::QuoteAll(reference));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::map<std::string, std::string> want = Files(temp.Path() + "/reference");
  ASSERT_EQ(want.size(), static_cast<std::size_t>(TreeSize));

  struct Case {
    std::size_t names;
    int signal;
  };
  for (const Case c :
       {Case{37, SIGTERM}, Case{301, SIGTERM}, Case{150, SIGKILL}, Case{455, SIGKILL}}) {
    SCOPED_TRACE("after " + std::to_string(c.names) + " names, signal " + std::to_string(c.signal));
    const std::string out = "out" + std::to_string(c.names);
    std::vector<std::string> args = {"--skip-unchanged", "--output-dir=" + out};
    args.insert(args.end(), common.begin(), common.end());
    const std::vector<std::string> printed = RunAndInterrupt(temp.Path(), args, c.names, c.signal);
    ASSERT_GE(printed.size(), std::min<std::size_t>(c.names, TreeSize));

    const testing::ProgramResult resumed = testing::RunCliProgram(temp, testing::QuoteAll(args));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const Summary summary = SummaryOf(resumed.err);
    EXPECT_EQ(summary.failed, 0) << resumed.err;
    EXPECT_EQ(summary.converted + summary.skipped, TreeSize) << resumed.err;
    const auto skipped = static_cast<std::size_t>(summary.skipped);
    if (c.signal == SIGTERM) {
      // Every name printed was recorded with its group.
      EXPECT_EQ(skipped, printed.size()) << resumed.err;
    } else {
      // At most the group in hand was saved but not yet recorded.
      EXPECT_LE(skipped, printed.size());
      EXPECT_GE(skipped + 64, printed.size());
    }
    std::map<std::string, std::string> got = Files(temp.Path() + "/" + out);
    got.erase(".karvolin-manifest");
    for (auto it = got.begin(); it != got.end();) {
      if (it->first.ends_with(".old")) {
        const std::string original = it->first.substr(0, it->first.size() - 4);
        EXPECT_EQ(it->second, want.at(original)) << it->first;
        it = got.erase(it);
      } else {
        ++it;
      }
    }
    EXPECT_EQ(got, want);
  }
}

// A resumed run skips nothing when the options change, and converts again only the input that
// changed; an input whose result was deleted is converted again too.
TEST(CliResume, ChangedOptionsOrInputsAreConvertedAgain) {
  TempFolder temp;
  MakeTree(temp.Path() + "/in", 30);
  const auto run = [&temp](std::vector<std::string> extra) {
    std::vector<std::string> args = {"--skip-unchanged", "--output-dir=out", "-r",
                                     "--name-from=file", "in"};
    args.insert(args.begin(), extra.begin(), extra.end());
    const testing::ProgramResult result = testing::RunCliProgram(temp, testing::QuoteAll(args));
    EXPECT_EQ(result.status, 0) << result.err;
    return SummaryOf(result.err);
  };
  const auto expect = [](const Summary& summary, int converted, int skipped) {
    EXPECT_EQ(summary.converted, converted);
    EXPECT_EQ(summary.skipped, skipped);
    EXPECT_EQ(summary.failed, 0);
  };
  expect(run({}), 30, 0);
  expect(run({}), 0, 30);
  expect(run({"--blank-line"}), 30, 0);
  expect(run({"--blank-line"}), 0, 30);
  expect(run({}), 30, 0);
  { std::ofstream(temp.Path() + "/in/a/t0.txt", std::ios::binary | std::ios::app) << "more\r\n"; }
  fs::remove(temp.Path() + "/out/b/c/t1.txt");
  expect(run({}), 2, 28);
  // The record is one file, rewritten whole; no journal is left once a run ends.
  EXPECT_TRUE(fs::exists(temp.Path() + "/out/.karvolin-manifest"));
  EXPECT_FALSE(fs::exists(temp.Path() + "/out/.karvolin-manifest.journal"));
}

}  // namespace
}  // namespace karvolin
