#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "processing/text/Iconv.h"
#include "processing/text/Transcode.h"

namespace karvolin {
namespace {

std::string Utf8Of(char32_t point) {
  std::string utf8;
  if (point < 0x80) {
    utf8 += static_cast<char>(point);
  } else if (point < 0x800) {
    utf8 += static_cast<char>(0xC0 | point >> 6U);
    utf8 += static_cast<char>(0x80 | (point & 0x3FU));
  } else if (point < 0x10000) {
    utf8 += static_cast<char>(0xE0 | point >> 12U);
    utf8 += static_cast<char>(0x80 | (point >> 6U & 0x3FU));
    utf8 += static_cast<char>(0x80 | (point & 0x3FU));
  } else {
    utf8 += static_cast<char>(0xF0 | point >> 18U);
    utf8 += static_cast<char>(0x80 | (point >> 12U & 0x3FU));
    utf8 += static_cast<char>(0x80 | (point >> 6U & 0x3FU));
    utf8 += static_cast<char>(0x80 | (point & 0x3FU));
  }
  return utf8;
}

// iconv alone, the mapping the tables must give byte for byte.
std::optional<std::string> ByIconv(std::string_view in, const char* to, const char* from) {
  Iconv iconv(to, from);
  return iconv.Convert(in);
}

// Every character of the BMP, each alone and all in one text.
TEST(Transcode, EveryBmpCharacterConvertsAsIconvConvertsIt) {
  std::string all;
  for (char32_t point = 0; point < 0x10000; ++point) {
    if (point >= 0xD800 && point <= 0xDFFF) continue;
    const std::string utf8 = Utf8Of(point);
    const std::optional<std::string> expected = ByIconv(utf8, "GB18030", "UTF-8");
    if (expected) all += utf8;  // a few private-use points have no code
    ASSERT_EQ(TableUtf8ToGb18030(utf8), expected)
        << "U+" << std::hex << static_cast<std::uint32_t>(point);
  }
  const std::optional<std::string> gb18030 = TableUtf8ToGb18030(all);
  ASSERT_TRUE(gb18030);
  EXPECT_EQ(gb18030, ByIconv(all, "GB18030", "UTF-8"));
  EXPECT_EQ(TableGb18030ToUtf8(*gb18030), all);
}

// Every two-byte code, mapped or not, and characters beyond the BMP (U+20087 has a two-byte
// code).
TEST(Transcode, EveryTwoByteCodeConvertsAsIconvConvertsIt) {
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    for (unsigned trail = 0; trail <= 0xFF; ++trail) {
      const std::string code = {static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(TableGb18030ToUtf8(code), ByIconv(code, "UTF-8", "GB18030"))
          << std::hex << lead << ' ' << trail;
    }
  }
  for (const char32_t point : {U'\x10000', U'\x1F602', U'\x20087', U'\x10FFFF'}) {
    const std::string utf8 = Utf8Of(point);
    const std::optional<std::string> gb18030 = TableUtf8ToGb18030(utf8);
    ASSERT_TRUE(gb18030);
    ASSERT_EQ(gb18030, ByIconv(utf8, "GB18030", "UTF-8"));
    EXPECT_EQ(TableGb18030ToUtf8(*gb18030), utf8);
  }
}

// Texts of ASCII runs, Chinese, other scripts, four-byte characters and bad bytes, at every
// alignment of the eight-byte ASCII steps: the tables answer as iconv does, or not at all
// where iconv refuses.
TEST(Transcode, MixedTextsConvertAsIconvConvertsThem) {
  std::mt19937 random(20261218);
  const std::vector<std::string> pieces = {
      "a",
      "<p>\r\n",
      "0123456789abcdef",
      "\xE4\xB8\xAD",  // 中
      "\xE3\x80\x80",  // ideographic space
      "\xC2\xB7",
      "\xD0\x96",
      "\xEF\xBB\xBF",
      "\xF0\x9F\x98\x82",
      "\xEE\x80\x80",  // U+E000
      "\xEF\xBF\xBF",  // U+FFFF
  };
  const std::vector<std::string> bad = {"\xFF", "\xE4\xB8", "\xED\xA0\x80", "\xC0\xAF", "\x80"};
  const std::vector<std::string> badGb = {"\x80",     "\xFF",     "\x81",
                                          "\x81\x30", "\xA1\x7F", "\x81\x30\x81"};
  for (int round = 0; round < 3000; ++round) {
    std::string utf8;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) utf8 += pieces[random() % pieces.size()];
    std::string broken = utf8;
    broken.insert(random() % (broken.size() + 1), bad[random() % bad.size()]);
    for (const std::string& text : {utf8, broken}) {
      const std::optional<std::string> expected = ByIconv(text, "GB18030", "UTF-8");
      const std::optional<std::string> gb18030 = TableUtf8ToGb18030(text);
      // Nothing from both where a sequence is bad.
      ASSERT_EQ(gb18030, expected) << text;
    }
    const std::optional<std::string> gb18030 = ByIconv(utf8, "GB18030", "UTF-8");
    ASSERT_TRUE(gb18030);
    std::string brokenGb = *gb18030;
    brokenGb.insert(random() % (brokenGb.size() + 1), badGb[random() % badGb.size()]);
    for (const std::string& text : {*gb18030, brokenGb}) {
      const std::optional<std::string> expected = ByIconv(text, "UTF-8", "GB18030");
      const std::optional<std::string> back = TableGb18030ToUtf8(text);
      ASSERT_EQ(back, expected) << text;
    }
  }
}

// Threads that meet the same blocks unmade all get the same codes (run under ThreadSanitizer
// by the stress script).
TEST(Transcode, ThreadsShareTheBlocks) {
  std::string all;
  for (char32_t point = 0x3000; point < 0xA000; ++point) all += Utf8Of(point);
  const std::optional<std::string> expected = ByIconv(all, "GB18030", "UTF-8");
  std::vector<std::optional<std::string>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&all, &results, i] { results[i] = TableUtf8ToGb18030(all); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::optional<std::string>& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace karvolin
