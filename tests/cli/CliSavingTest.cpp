// karvolin-cli saving among hostile entries, broken streams and odd names, run as a program
// through the shell, the way the failures were found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/CliProgram.h"
#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::Quote;
using testing::ReadDisk;
using testing::RunCliProgram;
using testing::TempFolder;
using testing::TypeOf;
using testing::WriteDisk;

using Result = testing::ProgramResult;

std::string Page(const std::string& title) {
  return "<html><title>" + title + "</title><body>text of " + title + "</body></html>";
}

// Regressions D1, F2, F12: a link to /dev/null with the output name received the result, a FIFO
// hung the batch, a dangling link was replaced, a folder stopped the batch. Links are now kept
// as .old (the link itself), and a FIFO or folder passes the result on to the next name.
TEST(CliSaving, BatchWritesOnlyNewFilesAndKeepsLinksThemselves) {
  TempFolder folder;
  const std::string in = folder.Path() + "/in";
  fs::create_directory(in);
  for (const char* title : {"N", "F", "D", "G"}) WriteDisk(in + "/" + title + ".htm", Page(title));
  fs::create_symlink("/dev/null", in + "/N.txt");
  ASSERT_EQ(::mkfifo((in + "/F.txt").c_str(), 0644), 0);
  fs::create_directory(in + "/D.txt");
  fs::create_symlink("/nowhere/at/all", in + "/G.txt");

  const Result result =
      RunCliProgram(folder, "--batch --name-from=title in/N.htm in/F.htm in/D.htm in/G.htm");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "in/N.txt\nin/F (2).txt\nin/D (2).txt\nin/G.txt\n");
  EXPECT_EQ(TypeOf(in + "/N.txt"), S_IFREG);
  EXPECT_EQ(fs::read_symlink(in + "/N.txt.old"), "/dev/null");
  EXPECT_EQ(TypeOf("/dev/null"), S_IFCHR);
  EXPECT_EQ(TypeOf(in + "/F.txt"), S_IFIFO);
  EXPECT_EQ(TypeOf(in + "/D.txt"), S_IFDIR);
  EXPECT_EQ(fs::read_symlink(in + "/G.txt.old"), "/nowhere/at/all");
  EXPECT_NE(ReadDisk(in + "/G.txt").find("text of G"), std::string::npos);
}

// Regression F1: in/a.htm titled b and ./in/b.txt are two paths of one folder; a's result took
// b.txt (keeping the input as .old), and b was never converted.
TEST(CliSaving, ALaterInputIsTheSameFileWhateverItsPath) {
  TempFolder folder;
  fs::create_directory(folder.Path() + "/in");
  WriteDisk(folder.Path() + "/in/a.htm", Page("b"));
  WriteDisk(folder.Path() + "/in/b.txt", "input b\n");
  const Result result = RunCliProgram(folder, "--batch --name-from=title in/a.htm ./in/b.txt");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "in/b (2).txt\n./in/OUT-2.txt\n");
  EXPECT_EQ(ReadDisk(folder.Path() + "/in/b.txt"), "input b\n");
  EXPECT_FALSE(fs::exists(folder.Path() + "/in/b.txt.old"));
  EXPECT_NE(ReadDisk(folder.Path() + "/in/OUT-2.txt").find("input b"), std::string::npos);
}

