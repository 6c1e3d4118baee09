#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <new>
#include <utility>

#include "engine/HtmlToText.h"
#include "engine/LineList.h"
#include "processing/run/Run.h"
#include "processing/run/SharedState.h"
#include "processing/text/Encoding.h"
#include "support/MemoryFileSystem.h"
#include "support/RunFakes.h"

namespace karvolin {
namespace {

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
std::string Processing(const std::string& path) {
  return "\r\n\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xBA" + path;
}
// 处理完成，已删除 N 个字节。
std::string Done(const std::string& n) {
  return "\xB4\xA6\xC0\xED\xCD\xEA\xB3\xC9\xA3\xAC\xD2\xD1\xC9\xBE\xB3\xFD " + n +
         " \xB8\xF6\xD7\xD6\xBD\xDA\xA1\xA3";
}
// 处理失败：REASON
std::string Failed(const std::string& reason) {
  return GbkText("处理失败：") + reason;
}

// 文件处理统计信息：（共计 N 个文件）
std::string StatsCount(const std::string& n) {
  return "\xCE\xC4\xBC\xFE\xB4\xA6\xC0\xED\xCD\xB3\xBC\xC6\xD0\xC5\xCF\xA2\xA3\xBA\xA3\xA8\xB9\xB2"
         "\xBC\xC6 " +
         n + " \xB8\xF6\xCE\xC4\xBC\xFE\xA3\xA9";
}
// 原文件大小总计： N byte（K KB）
std::string StatsBefore(const std::string& n, const std::string& k) {
  return "\xD4\xAD\xCE\xC4\xBC\xFE\xB4\xF3\xD0\xA1\xD7\xDC\xBC\xC6\xA3\xBA " + n + " byte\xA3\xA8" +
         k + " KB\xA3\xA9";
}
// 转换后大小总计： N byte（K KB）
std::string StatsAfter(const std::string& n, const std::string& k) {
  return "\xD7\xAA\xBB\xBB\xBA\xF3\xB4\xF3\xD0\xA1\xD7\xDC\xBC\xC6\xA3\xBA " + n + " byte\xA3\xA8" +
         k + " KB\xA3\xA9";
}
// 共删除 N 个字节（K KB）,压缩率为 R %
std::string StatsDeleted(const std::string& n, const std::string& k, const std::string& r) {
  return "\xB9\xB2\xC9\xBE\xB3\xFD " + n + " \xB8\xF6\xD7\xD6\xBD\xDA\xA3\xA8" + k +
         " KB\xA3\xA9,\xD1\xB9\xCB\xF5\xC2\xCA\xCE\xAA " + r + " %";
}
// 转换后文件：A KB（原文件：B KB）
std::string Status(const std::string& after, const std::string& before) {
  return "\xD7\xAA\xBB\xBB\xBA\xF3\xCE\xC4\xBC\xFE\xA3\xBA" + after +
         " KB\xA3\xA8\xD4\xAD\xCE\xC4"
         "\xBC\xFE\xA3\xBA" +
         before + " KB\xA3\xA9";
}

ProcessingFlags NoFormatting() {
  ProcessingFlags flags;
  flags.deleteUseless = flags.smartParagraphs = flags.indent = false;
  return flags;
}

ProcessingFlags IndentOnly() {
  ProcessingFlags flags;
  flags.deleteUseless = flags.smartParagraphs = false;
  return flags;
}

// One run over files held in memory.
struct RunFixture {
  MemoryFileSystem files;
  SharedState state;
  ProcessingOptions options;
  RecordingLog log;
  std::string editText;
  std::int32_t totalKb = -1;  // the list's own unless set

