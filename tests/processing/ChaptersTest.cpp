// Chapter headings: what counts as one, what only starts like one, and how a text is laid out
// around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Chapters.h"
#include "processing/run/FormatText.h"
#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

// GBK lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& utf8Lines) {
  std::string text;
  for (const std::string& line : utf8Lines) text += GbkText(line) + "\r\n";
  return text;
}

// A body paragraph of a chapter (a sentence of the story).
const std::string Body = "　　他走进房间，看见桌上放着一封信，信上写着几行字。";

// Chapters with the given headings, each followed by Gap body lines.
std::vector<std::string> Novel(const std::vector<std::string>& headings, int gap = 12) {
  // With the default gap, headings stand 13 lines apart. That distance matters for bare numbered
  // lines, which count as headings only when they don't stand close together like a list.
  std::vector<std::string> lines;
  for (const std::string& heading : headings) {
    lines.push_back(heading);
    for (int k = 0; k < gap; ++k) lines.push_back(Body);
  }
  return lines;
}

// Titles come back in GBK, in the order of the text, so expected values have to go through Gbk
// before they are compared.
std::vector<std::string> TitlesOf(const std::string& text) {
  std::vector<std::string> titles;
  for (const ChapterHeading& heading : FindChapterHeadings(text)) {
    titles.push_back(heading.title);
  }
  return titles;
}

std::vector<std::string> Gbk(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  out.reserve(utf8.size());
  for (const std::string& line : utf8) out.push_back(GbkText(line));
  return out;
}

