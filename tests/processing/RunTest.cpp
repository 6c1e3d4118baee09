#include <gtest/gtest.h>

#include <new>

#include "Global.h"
#include "Run.h"
#include "RunFakes.h"

namespace karvolin {
namespace {

using testing::RecordingEditor;
using testing::RecordingLog;
using Lines = std::vector<std::string>;

// The run's texts, as the GBK bytes they must be.
const std::string StartLine =
    "-------- \xBF\xAA\xCA\xBC\xB4\xA6\xC0\xED\xCE\xC4\xBC\xFE --------";  // 开始处理文件
const std::string EndLine =
    "-------- \xC8\xAB\xB2\xBF\xB4\xA6\xC0\xED\xBD\xE1\xCA\xF8 --------";  // 全部处理结束
const std::string Untitled = "\xCE\xDE\xB1\xEA\xCC\xE2";                   // 无标题
// 此文件为HTML文件，正在进行格式转换...
const std::string WebPageLine =
    "\xB4\xCB\xCE\xC4\xBC\xFE\xCE\xAA"
    "HTML"
    "\xCE\xC4\xBC\xFE\xA3\xAC\xD5\xFD\xD4\xDA\xBD\xF8"
    "\xD0\xD0\xB8\xF1\xCA\xBD\xD7\xAA\xBB\xBB...";
// 开始对文本进行排版处理...
const std::string FormattingLine =
    "\xBF\xAA\xCA\xBC\xB6\xD4\xCE\xC4\xB1\xBE\xBD\xF8\xD0\xD0\xC5\xC5\xB0\xE6\xB4\xA6\xC0\xED...";

// 正在处理：PATH, after a line break
std::string Processing(const std::string& Path) {
  return "\r\n\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xBA" + Path;
}
// 处理完成，已删除 N 个字节。
std::string Done(const std::string& N) {
  return "\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9\xA3\xAC\xD2\xD1\xC9\xBE\xB3\xFD " + N +
         " \xB8\xF6\xD7\xD6\xBD\xDA\xA1\xA3";
}
// 文件处理统计信息：（共计 N 个文件）
std::string StatsCount(const std::string& N) {
  return "\xCE\xC4\xBC\xFE\xB4\xA6\xC0\xED\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2\xA3\xBA\xA3\xA8\xB9\xB2"
         "\xBC\xC6 " +
         N + " \xB8\xF6\xCE\xC4\xBC\xFE\xA3\xA9";
}
// 原文件大小总计： N byte（K KB）
std::string StatsBefore(const std::string& N, const std::string& K) {
  return "\xD4\xAD\xCE\xC4\xBC\xFE\xB4\xF3\xD0\xA1\xD7\xDC\xBC\xC6\xA3\xBA " + N + " byte\xA3\xA8" +
         K + " KB\xA3\xA9";
}
// 转换后大小总计： N byte（K KB）
std::string StatsAfter(const std::string& N, const std::string& K) {
  return "\xD7\xAA\xBB\xBB\xBA\xF3\xB4\xF3\xD0\xA1\xD7\xDC\xBC\xC6\xA3\xBA " + N + " byte\xA3\xA8" +
         K + " KB\xA3\xA9";
}
// 共删除 N 个字节（K KB）,压缩率为 R %
std::string StatsDeleted(const std::string& N, const std::string& K, const std::string& R) {
  return "\xB9\xB2\xC9\xBE\xB3\xFD " + N + " \xB8\xF6\xD7\xD6\xBD\xDA\xA3\xA8" + K +
         " KB\xA3\xA9,\xD1\xB9\xCB\xF5\xC2\xCA\xCE\xAA " + R + " %";
}
// 转换后文件：A KB（原文件：B KB）
std::string Status(const std::string& After, const std::string& Before) {
  return "\xD7\xAA\xBB\xBB\xBA\xF3\xCE\xC4\xBC\xFE\xA3\xBA" + After +
         " KB\xA3\xA8\xD4\xAD\xCE\xC4"
         "\xBC\xFE\xA3\xBA" +
         Before + " KB\xA3\xA9";
}

ProcessingFlags NoFormatting() {
  ProcessingFlags Flags;
  Flags.CheckBoxDelX = Flags.CheckBoxChap = Flags.CheckBoxAddLnSP = false;
  return Flags;
}

ProcessingFlags IndentOnly() {
  ProcessingFlags Flags;
  Flags.CheckBoxDelX = Flags.CheckBoxChap = false;
  return Flags;
}

// One run over files held in memory.
struct RunFixture {
  MemoryFileSystem Files;
  SharedState State;
  ProcessingOptions Options;
  RecordingLog Log;
  RecordingEditor Editor;

