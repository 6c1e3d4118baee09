#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <vector>

#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/Gb18030.h"
#include "processing/text/MetaPrescan.h"
#include "processing/text/OutputEncoding.h"
#include "processing/text/Utf8.h"
#include "support/DiskFiles.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::CorpusFiles;
using testing::ReadDisk;

// Chinese text in each charset.
const std::string GbkChinese = "\xD6\xD0\xCE\xC4";           // 中文
const std::string Utf8Chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
const std::string Big5Chinese = "\xA4\xA4\xA4\xE5";          // 中文
const std::string Utf16LeChinese = "\x2D\x4E\x87\x65";       // 中文
const std::string Utf16BeChinese = "\x4E\x2D\x65\x87";       // 中文
const std::string ReplacementGb = "\x84\x31\xA4\x37";        // U+FFFD
// 中文中文中文中文: 8 multi-byte sequences.
const std::string Utf8Chinese8 = Utf8Chinese + Utf8Chinese + Utf8Chinese + Utf8Chinese;
// 啱嘢嚟冇咗, Cantonese characters of HKSCS, as glibc's BIG5-HKSCS and GB18030 write them.
const std::string Big5HkscsCantonese = "\x95\xDA\x9D\xCF\x91\xC1\xC9\x4E\x9D\xF7";
const std::string Gb18030Cantonese = "\x86\xAB\x87\x53\x87\xAD\x83\xD3\x85\xF8";

// The run's test whether a file is a web page.
bool IsWebPage(const fs::path& path, std::string_view bytes) {
  return path.filename().string().find("htm") != std::string::npos ||
         bytes.find("html") != std::string_view::npos;
}

struct DetectCase {
  const char* name;
  std::string bytes;
  bool webPage;
  const char* charset;
  CharsetSource source;
};

