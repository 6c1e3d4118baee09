#include "processing/text/FileNames.h"

#include <gtest/gtest.h>

#include <random>

#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

TEST(PathFromSystemTest, EveryNameComesBackByteForByte) {
  struct Case {
    const char* label;
    std::string system;
    std::string program;  // the expected GB18030 form; empty: only the round trip is checked
  };
  const Case cases[] = {
      {"ascii", "in/a.htm", "in/a.htm"},
      {"UTF-8 Chinese", "\xE6\x96\x87.txt", "\xCE\xC4.txt"},  // 文
      {"GBK bytes on disk (not UTF-8)", "\xCE\xC4.txt", ""},
      {"lone continuation byte", "a\x80z", ""},
      {"overlong slash", "\xC0\xAF", ""},
      {"surrogate", "\xED\xA0\x80", ""},
      {"private use GB18030 holds", "\xEE\x80\x80", "\xAA\xA1"},        // U+E000
      {"private use glibc's GB18030 lacks", "\xEE\xA0\x9E", ""},        // U+E81E
      {"four-byte character", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},  // U+1F600
      {"every high byte",
       [] {
         std::string all;
         for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
         return all;
       }(),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string program = PathFromSystem(c.system);
    if (!c.program.empty()) {
      EXPECT_EQ(program, c.program);
    }
    EXPECT_EQ(SystemFromPath(program), c.system);
  }
}

TEST(PathFromSystemTest, RandomBytesRoundTrip) {
  std::mt19937 random(9);
  for (int round = 0; round < 2000; ++round) {
    std::string system;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < length; ++i) {
      // Mostly high bytes and a few slashes, so broken and valid UTF-8 mix.
      const unsigned pick = random() % 4;
      system += static_cast<char>(pick == 0 ? '/' : 0x80 + random() % 0x80);
    }
    ASSERT_EQ(SystemFromPath(PathFromSystem(system)), system);
  }
}

TEST(PathFromSystemTest, EscapesAreNoTextAndShowAsReplacementCharacters) {
  const std::string program = PathFromSystem("in/\xCE\xC4.txt");
  // No text conversion accepts the escapes, so no page title can produce them.
  EXPECT_FALSE(Gb18030ToUtf8(program).has_value());
  EXPECT_EQ(ShownPath(program), "in/\xEF\xBF\xBD\xEF\xBF\xBD.txt");
  EXPECT_EQ(ShownPath("\xCE\xC4"), "\xE6\x96\x87");
  // A program text byte that is no character cannot name a file.
  EXPECT_FALSE(SystemFromPath("a\x81").has_value());
}

TEST(DropDeceivingCharactersTest, Table) {
  struct Case {
    const char* label;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "abc", "abc"},
      {"C0 and DEL",
       "a\tb\x01"
       "c\x7F"
       "d",
       "abcd"},
      {"C1 U+0085 and U+009B",
       "a\x81\x30\x81\x35"
       "b\x81\x30\x83\x37",
       "ab"},
      {"right-to-left override U+202E",
       "\x81\x36\xA7\x31"
       "txt.exe",
       "txt.exe"},
      {"zero-width space U+200B",
       "a\x81\x36\xA4\x37"
       "b",
       "ab"},
      {"byte-order mark U+FEFF",
       "\x84\x31\x95\x33"
       "a",
       "a"},
      {"Chinese stays", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},  // 中文
      {"ideographic space stays",
       "\xA1\xA1"
       "a",
       "\xA1\xA1"
       "a"},
      {"a byte that is no character passes", "a\x81", "a\x81"},
      // Found by fuzzing: with the NUL gone, the stray bytes around it spelled C1 U+0080.
      {"stray bytes joined by a drop are looked at again",
       std::string("\x81\x00"
                   "0\x81"
                   "0",
                   5),
       ""},
      {"stray bytes joined by a drop into a character stay", std::string("\xB1\x00\xEA", 3),
       "\xB1\xEA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DropDeceivingCharacters(c.in), c.out);
  }
}

TEST(IsBlankTest, Table) {
  struct Case {
    std::string text;
    bool blank;
  };
  const Case cases[] = {
      {"", true},
      {" ", true},
      {"\xA1\xA1\xA1\xA1", true},  // two ideographic spaces
      {"\x81\x30\x84\x32", true},  // U+00A0
      {"\xA1\xA1"
       "a",
       false},
      {"\xD6\xD0", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBlank(c.text), c.blank) << c.text;
}

}  // namespace
}  // namespace karvolin