  RunFixture() { files.folders = {"/d"}; }
  void AddFile(const std::string& path, const std::string& bytes) {
    files.files[path] = bytes;
    state.AddFile(path, static_cast<std::int64_t>(bytes.size()));
  }
  [[nodiscard]] RunInput Input() const {
    RunInput input;
    input.files = state.FileList().Lines();
    input.totalKb = totalKb >= 0 ? totalKb : state.TotalKb();
    input.editText = editText;
    return input;
  }
  RunResult Run() { return RunConversion(Input(), options, log, files); }
};

TEST(RunConversion, AnEmptyListDoesNothing) {
  for (OutputMode mode : {OutputMode::Merge, OutputMode::Batch}) {
    RunFixture f;
    f.options.mode = mode;
    const RunResult outcome = f.Run();
    EXPECT_TRUE(outcome.completed);
    EXPECT_TRUE(f.log.events.empty());
    EXPECT_FALSE(outcome.text.has_value());  // the editor keeps its text
    EXPECT_FALSE(outcome.lastItemName.has_value());
    EXPECT_EQ(outcome.log, "");
  }
}

TEST(RunConversion, MergeRunLogsEveryLineByteForByte) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.AddFile("/d/a.txt", "a\nb");     // 3 bytes read, loaded as a CR LF b CR LF: 6 written
  f.AddFile("/d/b.txt", "xyz\r\n");  // 5 bytes
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  const Lines expected{"", StartLine, Processing("/d/a.txt"), Done("0"), Processing("/d/b.txt"),
                       Done("0"), "", EndLine, "", StatsCount("2"),
                       // The bytes read and written; nothing was deleted.
                       StatsBefore("8", "0.0"), StatsAfter("11", "0.0"),
                       StatsDeleted("0", "0.0", "137.5")};
  EXPECT_EQ(f.log.lines, expected);
  // The result holds the same log, every line ended by CR LF.
  std::string logText;
  for (const std::string& line : expected) logText += line + "\r\n";
  EXPECT_EQ(outcome.log, logText);
  EXPECT_EQ(outcome.text, "a\r\nb\r\n\r\n\r\nxyz\r\n\r\n\r\n");
  EXPECT_EQ(RunStatusText(outcome.statistics), Status("0.0", "0.0"));
  EXPECT_EQ(outcome.itemCount, 2);
  EXPECT_EQ(outcome.totalBefore, 8);
  EXPECT_EQ(outcome.totalAfter, 11);
  EXPECT_EQ(outcome.totalDeleted, 0);
  EXPECT_EQ(outcome.lastItemName, "/d/b.txt");
  EXPECT_EQ(f.state.FileCount(), 2);  // the list stays
}

// Regression (F3): the text ends at a NUL byte, as before, but a log line now says where and how
// much was ignored, and front ends get a warning.
TEST(RunConversion, ANulByteIsLoggedWithItsOffsetAndTheBytesIgnored) {
  struct WarnedLog : RecordingLog {
    std::vector<std::string> warnings;
    void Warn(std::string_view message) override { warnings.emplace_back(message); }
  };
  RunFixture f;
  WarnedLog log;
  f.options.flags = NoFormatting();
  f.AddFile("/d/a.txt", std::string("ab\0cdef", 7));
  const RunResult outcome = RunConversion(f.Input(), f.options, log, f.files);
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(log.lines.at(3), GbkText("注意：文件在第 2 字节处有一个空字节（NUL），文本到此为止，"
                                     "其后 5 个字节被忽略：") +
                                 "/d/a.txt");
  EXPECT_EQ(log.warnings,
            Lines{"\"/d/a.txt\": a NUL byte at offset 2 ends the text; 5 bytes ignored"});
  EXPECT_EQ(outcome.text, "ab\r\n\r\n\r\n");
}

TEST(RunConversion, ProgressStepsAndTheEstimate) {
  RunFixture f;
  f.options.flags = IndentOnly();
  f.AddFile("/d/a.txt", "ab\r\ncd");
  f.AddFile("/d/b.txt", std::string(51200, 'a') + "\xA1\xA3\r\n" + "z");  // two chunks
  (void)f.Run();
  // 2 items x estimate 2 x 3 with formatting; the bar starts at 1.
  EXPECT_EQ(f.log.events[0], "show");
  EXPECT_EQ(f.log.events[1], "max 12");
  EXPECT_EQ(f.log.events[2], "pos 1");
  // 3 steps per item, 3 per chunk: 3 + 3 for a.txt, 3 + 6 for b.txt.
  EXPECT_EQ(f.log.steps, 15);
  EXPECT_EQ(f.log.events.back(), "line");
  EXPECT_EQ(f.log.position, 0);  // back to 0 at the end
  EXPECT_EQ(f.log.lines[3], FormattingLine);
  // "ab CR LF cd" became "ab CR LF 　　cd CR LF 　　": 8 bytes more.
  EXPECT_EQ(f.log.lines[4], Done("-8"));
}

TEST(RunConversion, OrderOfLogLinesAndProgressSteps) {
  // One web page with formatting: a step after loading, after the web-page stage, three for
  // its one chunk and one at its end; the bar returns to 0 before the statistics.
  RunFixture f;
  f.AddFile("/d/p.htm", "<title>T</title>text");
  ASSERT_TRUE(f.Run().completed);
  EXPECT_EQ(f.log.events,
            (Lines{"show", "max 6", "pos 1", "line", "line",     // "", start line
                   "line", "step",                               // processing; loaded
                   "line", "step",                               // web page; converted
                   "line", "step",  "step",  "step",             // formatting; one chunk
                   "line", "step",                               // bytes removed; item end
                   "line", "line",  "pos 0",                     // "", end line
                   "line", "line",  "line",  "line", "line"}));  // "", four statistics
  EXPECT_EQ(f.log.lines[2], Processing("/d/p.htm"));
  EXPECT_EQ(f.log.lines[3], WebPageLine);
  EXPECT_EQ(f.log.lines[4], FormattingLine);
}

TEST(RunConversion, ProgressEstimateTable) {
  const struct {
    std::int32_t totalKb, items;
    bool formatting;
    std::int32_t expected;
  } cases[] = {
      {100, 2, false, 2},  // 50.0 per item is not more than 50
      {125, 1, false, 2},  // 2.5 rounds to the even 2
      {175, 1, false, 4},  // 3.5 rounds to 4
      {100, 2, true, 6},  {125, 1, true, 6}, {175, 1, true, 12},
      {0, 1, false, 2},   {51, 1, false, 1},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(ProgressEstimate(testCase.totalKb, testCase.items, testCase.formatting),
              testCase.expected)
        << testCase.totalKb << " KB, " << testCase.items << " items";
  }
}

TEST(RunConversion, AProgressMaximumBeyond32BitsStaysFull) {
  // 100 items reckoned at 2,000,000,000 KB / 50 x 3 steps each: far beyond the bar's range.
  RunFixture f;
  for (int i = 0; i < 100; ++i) f.state.AddFile("", 0);
  f.totalKb = 2000000000;
  ASSERT_TRUE(f.Run().completed);
  EXPECT_EQ(f.log.events[1], "max 2147483647");
}

TEST(RunConversion, TheTitleAndNameOfTheLastItemStay) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.AddFile("/d/page.htm", "<title>T</title>");
  f.AddFile("/d/notes.txt", "plain");
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(outcome.lastItemName, "/d/notes.txt");
  EXPECT_EQ(outcome.pageTitle, "");  // emptied for the last item, which is no web page
}