// Regression D4: -o /dev/stdout into a pipe sent nothing and replaced the /dev/stdout node.
TEST(CliSaving, OutputToStandardOutputGoesThroughThePipe) {
  TempFolder folder;
  WriteDisk(folder.Path() + "/a.txt", "abc\n");
  const Result result = RunCliProgram(folder, "--no-indent -o /dev/stdout a.txt",
                                      "</dev/null | cat > " + Quote(folder.Path() + "/piped"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadDisk(folder.Path() + "/piped"), "abc\r\n\r\n\r\n");
  EXPECT_EQ(TypeOf("/dev/stdout"), S_IFLNK);
}

// Regression F9: names that could not be printed still gave exit 0.
TEST(CliSaving, NamesThatCannotBeWrittenFailTheBatch) {
  TempFolder folder;
  WriteDisk(folder.Path() + "/a.txt", "abc\n");
  const Result result = RunCliProgram(folder, "--batch a.txt", "</dev/null >/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "karvolin-cli: cannot write the saved names to standard output\n");
  EXPECT_TRUE(fs::exists(folder.Path() + "/abc.txt"));  // the save itself happened
}

// Regression F7: an unreadable or closed standard input was taken for an empty text, and running
// out of memory on it aborted.
TEST(CliSaving, StandardInputThatCannotBeReadIsAnError) {
  struct Case {
    const char* label;
    std::string redirections;
    std::string before;
    std::string err;
  };
  std::vector<Case> cases = {
      {"closed", "<&- >/dev/null", "",
       "karvolin-cli: cannot read standard input: Bad file descriptor\n"},
      {"a folder", "</ >/dev/null", "",
       "karvolin-cli: cannot read standard input: Is a directory\n"},
  };
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers reserve more address space than the limit allows; the plain build checks it.
  cases.push_back({"endless, under a memory limit", "</dev/zero >/dev/null", "ulimit -v 400000; ",
                   "karvolin-cli: cannot read standard input: Cannot allocate memory\n"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    const Result result = RunCliProgram(folder, "--edit", c.redirections, c.before);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
  }
}

// Regression F10: a file whose name is no UTF-8 (GBK bytes from a Windows disk) was refused as
// bad usage, its raw bytes echoed. It is an input like any other; messages show U+FFFD.
TEST(CliSaving, NamesThatAreNoUtf8AreFilesLikeAnyOther) {
  TempFolder folder;
  const std::string gbkName = "\xCE\xC4.htm";  // 文.htm in GBK
  WriteDisk(folder.Path() + "/" + gbkName, Page("x"));
  const Result merged = RunCliProgram(folder, "--no-indent " + Quote(gbkName));
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_NE(merged.out.find("text of x"), std::string::npos);

  const Result batch = RunCliProgram(folder, "--batch --name-from=file " + Quote(gbkName));
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, "\xCE\xC4.txt\n");  // printed as the bytes the system holds
  EXPECT_TRUE(fs::is_regular_file(folder.Path() + "/\xCE\xC4.txt"));

  const Result missing = RunCliProgram(folder, Quote("\xB0\xA1.htm"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "karvolin-cli: Cannot open file \"\xEF\xBF\xBD\xEF\xBF\xBD.htm\" for "
            "reading: No such file or directory\n");
}

// Regression F3: a NUL byte ended the text without a word.
TEST(CliSaving, ANulByteIsReported) {
  TempFolder folder;
  WriteDisk(folder.Path() + "/n.txt", std::string("abc\0def\n", 8));
  const Result result = RunCliProgram(folder, "--no-indent n.txt");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "abc\r\n\r\n\r\n");
  EXPECT_EQ(result.err,
            "karvolin-cli: warning: \"n.txt\": a NUL byte at offset 3 ends the text; 5 bytes "
            "ignored\n");
}

// Regression F11: a 255-byte input name left no room for ".old", and the batch stopped with
// "File name too long". Names are cut so that every suffix fits.
TEST(CliSaving, TheLongestInputNameStillGetsItsBackups) {
  TempFolder folder;
  const std::string input = std::string(251, 'x') + ".txt";
  WriteDisk(folder.Path() + "/" + input, "text\n");
  const std::string cut = std::string(231, 'x') + ".txt";
  for (const char* backup : {"", ".old"}) {
    SCOPED_TRACE(backup);
    const Result result = RunCliProgram(folder, "--batch --name-from=file " + input);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, cut + "\n");
    EXPECT_EQ(fs::exists(folder.Path() + "/" + cut + ".old"), *backup != '\0');
  }
  EXPECT_EQ(ReadDisk(folder.Path() + "/" + input), "text\n");
}

// Regression F8: -o replaced a read-only file that the shell refuses (checked as nobody).
TEST(CliSaving, OutputRefusesAReadOnlyFileAsTheShellDoes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
  TempFolder folder;
  fs::permissions(folder.Path(), fs::perms::all);
  WriteDisk(folder.Path() + "/in.txt", "new\n");
  WriteDisk(folder.Path() + "/ro.txt", "keep");
  ASSERT_EQ(::chown((folder.Path() + "/ro.txt").c_str(), 65534, 65534), 0);
  fs::permissions(folder.Path() + "/ro.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string cli = KARVOLIN_CLI_PATH;
  const std::string command = "cd " + Quote(folder.Path()) +
                              " && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                              Quote(cli) + " -o ro.txt in.txt </dev/null >/dev/null 2>.err";
  const int raw = std::system(command.c_str());
  if (WIFEXITED(raw) && WEXITSTATUS(raw) == 127) GTEST_SKIP() << "cannot run as nobody here";
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
  EXPECT_EQ(ReadDisk(folder.Path() + "/.err"),
            "karvolin-cli: Cannot create file \"ro.txt\": Permission denied\n");
  EXPECT_EQ(ReadDisk(folder.Path() + "/ro.txt"), "keep");
}

}  // namespace
}  // namespace karvolin