TEST(DetectCharset, Table) {
  const std::string padding(1100, ' ');
  const DetectCase cases[] = {
      {"UTF-8 BOM",
       "\xEF\xBB\xBF"
       "abc",
       false, "UTF-8", CharsetSource::Bom},
      {"UTF-8 BOM beats a GBK meta", "\xEF\xBB\xBF<meta charset=gbk>" + Utf8Chinese, true, "UTF-8",
       CharsetSource::Bom},
      {"UTF-16LE BOM", "\xFF\xFE" + Utf16LeChinese, false, "UTF-16LE", CharsetSource::Bom},
      {"UTF-16BE BOM", "\xFE\xFF" + Utf16BeChinese, false, "UTF-16BE", CharsetSource::Bom},
      {"empty", "", true, "GBK", CharsetSource::Default},
      {"pure ASCII", "<html><body>Hello</body></html>", true, "GBK", CharsetSource::Default},
      {"meta read only in a web page", "<meta charset=big5>" + Big5Chinese, false, "GBK",
       CharsetSource::Default},
      {"meta after 1024 bytes is ignored", padding + "<meta charset=utf-8>\xC2\xAC", true, "GBK",
       CharsetSource::Default},  // 卢 in GBK, ¬ in UTF-8
      // D6 D0 CE C4 is Big5 as well as GBK: a Big5 declaration that counted would win.
      {"meta in a comment is ignored", "<!-- <meta charset=big5> -->" + GbkChinese, true, "GBK",
       CharsetSource::Default},
      {"content without http-equiv is ignored",
       "<meta content=\"text/html; charset=big5\">" + GbkChinese, true, "GBK",
       CharsetSource::Default},
      {"declared UTF-8, bytes GBK", "<meta charset=\"utf-8\">" + GbkChinese, true, "GBK",
       CharsetSource::Default},
      {"declared GB2312, bytes UTF-8", "<meta charset=gb2312>" + Utf8Chinese + Utf8Chinese, true,
       "UTF-8", CharsetSource::Content},
      {"declared Big5, bytes overwhelmingly not Big5", "<meta charset=big5>\xD6\x81\xD6\x90", true,
       "GBK", CharsetSource::Default},  // 謥謵: GBK trail bytes Big5 lacks, 4 bad sequences
      {"declared Big5, one character Big5 lacks", "<meta charset=big5>" + Big5Chinese + "\xD6\x80",
       true, "BIG5", CharsetSource::Meta},
      {"declared Big5-HKSCS, HKSCS characters", "<meta charset=big5-hkscs>" + Big5HkscsCantonese,
       true, "BIG5-HKSCS", CharsetSource::Meta},
      {"HKSCS characters guessed are not strict Big5", Big5HkscsCantonese + Big5HkscsCantonese,
       false, "GBK", CharsetSource::Default},
      // A browser reads a declared UTF-8 page as UTF-8 whatever its damage.
      {"declared UTF-8, cut inside its last character",
       "<meta charset=\"utf-8\">" + Utf8Chinese + "\xE4\xB8", true, "UTF-8", CharsetSource::Meta},
      {"declared UTF-8, ASCII and a cut character", "<meta charset=utf-8>abc\xE4\xB8", true,
       "UTF-8", CharsetSource::Meta},
      {"declared UTF-8, one GBK character", "<meta charset=utf-8>\xB5\xC4", true, "UTF-8",
       CharsetSource::Meta},  // 的: 2 bad sequences, within the allowance
      {"declared UTF-8, more bad than valid",
       "<meta charset=utf-8>" + Utf8Chinese + GbkChinese + "\xB5\xC4", true, "GBK",
       CharsetSource::Default},  // 2 valid, 6 bad
      // Undeclared: a few bad sequences among many valid ones.
      {"UTF-8 of 16 sequences, 2 stray bytes", Utf8Chinese8 + "\xFF" + Utf8Chinese8 + "\xFF", false,
       "UTF-8", CharsetSource::Content},
      {"UTF-8 of 15 sequences, 1 stray byte", Utf8Chinese8.substr(3) + Utf8Chinese8 + "\xFF", false,
       "GBK", CharsetSource::Default},
      {"UTF-8 of 24 sequences, 3 bad", Utf8Chinese8 + Utf8Chinese8 + Utf8Chinese8 + "\xFF\x80\x80",
       false, "UTF-8", CharsetSource::Content},
      {"UTF-8 of 23 sequences, 3 bad",
       Utf8Chinese8.substr(3) + Utf8Chinese8 + Utf8Chinese8 + "\xFF\x80\x80", false, "GBK",
       CharsetSource::Default},
      // UTF-16 without a BOM, by its NULs.
      {"UTF-16LE without a BOM", Utf16LeChinese + std::string("a\0\r\0\n\0", 6), false, "UTF-16LE",
       CharsetSource::Content},
      {"UTF-16BE without a BOM", std::string("\0a", 2) + Utf16BeChinese + std::string("\0\n", 2),
       true, "UTF-16BE", CharsetSource::Content},
      {"UTF-16LE cut at the end", std::string("a\0b\0c", 5), false, "UTF-16LE",
       CharsetSource::Content},
      {"one NUL", std::string("a\0b", 3), false, "GBK", CharsetSource::Default},
      {"NULs on both sides", std::string("a\0\0b", 4), false, "GBK", CharsetSource::Default},
      {"zeros", std::string(16, '\0'), false, "GBK", CharsetSource::Default},
      {"binary: control units", std::string("\x01\0\x02\0\x03\0", 6), false, "GBK",
       CharsetSource::Default},
      {"binary: a lone surrogate", std::string("a\0b\0\0\xDC", 6), false, "GBK",
       CharsetSource::Default},
      {"too few NULs for their length", std::string("a\0b\0", 4) + std::string(300, 'x'), false,
       "GBK", CharsetSource::Default},
      {"UTF-8 without markup", Utf8Chinese + Utf8Chinese, false, "UTF-8", CharsetSource::Content},
      {"one UTF-8 character that is not GBK", "a\xE4\xB8\xAD", false, "UTF-8",
       CharsetSource::Content},  // 中: E4 B8 pairs in GBK, AD is left alone
      {"GBK 1 character, valid UTF-8", "\xC2\xAC", false, "GBK", CharsetSource::Default},  // 卢
      {"GBK 2 characters, valid UTF-8", "\xC2\xAC\xC2\xB3", false, "GBK",
       CharsetSource::Default},  // 卢鲁
      {"GBK 3 characters, valid UTF-8", "\xC2\xAC\xC2\xB3\xC2\xAF", false, "GBK",
       CharsetSource::Default},  // 卢鲁炉
      {"GBK 1 character uchardet calls Western", "\xB5\xC4", false, "GBK",
       CharsetSource::Default},  // 的
      {"GBK 2 characters uchardet calls KOI8-R", GbkChinese, false, "GBK", CharsetSource::Default},
      {"GBK 5 characters uchardet calls Greek", "\xC4\xE3\xBA\xC3\xC2\xF0\xC5\xF3\xD3\xD1", false,
       "GBK", CharsetSource::Default},  // 你好吗朋友
      {"lone lead byte", "abc\xB0", false, "GBK", CharsetSource::Default},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Charset found = DetectCharset(c.bytes, c.webPage);
    EXPECT_EQ(found.name, c.charset);
    EXPECT_EQ(found.source, c.source);
  }
}

// Standard input from a UTF-8 terminal: a short text valid in both charsets is what was typed.
TEST(DetectCharset, ShortValidUtf8FromAUtf8Terminal) {
  const struct {
    std::string bytes;
    ShortText shortText;
    const char* charset;
  } cases[] = {
      {"\xE4\xBD\xA0\xE5\xA5\xBD", ShortText::AsGbk, "GBK"},  // 你好, 浣犲ソ in GBK
      {"\xE4\xBD\xA0\xE5\xA5\xBD", ShortText::AsUtf8, "UTF-8"},
      {"\xE6\xB5\x8B\xE8\xAF\x95\n", ShortText::AsGbk, "GBK"},  // 测试, 娴嬭瘯 in GBK
      {"\xE6\xB5\x8B\xE8\xAF\x95\n", ShortText::AsUtf8, "UTF-8"},
      {GbkChinese, ShortText::AsUtf8, "GBK"},  // not UTF-8 at all
      {"abc", ShortText::AsUtf8, "GBK"},       // nothing to tell
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(DetectCharset(c.bytes, false, c.shortText).name, c.charset);
    EXPECT_EQ(DecodeText(c.bytes, false, InputCharsetChoice{}, c.shortText).charset.name,
              c.charset);
  }
}

