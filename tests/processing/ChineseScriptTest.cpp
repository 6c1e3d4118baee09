// Traditional and Simplified Chinese: the conversion gives OpenCC's own result for whole texts
// (random texts against OpenCC run on the whole text at once), keeps what OpenCC must not see,
// tells a missing data file by name; detection; quote marks.
#include <gtest/gtest.h>
#include <opencc/SimpleConverter.hpp>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "processing/run/ChineseScript.h"
#include "processing/text/Encoding.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

std::string G(std::string_view utf8) {
  return Utf8ToGb18030(utf8).value();
}

std::string U(std::string_view gb18030) {
  return Gb18030ToUtf8Lossy(gb18030);
}

TEST(ChineseScript, NamesRoundTrip) {
  for (const ScriptConversion conversion : ScriptConversions) {
    EXPECT_EQ(ParseScriptConversion(ScriptConversionName(conversion)), conversion);
    EXPECT_FALSE(ScriptConversionCaption(conversion).empty());
  }
  EXPECT_EQ(ParseScriptConversion("TW2SP"), ScriptConversion::Tw2sp);
  for (const char* bad : {"", "t2tw", "s2tw", "t2s.json", "auto "}) {
    EXPECT_FALSE(ParseScriptConversion(bad)) << bad;
  }
  EXPECT_EQ(ScriptConversionNames("|"), "none|auto|t2s|tw2sp|hk2s|s2t|s2twp|s2hk");
  for (const QuoteStyle style : {QuoteStyle::Unchanged, QuoteStyle::Corner, QuoteStyle::Curly}) {
    EXPECT_EQ(ParseQuoteStyle(QuoteStyleName(style)), style);
  }
  EXPECT_FALSE(ParseQuoteStyle("straight"));
}

struct PhraseCase {
  ScriptConversion conversion;
  const char* in;
  const char* out;
};

// What readers expect of OpenCC: phrases, not characters one by one.
TEST(ChineseScript, ConvertsPhrases) {
  const PhraseCase cases[] = {
      {ScriptConversion::T2s, "頭髮和發展", "头发和发展"},
      {ScriptConversion::T2s, "乾淨的乾隆", "干净的乾隆"},
      {ScriptConversion::Tw2sp, "軟體和滑鼠", "软件和鼠标"},
      {ScriptConversion::S2t, "头发和发展", "頭髮和發展"},
      {ScriptConversion::S2twp, "软件和鼠标", "軟體和滑鼠"},
      {ScriptConversion::S2hk, "头发", "頭髮"},
      {ScriptConversion::Hk2s, "頭髮", "头发"},
      // A phrase holding ASCII ("U盘"): the bytes that split the text are those no phrase holds.
      // OpenCC leaves "SQL注入", which its first step cuts apart.
      {ScriptConversion::S2twp, "防止SQL注入和U盘丢失", "防止SQL注入和隨身碟丟失"},
  };
  for (const PhraseCase& c : cases) {
    EXPECT_EQ(U(ConvertScript(G(c.in), c.conversion, 1)), c.out) << c.in;
  }
}

// Bytes that form no character, a NUL, and four-byte codes beyond Unicode pass through as they
// are; characters outside GBK come back whole.
TEST(ChineseScript, KeepsWhatOpenCcMustNotSee) {
  const std::string bad = G("頭髮") + "\x80" + G("發展") + "\xFF\x80" + std::string(1, '\0') +
                          G("乾淨") + "\xFE\x39\xFE\x39" + G("頭") + "\xA1";
  const std::string want = G("头发") + "\x80" + G("发展") + "\xFF\x80" + std::string(1, '\0') +
                           G("干净") + "\xFE\x39\xFE\x39" + G("头") + "\xA1";
  EXPECT_EQ(ConvertScript(bad, ScriptConversion::T2s, 1), want);
  const std::string outside = G("𠀀𪚥䶵 頭髮 𡃁仔");
  EXPECT_EQ(U(ConvertScript(outside, ScriptConversion::T2s, 1)), "𠀀𪚥䶵 头发 𡃁仔");
  for (const std::string& same : {std::string(), std::string("only ASCII <a href=\"x\">'q'</a>")}) {
    EXPECT_EQ(ConvertScript(same, ScriptConversion::S2t, 2), same);
  }
}