  RunFixture() { Files.Folders = {"/d"}; }
  void AddFile(const std::string& Path, const std::string& Bytes) {
    Files.Files[Path] = Bytes;
    State.AddFile(Path, static_cast<std::int64_t>(Bytes.size()));
  }
  RunOutcome Run() { return NStartRunClick(State, Options, Log, Editor, Files); }
};

TEST(NStartRunClick, AnEmptyListOnlyForcesTheFont) {
  for (OutputMode Mode : {OutputMode::Merge, OutputMode::Batch}) {
    RunFixture F;
    F.Options.Mode = Mode;
    F.Editor.Content = "kept";
    const RunOutcome Outcome = F.Run();
    EXPECT_TRUE(Outcome.Completed);
    EXPECT_EQ(F.Editor.Events, Lines{"fix"});
    EXPECT_TRUE(F.Log.Events.empty());
    EXPECT_EQ(F.Editor.Content, "kept");
  }
}

TEST(NStartRunClick, MergeRunLogsEveryLineByteForByte) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", "a\nb");     // loaded as a CR LF b CR LF: 6 bytes
  F.AddFile("/d/b.txt", "xyz\r\n");  // 5 bytes
  F.Editor.Content = "old";
  const RunOutcome Outcome = F.Run();
  ASSERT_TRUE(Outcome.Completed);
  EXPECT_EQ(F.Log.Lines,
            (Lines{"", StartLine, Processing("/d/a.txt"), Done("0"), Processing("/d/b.txt"),
                   Done("0"), "", EndLine, "", StatsCount("2"), StatsBefore("11", "0.0"),
                   StatsAfter("11", "0.0"), StatsDeleted("0", "0.0", "100.0")}));
  EXPECT_EQ(F.Editor.Content, "a\r\nb\r\n\r\n\r\nxyz\r\n\r\n\r\n");
  EXPECT_EQ(F.Editor.Status, Status("0.0", "0.0"));
  EXPECT_EQ(F.Editor.Events, (Lines{"fix", "fix", "set", "fix", "status"}));
  EXPECT_TRUE(F.State.WorkList.Empty());
  EXPECT_EQ(F.State.CurrentFileName, "/d/b.txt");
  EXPECT_EQ(F.State.FileCount, 2);  // the list stays
}

TEST(NStartRunClick, ProgressStepsAndTheEstimate) {
  RunFixture F;
  F.Options.Flags = IndentOnly();
  F.AddFile("/d/a.txt", "ab\r\ncd");
  F.AddFile("/d/b.txt", std::string(51200, 'a') + "\xA1\xA3\r\n" + "z");  // two chunks
  (void)F.Run();
  // 2 items x estimate 2 x 3 with formatting; the bar starts at 1.
  EXPECT_EQ(F.Log.Events[0], "show");
  EXPECT_EQ(F.Log.Events[1], "max 12");
  EXPECT_EQ(F.Log.Events[2], "pos 1");
  // 3 steps per item, 3 per chunk: 3 + 3 for a.txt, 3 + 6 for b.txt.
  EXPECT_EQ(F.Log.Steps, 15);
  EXPECT_EQ(F.Log.Events.back(), "line");
  EXPECT_EQ(F.Log.Position, 0);  // back to 0 at the end
  EXPECT_EQ(F.Log.Lines[3], FormattingLine);
  // "ab CR LF cd" became "ab CR LF 　　cd CR LF 　　": 8 bytes more.
  EXPECT_EQ(F.Log.Lines[4], Done("-8"));
}

TEST(NStartRunClick, OrderOfLogLinesAndProgressSteps) {
  // One web page with formatting: a step after loading, after the web-page stage, three for
  // its one chunk and one at its end; the bar returns to 0 before the statistics.
  RunFixture F;
  F.AddFile("/d/p.htm", "<title>T</title>text");
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.Log.Events,
            (Lines{"show", "max 6", "pos 1", "line", "line",     // "", start line
                   "line", "step",                               // processing; loaded
                   "line", "step",                               // web page; converted
                   "line", "step",  "step",  "step",             // formatting; one chunk
                   "line", "step",                               // bytes removed; item end
                   "line", "line",  "pos 0",                     // "", end line
                   "line", "line",  "line",  "line", "line"}));  // "", four statistics
  EXPECT_EQ(F.Log.Lines[2], Processing("/d/p.htm"));
  EXPECT_EQ(F.Log.Lines[3], WebPageLine);
  EXPECT_EQ(F.Log.Lines[4], FormattingLine);
  EXPECT_EQ(F.Editor.Events, (Lines{"fix", "fix", "set", "fix", "status"}));
}