TEST(RunConversion, RunningOutOfMemoryEndsTheRunWithTheFilesName) {
  // Stands for a file too large to hold: reading it fails for want of memory.
  class HugeFile final : public FileSystemPort {
   public:
    MemoryFileSystem inner;
    [[nodiscard]] std::string ReadFile(std::string_view path) override {
      if (path == "/d/huge.txt") throw std::bad_alloc();
      return inner.ReadFile(path);
    }
    void SaveFile(std::string_view path, std::string_view bytes) override {
      inner.SaveFile(path, bytes);
    }
    [[nodiscard]] bool FileExists(std::string_view path) override { return inner.FileExists(path); }
    [[nodiscard]] std::optional<std::string> FileIdentity(std::string_view path) override {
      return inner.FileIdentity(path);
    }
    [[nodiscard]] std::unique_ptr<StagedSave> StageSave(std::string_view path,
                                                        std::string bytes) override {
      return inner.StageSave(path, std::move(bytes));
    }
    void MakeDurable(std::span<StagedSave* const> staged) override { inner.MakeDurable(staged); }
    [[nodiscard]] KeepingSave ClaimStaged(StagedSave& staged, std::string_view path) override {
      return inner.ClaimStaged(staged, path);
    }
    void SyncClaimed(std::span<StagedSave* const> staged) override { inner.SyncClaimed(staged); }
    [[nodiscard]] std::int64_t FileSize(std::string_view path) override {
      return inner.FileSize(path);
    }
  } files;
  files.inner.files["/d/a.txt"] = "A";
  SharedState state;
  state.AddFile("/d/a.txt", 1);
  state.AddFile("/d/huge.txt", 0);
  RecordingLog log;
  RunInput input;
  input.files = state.FileList().Lines();
  state.AddFile("/d/a.txt", 1);
  input.files = state.FileList().Lines();
  const RunResult outcome = RunConversion(input, ProcessingOptions{}, log, files);
  // The file that does not fit is one failure, told as such; the run goes on.
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errorMessage, "Cannot process file \"/d/huge.txt\": Cannot allocate memory");
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].reason, GbkText("内存不足"));
  EXPECT_EQ(outcome.filesDone, 2);
  const auto huge = std::find(log.lines.begin(), log.lines.end(), Processing("/d/huge.txt"));
  ASSERT_NE(huge, log.lines.end());
  EXPECT_EQ(*(huge + 1), GbkText("处理失败：内存不足"));
  ASSERT_TRUE(outcome.text.has_value());
  EXPECT_EQ(std::count(outcome.text->begin(), outcome.text->end(), 'A'), 2);  // both of a.txt
}

TEST(RunConversion, StatisticsRoundHalfEven) {
  const struct {
    std::int64_t before, after;
    double deletedKb, kbBefore, kbAfter, ratio;
  } cases[] = {
      {10240, 5120, 5.0, 10.0, 5.0, 50.0},
      {256, 256, 0.0, 0.2, 0.2, 100.0},     // 2.5 tenths round to 2
      {768, 768, 0.0, 0.8, 0.8, 100.0},     // 7.5 tenths round to 8
      {1280, 0, 1.2, 1.2, 0.0, 0.0},        // 12.5 tenths round to 12
      {1000, 1280, -0.3, 1.0, 1.2, 128.0},  // grown: negative deleted size
      {3, 2, 0.0, 0.0, 0.0, 66.7},
      {0, 0, 0.0, 0.0, 0.0, 0.0},  // nothing before: a defined ratio
      {0, 10, 0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& testCase : cases) {
    const RunStatistics stats =
        ComputeRunStatistics(testCase.before, testCase.after, testCase.before - testCase.after);
    EXPECT_DOUBLE_EQ(stats.deletedKb, testCase.deletedKb)
        << testCase.before << " -> " << testCase.after;
    EXPECT_DOUBLE_EQ(stats.kbBefore, testCase.kbBefore);
    EXPECT_DOUBLE_EQ(stats.kbAfter, testCase.kbAfter);
    EXPECT_DOUBLE_EQ(stats.ratio, testCase.ratio);
  }
}

TEST(RunConversion, KilobyteFiguresInTheLog) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.AddFile("/d/a.txt", std::string(254, 'x') + "\r\n");  // 256 bytes
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(f.log.lines[8], StatsBefore("256", "0.2"));
  EXPECT_EQ(f.log.lines[9], StatsAfter("256", "0.2"));
  EXPECT_EQ(f.log.lines[10], StatsDeleted("0", "0.0", "100.0"));
  EXPECT_EQ(RunStatusText(outcome.statistics), Status("0.2", "0.2"));
}

TEST(RunConversion, OnlyEmptyTextsGiveADefinedRatio) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.AddFile("/d/a.txt", "");
  f.AddFile("/d/b.txt", std::string("\0abc", 4));  // ends at its NUL: empty
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  EXPECT_EQ(f.log.lines.back(), StatsDeleted("0", "0.0", "0.0"));
  EXPECT_EQ(outcome.text, "\r\n\r\n\r\n\r\n");
}

TEST(RunConversion, AnEmptyEntryIsSkippedButCounted) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.state.AddFile("", 0);
  f.AddFile("/d/a.txt", "x\r\n");
  ASSERT_TRUE(f.Run().completed);
  EXPECT_EQ(f.log.events[1], "max 4");
  EXPECT_EQ(f.log.steps, 3);
  EXPECT_EQ(f.log.lines, (Lines{"", StartLine, Processing("/d/a.txt"), Done("0"), "", EndLine, "",
                                StatsCount("2"), StatsBefore("3", "0.0"), StatsAfter("3", "0.0"),
                                StatsDeleted("0", "0.0", "100.0")}));
}

struct WebCase {
  const char* name;
  std::string path;
  std::string bytes;
  bool webPage;
  std::string title;
};