// Damaged UTF-8 whose bad sequences crowd its start is still UTF-8 when the rest is clean
// enough, and GBK with clean UTF-8 at its end is not: the count that stops early must answer as
// the whole count does, at every size.
TEST(DetectCharset, DamageAtTheStartIsWeighedAgainstTheWholeText) {
  const std::string bad = "\xFF\xE4\xBD\xA0";              // one bad byte, then 你
  const std::string clean = "\xE5\xA5\xBD\xE7\x9A\x84\n";  // 好的
  const std::string gbk = "\xC4\xE3\xBA\xC3\xA3\xAC";      // 你好，
  for (const std::size_t lines : {std::size_t{100}, std::size_t{3000}, std::size_t{30000}}) {
    SCOPED_TRACE(lines);
    std::string damaged;
    for (std::size_t i = 0; i < lines / 10; ++i) damaged += bad;  // 1 bad for 1 valid
    for (std::size_t i = 0; i < lines; ++i) damaged += clean;     // then 2 valid a line
    EXPECT_EQ(DetectCharset(damaged, false).name, "UTF-8");
    EXPECT_EQ(DetectCharset("<meta charset=gbk>" + damaged, true).name, "UTF-8");
    std::string mixed;
    for (std::size_t i = 0; i < lines; ++i) mixed += gbk;
    for (std::size_t i = 0; i < lines / 20; ++i) mixed += clean;
    EXPECT_NE(DetectCharset(mixed, false).name, "UTF-8");
    EXPECT_EQ(DetectCharset("<meta charset=gbk>" + mixed, true).name, "GBK");
  }
}

struct LabelCase {
  const char* label;
  const char* charset;
};

// Every label of the Chinese and Unicode encodings, in any letter case, quoted or not, in
// either form of declaration.
TEST(DetectCharset, EveryLabelInEveryForm) {
  const LabelCase labels[] = {
      {"gb2312", "GBK"},
      {"gbk", "GBK"},
      {"x-gbk", "GBK"},
      {"chinese", "GBK"},
      {"csgb2312", "GBK"},
      {"iso-ir-58", "GBK"},
      {"gb_2312-80", "GBK"},
      {"gb18030", "GB18030"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"big5", "BIG5"},
      {"big5-hkscs", "BIG5-HKSCS"},
      {"cn-big5", "BIG5"},
      {"csbig5", "BIG5"},
      {"x-x-big5", "BIG5"},
      // The prescan reads the declaration as single bytes, so the page is not UTF-16: browsers
      // read it as UTF-8.
      {"utf-16", "UTF-8"},
      {"utf-16le", "UTF-8"},
      {"utf-16be", "UTF-8"},
  };
  const auto spellings = [](const std::string& label) {
    std::string upper = label;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string mixed = label;
    mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
    return std::vector<std::string>{label, upper, mixed};
  };
  for (const LabelCase& entry : labels) {
    const std::string charset = entry.charset;
    const std::string body = charset == "UTF-8"        ? Utf8Chinese
                             : charset == "BIG5"       ? Big5Chinese
                             : charset == "BIG5-HKSCS" ? Big5HkscsCantonese
                                                       : GbkChinese;
    for (const std::string& label : spellings(entry.label)) {
      const std::string declarations[] = {
          "<meta charset=" + label + ">",
          "<META CHARSET=\"" + label + "\"/>",
          "<meta charset='" + label + "'>",
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + label + "\">",
          "<meta content='text/html;charset=\"" + label + "\"' http-equiv=content-type>",
      };
      for (const std::string& declaration : declarations) {
        const std::string page = std::string("<html><head><title>t</title>")
                                     .append(declaration)
                                     .append("</head><body>")
                                     .append(body)
                                     .append("</body>");
        SCOPED_TRACE(page);
        const Charset found = DetectCharset(page, true);
        EXPECT_EQ(found.name, charset);
        EXPECT_EQ(found.source, CharsetSource::Meta);
        EXPECT_EQ(DeclaredCharset(page), charset);
      }
    }
  }
}

TEST(DetectCharset, UnknownLabelsAndBrokenTagsDeclareNothing) {
  const char* pages[] = {
      "<meta charset=iso-8859-1>",
      "<meta charset=>",
      "<meta http-equiv=refresh content=\"text/html; charset=gbk\">",
      "<meta content=\"text/html; charset=\"gbk>",  // unclosed quote in the content
      "<metacharset=gbk>",
      "<meta charset=\"gbk",  // the page ends inside the tag
      "<!-- <meta charset=gbk>",
      "<p title=\"<meta charset=gbk>\">",
  };
  for (const char* page : pages) EXPECT_EQ(DeclaredCharset(page), "") << page;
  EXPECT_EQ(DeclaredCharset("<!--> <meta charset=gbk>"), "GBK");  // "<!-->" is a whole comment
  EXPECT_EQ(DeclaredCharset("<meta charset=gbk><meta charset=utf-8>"), "GBK");  // the first wins
  // Only the first 1024 bytes count: a declaration across the limit is not read.
  EXPECT_EQ(DeclaredCharset(std::string(1006, ' ') + "<meta charset=gbk>"), "GBK");
  EXPECT_EQ(DeclaredCharset(std::string(1007, ' ') + "<meta charset=gbk>"), "");
}

