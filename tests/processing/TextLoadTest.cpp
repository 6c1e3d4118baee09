#include <gtest/gtest.h>

#include <random>

#include "LineList.h"
#include "TextLoad.h"

namespace karvolin {
namespace {

std::string ThroughLineList(std::string_view Bytes) {
  LineList Lines;
  Lines.SetText(Bytes);
  return Lines.Text();
}

TEST(LineListText, Table) {
  const struct {
    std::string Bytes;
    std::string Text;
  } Cases[] = {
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
  for (const auto& Case : Cases) {
    EXPECT_EQ(LineListText(Case.Bytes), Case.Text);
    EXPECT_EQ(ThroughLineList(Case.Bytes), Case.Text);
  }
}

TEST(LineListText, SameAsALineListOnRandomBytes) {
  std::mt19937 Random(20240510);
  const char Alphabet[] = {'\r', '\n', '\0', 'a', '\xB1', '\xA1'};
  for (int Round = 0; Round < 2000; ++Round) {
    std::string Bytes(Random() % 24, ' ');
    for (char& C : Bytes) C = Alphabet[Random() % sizeof Alphabet];
    ASSERT_EQ(LineListText(Bytes), ThroughLineList(Bytes)) << ::testing::PrintToString(Bytes);
  }
}

}  // namespace
}  // namespace karvolin