TEST(NStartRunClick, ProgressEstimateTable) {
  const struct {
    std::int32_t TotalKB, Items;
    bool Formatting;
    std::int32_t Expected;
  } Cases[] = {
      {100, 2, false, 2},  // 50.0 per item is not more than 50
      {125, 1, false, 2},  // 2.5 rounds to the even 2
      {175, 1, false, 4},  // 3.5 rounds to 4
      {100, 2, true, 6},  {125, 1, true, 6}, {175, 1, true, 12},
      {0, 1, false, 2},   {51, 1, false, 1},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ProgressEstimate(Case.TotalKB, Case.Items, Case.Formatting), Case.Expected)
        << Case.TotalKB << " KB, " << Case.Items << " items";
  }
}

TEST(NStartRunClick, AProgressMaximumBeyond32BitsStaysFull) {
  // 100 items reckoned at 2,000,000,000 KB / 50 x 3 steps each: far beyond the bar's range.
  RunFixture F;
  for (int I = 0; I < 100; ++I) F.State.AddFile("", 0);
  F.State.TotalKB = 2000000000;
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.Log.Events[1], "max 2147483647");
}

TEST(NStartRunClick, TheTitleAndNameOfTheLastItemStay) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/page.htm", "<title>T</title>");
  F.AddFile("/d/notes.txt", "plain");
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.State.CurrentFileName, "/d/notes.txt");
  EXPECT_EQ(F.State.PageTitle, "");  // emptied for the last item, which is no web page
}

TEST(NStartRunClick, RunningOutOfMemoryEndsTheRunWithTheFilesName) {
  // Stands for a file too large to hold: reading it fails for want of memory.
  class HugeFile final : public FileSystemPort {
   public:
    MemoryFileSystem Inner;
    [[nodiscard]] std::string ReadFile(std::string_view Path) override {
      if (Path == "/d/huge.txt") throw std::bad_alloc();
      return Inner.ReadFile(Path);
    }
    void SaveFile(std::string_view Path, std::string_view Bytes) override {
      Inner.SaveFile(Path, Bytes);
    }
    [[nodiscard]] bool FileExists(std::string_view Path) override { return Inner.FileExists(Path); }
    RenameResult RenameNoReplace(std::string_view From, std::string_view To) override {
      return Inner.RenameNoReplace(From, To);
    }
    [[nodiscard]] std::int64_t FileSize(std::string_view Path) override {
      return Inner.FileSize(Path);
    }
  } Files;
  Files.Inner.Files["/d/a.txt"] = "A";
  SharedState State;
  State.AddFile("/d/a.txt", 1);
  State.AddFile("/d/huge.txt", 0);
  RecordingLog Log;
  RecordingEditor Editor;
  Editor.Content = "kept";
  const RunOutcome Outcome = NStartRunClick(State, ProcessingOptions{}, Log, Editor, Files);
  EXPECT_FALSE(Outcome.Completed);
  EXPECT_EQ(Outcome.ErrorMessage, "Cannot process file \"/d/huge.txt\": Cannot allocate memory");
  EXPECT_EQ(Log.Lines.back(), Processing("/d/huge.txt"));
  EXPECT_EQ(Editor.Content, "kept");
}