TEST(RunConversion, WebPageTestAndTitle) {
  const WebCase cases[] = {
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
  for (const WebCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    RunFixture f;
    f.files.folders.insert("/d/x.htm");
    f.options.flags = NoFormatting();
    f.options.flags.keepTitle = true;
    f.AddFile(testCase.path, testCase.bytes);
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(f.log.lines[3] == WebPageLine, testCase.webPage);
    EXPECT_EQ(outcome.pageTitle, testCase.title);
    LineList loaded;
    loaded.SetText(testCase.bytes);
    const std::string expected =
        testCase.webPage ? testCase.title + "\r\n" + HtmlToText(loaded.Text(), "[DelLnSP][Link]")
                         : loaded.Text();
    EXPECT_EQ(outcome.text, expected + "\r\n\r\n");
  }
}

// The main-content mode: the article under the title and its byline, a log line of what was
// kept, or the whole page when there is no article. Today's mode names the new mode where it
// leaves markup or most of a page's text.
TEST(RunConversion, MainContentModeAndTheHintsOfTodaysMode) {
  const std::string sentence =
      "读者保存网页，就是为了读这样的正文；文章的内容在这里，说得清清楚楚，一句接着一句。";
  const std::string article =
      "<html><head><title>标题</title></head><body>"
      "<div class=\"nav\"><a href=\"/\">首页</a> <a href=\"/n\">新闻</a></div>"
      "<div>作者：茉莉 2005-5-7</div><div class=\"content\"><p>" +
      sentence + "</p></div></body></html>";
  const std::string list = "<html><body><a href=\"/a\">甲</a><a href=\"/b\">乙</a></body></html>";
  // A template's own </body> ends today's conversion before the article.
  std::string cut = "<html><body><p>" + sentence + "</p></body>";
  for (int i = 0; i < 10; ++i) cut += "<p>" + sentence + "</p>";
  cut += "</body></html>";
  const std::string markup = "<html><body><p>" + sentence + "<img alt=\"" + std::string(400, 'x') +
                             "\"></p></body></html>";
  struct Case {
    const char* name;
    bool mainContent;
    std::string page;
    std::string line;  // the log line after the web-page line, or none
    std::string text;  // the result, or "" when it is today's conversion
  };
  const Case cases[] = {
      {"the article, its title and byline", true, article, "正文：保留 36 字（全页 47 字）",
       "标题\r\n作者：茉莉　日期：2005-05-07\r\n" + sentence + "\r\n"},
      {"no article: the whole page", true, list, "未找到正文，已转换全文", ""},
      {"today's mode leaves markup", false, markup,
       "提示：结果中仍有网页标记，可试用“只提取正文”（--main-content）", ""},
      {"today's mode cuts most of the text", false, cut,
       "提示：网页的大部分文字未保留，可试用“只提取正文”（--main-content）", ""},
      {"today's mode says nothing of a page it converts well", false, article, "", ""},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    RunFixture f;
    f.options.flags = NoFormatting();
    f.options.flags.keepTitle = true;
    f.options.mainContent = testCase.mainContent;
    const std::string page = *Utf8ToGb18030(testCase.page);
    f.AddFile("/d/p.htm", page);
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    ASSERT_GE(f.log.lines.size(), 5u);
    EXPECT_EQ(f.log.lines[3], WebPageLine);
    EXPECT_EQ(f.log.lines[4] == FormattingLine || f.log.lines[4].starts_with(GbkText("处理完成")),
              testCase.line.empty())
        << f.log.lines[4];
    if (!testCase.line.empty()) {
      EXPECT_EQ(f.log.lines[4], GbkText(testCase.line));
    }
    if (!testCase.text.empty()) {
      EXPECT_EQ(outcome.text, *Utf8ToGb18030(testCase.text) + "\r\n\r\n");
    } else {
      LineList loaded;
      loaded.SetText(page);
      const std::string title = PageTitleOf(loaded.Text());
      EXPECT_EQ(outcome.text,
                title + "\r\n" + HtmlToText(loaded.Text(), "[DelLnSP][Link]") + "\r\n\r\n");
    }
  }
}

// The formatting joins a line to the next unless it ends a sentence: the article's title and
// byline are put above it afterwards, each a line of its own, indented as the formatting indents.
TEST(RunConversion, TheArticlesTitleAndBylineAreLinesOfTheirOwn) {
  const std::string sentence =
      "读者保存网页，就是为了读这样的正文；文章的内容在这里，说得清清楚楚，一句接着一句。";
  const std::string page = *Utf8ToGb18030(
      "<html><head><title>一个很长的标题，长得足以和下一行连在一起</title></head><body>"
      "<div>作者：茉莉 2005-5-7</div><div class=\"content\"><p>" +
      sentence + "</p><p>" + sentence + "</p></div></body></html>");
  for (const bool blankLine : {false, true}) {
    SCOPED_TRACE(blankLine ? "blank lines" : "indented");
    RunFixture f;
    f.options.flags.keepTitle = true;
    f.options.flags.blankLine = blankLine;
    f.options.mainContent = true;
    f.AddFile("/d/p.htm", page);
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    const std::string indent = blankLine ? "\r\n\r\n　　" : "\r\n　　";
    std::string expected = "一个很长的标题，长得足以和下一行连在一起";
    for (const std::string& line :
         {std::string("作者：茉莉　日期：2005-05-07"), sentence, sentence}) {
      expected.append(indent).append(line);
    }
    expected.append(indent).append("\r\n\r\n");
    EXPECT_EQ(Gb18030ToUtf8Lossy(outcome.text.value_or("")), expected);
  }
}

// Paragraphs repaired from the wrap: read on the whole loaded text, logged with the width found,
// and in place of smart paragraphs, which would join a repaired paragraph to the next.
TEST(RunConversion, RepairedParagraphsAreReadFromTheWrap) {
  std::string wrapped;
  std::string expected;
  for (int i = 0; i < 30; ++i) {
    // Two lines of 30 characters cut by the wrap, then the paragraph's short end without a mark.
    const std::string a = "\xD6\xD0\xCE\xC4";  // 中文
    std::string full;
    for (int k = 0; k < 15; ++k) full += a;
    const std::string end = "\xCE\xC4\xD6\xD0\xCE\xC4";
    wrapped.append(full).append("\r\n").append(full).append("\r\n").append(end).append("\r\n");
    expected.append(full).append(full).append(end).append("\r\n");
  }
  struct Case {
    const char* name;
    std::string text;
    std::string line;
    std::string result;
  };
  const Case cases[] = {
      {"wrapped at 60 columns", wrapped, "按行宽修复段落：行宽 60 列", expected},
      {"no wrap: left as it is", "a\r\nb\r\n", "按行宽修复段落：未见固定行宽，段落保持原样",
       "a\r\nb\r\n"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    RunFixture f;
    f.options.flags.deleteUseless = false;
    f.options.flags.indent = false;
    f.options.repairParagraphs = true;  // with smart paragraphs on, as by default
    f.AddFile("/d/novel.txt", testCase.text);
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    EXPECT_NE(std::find(f.log.lines.begin(), f.log.lines.end(), GbkText(testCase.line)),
              f.log.lines.end());
    EXPECT_EQ(outcome.text, testCase.result + "\r\n\r\n");
  }
}

// Chapter headings: neither the repair nor smart paragraphs joins the line before a heading to
// it, a heading is never indented and gets a blank line before it; the log and the result list
// the headings with their lines in the result.
TEST(RunConversion, ChapterHeadingsStandApartFromTheParagraphs) {
  const std::string a = "中文";
  std::string full;
  for (int k = 0; k < 15; ++k) full += a;
  const std::string end = "文中文";
  std::string text = "第一章 开端\r\n";
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 40; ++i) {
    if (i == 20) {
      text += "第二章 归来\r\n";
      paragraphs.push_back("第二章 归来");
    }
    // The paragraph before the second heading ends with a full line and no mark.
    const bool lastOfChapter = i == 19;
    text.append(full).append("\r\n").append(full).append("\r\n");
    if (!lastOfChapter) text.append(end).append("\r\n");
    std::string paragraph = full;
    paragraph.append(full).append(lastOfChapter ? "" : end);
    paragraphs.push_back(paragraph);
  }
  struct Case {
    const char* name;
    bool repair;
    bool indent;
  };
  for (const Case testCase : {Case{"smart paragraphs", false, false}, Case{"repair", true, false},
                              Case{"repair, indented", true, true}}) {
    SCOPED_TRACE(testCase.name);
    RunFixture f;
    f.options.flags.deleteUseless = false;
    f.options.flags.indent = testCase.indent;
    f.options.repairParagraphs = testCase.repair;
    f.options.findChapters = true;
    f.AddFile("/d/novel.txt", GbkText(text));
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    const std::string between = testCase.indent ? "\r\n　　" : "\r\n";
    std::string expected = "第一章 开端";
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
      if (k == 20) {
        expected += "\r\n\r\n第二章 归来";
      } else {
        expected += between + paragraphs[k];
      }
    }
    expected += between + "\r\n\r\n";
    EXPECT_EQ(Gb18030ToUtf8Lossy(outcome.text.value_or("")), expected);
    ASSERT_EQ(outcome.chapters.size(), 1U);
    ASSERT_EQ(outcome.chapters[0].chapters.size(), 2U);
    EXPECT_EQ(outcome.chapters[0].name, "/d/novel.txt");
    EXPECT_EQ(outcome.chapters[0].chapters[1].line, 22U);  // after 20 paragraphs and a blank line
    for (const char* line :
         {"识别章节标题：2 个", "  1. 第 1 行：第一章 开端", "  2. 第 23 行：第二章 归来"}) {
      EXPECT_NE(std::find(f.log.lines.begin(), f.log.lines.end(), GbkText(line)), f.log.lines.end())
          << line;
    }
  }
}

