#include <gtest/gtest.h>

#include <random>

#include "engine/LineList.h"
#include "processing/text/LineListText.h"

namespace karvolin {
namespace {

std::string ThroughLineList(std::string_view bytes) {
  LineList lines;
  lines.SetText(bytes);
  return lines.Text();
}

TEST(LineListText, Table) {
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"a", "a\r\n"},
      {"a\r\n", "a\r\n"},
      {"a\nb", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\rb", "a\r\n\r\nb\r\n"},  // LF then CR: two line ends
      {"\r\n\r\n", "\r\n\r\n"},
      {std::string("ab\0c\nd", 6), "ab\r\n"},
      {std::string("\0a", 2), ""},
      {"\xB1\r\n", "\xB1\r\n"},  // a lone lead byte before a break stays a byte
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(LineListText(testCase.bytes), testCase.text);
    EXPECT_EQ(ThroughLineList(testCase.bytes), testCase.text);
    std::string inPlace = testCase.bytes;
    MakeLineListText(inPlace);
    EXPECT_EQ(inPlace, testCase.text);
  }
}

TEST(LineListText, SameAsALineListOnRandomBytes) {
  std::mt19937 random(20240510);
  const char alphabet[] = {'\r', '\n', '\0', 'a', '\xB1', '\xA1'};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 24, ' ');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(LineListText(bytes), ThroughLineList(bytes)) << ::testing::PrintToString(bytes);
    std::string inPlace = bytes;
    MakeLineListText(inPlace);
    ASSERT_EQ(inPlace, ThroughLineList(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Long texts are converted in their own buffer when it has room for the added bytes, and
// through a new one otherwise; lone CRs and LFs at any place, block edges included.
TEST(LineListText, InPlaceOnLongTextsWithLoneBreaks) {
  std::mt19937 random(20261215);
  const std::string pieces[] = {"\r\n", "\r", "\n", "\n\r", "\xB1\xA1", "a"};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t size = 1 + random() % 20000;
    const std::size_t loneOneIn = round % 3 == 0 ? 100000 : 1 + random() % 200;
    while (bytes.size() < size) {
      const std::size_t r = random();
      bytes += (r % loneOneIn == 0) ? pieces[1 + r % 3]
               : (r % 16 == 0)      ? pieces[0]
                                    : pieces[4 + r % 2];
    }
    std::string inPlace = bytes;
    if (round % 2 == 0) inPlace.reserve(bytes.size() + bytes.size() / 16 + 2);
    MakeLineListText(inPlace);
    ASSERT_EQ(inPlace, ThroughLineList(bytes)) << "round " << round;
  }
}

// Every text over the bytes that matter, up to six long: the in-place form gives the line-list
// text, and keeps the buffer of a text that is line-list text already (a saved result is).
TEST(MakeLineListText, AgreesWithLineListTextOnEveryShortTextAndKeepsOneThatIsAlready) {
  const char alphabet[] = {'\r', '\n', '\0', 'a'};
  std::string text;
  for (std::size_t length = 0; length <= 6; ++length) {
    std::size_t combinations = 1;
    for (std::size_t i = 0; i < length; ++i) combinations *= sizeof alphabet;
    text.assign(length, ' ');
    for (std::size_t n = 0; n < combinations; ++n) {
      std::size_t rest = n;
      for (char& c : text) {
        c = alphabet[rest % sizeof alphabet];
        rest /= sizeof alphabet;
      }
      const std::string expected = LineListText(text);
      std::string inPlace = text;
      const char* const buffer = inPlace.data();
      MakeLineListText(inPlace);
      ASSERT_EQ(inPlace, expected) << ::testing::PrintToString(text);
      if (expected == text) {
        ASSERT_EQ(inPlace.data(), buffer) << ::testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace karvolin
