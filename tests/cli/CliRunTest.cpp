#include <gtest/gtest.h>

#include <sstream>

#include "Cli.h"

namespace karvolin::cli {
namespace {

using Args = std::vector<std::string>;

// A file system that counts every call, to prove that a refused command line touches nothing.
class CountingFileSystem final : public FileSystemPort {
 public:
  MemoryFileSystem Inner;
  int Calls = 0;
  [[nodiscard]] std::string ReadFile(std::string_view Path) override {
    ++Calls;
    return Inner.ReadFile(Path);
  }
  void SaveFile(std::string_view Path, std::string_view Bytes) override {
    ++Calls;
    Inner.SaveFile(Path, Bytes);
  }
  [[nodiscard]] bool FileExists(std::string_view Path) override {
    ++Calls;
    return Inner.FileExists(Path);
  }
  RenameResult RenameNoReplace(std::string_view From, std::string_view To) override {
    ++Calls;
    return Inner.RenameNoReplace(From, To);
  }
  [[nodiscard]] std::int64_t FileSize(std::string_view Path) override {
    ++Calls;
    return Inner.FileSize(Path);
  }
};

struct Cli {
  CountingFileSystem Files;
  std::istringstream In;
  std::ostringstream Out;
  std::ostringstream Err;
  Terminal Term;

