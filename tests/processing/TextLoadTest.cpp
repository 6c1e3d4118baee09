#include <gtest/gtest.h>

#include <random>

#include "engine/LineList.h"
#include "processing/TextLoad.h"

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
  }
}

TEST(LineListText, SameAsALineListOnRandomBytes) {
  std::mt19937 random(20240510);
  const char alphabet[] = {'\r', '\n', '\0', 'a', '\xB1', '\xA1'};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 24, ' ');
    for (char& c : bytes) c = alphabet[random() % sizeof alphabet];
    ASSERT_EQ(LineListText(bytes), ThroughLineList(bytes)) << ::testing::PrintToString(bytes);
  }
}

// Every text over the bytes that matter, up to six long: a text is taken as it is exactly when
// the line list would give it back unchanged.
TEST(IsLineListText, AgreesWithLineListTextOnEveryShortText) {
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
      ASSERT_EQ(IsLineListText(text), LineListText(text) == text) << ::testing::PrintToString(text);
    }
  }
}

}  // namespace
}  // namespace karvolin