TEST(RunConversion, EditModeProcessesTheEditorsText) {
  RunFixture f;
  f.options.mode = OutputMode::Edit;
  f.options.flags = IndentOnly();
  f.editText = "one\ntwo";
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);  // no file listed
  EXPECT_EQ(f.log.lines[2], Processing(Untitled));
  EXPECT_EQ(outcome.text, "one\r\n\xA1\xA1\xA1\xA1two\r\n\xA1\xA1\xA1\xA1\r\n\r\n");
  EXPECT_EQ(outcome.lastItemName, Untitled);
  EXPECT_EQ(f.log.lines[8], StatsCount("1"));
}

TEST(RunConversion, BatchRunSavesEachResultAndLeavesTheEditor) {
  RunFixture f;
  f.options.mode = OutputMode::Batch;
  f.options.flags = NoFormatting();
  f.files.folders.insert("/e");
  f.AddFile("/d/a.txt", "First\r\nbody a");
  f.AddFile("/e/b.txt", "Second\r\nbody b");
  f.files.files["/d/First.txt"] = "earlier";
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  ASSERT_EQ(outcome.saved.size(), 2u);
  EXPECT_EQ(outcome.saved[0].name, "/d/First.txt");
  EXPECT_EQ(outcome.saved[0].backup, "/d/First.txt.old");
  EXPECT_EQ(outcome.saved[1].name, "/e/Second.txt");  // beside its own input
  EXPECT_EQ(f.files.files.at("/d/First.txt"), "First\r\nbody a\r\n");
  EXPECT_EQ(f.files.files.at("/d/First.txt.old"), "earlier");
  EXPECT_EQ(f.files.files.at("/e/Second.txt"), "Second\r\nbody b\r\n");
  EXPECT_FALSE(outcome.text.has_value());  // the editor keeps its text
  EXPECT_EQ(outcome.lastItemName, "/e/Second.txt");
  // 27 bytes read, 31 written (each result ends with a line break).
  EXPECT_EQ(f.log.lines.back(), StatsDeleted("0", "0.0", "114.8"));
}

TEST(RunConversion, ABatchReadsEachInputAsItWasBeforeTheRun) {
  // The first result is named like the second input, which must still be read as it was.
  RunFixture f;
  f.options.mode = OutputMode::Batch;
  f.options.flags = NoFormatting();
  f.AddFile("/d/a.txt", "Next\r\nfrom a");
  f.AddFile("/d/Next.txt", "Other\r\nfrom next");
  const RunResult outcome = f.Run();
  ASSERT_TRUE(outcome.completed);
  ASSERT_EQ(outcome.saved.size(), 2u);
  EXPECT_EQ(outcome.saved[0].name, "/d/Next (2).txt");
  EXPECT_EQ(outcome.saved[1].name, "/d/Other.txt");
  EXPECT_EQ(f.files.files.at("/d/Next (2).txt"), "Next\r\nfrom a\r\n");
  EXPECT_EQ(f.files.files.at("/d/Other.txt"), "Other\r\nfrom next\r\n");
  EXPECT_EQ(f.files.files.at("/d/Next.txt"), "Other\r\nfrom next");
}