TEST(NStartRunClick, StatisticsRoundHalfEven) {
  const struct {
    std::int64_t Before, After;
    double DeletedKB, KBBefore, KBAfter, Ratio;
  } Cases[] = {
      {10240, 5120, 5.0, 10.0, 5.0, 50.0},
      {256, 256, 0.0, 0.2, 0.2, 100.0},     // 2.5 tenths round to 2
      {768, 768, 0.0, 0.8, 0.8, 100.0},     // 7.5 tenths round to 8
      {1280, 0, 1.2, 1.2, 0.0, 0.0},        // 12.5 tenths round to 12
      {1000, 1280, -0.3, 1.0, 1.2, 128.0},  // grown: negative deleted size
      {3, 2, 0.0, 0.0, 0.0, 66.7},
      {0, 0, 0.0, 0.0, 0.0, 0.0},  // nothing before: a defined ratio
      {0, 10, 0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& Case : Cases) {
    const RunStatistics Stats = ComputeRunStatistics(Case.Before, Case.After);
    EXPECT_DOUBLE_EQ(Stats.DeletedKB, Case.DeletedKB) << Case.Before << " -> " << Case.After;
    EXPECT_DOUBLE_EQ(Stats.KBBefore, Case.KBBefore);
    EXPECT_DOUBLE_EQ(Stats.KBAfter, Case.KBAfter);
    EXPECT_DOUBLE_EQ(Stats.Ratio, Case.Ratio);
  }
}

TEST(NStartRunClick, KilobyteFiguresInTheLog) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", std::string(254, 'x') + "\r\n");  // 256 bytes
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.Log.Lines[8], StatsBefore("256", "0.2"));
  EXPECT_EQ(F.Log.Lines[9], StatsAfter("256", "0.2"));
  EXPECT_EQ(F.Log.Lines[10], StatsDeleted("0", "0.0", "100.0"));
  EXPECT_EQ(F.Editor.Status, Status("0.2", "0.2"));
}

TEST(NStartRunClick, OnlyEmptyTextsGiveADefinedRatio) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", "");
  F.AddFile("/d/b.txt", std::string("\0abc", 4));  // ends at its NUL: empty
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.Log.Lines.back(), StatsDeleted("0", "0.0", "0.0"));
  EXPECT_EQ(F.Editor.Content, "\r\n\r\n\r\n\r\n");
}

TEST(NStartRunClick, AnEmptyEntryIsSkippedButCounted) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.State.AddFile("", 0);
  F.AddFile("/d/a.txt", "x\r\n");
  ASSERT_TRUE(F.Run().Completed);
  EXPECT_EQ(F.Log.Events[1], "max 4");
  EXPECT_EQ(F.Log.Steps, 3);
  EXPECT_EQ(F.Log.Lines, (Lines{"", StartLine, Processing("/d/a.txt"), Done("0"), "", EndLine, "",
                                StatsCount("2"), StatsBefore("3", "0.0"), StatsAfter("3", "0.0"),
                                StatsDeleted("0", "0.0", "100.0")}));
}

struct WebCase {
  const char* Name;
  std::string Path;
  std::string Bytes;
  bool WebPage;
  std::string Title;
};