// Random texts of phrase pieces, ASCII that phrases hold and ASCII that splits, line breaks and
// bad bytes: the result is OpenCC's on the whole text, and the same for every thread count.
TEST(ChineseScript, RandomTextsAsOpenCcWhole) {
  const std::vector<std::string> pieces = {
      "头", "发", "展",   "干", "净", "软", "件", "鼠", "标", "S",  "Q",  "L",  "P",
      "N",  "U",  "注",   "入", "盘", "隨", "身", "碟", "頭", "髮", "發", "乾", "隆",
      " ",  "\n", "\r\n", "<",  "a",  "1",  "局", "域", "网", "了", "“",  "”",  "𠀀"};
  std::mt19937 random(2026);
  for (const ScriptConversion conversion : {ScriptConversion::T2s, ScriptConversion::Tw2sp,
                                            ScriptConversion::S2twp, ScriptConversion::S2hk}) {
    const opencc::SimpleConverter whole(OpenCcDataFolder() + "/" +
                                        std::string(ScriptConversionName(conversion)) + ".json");
    for (int round = 0; round < 60; ++round) {
      std::string utf8;
      const int length = static_cast<int>(random() % 400);
      for (int k = 0; k < length; ++k) utf8 += pieces[random() % pieces.size()];
      const std::string want = G(whole.Convert(utf8));
      EXPECT_EQ(ConvertScript(G(utf8), conversion, 1), want) << utf8;
    }
  }
  // Several pieces of a megabyte each, converted side by side.
  std::string big;
  while (big.size() < 3'500'000) {
    for (int k = 0; k < 60; ++k) big += G(pieces[random() % pieces.size()]);
    big += "\r\n";
  }
  const std::string one = ConvertScript(big, ScriptConversion::S2t, 1);
  EXPECT_EQ(ConvertScript(big, ScriptConversion::S2t, 2), one);
  EXPECT_EQ(ConvertScript(big, ScriptConversion::S2t, 3), one);
}