// A file that cannot be read or saved is told with its reason in its turn and left out; the
// run goes on with the next, keeps every result that worked and closes its log with a count.
TEST(RunConversion, AFailedFileIsToldAndTheRunGoesOn) {
  const std::string unreadable = GbkText("无法读取：文件不存在");
  const std::string folder = GbkText("无法读取：这是一个文件夹");
  const std::string unwritable = GbkText("无法保存：没有访问权限");
  struct Case {
    OutputMode mode;
    std::string second;  // "/d/missing.htm", "/d" (a folder) or "/ro/b.txt"
    std::string message;
    std::string reason;
  };
  const Case cases[] = {
      {OutputMode::Batch, "/d/missing.htm",
       "Cannot open file \"/d/missing.htm\" for reading: No such file or directory", unreadable},
      {OutputMode::Batch, "/ro/b.txt", "Cannot create file \"/ro/B.txt\": Permission denied",
       unwritable},
      {OutputMode::Merge, "/d", "Cannot open file \"/d\" for reading: Is a directory", folder},
      {OutputMode::Merge, "/d/missing.htm",
       "Cannot open file \"/d/missing.htm\" for reading: No such file or directory", unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    RunFixture f;
    f.options.mode = c.mode;
    f.options.flags = NoFormatting();
    f.files.folders.insert("/ro");
    f.AddFile("/d/a.txt", "A\r\n");
    if (c.second == "/ro/b.txt") {
      f.AddFile(c.second, "B\r\n");
    } else {
      f.state.AddFile(c.second, 0);
    }
    f.AddFile("/d/c.txt", "C\r\n");
    f.files.readOnlyFolders.insert("/ro");
    const RunResult outcome = f.Run();
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.errorMessage, c.message);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].name, c.second);
    EXPECT_EQ(outcome.failures[0].reason, c.reason);
    EXPECT_EQ(outcome.filesDone, 2);
    if (c.mode == OutputMode::Batch) {
      ASSERT_EQ(outcome.saved.size(), 2u);
      EXPECT_EQ(f.files.files.at("/d/A.txt"), "A\r\n");
      EXPECT_EQ(f.files.files.at("/d/C.txt"), "C\r\n");
      EXPECT_EQ(f.files.files.count("/ro/B.txt"), 0u);
    } else {
      EXPECT_EQ(outcome.text, "A\r\n\r\n\r\nC\r\n\r\n\r\n");
    }
    EXPECT_EQ(f.log.lines,
              (Lines{"", StartLine, Processing("/d/a.txt"), Done("0"), Processing(c.second),
                     Failed(c.reason), Processing("/d/c.txt"), Done("0"), "", EndLine, "",
                     StatsCount("3"), StatsBefore("6", "0.0"), StatsAfter("6", "0.0"),
                     StatsDeleted("0", "0.0", "100.0"), "", GbkText("2 个文件处理完成，1 个失败"),
                     c.second + GbkText("：") + c.reason}));
    EXPECT_EQ(f.log.position, 0);  // the bar went on to the end
  }
}

// Memory that fails in the run's own bookkeeping (here a log line), not in a file's work, ends
// the run as a failure that names the file; it never leaves the run by an exception.
TEST(RunConversion, MemoryThatFailsOutsideAFileEndsTheRunAsAFailure) {
  struct FailingLog final : RecordingLog {
    void AddLine(std::string_view line) override {
      if (line == Done("0")) throw std::bad_alloc();
      RecordingLog::AddLine(line);
    }
  };
  for (const OutputMode mode : {OutputMode::Merge, OutputMode::Batch}) {
    RunFixture f;
    f.options.mode = mode;
    f.options.flags = NoFormatting();
    f.AddFile("/d/a.txt", "A\r\n");
    FailingLog log;
    RunResult outcome;
    EXPECT_NO_THROW(outcome = RunConversion(f.Input(), f.options, log, f.files));
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(outcome.errorMessage,
              "Cannot process file \"" +
                  std::string(mode == OutputMode::Batch ? "/d/A.txt" : "/d/a.txt") +
                  "\": Cannot allocate memory");
  }
}

TEST(RunConversion, AMergeWhoseEveryFileFailsLeavesTheEditorAlone) {
  RunFixture f;
  f.options.flags = NoFormatting();
  f.state.AddFile("/d", 0);  // a folder
  f.state.AddFile("/d/missing.txt", 0);
  const RunResult outcome = f.Run();
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.failures.size(), 2u);
  EXPECT_EQ(outcome.filesDone, 0);
  EXPECT_FALSE(outcome.text.has_value());  // the editor keeps its text and status
  EXPECT_EQ(f.log.lines.at(f.log.lines.size() - 3), GbkText("0 个文件处理完成，2 个失败"));
}

// Everything a run tells, in order: log lines, progress, saved names and warnings.
struct TellingLog : RecordingLog {
  void ResultSaved(std::string_view name, std::string_view backup) override {
    events.push_back("saved " + std::string(name) + " " + std::string(backup));
  }
  void Warn(std::string_view message) override { events.push_back("warn " + std::string(message)); }
};

struct ParallelCase {
  const char* name;
  OutputMode mode;
  NamingRule rule;
  std::vector<std::pair<std::string, std::string>> files;  // listed in order; "" bytes: absent
  std::vector<std::string> unwritable;
  std::vector<std::string> failingClaims = {};
  std::map<std::string, int> failingReads = {};
};

// What one run did: everything it told, its result and the files afterwards.
struct RunRecord {
  std::vector<std::string> events;
  std::vector<std::string> lines;
  RunResult result;
  std::map<std::string, std::string> disk;
};