  Cli() { Files.Inner.Folders = {"/d"}; }
  ExitStatus Run(const Args& Arguments) { return RunCli(Arguments, In, Out, Err, Files, Term); }
};

// Flags that leave a plain text as it is, so results can be checked byte for byte.
const Args Plain = {"--no-delete-useless", "--no-smart-paragraphs", "--no-indent"};

Args With(Args Front, const Args& Back) {
  Front.insert(Front.end(), Back.begin(), Back.end());
  return Front;
}

TEST(CliRun, BadUsageExitsWith2BeforeTouchingAnything) {
  const Args Cases[] = {
      {"--frob", "/d/a.txt"},
      {"--blank-line", "--no-indent", "/d/a.txt"},
      {"--min-length=42", "/d/a.txt"},
      {"--batch", "--edit"},
      {},
      {"/d/a.txt", ""},
      {"/d/a.txt", "-o", "/d/\xFF.txt"},  // no UTF-8 name: refused before a.txt is measured
  };
  for (const Args& Arguments : Cases) {
    Cli C;
    C.Files.Inner.Files["/d/a.txt"] = "a";
    EXPECT_EQ(C.Run(Arguments), ExitStatus::Usage);
    EXPECT_EQ(C.Files.Calls, 0);
    EXPECT_EQ(C.Out.str(), "");
    EXPECT_NE(C.Err.str().find("\nTry 'karvolin-cli --help' for more information.\n"),
              std::string::npos);
  }
  Cli C;
  EXPECT_EQ(C.Run({"--frob"}), ExitStatus::Usage);
  EXPECT_EQ(
      C.Err.str(),
      "karvolin-cli: unknown option '--frob'\nTry 'karvolin-cli --help' for more information.\n");
}

TEST(CliRun, HelpAndVersion) {
  Cli Help;
  EXPECT_EQ(Help.Run({"--help"}), ExitStatus::Success);
  EXPECT_EQ(Help.Out.str(), UsageText());
  Cli Version;
  EXPECT_EQ(Version.Run({"--version"}), ExitStatus::Success);
  EXPECT_EQ(Version.Out.str(), "karvolin-cli 0.78.0510\n");
}

TEST(CliRun, MergeWritesEachResultAndTwoBreaksToStandardOutput) {
  Cli C;
  C.Files.Inner.Files["/d/a.txt"] = "one\ntwo";
  C.Files.Inner.Files["/d/b.txt"] = "\xB1\xEA\r\n";  // 标
  EXPECT_EQ(C.Run(With(Plain, {"/d/a.txt", "/d/b.txt"})), ExitStatus::Success);
  EXPECT_EQ(C.Out.str(), "one\r\ntwo\r\n\r\n\r\n\xB1\xEA\r\n\r\n\r\n");
  EXPECT_EQ(C.Err.str(), "");
}

TEST(CliRun, OutputFileInsteadOfStandardOutput) {
  Cli C;
  C.Files.Inner.Files["/d/a.txt"] = "x";
  EXPECT_EQ(C.Run(With(Plain, {"-o", "/d/out.txt", "/d/a.txt"})), ExitStatus::Success);
  EXPECT_EQ(C.Out.str(), "");
  EXPECT_EQ(C.Files.Inner.Files.at("/d/out.txt"), "x\r\n\r\n\r\n");
}

TEST(CliRun, EditModeReadsStandardInput) {
  Cli C;
  C.In.str("one\ntwo");
  EXPECT_EQ(C.Run({"--edit", "--no-delete-useless", "--no-smart-paragraphs", "--log"}),
            ExitStatus::Success);
  EXPECT_EQ(C.Out.str(),
            "one\r\n\xA1\xA1\xA1\xA1two\r\n\xA1\xA1\xA1\xA1\r\n\r\n");  // 　　 indentation
  EXPECT_NE(C.Err.str().find("\n正在处理：无标题\n"), std::string::npos);
}

TEST(CliRun, BatchPrintsEachSavedName) {
  Cli C;
  C.Files.Inner.Files["/d/a.txt"] = "\xB1\xEA\xCC\xE2\r\nbody";  // 标题
  C.Files.Inner.Files["/d/b.txt"] = "\xB1\xEA\xCC\xE2\r\nother";
  EXPECT_EQ(C.Run(With(Plain, {"--batch", "/d/a.txt", "/d/b.txt"})), ExitStatus::Success);
  EXPECT_EQ(C.Out.str(), "/d/标题.txt\n/d/标题 (2).txt\n");
  EXPECT_EQ(C.Files.Inner.Files.at("/d/\xB1\xEA\xCC\xE2.txt"), "\xB1\xEA\xCC\xE2\r\nbody\r\n");
}

TEST(CliRun, LogLinesInUtf8OnStandardError) {
  Cli C;
  C.Files.Inner.Files["/d/a.txt"] = "abc\r\n";
  EXPECT_EQ(C.Run(With(Plain, {"--log", "/d/a.txt"})), ExitStatus::Success);
  EXPECT_EQ(C.Err.str(),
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
  Cli C;
  C.Files.Inner.Files["/d/a.txt"] = "a";
  EXPECT_EQ(C.Run({"/d/a.txt", "/d/missing.htm"}), ExitStatus::RunFailed);
  EXPECT_EQ(C.Out.str(), "");  // the merged result is not written
  EXPECT_EQ(C.Err.str(),
            "karvolin-cli: Cannot open file \"/d/missing.htm\" for reading: No such file or "
            "directory\n");
}

TEST(CliRun, AFailedBatchStillPrintsWhatItSaved) {
  Cli C;
  C.Files.Inner.Folders.insert("/ro");
  C.Files.Inner.ReadOnlyFolders.insert("/ro");
  C.Files.Inner.Files["/d/a.txt"] = "A";
  C.Files.Inner.Files["/ro/b.txt"] = "B";
  EXPECT_EQ(C.Run(With(Plain, {"--batch", "/d/a.txt", "/ro/b.txt"})), ExitStatus::RunFailed);
  EXPECT_EQ(C.Out.str(), "/d/A.txt\n");
  EXPECT_EQ(C.Err.str(), "karvolin-cli: Cannot create file \"/ro/B.txt\": Permission denied\n");
}

TEST(CliRun, ProgressLineOnlyOnATerminal) {
  Cli Piped;
  Piped.Files.Inner.Files["/d/a.txt"] = "a";
  Piped.Term = {false, std::chrono::milliseconds(0)};
  EXPECT_EQ(Piped.Run({"/d/a.txt"}), ExitStatus::Success);
  EXPECT_EQ(Piped.Err.str(), "");

  Cli Tty;
  Tty.Files.Inner.Files["/d/a.txt"] = "a";
  Tty.Term = {true, std::chrono::milliseconds(0)};
  EXPECT_EQ(Tty.Run({"/d/a.txt"}), ExitStatus::Success);
  const std::string Err = Tty.Err.str();
  EXPECT_EQ(Err.rfind("\r[", 0), 0u) << Err;
  // The line is erased at the end, so the terminal is left clean.
  EXPECT_EQ(Err.substr(Err.size() - 4), "\r\x1B[K");
}

}  // namespace
}  // namespace karvolin::cli