TEST(NStartRunClick, WebPageTestAndTitle) {
  const WebCase Cases[] = {
      {"htm in the name", "/d/page.htm", "<title>T</title>text", true, "T"},
      {"htm in a folder name", "/d/x.htm/notes.txt", "<title>T</title>", true, "T"},
      {"html in the text", "/d/notes.txt", "<html><TITLE>abc</TITLE>", true, "abc"},
      {"HTML in capitals only is no web page", "/d/PAGE.HTM", "<HTML><TITLE>abc</TITLE>", false,
       ""},
      {"no closing tag", "/d/p.htm", "<title>abc", true, ""},
      {"a closing tag alone gives no title", "/d/p.htm", "0123456789</title>", true, ""},
      {"a title tag with attributes gives no title", "/d/p.htm", "<title id=x>abc</title>", true,
       ""},
      {"empty title", "/d/p.htm", "<title></title>", true, ""},
  };
  for (const WebCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    RunFixture F;
    F.Files.Folders.insert("/d/x.htm");
    F.Options.Flags = NoFormatting();
    F.Options.Flags.CheckBoxTitle = true;
    F.AddFile(Case.Path, Case.Bytes);
    ASSERT_TRUE(F.Run().Completed);
    EXPECT_EQ(F.Log.Lines[3] == WebPageLine, Case.WebPage);
    EXPECT_EQ(F.State.PageTitle, Case.Title);
    LineList Loaded;
    Loaded.SetText(Case.Bytes);
    const std::string Expected =
        Case.WebPage ? Case.Title + "\r\n" + HtmlToText(Loaded.Text(), "[DelLnSP][Link]")
                     : Loaded.Text();
    EXPECT_EQ(F.Editor.Content, Expected + "\r\n\r\n");
  }
}

TEST(NStartRunClick, EditModeProcessesTheEditorsText) {
  RunFixture F;
  F.Options.Mode = OutputMode::Edit;
  F.Options.Flags = IndentOnly();
  F.Editor.Content = "one\ntwo";
  ASSERT_TRUE(F.Run().Completed);  // no file listed
  EXPECT_EQ(F.Log.Lines[2], Processing(Untitled));
  EXPECT_EQ(F.Editor.Content, "one\r\n\xA1\xA1\xA1\xA1two\r\n\xA1\xA1\xA1\xA1\r\n\r\n");
  EXPECT_EQ(F.State.CurrentFileName, Untitled);
  EXPECT_EQ(F.Log.Lines[8], StatsCount("1"));
}

TEST(NStartRunClick, BatchRunSavesEachResultAndLeavesTheEditor) {
  RunFixture F;
  F.Options.Mode = OutputMode::Batch;
  F.Options.Flags = NoFormatting();
  F.Files.Folders.insert("/e");
  F.AddFile("/d/a.txt", "First\r\nbody a");
  F.AddFile("/e/b.txt", "Second\r\nbody b");
  F.Files.Files["/d/First.txt"] = "earlier";
  F.Editor.Content = "kept";
  const RunOutcome Outcome = F.Run();
  ASSERT_TRUE(Outcome.Completed);
  ASSERT_EQ(Outcome.Saved.size(), 2u);
  EXPECT_EQ(Outcome.Saved[0].Name, "/d/First.txt");
  EXPECT_EQ(Outcome.Saved[0].Backup, "/d/First.txt.old");
  EXPECT_EQ(Outcome.Saved[1].Name, "/e/Second.txt");  // beside its own input
  EXPECT_EQ(F.Files.Files.at("/d/First.txt"), "First\r\nbody a\r\n");
  EXPECT_EQ(F.Files.Files.at("/d/First.txt.old"), "earlier");
  EXPECT_EQ(F.Files.Files.at("/e/Second.txt"), "Second\r\nbody b\r\n");
  EXPECT_EQ(F.Editor.Content, "kept");
  EXPECT_EQ(F.Editor.Events, Lines{"fix"});
  EXPECT_TRUE(F.State.WorkList.Empty());
  EXPECT_EQ(F.State.CurrentFileName, "/e/Second.txt");
  EXPECT_EQ(F.Log.Lines.back(), StatsDeleted("0", "0.0", "100.0"));
}

