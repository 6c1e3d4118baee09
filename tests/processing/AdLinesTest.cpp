// DeleteAdLines: the lines novel sites inject go, whole; the text's own lines stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AdLines.h"
#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

// Each case is judged by a whole document, so a wrong guess shows up as a changed text as well as
// a wrong count. The story lines that must stay include near misses: one shares wording with ads,
// and one long line names a site.
TEST(DeleteAdLines, InjectedLinesGoAndTheTextStays) {
  struct Case {
    const char* why;
    const char* line;  // UTF-8
    bool ad;
  };
  const Case cases[] = {
      {"the next-page notice", "本章未完，请点击下一页继续阅读", true},
      {"remember the site", "天才一秒记住本站地址：www.biquge.com", true},
      {"an address in full-width letters and dots", "ｗｗｗ．ｂｉｑｕｇｅ．ｃｏｍ", true},
      {"an address with spaces", "www . xs 8 . cc", true},
      {"a dot written as 。", "请记住本书首发域名：biquge。com", true},
      {"a dot written as 点", "最快更新 biquge 点 la", true},
      {"the latest chapters", "看最新章节请到某某网", true},
      {"a sentence of the story", "　　他走进房间，看见桌上放着一封信。", false},
      {"a word like an ad's", "　　笔记本上有这样一句：最新的消息。", false},
      {"a chapter heading", "第一章 开始", false},
      {"an English sentence with a full stop", "It was a cold night.", false},
      {"a long line of the story that names a site",
       "　　他在网吧里看着屏幕上的 example.com，心里想着许多许多的事情，想着想着，天就亮了，"
       "窗外的鸟开始叫了起来，他终于站起身，回家去了。",
       false},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    const std::string line = GbkText(testCase.line);
    // The tested line stands between two plain ones, which shows that an ad takes its own CR LF
    // with it and leaves both neighbours whole.
    const std::string text = "first\r\n" + line + "\r\nlast\r\n";
    // Neither outcome gives 9, so a call that left the count unwritten would fail in both kinds of
    // case.
    std::size_t removed = 9;
    const std::string result = DeleteAdLines(text, {}, &removed);
    EXPECT_EQ(result, testCase.ad ? "first\r\nlast\r\n" : text);
    EXPECT_EQ(removed, testCase.ad ? 1u : 0u);
  }
}

TEST(DeleteAdLines, TheUsersPhrasesGoWhereverTheyStand) {
  const std::vector<std::string> phrases = {GbkText("某某书屋")};
  const std::string text = GbkText(
      "　　一个很长的句子，说的是故事里的事情，某某书屋出品，后面还有很多很多很多很多很多的话。\r\n"
      "故事\r\n");
  std::size_t removed = 0;
  EXPECT_EQ(DeleteAdLines(text, phrases, &removed), GbkText("故事\r\n"));
  EXPECT_EQ(removed, 1u);
  // Here the ad is the only line and has no break after it, so nothing remains. The count argument
  // is left out, as callers may do.
  EXPECT_EQ(DeleteAdLines("no line break www.x.com", {}), "");
  EXPECT_EQ(DeleteAdLines("", {}), "");
}

}  // namespace
}  // namespace karvolin
