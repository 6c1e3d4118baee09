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

}  // namespace
}  // namespace karvolin
