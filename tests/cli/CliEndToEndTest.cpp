// karvolin-cli as a program, on real pages of the shared corpus (read in place).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Encoding.h"
#include "LineList.h"
#include "TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

std::string Quote(const std::string& Text) {
  std::string Out = "'";
  for (char C : Text) Out += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Out + "'";
}

std::string ReadDisk(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs karvolin-cli with Args, standard output and error caught in files of Temp.
Result RunProgram(const TempFolder& Temp, const std::vector<std::string>& Args) {
  std::string Command = Quote(KARVOLIN_CLI_PATH);
  for (const std::string& Arg : Args) Command += " " + Quote(Arg);
  const std::string OutPath = Temp.Path() + "/.stdout";
  const std::string ErrPath = Temp.Path() + "/.stderr";
  Command += " </dev/null >" + Quote(OutPath) + " 2>" + Quote(ErrPath);
  const int Raw = std::system(Command.c_str());
  Result R;
  R.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
  R.Out = ReadDisk(OutPath);
  R.Err = ReadDisk(ErrPath);
  fs::remove(OutPath);
  fs::remove(ErrPath);
  return R;
}

std::vector<fs::path> Pages(std::size_t Count) {
  std::vector<fs::path> Paths;
  const fs::path Dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / "gbk-html";
  if (!fs::is_directory(Dir)) return Paths;
  for (const auto& Entry : fs::directory_iterator(Dir)) {
    if (Entry.path().extension() == ".html") Paths.push_back(Entry.path());
  }
  std::sort(Paths.begin(), Paths.end());
  if (Paths.size() > Count) Paths.resize(Count);
  return Paths;
}

TEST(CliEndToEnd, MergeToStandardOutputEqualsMergeToAFile) {
  const std::vector<fs::path> Inputs = Pages(3);
  if (Inputs.size() < 3) GTEST_SKIP() << "corpus not present";
  TempFolder Temp;
  std::vector<std::string> Args;
  for (const fs::path& P : Inputs) Args.push_back(P.string());
  const Result ToStdout = RunProgram(Temp, Args);
  ASSERT_EQ(ToStdout.Status, 0) << ToStdout.Err;
  EXPECT_EQ(ToStdout.Err, "");
  // Three results, each followed by two line breaks.
  EXPECT_EQ(ToStdout.Out.substr(ToStdout.Out.size() - 4), "\r\n\r\n");
  EXPECT_GT(ToStdout.Out.size(), 1000u);

  std::vector<std::string> ToFileArgs = {"-o", Temp.Path() + "/merged.txt"};
  ToFileArgs.insert(ToFileArgs.end(), Args.begin(), Args.end());
  const Result ToFile = RunProgram(Temp, ToFileArgs);
  ASSERT_EQ(ToFile.Status, 0) << ToFile.Err;
  EXPECT_EQ(ToFile.Out, "");
  EXPECT_EQ(ReadDisk(Temp.Path() + "/merged.txt"), ToStdout.Out);
}

TEST(CliEndToEnd, LogShowsTheRealFileNamesAndTheStatistics) {
  const std::vector<fs::path> Inputs = Pages(1);
  if (Inputs.empty()) GTEST_SKIP() << "corpus not present";
  TempFolder Temp;
  const Result R = RunProgram(Temp, {"--log", Inputs[0].string()});
  ASSERT_EQ(R.Status, 0) << R.Err;
  EXPECT_NE(R.Err.find("\n正在处理：" + Inputs[0].string() +
                       "\n此文件为HTML文件，正在进行格式转换...\n"
                       "开始对文本进行排版处理...\n处理完成，已删除 "),
            std::string::npos)
      << R.Err;
  EXPECT_NE(R.Err.find("文件处理统计信息：（共计 1 个文件）\n原文件大小总计： "),
            std::string::npos);
}

// A batch writes beside its inputs, so the pages are linked (not copied) into a folder with a
// Chinese name; reading follows the links to the corpus.
TEST(CliEndToEnd, BatchSavesBesideTheInputsAndKeepsEarlierResults) {
  const std::vector<fs::path> Inputs = Pages(4);
  if (Inputs.size() < 4) GTEST_SKIP() << "corpus not present";
  TempFolder Temp;
  const fs::path Folder = fs::path(Temp.Path()) / "网页";
  fs::create_directory(Folder);
  std::vector<std::string> Args = {"--batch", "--name-from=title"};
  for (const fs::path& P : Inputs) {
    fs::create_symlink(P, Folder / P.filename());
    Args.push_back((Folder / P.filename()).string());
  }
  const Result First = RunProgram(Temp, Args);
  ASSERT_EQ(First.Status, 0) << First.Err;
  std::vector<std::string> Names;
  std::istringstream Lines(First.Out);
  for (std::string Line; std::getline(Lines, Line);) Names.push_back(Line);
  ASSERT_EQ(Names.size(), Inputs.size());

  for (std::size_t I = 0; I < Inputs.size(); ++I) {
    SCOPED_TRACE(Names[I]);
    // A name from a Chinese title is a proper UTF-8 name in the folder of its input.
    EXPECT_EQ(fs::path(Names[I]).parent_path(), Folder);
    EXPECT_TRUE(Utf8ToGb18030(Names[I]).has_value());
    ASSERT_TRUE(fs::is_regular_file(Names[I]));
    // The saved file is the merge result of that page, split into lines and joined again.
    const Result Single = RunProgram(Temp, {Inputs[I].string()});
    ASSERT_EQ(Single.Status, 0);
    LineList Expected;
    Expected.SetText(Single.Out.substr(0, Single.Out.size() - 4));
    EXPECT_EQ(ReadDisk(Names[I]), Expected.Text());
  }

  // The same batch again: every earlier result is kept as .old, the names stay the same.
  const Result Second = RunProgram(Temp, Args);
  ASSERT_EQ(Second.Status, 0) << Second.Err;
  EXPECT_EQ(Second.Out, First.Out);
  for (const std::string& Name : Names) {
    EXPECT_EQ(ReadDisk(Name + ".old"), ReadDisk(Name));
  }
}

// Regression: the line-end trim kept a stale run of high bytes across its removals, so the
// second line of this text kept one of its two trailing ideographic spaces.
TEST(CliEndToEnd, IdeographicSpacesAtLineEndsGoAfterALineOfThem) {
  TempFolder Temp;
  const std::string Input = Temp.Path() + "/t.txt";
  std::ofstream(Input, std::ios::binary)
      << "\xA1\xA1\xA1\xA1\xA1\xA1\xA1\xA1\r\n$\xD6\xD0\xA1\xA1\xA1\xA1\r\n";
  const Result Run = RunProgram(Temp, {"--no-smart-paragraphs", "--no-indent", Input});
  ASSERT_EQ(Run.Status, 0) << Run.Err;
  const std::string End = "$\xD6\xD0\r\n\r\n\r\n";
  ASSERT_GE(Run.Out.size(), End.size());
  EXPECT_EQ(Run.Out.substr(Run.Out.size() - End.size()), End);
}

TEST(CliEndToEnd, ExitStatuses) {
  TempFolder Temp;
  const Result Bad = RunProgram(Temp, {"--min-length=41", "-o", Temp.Path() + "/x.txt", "a.htm"});
  EXPECT_EQ(Bad.Status, 2);
  EXPECT_FALSE(fs::exists(Temp.Path() + "/x.txt"));
  EXPECT_EQ(Bad.Err,
            "karvolin-cli: --min-length takes a multiple of 5 from 20 to 100, not '41'\n"
            "Try 'karvolin-cli --help' for more information.\n");

  const Result Missing = RunProgram(Temp, {Temp.Path() + "/文件.htm"});
  EXPECT_EQ(Missing.Status, 1);
  EXPECT_EQ(Missing.Err, "karvolin-cli: Cannot open file \"" + Temp.Path() +
                             "/文件.htm\" for reading: No such file or directory\n");

  const Result Version = RunProgram(Temp, {"--version"});
  EXPECT_EQ(Version.Status, 0);
  EXPECT_EQ(Version.Out, "karvolin-cli 0.78.0510\n");
}

}  // namespace
}  // namespace karvolin
