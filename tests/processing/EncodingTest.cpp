#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "processing/text/Encoding.h"
#include "processing/text/Iconv.h"

namespace karvolin {
namespace {

TEST(Encoding, SystemTextsBecomeGbkBytes) {
  EXPECT_EQ(GbkText("无标题"), "\xCE\xDE\xB1\xEA\xCC\xE2");                      // 无标题
  EXPECT_EQ(GbkText("正在处理："), "\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xBA");  // 正在处理：
  EXPECT_EQ(GbkText("a b"), "a b");
  EXPECT_EQ(GbkText(""), "");
}

struct PathCase {
  const char* name;
  std::string gb18030;
  std::string utf8;
};

TEST(Encoding, PathsRoundTripBetweenGb18030AndUtf8) {
  const PathCase cases[] = {
      {"ascii", "/tmp/a.htm", "/tmp/a.htm"},
      {"chinese folder", "/\xCE\xC4\xBC\xFE/\xB1\xEA\xCC\xE2.txt",  // /文件/标题.txt
       "/\xE6\x96\x87\xE4\xBB\xB6/\xE6\xA0\x87\xE9\xA2\x98.txt"},
      {"trail byte 5C", "\x83\x5C", "\xE5\x83\x9C"},           // 僜 hides a backslash
      {"four-byte sequence", "\x81\x30\x81\x30", "\xC2\x80"},  // U+0080
      {"emoji", "\x94\x39\xFC\x38", "\xF0\x9F\x98\x82"},       // 😂 U+1F602
  };
  for (const PathCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(Gb18030ToUtf8(testCase.gb18030), testCase.utf8);
    EXPECT_EQ(Utf8ToGb18030(testCase.utf8), testCase.gb18030);
  }
}

TEST(Encoding, InvalidBytesConvertToNothingOrToReplacementCharacters) {
  EXPECT_FALSE(Gb18030ToUtf8("a\xB0"));     // lone lead byte at the end
  EXPECT_FALSE(Gb18030ToUtf8("\x80"));      // no character starts with 80
  EXPECT_FALSE(Utf8ToGb18030("\xFF\xFE"));  // not UTF-8
  EXPECT_EQ(Gb18030ToUtf8Lossy("a\xB0"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Gb18030ToUtf8Lossy("\xFF\xB1\xEA"), "\xEF\xBF\xBD\xE6\xA0\x87");  // ? 标
}

TEST(Encoding, CharacterLengths) {
  const struct {
    std::string bytes;
    std::size_t length;
  } cases[] = {
      {"a", 1},
      {"\x0D", 1},
      {"\xB1\xEA", 2},  // 标
      {"\x83\x7C", 2},  // 億, trail byte looks like "|"
      {"\x81\x30\x81\x30", 4},
      {"\x81\x30", 0},
      {"\xB0", 0},
      {"\x80\x41", 0},
      {"\xFF\x41", 0},
      {"\xB0\x0A", 0},
  };
  for (const auto& testCase : cases) EXPECT_EQ(Gb18030CharLength(testCase.bytes), testCase.length);
}

// The one iconv wrapper: a conversion is whole or nothing, and a converter that failed once
// (the thread's converters are reused after every failure) converts the next text from scratch.
TEST(Iconv, ConvertsWholeOrNothingAndRecoversAfterAFailure) {
  const std::string ascii(100, 'a');
  std::string utf32;
  for (const char c : ascii) utf32 += std::string(1, c) + std::string(3, '\0');
  const struct {
    const char* name;
    const char* to;
    const char* from;
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"GBK to UTF-8", "UTF-8", "GBK", "\xD6\xD0", "\xE4\xB8\xAD"},  // 中
      {"four times longer than the input", "UTF-32LE", "UTF-8", ascii, utf32},
      {"empty", "UTF-8", "GB18030", "", ""},
      {"lone lead byte at the end", "UTF-8", "GB18030", "a\xD6", std::nullopt},
      {"no such character in GBK", "GBK", "UTF-8", "\xF0\x9F\x98\x82", std::nullopt},  // 😂
      {"charset iconv does not know", "UTF-8", "NO-SUCH-CHARSET", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Iconv converter(c.to, c.from);
    EXPECT_EQ(converter.Convert(c.in), c.out);
    if (!converter.IsOpen()) continue;
    // Whatever the first text did, a valid one converts the same afterwards.
    EXPECT_EQ(converter.Convert("ok"), Iconv(c.to, c.from).Convert("ok"));
    EXPECT_TRUE(converter.Convert("ok").has_value());
  }
  EXPECT_FALSE(Iconv("UTF-8", "NO-SUCH-CHARSET").IsOpen());
}

}  // namespace
}  // namespace karvolin
