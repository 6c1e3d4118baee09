#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "processing/text/Encoding.h"
#include "processing/text/Gb18030.h"
#include "processing/text/Iconv.h"
#include "processing/text/Utf8.h"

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

// One U+FFFD for each byte that forms no character, counted when asked; the byte after a lone
// lead byte is read again ("0" after 81, " " after B0).
TEST(Encoding, LossyConversionReplacesAndCountsEveryBadByte) {
  const struct {
    std::string bytes;
    std::string utf8;
    std::size_t replaced;
  } cases[] = {
      {"", "", 0},
      {"\xB1\xEA", "\xE6\xA0\x87", 0},                              // 标
      {"\x84\x31\xA4\x37", "\xEF\xBF\xBD", 0},                      // U+FFFD itself
      {"\xB0 ", "\xEF\xBF\xBD ", 1},                                // lone lead byte
      {"\x81\x30", "\xEF\xBF\xBD\x30", 1},                          // a four-byte start, cut
      {"\x80\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},                  // no character's lead
      {"\xFD\x30\x81\x30", "\xEF\xBF\xBD\x30\xEF\xBF\xBD\x30", 2},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    std::size_t replaced = 99;
    EXPECT_EQ(Gb18030ToUtf8Lossy(c.bytes, &replaced), c.utf8);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(Gb18030ToUtf8Lossy(c.bytes), c.utf8);
  }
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

// The walk gives every character whole with its offset, a stray byte alone, and can stop.
TEST(Encoding, CharacterWalk) {
  const std::string text = "a\xB1\xEA\x80\x83\x7C\x81\x30\x81\x30\xB0";  // a 标 80 億 four stray
  std::vector<std::string> bytes;
  std::vector<std::size_t> offsets;
  std::vector<bool> whole;
  for (const Gb18030Char character : Gb18030Characters(text)) {
    bytes.emplace_back(character.bytes);
    offsets.push_back(character.offset);
    whole.push_back(character.whole);
  }
  EXPECT_EQ(bytes, (std::vector<std::string>{"a", "\xB1\xEA", "\x80", "\x83\x7C",
                                             "\x81\x30\x81\x30", "\xB0"}));
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 1, 3, 4, 6, 10}));
  EXPECT_EQ(whole, (std::vector<bool>{true, true, false, true, true, false}));

  // The first stray byte, and nothing after it read.
  std::size_t stop = 0;
  for (const Gb18030Char character : Gb18030Characters(text)) {
    if (!character.whole) {
      stop = character.offset;
      break;
    }
  }
  EXPECT_EQ(stop, 3u);
  EXPECT_TRUE(Gb18030Characters("").begin() == Gb18030Characters("").end());
}

// The one UTF-8 decoder: a valid sequence with its code point, an invalid one as its longest
// valid start.
TEST(Encoding, Utf8Sequences) {
  const struct {
    std::string bytes;
    std::size_t length;
    bool valid;
    char32_t codePoint;
  } cases[] = {
      {"a", 1, true, U'a'},
      {"\xC2\x80", 2, true, 0x80},
      {"\xE6\xA0\x87x", 3, true, U'标'},
      {"\xF0\x9F\x98\x82", 4, true, 0x1F602},
      {"\xF4\x8F\xBF\xBF", 4, true, 0x10FFFF},
      {"\x80", 1, false, 0},              // a lone continuation byte
      {"\xC1\xBF", 1, false, 0},          // overlong
      {"\xE0\x9F\xBF", 1, false, 0},      // overlong
      {"\xED\xA0\x80", 1, false, 0},      // surrogate
      {"\xF4\x90\x80\x80", 1, false, 0},  // above U+10FFFF
      {"\xE6\xA0", 2, false, 0},          // cut at the end
      {"\xF0\x9F\x98\x61", 3, false, 0},  // cut before ASCII ("a")
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const Utf8Sequence sequence = DecodeUtf8(c.bytes);
    EXPECT_EQ(sequence.length, c.length);
    EXPECT_EQ(sequence.valid, c.valid);
    EXPECT_EQ(sequence.codePoint, c.codePoint);
  }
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

// The conversion that goes on: one replacement for the longest valid start of bad UTF-8, for a
// bad UTF-16 unit, for a single byte elsewhere; a charset iconv does not know changes nothing.
TEST(Iconv, ConversionWithReplacementCountsWhatItReplaces) {
  const struct {
    const char* name;
    const char* from;
    const char* to;
    std::string in;
    std::string out;
    std::size_t replaced;
  } cases[] = {
      {"valid UTF-8", "UTF-8", "GB18030", "\xE6\xA0\x87", "\xB1\xEA", 0},
      {"UTF-8 cut inside a character", "UTF-8", "GB18030", "a\xE6\xA0", "a?", 1},
      {"a lone UTF-8 continuation byte each", "UTF-8", "GB18030", "\x80\x80", "??", 2},
      {"a lone UTF-16 low surrogate", "UTF-16LE", "GB18030", std::string("\x00\xDC\x61\x00", 4),
       "?a", 1},
      {"a lone GB18030 lead byte", "GB18030", "UTF-8", "\xB0 ", "? ", 1},
      {"charset iconv does not know", "NO-SUCH-CHARSET", "UTF-8", "\xB0", "\xB0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplacedText converted = ConvertWithReplacement(c.in, c.from, c.to, "?");
    EXPECT_EQ(converted.text, c.out);
    EXPECT_EQ(converted.replaced, c.replaced);
  }
}

}  // namespace
}  // namespace karvolin