// Sets KARVOLIN_OPENCC_DATA for one test.
class DataFolder {
 public:
  explicit DataFolder(const std::string& folder) {
    ::setenv("KARVOLIN_OPENCC_DATA", folder.c_str(), 1);
  }
  ~DataFolder() { ::unsetenv("KARVOLIN_OPENCC_DATA"); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
};

TEST(ChineseScript, MissingDataIsToldByName) {
  const testing::TempFolder folder;
  const std::string& path = folder.Path();
  // A configuration whose dictionary is missing, and one missing itself.
  std::ofstream(path + "/t2s.json")
      << R"({"name": "t2s", "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", )"
      << R"("file": "NoSuchPhrases.ocd2"}}, "conversion_chain": [{"dict": {"type": "ocd2", )"
      << R"("file": "NoSuchPhrases.ocd2"}}]})";
  const DataFolder data(path);
  const auto failure = [](ScriptConversion conversion) {
    try {
      (void)ConvertScript(G("頭髮"), conversion, 1);
    } catch (const ScriptDataError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(failure(ScriptConversion::T2s).find("NoSuchPhrases.ocd2"), std::string::npos)
      << failure(ScriptConversion::T2s);
  EXPECT_NE(failure(ScriptConversion::S2t).find(path + "/s2t.json"), std::string::npos)
      << failure(ScriptConversion::S2t);
  EXPECT_THROW(LoadScriptConversion(ScriptConversion::Auto), ScriptDataError);
  EXPECT_THROW((void)CountScripts(G("頭髮")), ScriptDataError);
  std::string text = G("頭髮");
  EXPECT_THROW((void)ApplyScriptConversion(text, ScriptConversion::T2s), ScriptDataError);
  EXPECT_EQ(text, G("頭髮"));
}

struct DetectionCase {
  const char* text;
  bool traditional;
};

TEST(ChineseScript, TellsTraditionalText) {
  const DetectionCase cases[] = {
      {"頭髮很長，這是發展中的國家。", true},
      {"頭髮", true},
      {"头发很长，这是发展中的国家。", false},
      {"乾隆年间", false},  // written alike in both
      {"他写了一篇关于繁体字的文章，例如“國”和“發”。这些字在简体中文里写作国和发。", false},
      {"Only English here.", false},
      {"", false},
  };
  for (const DetectionCase& c : cases) {
    EXPECT_EQ(IsTraditional(CountScripts(G(c.text))), c.traditional) << c.text;
  }
  std::string traditional = G("頭髮很長");
  EXPECT_EQ(U(ApplyScriptConversion(traditional, ScriptConversion::Auto)),
            "繁体中文 → 简体（tw2sp）");
  EXPECT_EQ(U(traditional), "头发很长");
  std::string simplified = G("头发很长");
  EXPECT_EQ(U(ApplyScriptConversion(simplified, ScriptConversion::Auto)), "未发现繁体中文，不转换");
  EXPECT_EQ(U(simplified), "头发很长");
  EXPECT_EQ(ApplyScriptConversion(simplified, ScriptConversion::None), "");
}

struct QuoteCase {
  const char* name;
  const char* in;
  QuoteStyle style;
  const char* out;
};

TEST(ChineseScript, QuoteMarks) {
  const QuoteCase cases[] = {
      {"outer and inner", "他说：“她说‘你好’。”", QuoteStyle::Corner, "他说：「她说『你好』。」"},
      {"three deep", "“一‘二“三”二’一”", QuoteStyle::Corner, "「一『二「三」二』一」"},
      {"inner written as outer", "‘一“二”一’", QuoteStyle::Corner, "「一『二』一」"},
      {"a quote over paragraphs opens each", "“第一段\n“第二段。”", QuoteStyle::Corner,
       "「第一段\n「第二段。」"},
      {"a wrapped line goes on the quote", "“前半\n后半”", QuoteStyle::Corner, "「前半\n后半」"},
      {"back to curly", "「一『二』一」", QuoteStyle::Curly, "“一‘二’一”"},
      {"curly stays curly", "“一‘二’一”", QuoteStyle::Curly, "“一‘二’一”"},
      {"apostrophes stay", "“I don’t know, it’s 90’s”", QuoteStyle::Corner,
       "「I don’t know, it’s 90’s」"},
      {"ASCII quotes in code and URLs stay",
       "printf(\"%s\", 'a'); <a href=\"http://x.cn/?q='1'\">“链接”</a>", QuoteStyle::Corner,
       "printf(\"%s\", 'a'); <a href=\"http://x.cn/?q='1'\">「链接」</a>"},
      {"a closing mark without an opening keeps its kind", "好”吧’", QuoteStyle::Corner,
       "好」吧』"},
      {"unchanged", "“一”", QuoteStyle::Unchanged, "“一”"},
  };
  for (const QuoteCase& c : cases) {
    std::string text = G(c.in);
    (void)ConvertQuotes(text, c.style);
    EXPECT_EQ(U(text), c.out) << c.name;
  }
  // A trail byte and the next lead byte never make a mark: 啊 is B0 A1, “ is A1 B0.
  std::string walked = G("啊啊");
  EXPECT_EQ(ConvertQuotes(walked, QuoteStyle::Corner), 0U);
  EXPECT_EQ(walked, G("啊啊"));
  std::string counted = G("“一”‘二’");
  EXPECT_EQ(ConvertQuotes(counted, QuoteStyle::Corner), 4U);
}

}  // namespace
}  // namespace karvolin