TEST(DetectCharset, CorpusFiles) {
  struct Folder {
    const char* name;
    std::vector<std::string> charsets;  // accepted answers
  };
  const Folder folders[] = {
      {"utf8-html", {"UTF-8"}},
      {"gbk-html", {"GBK", "GB18030"}},
      {"big5", {"BIG5"}},
  };
  std::size_t checked = 0;
  for (const Folder& folder : folders) {
    for (const fs::path& path : CorpusFiles(folder.name)) {
      SCOPED_TRACE(path.filename().string());
      const std::string bytes = ReadDisk(path);
      const Charset found = DetectCharset(bytes, IsWebPage(path, bytes));
      EXPECT_NE(std::find(folder.charsets.begin(), folder.charsets.end(), found.name),
                folder.charsets.end())
          << found.name;
      ++checked;
    }
  }
  for (const fs::path& path : CorpusFiles("text")) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = ReadDisk(path);
    // Two of the novels are UTF-8; the others are GBK, one with codes strict GBK rejects.
    const bool utf8 = Utf8ToGb18030(bytes).has_value();
    const Charset found = DetectCharset(bytes, false);
    EXPECT_EQ(found.name, utf8 ? "UTF-8" : "GBK");
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "corpus not found beside the project";
  EXPECT_EQ(checked, 43u);
}

TEST(DetectCharset, MislabelledCorpusPagesFollowTheirBytes) {
  const struct {
    const char* file;
    const char* charset;
  } cases[] = {
      {"gbk-html/amumu-dev-cx-extractor__demo_Perl_html__alipay-blog-ceo.html", "GBK"},
      {"utf8-html/GeneralNewsExtractor__tests_people_1.html", "UTF-8"},
      {"utf8-html/GeneralNewsExtractor__tests_qq_2.html", "UTF-8"},
  };
  for (const auto& c : cases) {
    const fs::path path = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / c.file;
    if (!fs::exists(path)) GTEST_SKIP() << "corpus not found beside the project";
    const std::string bytes = ReadDisk(path);
    EXPECT_NE(DeclaredCharset(bytes), c.charset) << c.file;  // the label is wrong
    EXPECT_EQ(DetectCharset(bytes, true).name, c.charset) << c.file;
  }
}