TEST(FindChapterHeadings, HeadingsAndDecoys) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    std::vector<std::string> headings;
  };
  const std::vector<std::string> chapters = {"第一章 初入江湖", "第二章 风起", "第三章 夜雨"};
  std::vector<std::string> withDecoy = Novel(chapters);
  // Index 5 lies within the first chapter's body. The line opens like a heading but is a full
  // sentence, so the expected headings are the unchanged three.
  withDecoy.insert(withDecoy.begin() + 5, "第四回中既将薛家母子在荣府中寄居等事略已表明。");
  std::vector<std::string> listInBody = Novel({"一、缘起", "二、相遇", "三、离别"});
  // The list repeats the numbers 1 to 3 of the real headings, in the same style, so numbering
  // alone can't tell them apart; its lines follow one another directly, while the headings are far
  // apart.
  listInBody.insert(listInBody.begin() + 4, {"一、准备材料", "二、开始制作", "三、装盘上桌"});
  std::vector<std::string> outOfRun =
      Novel({"第一章 甲", "第二章 乙", "第三章 丙", "第四章 丁", "第五章 戊"});
  // The third chapter's heading is at index 26, so index 30 puts number 20 between chapters 3 and
  // 4, where it fits no run.
  outOfRun.insert(outOfRun.begin() + 30, "第二十章 这一章我最喜欢");
  std::vector<std::string> twice = Novel({"第三十四回 甲", "第三十五回 乙"});
  // Chapter 35 ends the first half and starts the second with body text between, so both headings
  // count. The case of two equal lines in direct succession is the opposite one.
  for (const std::string& line : Novel({"第三十五回 乙", "第三十六回 丙"})) twice.push_back(line);
  const Case cases[] = {
      {"第N回 with a two-part title",
       Novel({"第一回 灵根育孕源流出 心性修持大道生", "第二回 悟彻菩提真妙理 断魔归本合元神"}),
       {"第一回 灵根育孕源流出 心性修持大道生", "第二回 悟彻菩提真妙理 断魔归本合元神"}},
      {"Arabic and full-width digits, a colon, spaces inside",
       Novel({"第1章：开端", "第２章 归来", "第 3 章 终局"}),
       {"第1章：开端", "第２章 归来", "第 3 章 终局"}},
      {"no title at all", Novel({"第一章", "第二章"}), {"第一章", "第二章"}},
      {"titles without a space, in a run",
       Novel({"第一回甄士隐梦幻识通灵", "第二回贾夫人仙逝扬州城", "第三回托内兄如海荐西宾"}),
       {"第一回甄士隐梦幻识通灵", "第二回贾夫人仙逝扬州城", "第三回托内兄如海荐西宾"}},
      {"a page that holds one chapter, no space",
       Novel({"第一百二十三章陨落的天才"}),
       {"第一百二十三章陨落的天才"}},
      {"a heading ending in an exclamation",
       Novel({"第十章 你是谁？", "第十一章 出发！"}),
       {"第十章 你是谁？", "第十一章 出发！"}},
      {"volume and chapter on one line count once",
       Novel({"第一卷 潜龙 第一章 少年", "第二章 拜师"}),
       {"第一卷 潜龙 第一章 少年", "第二章 拜师"}},
      {"a site's brackets and 正文",
       Novel({"【第一章】出山", "正文 第二章 下山"}),
       {"【第一章】出山", "正文 第二章 下山"}},
      {"openings and closings",
       Novel({"楔子", "序章 少年游", "第一章 甲", "番外一 旧事", "后记"}),
       {"楔子", "序章 少年游", "第一章 甲", "番外一 旧事", "后记"}},
      {"Chapter N with digits, words and Roman numerals",
       Novel({"Chapter 1 The Start", "Chapter Two: Rain", "CHAPTER III"}),
       {"Chapter 1 The Start", "Chapter Two: Rain", "CHAPTER III"}},
      {"a run of numbered lines far apart",
       Novel({"001 开端", "002 归来", "003 夜行"}),
       {"001 开端", "002 归来", "003 夜行"}},
      {"a run of 一、 headings, a list inside a chapter is no heading",
       listInBody,
       {"一、缘起", "二、相遇", "三、离别"}},
      {"a sentence that starts like a heading", withDecoy, chapters},
      {"a number far out of its run",
       outOfRun,
       {"第一章 甲", "第二章 乙", "第三章 丙", "第四章 丁", "第五章 戊"}},
      {"a chapter the file repeats keeps both headings",
       twice,
       {"第三十四回 甲", "第三十五回 乙", "第三十五回 乙", "第三十六回 丙"}},
      {"the same heading twice in a row is one",
       {"第一章 甲", "第一章 甲", Body, Body},
       {"第一章 甲"}},
      {"body lines that start like headings",
       {Body, "第一次见到他的时候我才十岁", "第八节课是体育", "第五回合他终于倒下了",
        "40多岁的男人推门走了进来", "3:2", "10：30 出发", "后记得他说过", "序列号写在背面",
        "前言不搭后语", "尾声渐近，人们散去", "Chapter and verse, he said.", "chapter 3 was long",
        "12 个人", Body},
       {}},
      {"a numbered list close together is no run",
       {Body, "1. 洗米", "2. 下锅", "3. 盛出", Body},
       {}},
      {"a heading-like line with a sentence inside", Novel({"第一章 他来了。她走了"}), {}},
      {"a line too long for a heading",
       Novel({"第一章 "
              "这是一行非常非常长的文字它不停地写下去写下去写下去一直写到远远超过一个标题应有的长度"
              "为止"}),
       {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    EXPECT_EQ(TitlesOf(Lines(testCase.lines)), Gbk(testCase.headings));
  }
}

TEST(FindChapterHeadings, LinesAndOffsetsAndSpaces) {
  const std::string text = GbkText("序\r\n　　正文一段。\r\n\r\n  第二章 归来  \r\n正文二段。");
  const std::vector<ChapterHeading> headings = FindChapterHeadings(text);
  // Stops the test before the indexing below if a heading was missed or a body line was taken for
  // one.
  ASSERT_EQ(headings.size(), 2U);
  EXPECT_EQ(headings[0].line, 0U);
  EXPECT_EQ(headings[0].offset, 0U);
  EXPECT_EQ(headings[1].line, 3U);
  // The offset points at the start of the line, spaces included, and counts GBK bytes: 4 for the
  // first line, 16 for the second and 2 for the blank one give 22.
  EXPECT_EQ(headings[1].offset, text.find("  " + GbkText("第二章")));
  // The title is the line without the spaces around it.
  EXPECT_EQ(headings[1].title, GbkText("第二章 归来"));
}

TEST(FindChapterHeadings, AWrappedLineThatStartsLikeAHeadingGoesOn) {
  // Wrapped at 40 columns: a numbered line right after a full line without a sentence's end
  // is that paragraph going on, even in a run of numbered headings.
  std::vector<std::string> lines;
  const std::string full = "他走进房间看见桌上放着一封信上写着几";  // 19 characters
  for (int n = 1; n <= 4; ++n) {
    lines.push_back("00" + std::to_string(n) + " 标题");
    // Every third line is a short, finished sentence. The last one, k = 13, is among them, so each
    // real heading follows a line that has ended, unlike the false one inserted below.
    for (int k = 0; k < 14; ++k) lines.push_back(k % 3 == 1 ? "短句。" : full + "字");
  }
  // The line before the insertion has to be full and without a sentence's end, because that is
  // what marks the numbered line after it as a continuation.
  lines[9] = full + "行";
  // The number 002 would fit right after 001, so it can't be ruled out by its place in the run.
  // The real 002 heading further down must still be found.
  lines.insert(lines.begin() + 10, "002 个字");
  EXPECT_EQ(TitlesOf(Lines(lines)), Gbk({"001 标题", "002 标题", "003 标题", "004 标题"}));
}

TEST(LayOutChapters, HeadingsStandApartAndKeepTheirPlaces) {
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::size_t> lines;
    // Written between a heading and the text that follows it, in place of the heading's own break;
    // it may carry the next paragraph's indent.
    std::string afterHeading;
    std::string expected;
    // Line numbers in the laid-out text, which shift when a blank line is added or surplus ones
    // are removed.
    std::vector<std::size_t> placedLines;
    std::vector<std::string> pieces;  // what the formatting is given, in order
  };
  const Case cases[] = {
      {"a heading inside: a blank line before it, the text around it formatted apart",
       "a\r\nH\r\nb\r\n",
       {1},
       "\r\n",
       "a\r\n\r\nH\r\nb\r\n",
       {2},
       {"a\r\n", "b\r\n"}},
      {"a heading first: no blank line before it; the indent after it",
       "H\r\nb\r\n",
       {0},
       "\r\n  ",
       "H\r\n  b\r\n",
       {0},
       {"b\r\n"}},
      {"blank lines before a heading become one",
       "a\r\n\r\n \r\nH\r\nb",
       {3},
       "\r\n",
       "a\r\n\r\nH\r\nb",
       {2},
       {"a\r\n\r\n \r\n", "b"}},
      {"two headings in a row",
       "H\r\nG\r\nb\r\n",
       {0, 1},
       "\r\n",
       "H\r\n\r\nG\r\nb\r\n",
       {0, 2},
       {"b\r\n"}},
      {"a heading last, without a line break", "a\r\nH", {1}, "\r\n", "a\r\n\r\nH", {2}, {"a\r\n"}},
      {"a heading beyond the text is dropped", "a\r\n", {5}, "\r\n", "a\r\n", {}, {"a\r\n"}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    std::vector<ChapterHeading> headings;
    for (const std::size_t line : testCase.lines) {
      std::size_t start = 0;
      for (std::size_t k = 0; k < line && start != std::string::npos; ++k) {
        start = testCase.text.find("\r\n", start);
        if (start != std::string::npos) start += 2;
      }
      const std::string title =
          start == std::string::npos || start >= testCase.text.size()
              ? "H"
              : testCase.text.substr(start, testCase.text.find("\r\n", start) - start);
      // The offset goes in as 0 wherever the heading stands, so the right value afterwards can
      // only come from LayOutChapters.
      headings.push_back({line, 0, title});
    }
    std::vector<std::string> pieces;
    // Returns each piece unchanged, so any difference between input and result is the layout's own
    // work. The pieces are copied because a view needn't outlive the call.
    const auto format = [&pieces](std::string_view piece) {
      pieces.emplace_back(piece);
      return std::string(piece);
    };
    // The headings are updated in place: lines and offsets now refer to the returned text, and a
    // heading beyond the end of the text is removed from the list.
    const std::string got = LayOutChapters(testCase.text, headings, format, testCase.afterHeading);
    EXPECT_EQ(got, testCase.expected);
    EXPECT_EQ(pieces, testCase.pieces);
    std::vector<std::size_t> placed;
    for (const ChapterHeading& heading : headings) {
      placed.push_back(heading.line);
      // The new offset must point at the title itself: in "a\r\n\r\nH\r\nb\r\n" that is 5, after
      // the added blank line.
      EXPECT_EQ(got.substr(heading.offset, heading.title.size()), heading.title);
    }
    EXPECT_EQ(placed, testCase.placedLines);
  }
}

}  // namespace
}  // namespace karvolin
