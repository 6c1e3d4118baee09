// Rounding half to even, kilobytes with one decimal, and the small formatter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/Numbers.h"

namespace karvolin {
namespace {

struct RoundCase {
  double value;
  std::int64_t expected;
};

// 0.49999999999999994 and 2^52 + 1 catch rounding by adding 0.5 and flooring, which gives 1
// and 2^52 + 2 for them.
const RoundCase RoundCases[] = {
    {2.5, 2},
    {3.5, 4},
    {0.5, 0},
    {1.5, 2},
    {-0.5, 0},
    {-1.5, -2},
    {-2.5, -2},
    {-3.5, -4},
    {2.4, 2},
    {2.6, 3},
    {-2.4, -2},
    {-2.6, -3},
    {0.0, 0},
    {7.0, 7},
    {1e9 + 0.5, 1000000000},
    {4.5000001, 5},
    {0.49999999999999994, 0},
    {4503599627370497.0, 4503599627370497},
};

TEST(NumbersTest, RoundHalfEven) {
  for (const RoundCase& c : RoundCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoundHalfEven(c.value), c.expected);
  }
}

struct KilobyteCase {
  std::int64_t bytes;
  double expected;
};

const KilobyteCase KilobyteCases[] = {
    {0, 0.0},    {1024, 1.0},       {51, 0.0},  // 0.498 tenths
    {52, 0.1},                                  // 0.508 tenths
    {256, 0.2},                                 // 2.5 tenths: the tie goes to the even 2
    {768, 0.8},                                 // 7.5 tenths: the tie goes to the even 8
    {1536, 1.5}, {1048576, 1024.0},
};

TEST(NumbersTest, KilobytesOneDecimal) {
  for (const KilobyteCase& c : KilobyteCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_DOUBLE_EQ(KilobytesOneDecimal(c.bytes), c.expected);
  }
}

struct WholeKilobyteCase {
  std::int64_t bytes;
  std::int64_t expected;
};
const WholeKilobyteCase WholeKilobyteCases[] = {
    {0, 0},          {511, 0},  // just under half a kilobyte
    {512, 0},                   // half: the tie goes to the even 0
    {1536, 2},                  // one and a half: the tie goes to the even 2
    {2560, 2},                  // two and a half: the tie goes to the even 2
    {1048576, 1024},
};

TEST(NumbersTest, KilobytesRounded) {
  for (const WholeKilobyteCase& c : WholeKilobyteCases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(KilobytesRounded(c.bytes), c.expected);
  }
}

TEST(NumbersTest, FormatDirectives) {
  EXPECT_EQ(Format("%d", {std::int64_t{42}}), "42");
  EXPECT_EQ(Format("%d", {std::int64_t{-7}}), "-7");
  EXPECT_EQ(Format("%d", {std::int64_t{1234567}}), "1234567");  // no grouping
  EXPECT_EQ(Format("%.1f", {0.2}), "0.2");
  EXPECT_EQ(Format("%.1f", {1.0}), "1.0");
  EXPECT_EQ(Format("%.1f", {12.34}), "12.3");
  EXPECT_EQ(Format("%.1f", {1024.0}), "1024.0");
  EXPECT_EQ(Format("100%%", {}), "100%");
  EXPECT_EQ(Format("%d%%", {std::int64_t{5}}), "5%");
  EXPECT_EQ(Format("%d/%d", {std::int64_t{1}, std::int64_t{3}}), "1/3");
  EXPECT_EQ(Format("%d KB, %.1f KB", {std::int64_t{3}, 2.5}), "3 KB, 2.5 KB");
}

TEST(NumbersTest, FormatPassesGbkBytesThrough) {
  // 共 %d 个文件 (GBK)
  EXPECT_EQ(Format("\xB9\xB2 %d \xB8\xF6\xCE\xC4\xBC\xFE", {std::int64_t{12}}),
            "\xB9\xB2 12 \xB8\xF6\xCE\xC4\xBC\xFE");
  EXPECT_EQ(Format("\xA1\xA1%.1f\xA1\xA3", {0.5}), std::string("\xA1\xA1") + "0.5\xA1\xA3");
  EXPECT_EQ(Format("", {}), "");
}

TEST(NumbersTest, FormatWithoutArgumentKeepsTheDirective) {
  EXPECT_EQ(Format("%d", {}), "%d");
  EXPECT_EQ(Format("%d and %d", {std::int64_t{1}}), "1 and %d");
  EXPECT_EQ(Format("%.1f", {}), "%.1f");
}

}  // namespace
}  // namespace karvolin