TEST(ParseInputCharset, Names) {
  const struct {
    const char* given;
    std::optional<std::string> name;  // "" for detection; nothing when refused
  } cases[] = {
      {"auto", ""},
      {"AUTO", ""},
      {"gbk", "GBK"},
      {"GB18030", "GB18030"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"utf-16", "UTF-16"},
      {"Big5", "BIG5"},
      {"iso-8859-1", "ISO-8859-1"},
      {"no-such-charset", std::nullopt},
      {"utf-8//ignore", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<InputCharsetChoice> parsed = ParseInputCharset(c.given);
    ASSERT_EQ(parsed.has_value(), c.name.has_value()) << c.given;
    if (parsed) {
      EXPECT_EQ(parsed->name, *c.name) << c.given;
    }
  }
}

struct ConvertCase {
  const char* name;
  const char* charset;
  std::size_t bomLength;
  std::string bytes;
  std::string gb18030;
  std::size_t replaced;
};

TEST(ConvertToGb18030, Table) {
  const ConvertCase cases[] = {
      {"UTF-8", "UTF-8", 0, "a" + Utf8Chinese + "\r\n", "a" + GbkChinese + "\r\n", 0},
      {"UTF-8 BOM skipped", "UTF-8", 3, "\xEF\xBB\xBF" + Utf8Chinese, GbkChinese, 0},
      {"UTF-8 beyond GBK", "UTF-8", 0, "\xF0\x9F\x98\x82", "\x94\x39\xFC\x38", 0},  // 😂
      {"UTF-8 invalid byte", "UTF-8", 0,
       "a\xFF"
       "b",
       "a" + ReplacementGb + "b", 1},
      {"UTF-8 cut sequence inside", "UTF-8", 0,
       "\xE4\xB8"
       "a",
       ReplacementGb + "a", 1},
      {"UTF-8 cut sequence at the end", "UTF-8", 0, "a\xE4\xB8", "a" + ReplacementGb, 1},
      // glibc stops at both ends alike; each start that cannot go on is one U+FFFD.
      {"UTF-8 surrogate cut at the end", "UTF-8", 0, "a\xED\xA0",
       "a" + ReplacementGb + ReplacementGb, 2},
      {"UTF-8 overlong cut at the end", "UTF-8", 0, "a\xE0\x80",
       "a" + ReplacementGb + ReplacementGb, 2},
      {"UTF-8 surrogate", "UTF-8", 0, "\xED\xA0\x80", ReplacementGb + ReplacementGb + ReplacementGb,
       3},
      {"UTF-8 overlong slash", "UTF-8", 0, "\xC0\xAF", ReplacementGb + ReplacementGb, 2},
      {"UTF-16LE", "UTF-16LE", 2, "\xFF\xFE" + Utf16LeChinese + std::string("\r\0\n\0", 4),
       GbkChinese + "\r\n", 0},
      {"UTF-16BE", "UTF-16BE", 2, "\xFE\xFF" + Utf16BeChinese, GbkChinese, 0},
      {"UTF-16LE truncated", "UTF-16LE", 2, "\xFF\xFE" + Utf16LeChinese + "\x41",
       GbkChinese + ReplacementGb, 1},
      {"UTF-16LE lone surrogate", "UTF-16LE", 0,
       std::string("\x3D\xD8"
                   "a\0",
                   4),
       ReplacementGb + "a", 1},
      {"Big5", "BIG5", 0, "\xC1\x63\xC5\xE9" + Big5Chinese, "\xB7\xB1\xF3\x77" + GbkChinese,
       0},  // 繁體中文
      {"Big5 invalid trail", "BIG5", 0,
       "\xA4\x30"
       "a",
       ReplacementGb + "0a", 1},
      {"empty", "UTF-8", 0, "", "", 0},
  };
  for (const ConvertCase& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded =
        ConvertToGb18030(c.bytes, Charset{c.charset, CharsetSource::UserChoice, c.bomLength});
    EXPECT_EQ(decoded.text, c.gb18030);
    EXPECT_EQ(decoded.replaced, c.replaced);
  }
}

TEST(DecodeText, GbkPassesThroughByteForByte) {
  const std::string inputs[] = {
      GbkChinese,
      "\x80\xFF\xB0",      // no character at all
      "\xAA\xA1\xF8\xB8",  // user-defined codes strict GBK rejects
      "<meta charset=gb18030>\x81\x30\x81\x30",
      std::string("a\0b", 3),
  };
  for (const std::string& input : inputs) {
    for (const char* choice : {"auto", "gbk", "gb18030"}) {
      const DecodedText decoded = DecodeText(input, true, *ParseInputCharset(choice));
      EXPECT_EQ(decoded.text, input) << choice;
      EXPECT_TRUE(decoded.charset.PassesThrough());
      EXPECT_EQ(CharsetLogLine(decoded.charset, decoded.replaced), "");
    }
  }
}

// Damaged UTF-8 is read as UTF-8, each bad sequence one counted U+FFFD; a declared HKSCS
// page and UTF-16 without a BOM convert whole.
TEST(DecodeText, DamagedUtf8HkscsAndUtf16WithoutBom) {
  const struct {
    const char* name;
    std::string bytes;
    bool webPage;
    std::string text;
    std::size_t replaced;
  } cases[] = {
      {"declared UTF-8 cut", "<meta charset=utf-8>" + Utf8Chinese + "\xE4\xB8", true,
       "<meta charset=utf-8>" + GbkChinese + ReplacementGb, 1},
      {"a stray byte and a cut end", Utf8Chinese8 + "\xFF" + Utf8Chinese8 + "\xE4\xB8", false,
       GbkChinese + GbkChinese + GbkChinese + GbkChinese + ReplacementGb + GbkChinese + GbkChinese +
           GbkChinese + GbkChinese + ReplacementGb,
       2},
      {"declared Big5-HKSCS", "<meta charset=big5-hkscs>" + Big5HkscsCantonese, true,
       "<meta charset=big5-hkscs>" + Gb18030Cantonese, 0},
      {"UTF-16LE without a BOM", Utf16LeChinese + std::string("\r\0\n\0", 4), false,
       GbkChinese + "\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeText(c.bytes, c.webPage, InputCharsetChoice{});
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.replaced, c.replaced);
  }
  const DecodedText cut = DecodeText(cases[0].bytes, true, InputCharsetChoice{});
  EXPECT_EQ(CharsetLogLine(cut.charset, cut.replaced),
            GbkText("编码：UTF-8（meta）→ GB18030，1 个无效序列已替换为 U+FFFD"));
}

// Real UTF-8 of the corpus, damaged as files are: cut inside a character, one stray byte in
// 2.7 MB, a GBK line spliced in. Each is read as UTF-8 and only the damage is replaced.
TEST(DecodeText, DamagedCorpusUtf8) {
  const fs::path corpus = fs::path(KARVOLIN_SHARED_DIR) / "corpus";
  const fs::path page = corpus / "utf8-html/GeneralNewsExtractor__tests_sina_1.html";
  const fs::path novel = corpus / "text/Xiaoxuan-Zhang-Markov_chain__hongloumeng.txt";
  const fs::path gbkNovel = corpus / "text/Liangwe-word-frequency-count__sanguoyanyi.txt";
  if (!fs::exists(page) || !fs::exists(novel) || !fs::exists(gbkNovel)) {
    GTEST_SKIP() << "corpus not found beside the project";
  }
  const std::string pageBytes = ReadDisk(page);
  const std::string novelBytes = ReadDisk(novel);
  const std::string gbkBytes = ReadDisk(gbkNovel);
  // The page cut after two bytes of its last three-byte character.
  std::size_t end = pageBytes.size();
  while (end > 0 && static_cast<unsigned char>(pageBytes[end - 1]) < 0xE0) --end;
  ASSERT_GT(end, 0u);
  const std::size_t lastLead = end - 1;
  const std::string cut = pageBytes.substr(0, lastLead + 2);
  // A break between two lines in the middle of each text.
  const std::size_t middle = novelBytes.find('\r', novelBytes.size() / 2);
  const std::size_t gbkLineStart = gbkBytes.find('\n', gbkBytes.size() / 2) + 1;
  const std::string gbkLine =
      gbkBytes.substr(gbkLineStart, gbkBytes.find('\n', gbkLineStart) + 1 - gbkLineStart);
  const struct {
    const char* name;
    std::string bytes;
    bool webPage;
    CharsetSource source;
    std::string text;
    std::size_t replaced;
  } cases[] = {
      {"page cut inside its last character", cut, true, CharsetSource::Meta,
       *Utf8ToGb18030(cut.substr(0, lastLead)) + ReplacementGb, 1},
      {"novel with one stray byte",
       novelBytes.substr(0, middle) + "\xFF" + novelBytes.substr(middle), false,
       CharsetSource::Content,
       *Utf8ToGb18030(novelBytes.substr(0, middle)) + ReplacementGb +
           *Utf8ToGb18030(novelBytes.substr(middle)),
       1},
      {"novel with a GBK line",
       novelBytes.substr(0, middle + 1) + gbkLine + novelBytes.substr(middle + 1), false,
       CharsetSource::Content, "", CountUtf8(gbkLine).bad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeText(c.bytes, c.webPage, InputCharsetChoice{});
    EXPECT_EQ(decoded.charset.name, "UTF-8");
    EXPECT_EQ(decoded.charset.source, c.source);
    EXPECT_EQ(decoded.replaced, c.replaced);
    if (!c.text.empty()) {
      EXPECT_TRUE(decoded.text == c.text);
    }
  }
  EXPECT_GT(CountUtf8(gbkLine).bad, 20u);
}

TEST(DecodeText, UserChoiceWinsAndDropsItsOwnBom) {
  const struct {
    const char* choice;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"utf-8", "\xEF\xBB\xBF" + Utf8Chinese, GbkChinese},
      {"utf-8", "\xC2\xAC", "\x81\x30\x85\x31"},  // ¬, though GBK would read 卢
      {"big5", Big5Chinese, GbkChinese},
      {"utf-16", "\xFF\xFE" + Utf16LeChinese, GbkChinese},  // iconv reads the BOM
      {"utf-16le", "\xFF\xFE" + Utf16LeChinese, GbkChinese},
      {"utf-16be", "\xFE\xFF" + Utf16BeChinese, GbkChinese},
  };
  for (const auto& c : cases) {
    const DecodedText decoded = DecodeText(c.bytes, false, *ParseInputCharset(c.choice));
    EXPECT_EQ(decoded.text, c.text) << c.choice;
    EXPECT_EQ(decoded.charset.source, CharsetSource::UserChoice);
  }
}

TEST(DecodeText, BadInputLosesNothingAndIsReported) {
  // Half UTF-8, half GBK: no one charset reads it all, so it passes through as GBK and every
  // byte is kept.
  const std::string mixed = Utf8Chinese + Utf8Chinese + "\r\n" + GbkChinese + GbkChinese;
  const DecodedText decodedMixed = DecodeText(mixed, false, InputCharsetChoice{});
  EXPECT_EQ(decodedMixed.text, mixed);

  // A UTF-16 file cut in the middle of a character: the rest is kept, the cut is counted.
  const DecodedText truncated =
      DecodeText("\xFF\xFE" + Utf16LeChinese + "\x41", false, InputCharsetChoice{});
  EXPECT_EQ(truncated.text, GbkChinese + ReplacementGb);
  EXPECT_EQ(truncated.replaced, 1u);
  EXPECT_EQ(CharsetLogLine(truncated.charset, truncated.replaced),
            GbkText("编码：UTF-16LE（BOM）→ GB18030，1 个无效序列已替换为 U+FFFD"));

  EXPECT_FALSE(ParseInputCharset("utf-9"));
}

TEST(CharsetLogLine, NamesTheCharsetAndHowItWasFound) {
  const struct {
    Charset charset;
    const char* line;
  } cases[] = {
      {{"UTF-8", CharsetSource::Meta, 0}, "编码：UTF-8（meta）→ GB18030"},
      {{"UTF-8", CharsetSource::Content, 0}, "编码：UTF-8（内容）→ GB18030"},
      {{"UTF-16BE", CharsetSource::Bom, 2}, "编码：UTF-16BE（BOM）→ GB18030"},
      {{"BIG5", CharsetSource::Uchardet, 0}, "编码：Big5（uchardet）→ GB18030"},
      {{"ISO-8859-1", CharsetSource::UserChoice, 0}, "编码：ISO-8859-1（指定）→ GB18030"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetLogLine(c.charset, 0), GbkText(c.line));
  }
  // The line names the charset the result is written in; a file that passes through gets a line
  // only when its result is converted.
  EXPECT_EQ(CharsetLogLine({"UTF-8", CharsetSource::Meta, 0}, 2, OutputCharset::Utf8),
            GbkText("编码：UTF-8（meta）→ UTF-8，2 个无效序列已替换为 U+FFFD"));
  EXPECT_EQ(CharsetLogLine({"GBK", CharsetSource::Default, 0}, 0), "");
  EXPECT_EQ(CharsetLogLine({"GBK", CharsetSource::Default, 0}, 0, OutputCharset::Utf8),
            GbkText("编码：GBK（默认）→ UTF-8"));
}

struct EncodeCase {
  const char* name;
  std::string text;
  OutputFormat format;
  std::string bytes;
  std::size_t replaced;
};

TEST(EncodeOutput, Table) {
  const OutputFormat gbCrLf{};
  const OutputFormat gbLf{OutputCharset::Gb18030, LineEnds::Lf};
  const OutputFormat utf8CrLf{OutputCharset::Utf8, LineEnds::CrLf};
  const OutputFormat utf8Lf{OutputCharset::Utf8, LineEnds::Lf};
  const EncodeCase cases[] = {
      {"default untouched", "\xB0\r\n\x80\r", gbCrLf, "\xB0\r\n\x80\r", 0},
      {"LF", GbkChinese + "\r\n\r\na\r\n", gbLf, GbkChinese + "\n\na\n", 0},
      {"LF keeps lone CR and LF", "a\rb\nc\r", gbLf, "a\rb\nc\r", 0},
      {"LF with a CR LF trail-looking pair", "\x83\x7C\r\n", gbLf, "\x83\x7C\n", 0},  // 億
      {"UTF-8", GbkChinese + "\r\n", utf8CrLf, Utf8Chinese + "\r\n", 0},
      {"UTF-8 four-byte", "\x94\x39\xFC\x38", utf8CrLf, "\xF0\x9F\x98\x82", 0},
      {"UTF-8 and LF", "a\r\n" + GbkChinese + "\r\n", utf8Lf, "a\n" + Utf8Chinese + "\n", 0},
      {"UTF-8 lone lead byte at the end", "a\xB0", utf8CrLf, "a\xEF\xBF\xBD", 1},
      {"UTF-8 lone lead byte before a space", "\xB0 ", utf8CrLf, "\xEF\xBF\xBD ", 1},
      {"UTF-8 lead byte before a letter",
       "\xB0"
       "a",
       utf8CrLf, "\xE7\x99\xAE", 0},  // 癮
      {"UTF-8 bytes no character starts with", "\x80\xFF", utf8CrLf, "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
      {"UTF-8 user-defined code", "\xAA\xA1", utf8CrLf, "\xEE\x80\x80", 0},  // U+E000
      {"empty", "", utf8Lf, "", 0},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodedText encoded = EncodeOutput(c.text, c.format);
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(encoded.replaced, c.replaced);
  }
  EXPECT_EQ(ParseOutputCharset("UTF-8"), OutputCharset::Utf8);
  EXPECT_EQ(ParseOutputCharset("gb18030"), OutputCharset::Gb18030);
  EXPECT_FALSE(ParseOutputCharset("gbk"));
  EXPECT_EQ(ParseLineEnds("LF"), LineEnds::Lf);
  EXPECT_EQ(ParseLineEnds("crlf"), LineEnds::CrLf);
  EXPECT_FALSE(ParseLineEnds("cr"));
}

// Every UTF-8 page and novel of the corpus: read, written back as UTF-8, gives its own bytes;
// the UTF-8 is strict and converts back to the same GB18030 text.
TEST(EncodeOutput, Utf8CorpusRoundTrips) {
  std::vector<fs::path> files = CorpusFiles("utf8-html");
  for (const fs::path& path : CorpusFiles("text")) files.push_back(path);
  std::size_t checked = 0;
  for (const fs::path& path : files) {
    const std::string bytes = ReadDisk(path);
    const DecodedText decoded = DecodeText(bytes, IsWebPage(path, bytes), InputCharsetChoice{});
    if (decoded.charset.name != "UTF-8") continue;
    SCOPED_TRACE(path.filename().string());
    EXPECT_EQ(decoded.replaced, 0u);
    const EncodedText encoded = EncodeOutput(decoded.text, OutputFormat{OutputCharset::Utf8});
    EXPECT_TRUE(CheckUtf8(encoded.bytes).valid);
    EXPECT_EQ(encoded.bytes, bytes);
    EXPECT_EQ(Utf8ToGb18030(encoded.bytes), decoded.text);
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "corpus not found beside the project";
  EXPECT_EQ(checked, 13u);
}

// The size a result takes as written is counted without writing it: the same as EncodeOutput's
// for every format, on every corpus file and on random bytes (broken characters, lone CRs and
// LFs, four-byte sequences in and out of Unicode's range).
TEST(EncodedSize, IsTheSizeEncodeOutputWrites) {
  std::vector<std::string> texts;
  for (const char* folder : {"gbk-html", "utf8-html", "big5", "text"}) {
    for (const fs::path& path : CorpusFiles(folder)) {
      texts.push_back(DecodeText(ReadDisk(path), true, {}).text);
    }
  }
  std::mt19937 random(2026);
  const std::string pieces[] = {"\r\n",
                                "\r",
                                "\n",
                                "a",
                                "\xD6\xD0",
                                "\xA1\xA1",
                                "\x81\x30\x81\x30",
                                "\x95\x32\x82\x36",
                                "\xFD\x30\xFE\x39",
                                "\x80",
                                "\xFF",
                                "\xA1",
                                "\xA8\xA6",
                                "\x81\x7F",
                                "\xFE\xFE"};
  for (int k = 0; k < 2000; ++k) {
    std::string text;
    const int count = static_cast<int>(random() % 12);
    for (int p = 0; p < count; ++p) text += pieces[random() % std::size(pieces)];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    for (const OutputCharset charset : {OutputCharset::Gb18030, OutputCharset::Utf8}) {
      for (const LineEnds ends : {LineEnds::CrLf, LineEnds::Lf}) {
        const OutputFormat format{charset, ends};
        ASSERT_EQ(EncodedSize(text, format), EncodeOutput(text, format).bytes.size())
            << ::testing::PrintToString(text.substr(0, 64));
      }
    }
  }
}

// Random files made of the pieces that steer detection. Without a BOM, detection replaces only
// what its rule allows: the bad sequences of UTF-8, no more than its valid ones (or 2); of a
// declared Big5 page likewise; the cut end of UTF-16; nothing of any other charset. UTF-8 read
// whole converts back to the file's own bytes. GBK passes through.
TEST(DecodeText, RandomFilesLoseOnlyWhatTheRuleAllows) {
  const std::string pieces[] = {
      "\xEF\xBB\xBF",
      "\xFF\xFE",
      "<meta charset=utf-8>",
      "<meta charset=gbk>",
      "<meta charset=big5>",
      "<meta charset=big5-hkscs>",
      "<html>",
      "a",
      "\r\n",
      Utf8Chinese,
      Utf8Chinese8,
      GbkChinese,
      Big5Chinese,
      Big5HkscsCantonese,
      "\xC2\xAC",
      "\xB0",
      "\x80",
      "\xFF",
      "\xE4\xB8",
      "\xF0\x9F\x98\x82",
      std::string(1, '\0'),
  };
  // Characters beyond ASCII in GB18030 text, U+FFFD included.
  const auto nonAscii = [](std::string_view text) {
    return static_cast<std::size_t>(std::ranges::count_if(
        Gb18030Characters(text),
        [](const Gb18030Char& character) { return character.bytes.size() > 1; }));
  };
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (auto n = random() % 12; n > 0; --n) bytes += pieces[random() % std::size(pieces)];
    const DecodedText decoded = DecodeText(bytes, random() % 2 == 0, InputCharsetChoice{});
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const Charset& charset = decoded.charset;
    if (charset.PassesThrough()) {
      ASSERT_EQ(decoded.text, bytes);
      continue;
    }
    if (charset.source == CharsetSource::Bom) continue;
    if (charset.name == "UTF-8") {
      const Utf8Census census = CountUtf8(bytes);
      ASSERT_EQ(decoded.replaced, census.bad);
      ASSERT_LE(census.bad, std::max<std::size_t>(2, census.multiByte));
      if (decoded.replaced == 0) {
        ASSERT_EQ(EncodeOutput(decoded.text, OutputFormat{OutputCharset::Utf8}).bytes, bytes);
      }
    } else if (charset.name.starts_with("UTF-16")) {
      ASSERT_LE(decoded.replaced, 1u);
    } else if (charset.source == CharsetSource::Meta) {
      ASSERT_LE(decoded.replaced,
                std::max<std::size_t>(2, nonAscii(decoded.text) - decoded.replaced));
    } else {
      ASSERT_EQ(decoded.replaced, 0u) << charset.name;
    }
  }
}

TEST(CheckUtf8, StrictnessAndCount) {
  const struct {
    std::string bytes;
    bool valid;
    std::size_t sequences;
  } cases[] = {
      {"", true, 0},
      {"plain ascii text, longer than a word", true, 0},
      {Utf8Chinese, true, 2},
      {"\xC2\x80\xDF\xBF", true, 2},
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true, 2},
      {"0123456789\xF0\x9F\x98\x82", true, 1},
      {"\xC1\xBF", false, 0},          // overlong
      {"\xE0\x9F\xBF", false, 0},      // overlong
      {"\xED\xA0\x80", false, 0},      // surrogate
      {"\xF4\x90\x80\x80", false, 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false, 0},
      {"abcdefgh\xE4\xB8", false, 0},    // cut at the end, after a word of ASCII
      {Utf8Chinese + "\x80", false, 2},  // a lone continuation byte
  };
  for (const auto& c : cases) {
    const Utf8Check check = CheckUtf8(c.bytes);
    EXPECT_EQ(check.valid, c.valid) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(check.multiByteSequences, c.sequences) << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace karvolin
