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

// The check for CR LF only goes through long texts in blocks: a lone CR or LF anywhere, a
// block edge included, must still send the text through the full conversion.
TEST(LineListText, InPlaceOnLongTextsWithOneLoneBreak) {
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const std::size_t size = 1 + random() % 20000;
    while (bytes.size() < size) bytes += (random() % 16 == 0) ? "\r\n" : "\xB1\xA1";
    if (round % 4 != 0) bytes[random() % bytes.size()] = (round % 2 != 0) ? '\n' : '\r';
    std::string inPlace = bytes;
    MakeLineListText(inPlace);
    ASSERT_EQ(inPlace, ThroughLineList(bytes)) << "round " << round;
  }
}

}  // namespace
}  // namespace karvolin