RunRecord RunWithJobs(const ParallelCase& testCase, int jobs) {
  MemoryFileSystem files;
  files.folders = {"/d", "/e", "/ro"};
  std::vector<std::string> inputs;
  for (const auto& [path, bytes] : testCase.files) {
    inputs.push_back(path);
    if (!bytes.empty()) files.files[path] = bytes;
  }
  for (const std::string& folder : testCase.unwritable) files.readOnlyFolders.insert(folder);
  for (const std::string& name : testCase.failingClaims) files.failingClaims.insert(name);
  files.failingReads = testCase.failingReads;
  ProcessingOptions options;
  options.mode = testCase.mode;
  options.naming = testCase.rule;
  RunInput input;
  input.files = inputs;
  input.totalKb = 200;
  input.jobs = jobs;
  TellingLog log;
  RunRecord record;
  record.result = RunConversion(input, options, log, files);
  record.events = log.events;
  record.lines = log.lines;
  record.disk = files.files;
  return record;
}

std::string Page(const std::string& title, const std::string& body) {
  return "<html><title>" + title + "</title><p>" + body + "</p><p>" + body + "</p></html>";
}

// Files converted ahead on worker threads: the run tells, names, saves and returns exactly
// what it does on one thread, failures and collisions included.
TEST(RunConversion, WorkerThreadsChangeNothingButTheSpeed) {
  const std::string longText = std::string(60000, 'a') + "\xA1\xA3\r\n" + "tail";  // two chunks
  const ParallelCase cases[] = {
      {"merge with a web page, a NUL, an empty entry and two chunks",
       OutputMode::Merge,
       NamingRule::FirstLine,
       {{"/d/p.htm", Page("T", "body")},
        {"/d/nul.txt", std::string("ab\0cd", 5)},
        {"", ""},
        {"/d/long.txt", longText},
        {"/d/q.htm", Page("U", "more")}},
       {}},
      {"batch by first line, every result the same name",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "Same\r\n1"},
        {"/d/b.txt", "Same\r\n2"},
        {"/e/c.txt", "Same\r\n3"},
        {"/d/d.txt", "Same\r\n4"},
        {"/d/Same (3).txt", "Other\r\nan input still to come"}},
       {}},
      {"batch by title, with a page without one",
       OutputMode::Batch,
       NamingRule::Title,
       {{"/d/p.htm", Page("T", "1")},
        {"/d/q.htm", Page("T", "2")},
        {"/d/r.txt", "no title"},
        {"/e/s.htm", Page("T", "3")}},
       {}},
      {"batch by input name, the same input twice",
       OutputMode::Batch,
       NamingRule::InputName,
       {{"/d/a.htm", "x"}, {"/d/a.html", "y"}, {"/d/a.htm", "x"}, {"/d/b.txt", "z"}},
       {}},
      {"an unreadable file in the middle of a batch",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"},
        {"/d/b.txt", "B"},
        {"/d/missing.txt", ""},
        {"/d/c.txt", "C"},
        {"/d/e.txt", "E"}},
       {}},
      {"an unwritable folder in the middle of a batch",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"}, {"/ro/b.txt", "B"}, {"/d/c.txt", "C"}, {"/d/e.txt", "E"}},
       {"/ro"}},
      {"an input that an earlier result creates",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "Next\r\nfrom a"}, {"/d/Next.txt", ""}, {"/d/c.txt", "C"}},
       {}},
      {"a name that cannot be claimed in the middle of a group",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"}, {"/d/b.txt", "B"}, {"/d/c.txt", "C"}, {"/d/e.txt", "E"}},
       {},
       {"/d/C.txt"}},
      {"an unreadable file in the middle of a merge",
       OutputMode::Merge,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"}, {"/d", ""}, {"/d/c.txt", "C"}},
       {}},
      {"an allocation that fails and a read error in a batch",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"}, {"/d/b.txt", "B"}, {"/d/c.txt", "C"}, {"/d/e.txt", "E"}},
       {},
       {},
       {{"/d/b.txt", ENOMEM}, {"/d/c.txt", EIO}}},
      {"an allocation that fails in a merge",
       OutputMode::Merge,
       NamingRule::FirstLine,
       {{"/d/a.txt", "A"}, {"/d/b.txt", "B"}, {"/d/c.txt", "C"}},
       {},
       {},
       {{"/d/b.txt", ENOMEM}}},
  };
  for (const ParallelCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const RunRecord one = RunWithJobs(testCase, 1);
    for (int jobs : {2, 4}) {
      SCOPED_TRACE(jobs);
      const RunRecord many = RunWithJobs(testCase, jobs);
      EXPECT_EQ(many.events, one.events);
      EXPECT_EQ(many.lines, one.lines);
      EXPECT_EQ(many.disk, one.disk);
      EXPECT_EQ(many.result.completed, one.result.completed);
      EXPECT_EQ(many.result.errorMessage, one.result.errorMessage);
      EXPECT_EQ(many.result.filesDone, one.result.filesDone);
      EXPECT_EQ(many.result.text, one.result.text);
      EXPECT_EQ(many.result.log, one.result.log);
      ASSERT_EQ(many.result.saved.size(), one.result.saved.size());
      for (std::size_t i = 0; i < one.result.saved.size(); ++i) {
        EXPECT_EQ(many.result.saved[i].name, one.result.saved[i].name);
        EXPECT_EQ(many.result.saved[i].backup, one.result.saved[i].backup);
      }
      EXPECT_EQ(many.result.lastItemName, one.result.lastItemName);
      EXPECT_EQ(many.result.pageTitle, one.result.pageTitle);
      EXPECT_EQ(many.result.totalAfter, one.result.totalAfter);
    }
  }
}

