/*
 * Runs the command line through RunCli in-process, with string streams for the standard streams
 * and an in-memory file system for the disk, and compares exit status, output, messages and saved
 * files with exact expected bytes. Each test builds a fixture, seeds its files or input stream and
 * sets the terminal if needed, then calls Run and inspects what was left behind. File calls pass
 * through a counting layer to the in-memory store, while tests reach that store directly, so
 * seeding and checking don't disturb the count. File contents and results are GBK bytes unless an
 * option says otherwise, whereas messages and printed names are UTF-8.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "cli/Cli.h"
#include "processing/text/FileNames.h"
#include "support/MemoryFileSystem.h"

namespace karvolin::cli {
namespace {

using Args = std::vector<std::string>;

// A file system that counts every call, to prove that a refused command line touches nothing.
class CountingFileSystem final : public FileSystemPort {
 public:
  // Public so that a test can seed and inspect files without raising the count.
  MemoryFileSystem inner;
  std::atomic<int> calls = 0;  // worker threads read too
  [[nodiscard]] std::string ReadFile(std::string_view path) override {
    ++calls;
    return inner.ReadFile(path);
  }
  void SaveFile(std::string_view path, std::string_view bytes) override {
    ++calls;
    inner.SaveFile(path, bytes);
  }
  [[nodiscard]] bool FileExists(std::string_view path) override {
    ++calls;
    return inner.FileExists(path);
  }
  [[nodiscard]] std::optional<std::string> FileIdentity(std::string_view path) override {
    ++calls;
    return inner.FileIdentity(path);
  }
  [[nodiscard]] std::int64_t FileSize(std::string_view path) override {
    ++calls;
    return inner.FileSize(path);
  }
  // The bytes are moved on, so the wrapper adds no copy, and staging counts as a call even if the
  // result is never claimed.
  [[nodiscard]] std::unique_ptr<StagedSave> StageSave(std::string_view path,
                                                      std::string bytes) override {
    ++calls;
    return inner.StageSave(path, std::move(bytes));
  }
  void MakeDurable(std::span<StagedSave* const> staged) override {
    ++calls;
    inner.MakeDurable(staged);
  }
  [[nodiscard]] KeepingSave ClaimStaged(StagedSave& staged, std::string_view path) override {
    ++calls;
    return inner.ClaimStaged(staged, path);
  }
  void SyncClaimed(std::span<StagedSave* const> staged) override {
    ++calls;
    inner.SyncClaimed(staged);
  }
};

// One simulated process: the streams, files and terminal are members, so a test changes them
// before Run and reads them afterwards. Output accumulates across calls to Run, which is why a
// test wanting a clean start makes another instance.
struct Cli {
  CountingFileSystem files;
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Terminal term;

  // The folder that the tests' paths lie in has to be entered separately from the files.
  Cli() { files.inner.folders = {"/d"}; }
  ExitStatus Run(const Args& arguments) { return RunCli(arguments, in, out, err, files, term); }
};

// Flags that leave a plain text as it is, so results can be checked byte for byte.
const Args Plain = {"--no-delete-useless", "--no-smart-paragraphs", "--no-indent"};

// Takes the first list by value and appends to that copy, so the shared constant Plain stays
// unchanged between tests.
Args With(Args front, const Args& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

TEST(CliRun, BadUsageExitsWith2BeforeTouchingAnything) {
  const Args cases[] = {
      {"--frob", "/d/a.txt"},
      {"--blank-line", "--no-indent", "/d/a.txt"},
      {"--min-length=42", "/d/a.txt"},
      {"--input-encoding=no-such-charset", "/d/a.txt"},
      {"--output-encoding=gbk", "/d/a.txt"},
      {"--line-ends=cr", "/d/a.txt"},
      {"--batch", "--edit"},
      {},
      {"/d/a.txt", ""},
  };
  for (const Args& arguments : cases) {
    // A fresh fixture per case starts the counter at zero and the streams empty. The input file
    // exists, so a refusal can't be put down to a missing file.
    Cli c;
    c.files.inner.files["/d/a.txt"] = "a";
    EXPECT_EQ(c.Run(arguments), ExitStatus::Usage);
    EXPECT_EQ(c.files.calls.load(), 0);
    EXPECT_EQ(c.out.str(), "");
    EXPECT_NE(c.err.str().find("\nTry 'karvolin-cli --help' for more information.\n"),
              std::string::npos);
  }
  Cli c;
  EXPECT_EQ(c.Run({"--frob"}), ExitStatus::Usage);
  EXPECT_EQ(
      c.err.str(),
      "karvolin-cli: unknown option '--frob'\nTry 'karvolin-cli --help' for more information.\n");
}

// Both options succeed without an input, although an empty command line is a usage error.
TEST(CliRun, HelpAndVersion) {
  Cli help;
  EXPECT_EQ(help.Run({"--help"}), ExitStatus::Success);
  EXPECT_EQ(help.out.str(), UsageText());
  Cli version;
  EXPECT_EQ(version.Run({"--version"}), ExitStatus::Success);
  EXPECT_EQ(version.out.str(), "karvolin-cli 0.78.0510\n");
}

TEST(CliRun, MergeWritesEachResultAndTwoBreaksToStandardOutput) {
  Cli c;
  c.files.inner.files["/d/a.txt"] = "one\ntwo";
  c.files.inner.files["/d/b.txt"] = "\xB1\xEA\r\n";  // 标
  EXPECT_EQ(c.Run(With(Plain, {"/d/a.txt", "/d/b.txt"})), ExitStatus::Success);
  // The first text gains the line end it lacked, and its bare LF becomes CR LF; the second already
  // ends in CR LF and gains none. Two further breaks then follow each result, the last one
  // included.
  EXPECT_EQ(c.out.str(), "one\r\ntwo\r\n\r\n\r\n\xB1\xEA\r\n\r\n\r\n");
  EXPECT_EQ(c.err.str(), "");
}

TEST(CliRun, ListChaptersWritesTheHeadingsInsteadOfTheText) {
  Cli c;
  // 第一章 / 正文。 / 第二章 归来 / 正文。 in GBK
  c.files.inner.files["/d/a.txt"] =
      "\xB5\xDA\xD2\xBB\xD5\xC2\r\n\xD5\xFD\xCE\xC4\xA1\xA3\r\n"
      "\xB5\xDA\xB6\xFE\xD5\xC2 \xB9\xE9\xC0\xB4\r\n\xD5\xFD\xCE\xC4\xA1\xA3\r\n";
  c.files.inner.files["/d/b.txt"] = "no headings\r\n";
  EXPECT_EQ(c.Run({"--list-chapters", "--output-encoding=utf-8", "--line-ends=lf", "/d/a.txt"}),
            ExitStatus::Success);
  // Number, line in the result (after the blank line the heading gets), title.
  EXPECT_EQ(c.out.str(), "1\t1\t第一章\n2\t4\t第二章 归来\n");
  // With two inputs each list gets a header line, which a single input doesn't get.
  Cli two;
  two.files.inner.files = c.files.inner.files;
  EXPECT_EQ(two.Run({"--list-chapters", "--output-encoding=utf-8", "--line-ends=lf", "/d/a.txt",
                     "/d/b.txt"}),
            ExitStatus::Success);
  EXPECT_EQ(two.out.str(),
            "==> /d/a.txt <==\n1\t1\t第一章\n2\t4\t第二章 归来\n\n==> /d/b.txt <==\n");
}

TEST(CliRun, OutputFileInsteadOfStandardOutput) {
  Cli c;
  c.files.inner.files["/d/a.txt"] = "x";
  EXPECT_EQ(c.Run(With(Plain, {"-o", "/d/out.txt", "/d/a.txt"})), ExitStatus::Success);
  EXPECT_EQ(c.out.str(), "");
  EXPECT_EQ(c.files.inner.files.at("/d/out.txt"), "x\r\n\r\n\r\n");
}

TEST(CliRun, EditModeReadsStandardInput) {
  Cli c;
  c.in.str("one\ntwo");
  // Plain isn't used here because indentation is wanted: the first line stays flush left, while
  // "two" and the first of the two closing breaks receive two full-width spaces, four GBK bytes.
  EXPECT_EQ(c.Run({"--edit", "--no-delete-useless", "--no-smart-paragraphs", "--log"}),
            ExitStatus::Success);
  EXPECT_EQ(c.out.str(),
            "one\r\n\xA1\xA1\xA1\xA1two\r\n\xA1\xA1\xA1\xA1\r\n\r\n");  // 　　 indentation
  EXPECT_NE(c.err.str().find("\n正在处理：无标题\n"), std::string::npos);
}

TEST(CliRun, BatchPrintsEachSavedName) {
  Cli c;
  c.files.inner.files["/d/a.txt"] = "\xB1\xEA\xCC\xE2\r\nbody";  // 标题
  c.files.inner.files["/d/b.txt"] = "\xB1\xEA\xCC\xE2\r\nother";
  EXPECT_EQ(c.Run(With(Plain, {"--batch", "/d/a.txt", "/d/b.txt"})), ExitStatus::Success);
  // Both texts start with the same line, which supplies the name, so the second result moves on to
  // " (2)". Names are printed in UTF-8, but the in-memory file is looked up under its GBK bytes.
  EXPECT_EQ(c.out.str(), "/d/标题.txt\n/d/标题 (2).txt\n");
  // A batch result ends with its own line end only, without the two breaks that merging adds.
  EXPECT_EQ(c.files.inner.files.at("/d/\xB1\xEA\xCC\xE2.txt"), "\xB1\xEA\xCC\xE2\r\nbody\r\n");
}

TEST(CliRun, LogLinesInUtf8OnStandardError) {
  Cli c;
  c.files.inner.files["/d/a.txt"] = "abc\r\n";
  EXPECT_EQ(c.Run(With(Plain, {"--log", "/d/a.txt"})), ExitStatus::Success);
  // Both totals are 5, "abc" plus CR LF: the two breaks written after a merged result aren't
  // counted.
  EXPECT_EQ(c.err.str(),
            "\n"
            "-------- 开始处理文件 --------\n"
            "\n"
            "正在处理：/d/a.txt\n"
            "处理完成，已删除 0 个字节。\n"
            "\n"
            "-------- 全部处理结束 --------\n"
            "\n"
            "文件处理统计信息：（共计 1 个文件）\n"
            "原文件大小总计： 5 byte（0.0 KB）\n"
            "转换后大小总计： 5 byte（0.0 KB）\n"
            "共删除 0 个字节（0.0 KB）,压缩率为 100.0 %\n");
}

TEST(CliRun, AFailedRunExitsWith1AndNamesTheFile) {
  Cli c;
  c.files.inner.files["/d/a.txt"] = "a";
  EXPECT_EQ(c.Run(With(Plain, {"/d/a.txt", "/d/missing.htm"})), ExitStatus::RunFailed);
  EXPECT_EQ(c.out.str(), "a\r\n\r\n\r\n");  // the file that worked is written
  EXPECT_EQ(c.err.str(),
            "karvolin-cli: Cannot open file \"/d/missing.htm\" for reading: No such file or "
            "directory\n");
}

TEST(CliRun, AChineseLocaleIsToldOfFailuresInChinese) {
  Cli c;
  // Only the wording of the message changes; the exit status is the same as in the English run.
  c.term.chineseMessages = true;
  c.files.inner.files["/d/a.txt"] = "a";
  EXPECT_EQ(c.Run(With(Plain, {"/d/a.txt", "/d/missing.htm"})), ExitStatus::RunFailed);
  EXPECT_EQ(c.err.str(), "karvolin-cli: “/d/missing.htm”：无法读取：文件不存在\n");
}

TEST(CliRun, AFailedBatchStillPrintsWhatItSaved) {
  Cli c;
  c.files.inner.folders.insert("/ro");
  // The input in this folder can still be read, so the failure comes at the save. It stands
  // between two good inputs to show that the batch carries on after it.
  c.files.inner.readOnlyFolders.insert("/ro");
  c.files.inner.files["/d/a.txt"] = "A";
  c.files.inner.files["/ro/b.txt"] = "B";
  c.files.inner.files["/d/c.txt"] = "C";
  EXPECT_EQ(c.Run(With(Plain, {"--batch", "/d/a.txt", "/ro/b.txt", "/d/c.txt"})),
            ExitStatus::RunFailed);
  EXPECT_EQ(c.out.str(), "/d/A.txt\n/d/C.txt\n");
  EXPECT_EQ(c.err.str(), "karvolin-cli: Cannot create file \"/ro/B.txt\": Permission denied\n");
}

// F3: the text ends at a NUL byte, and the command line says so even without --log.
TEST(CliRun, ANulByteInStandardInputIsAWarning) {
  Cli c;
  // The explicit length keeps the bytes after the NUL, where a plain literal would stop. Of 5
  // bytes, 2 are kept and 3 ignored, the NUL itself being counted.
  c.in.str(std::string("ab\0cd", 5));
  EXPECT_EQ(c.Run(With(Plain, {"--edit"})), ExitStatus::Success);
  EXPECT_EQ(c.out.str(), "ab\r\n\r\n\r\n");
  EXPECT_EQ(c.err.str(),
            "karvolin-cli: warning: \"无标题\": a NUL byte at offset 2 ends the text; 3 bytes "
            "ignored\n");
}

// F7, F9: streams that fail are errors, not empty input or silence.
TEST(CliRun, BrokenStreamsFailTheRun) {
  Cli reading;
  // badbit marks a real read error, unlike the end-of-file state that an empty input reaches.
  reading.in.setstate(std::ios::badbit);
  EXPECT_EQ(reading.Run({"--edit"}), ExitStatus::RunFailed);
  EXPECT_EQ(reading.err.str(), "karvolin-cli: cannot read standard input\n");

  Cli printing;
  printing.files.inner.files["/d/a.txt"] = "A";
  printing.out.setstate(std::ios::badbit);
  EXPECT_EQ(printing.Run({"--batch", "/d/a.txt"}), ExitStatus::RunFailed);
  EXPECT_EQ(printing.err.str(), "karvolin-cli: cannot write the saved names to standard output\n");
  // The save comes before the printing of its name, so the result remains although the run fails.
  EXPECT_EQ(printing.files.inner.files.count("/d/A.txt"), 1u);
}

// F10: a name that is no UTF-8 is a file like any other; messages show it with U+FFFD.
TEST(CliRun, NamesThatAreNoUtf8AreInputs) {
  Cli c;
  // The key goes through PathFromSystem because the file system is asked for the converted form of
  // an argument, not its raw bytes. 0xFF and 0xFE occur in no valid UTF-8.
  c.files.inner.files[PathFromSystem("/d/\xFF.txt")] = "x";
  EXPECT_EQ(c.Run(With(Plain, {"/d/\xFF.txt"})), ExitStatus::Success);
  EXPECT_EQ(c.out.str(), "x\r\n\r\n\r\n");
  Cli missing;
  EXPECT_EQ(missing.Run({"/d/\xFE.htm"}), ExitStatus::RunFailed);
  EXPECT_EQ(missing.err.str(),
            "karvolin-cli: Cannot open file \"/d/\xEF\xBF\xBD.htm\" for reading: No such file or "
            "directory\n");
}

TEST(CliRun, ProgressLineOnlyOnATerminal) {
  Cli piped;
  piped.files.inner.files["/d/a.txt"] = "a";
  // The duration is zero in both halves, so the first field alone decides whether the progress
  // line appears.
  piped.term = {false, std::chrono::milliseconds(0)};
  EXPECT_EQ(piped.Run({"/d/a.txt"}), ExitStatus::Success);
  EXPECT_EQ(piped.err.str(), "");

  Cli tty;
  tty.files.inner.files["/d/a.txt"] = "a";
  tty.term = {true, std::chrono::milliseconds(0)};
  EXPECT_EQ(tty.Run({"/d/a.txt"}), ExitStatus::Success);
  const std::string err = tty.err.str();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  // The four bytes compared at the end are a carriage return and the three-byte sequence that
  // erases to the end of the line.
  EXPECT_EQ(err.rfind("\r[", 0), 0u) << err;
  // The line is erased at the end, so the terminal is left clean.
  EXPECT_EQ(err.substr(err.size() - 4), "\r\x1B[K");
}

}  // namespace
}  // namespace karvolin::cli