TEST(NStartRunClick, ABatchReadsEachInputAsItWasBeforeTheRun) {
  // The first result is named like the second input, which must still be read as it was.
  RunFixture F;
  F.Options.Mode = OutputMode::Batch;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", "Next\r\nfrom a");
  F.AddFile("/d/Next.txt", "Other\r\nfrom next");
  const RunOutcome Outcome = F.Run();
  ASSERT_TRUE(Outcome.Completed);
  ASSERT_EQ(Outcome.Saved.size(), 2u);
  EXPECT_EQ(Outcome.Saved[0].Name, "/d/Next (2).txt");
  EXPECT_EQ(Outcome.Saved[1].Name, "/d/Other.txt");
  EXPECT_EQ(F.Files.Files.at("/d/Next (2).txt"), "Next\r\nfrom a\r\n");
  EXPECT_EQ(F.Files.Files.at("/d/Other.txt"), "Other\r\nfrom next\r\n");
  EXPECT_EQ(F.Files.Files.at("/d/Next.txt"), "Other\r\nfrom next");
}

TEST(NStartRunClick, AnUnreadableFileEndsTheRunThere) {
  RunFixture F;
  F.Options.Mode = OutputMode::Batch;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", "A\r\n");
  F.State.AddFile("/d/missing.htm", 0);
  F.AddFile("/d/c.txt", "C\r\n");
  const RunOutcome Outcome = F.Run();
  EXPECT_FALSE(Outcome.Completed);
  EXPECT_EQ(Outcome.ErrorMessage,
            "Cannot open file \"/d/missing.htm\" for reading: No such file or directory");
  ASSERT_EQ(Outcome.Saved.size(), 1u);
  EXPECT_EQ(F.Files.Files.at("/d/A.txt"), "A\r\n");
  EXPECT_EQ(F.Files.Files.count("/d/C.txt"), 0u);
  EXPECT_EQ(F.Log.Lines, (Lines{"", StartLine, Processing("/d/a.txt"), Done("0"),
                                Processing("/d/missing.htm")}));
  EXPECT_EQ(F.Log.Position, 4);  // the bar keeps its position
}

TEST(NStartRunClick, AnUnwritableFolderEndsTheRunWithEarlierResultsKept) {
  RunFixture F;
  F.Options.Mode = OutputMode::Batch;
  F.Options.Flags = NoFormatting();
  F.Files.Folders.insert("/ro");
  F.AddFile("/d/a.txt", "A\r\n");
  F.AddFile("/ro/b.txt", "B\r\n");
  F.AddFile("/d/c.txt", "C\r\n");
  F.Files.ReadOnlyFolders.insert("/ro");
  const RunOutcome Outcome = F.Run();
  EXPECT_FALSE(Outcome.Completed);
  EXPECT_EQ(Outcome.ErrorMessage, "Cannot create file \"/ro/B.txt\": Permission denied");
  EXPECT_EQ(F.Files.Files.at("/d/A.txt"), "A\r\n");
  EXPECT_EQ(F.Files.Files.count("/d/C.txt"), 0u);
  EXPECT_EQ(F.Log.Lines.back(), Processing("/ro/b.txt"));
}

TEST(NStartRunClick, AMergeRunThatFailsLeavesTheEditorAlone) {
  RunFixture F;
  F.Options.Flags = NoFormatting();
  F.AddFile("/d/a.txt", "A\r\n");
  F.State.AddFile("/d", 0);  // a folder
  F.Editor.Content = "kept";
  const RunOutcome Outcome = F.Run();
  EXPECT_FALSE(Outcome.Completed);
  EXPECT_EQ(Outcome.ErrorMessage, "Cannot open file \"/d\" for reading: Is a directory");
  EXPECT_EQ(F.Editor.Content, "kept");
  EXPECT_EQ(F.Editor.Status, "");
}

}  // namespace
}  // namespace karvolin