// With no thread to be had (a process limit), a run with several jobs still does all its work,
// on the threads it has, and does what one thread does.
TEST(RunConversion, ARunWithoutWorkerThreadsDoesWhatOneThreadDoes) {
  const ParallelCase cases[] = {
      {"batch",
       OutputMode::Batch,
       NamingRule::FirstLine,
       {{"/d/a.txt", "Same\r\n1"},
        {"/d/b.txt", "Same\r\n2"},
        {"/d/missing.txt", ""},
        {"/d/c.txt", "C"}},
       {}},
      {"merge",
       OutputMode::Merge,
       NamingRule::FirstLine,
       {{"/d/p.htm", Page("T", "body")}, {"/d/q.txt", "q"}},
       {}},
  };
  for (const ParallelCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const RunRecord one = RunWithJobs(testCase, 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // An unprivileged user with a process limit below what it runs: no new thread starts.
      if (::geteuid() == 0 && ::setuid(65534) != 0) ::_exit(77);
      const rlimit none{0, 0};
      if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(77);
      pthread_t probe{};
      if (::pthread_create(
              &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr) == 0) {
        ::_exit(77);
      }
      const RunRecord many = RunWithJobs(testCase, 4);
      const bool same = many.events == one.events && many.disk == one.disk &&
                        many.result.log == one.result.log && many.result.text == one.result.text &&
                        many.result.errorMessage == one.result.errorMessage;
      ::_exit(same ? 0 : 1);  // no exit handlers: they may want threads
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "threads cannot be limited here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(RunConversion, AFailureInTheMiddleOfAParallelBatchIsToldInItsTurn) {
  const ParallelCase testCase{"",
                              OutputMode::Batch,
                              NamingRule::InputName,
                              {{"/d/a.txt", "A"},
                               {"/d/b.txt", "B"},
                               {"/d/missing.txt", ""},
                               {"/d/c.htm", "C"},
                               {"/d/e.htm", "E"}},
                              {}};
  const RunRecord run = RunWithJobs(testCase, 4);
  EXPECT_FALSE(run.result.completed);
  EXPECT_EQ(run.result.errorMessage,
            "Cannot open file \"/d/missing.txt\" for reading: No such file or directory");
  ASSERT_EQ(run.result.saved.size(), 4u);
  EXPECT_EQ(run.disk.count("/d/c.txt"), 1u);
  EXPECT_EQ(run.disk.count("/d/e.txt"), 1u);
  const auto missing = std::find(run.lines.begin(), run.lines.end(), Processing("/d/missing.txt"));
  ASSERT_NE(missing, run.lines.end());
  EXPECT_EQ(*(missing + 1), Failed(GbkText("无法读取：文件不存在")));
  EXPECT_EQ(*(missing + 2), Processing("/d/c.htm"));
}

TEST(RunConversion, ABatchIsMadeDurableOnceForEachGroup) {
  const struct {
    int files;
    int groups;
  } rows[] = {{1, 1}, {64, 1}, {65, 2}, {130, 3}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.files);
    RunFixture f;
    f.options.mode = OutputMode::Batch;
    f.options.naming = NamingRule::InputName;
    f.options.flags = NoFormatting();
    for (int i = 0; i < row.files; ++i) f.AddFile("/d/" + std::to_string(i) + ".htm", "x");
    const RunResult outcome = f.Run();
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(outcome.saved.size(), static_cast<std::size_t>(row.files));
    EXPECT_EQ(f.files.durableGroups, row.groups);
  }
}

TEST(RunConversion, AFailedClaimInAGroupFailsThatResultAlone) {
  RunFixture f;
  f.options.mode = OutputMode::Batch;
  f.options.flags = NoFormatting();
  for (const char* name : {"a", "b", "c", "e"}) {
    f.AddFile(std::string("/d/") + name + ".txt", std::string(1, static_cast<char>(name[0] - 32)));
  }
  f.files.failingClaims.insert("/d/C.txt");
  const RunResult outcome = f.Run();
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.errorMessage, "Cannot create file \"/d/C.txt\": Input/output error");
  ASSERT_EQ(outcome.saved.size(), 3u);
  EXPECT_EQ(f.files.files.at("/d/A.txt"), "A\r\n");
  EXPECT_EQ(f.files.files.at("/d/B.txt"), "B\r\n");
  EXPECT_EQ(f.files.files.count("/d/C.txt"), 0u);
  EXPECT_EQ(f.files.files.at("/d/E.txt"), "E\r\n");
  const Lines expectedStart{"",
                            StartLine,
                            Processing("/d/a.txt"),
                            Done("0"),
                            Processing("/d/b.txt"),
                            Done("0"),
                            Processing("/d/c.txt"),
                            Failed(GbkText("无法保存：读写出错")),
                            Processing("/d/e.txt"),
                            Done("0")};
  EXPECT_EQ(Lines(f.log.lines.begin(), f.log.lines.begin() + 10), expectedStart);
  EXPECT_EQ(outcome.lastItemName, "/d/E.txt");
}

// A group that cannot be made durable is never named: each of its results fails, and the
// groups before and after it are saved.
TEST(RunConversion, AGroupThatCannotBeMadeDurableFailsItsResults) {
  RunFixture f;
  f.options.mode = OutputMode::Batch;
  f.options.naming = NamingRule::InputName;
  f.options.flags = NoFormatting();
  for (int i = 0; i < 130; ++i) f.AddFile("/d/" + std::to_string(i) + ".htm", "x");
  f.files.failingGroup = 2;
  const RunResult outcome = f.Run();
  EXPECT_FALSE(outcome.completed);
  EXPECT_EQ(outcome.saved.size(), 66u);  // the first group of 64 and the last of 2
  EXPECT_EQ(outcome.failures.size(), 64u);
  EXPECT_EQ(outcome.failures.front().name, "/d/64.htm");
  EXPECT_EQ(f.files.files.count("/d/64.txt"), 0u);
  EXPECT_EQ(f.files.files.count("/d/127.txt"), 0u);
  EXPECT_EQ(f.files.files.count("/d/128.txt"), 1u);
}

}  // namespace
}  // namespace karvolin
