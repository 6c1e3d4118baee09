// The 1-based string primitives Copy, Delete, Insert and Pos.
#include <gtest/gtest.h>

#include <string>

#include "engine/Strings.h"

namespace karvolin {
namespace {

// Fixes what the string primitives do at and beyond the edges of their 1-based byte positions,
// where they differ from one another. Each has a table of cases and a test that runs through it.
// Copy and Pos are checked by what they return, Delete and Insert by what they leave in a string
// they change in place.
struct CopyCase {
  const char* why;
  std::string s;
  BytePos index;
  // A number of bytes, not characters, so a range may begin or end inside a two-byte character.
  BytePos count;
  std::string expected;
};

// An index below 1 moves to 1 without shortening the count: index -3 with count 2 still gives
// "ab".
const CopyCase CopyCases[] = {
    {"plain", "abc", 1, 2, "ab"},
    {"index 0 counts as 1, count kept", "abc", 0, 2, "ab"},
    {"negative index counts as 1, count kept", "abc", -3, 2, "ab"},
    {"empty S", "", 1, 1, ""},
    {"index beyond the end", "abc", 4, 1, ""},
    {"count 0", "abc", 2, 0, ""},
    {"negative count", "abc", 2, -1, ""},
    {"count past the end stops there", "abc", 2, 10, "bc"},
    {"index below 1 with a count past the end", "abc", -1, 10, "abc"},
    {"bytes, not characters", "\xD6\xD0\xCE\xC4", 2, 2, "\xD0\xCE"},  // 中文
    {"CR LF", "a\r\nb", 2, 2, "\r\n"},
};

TEST(StringsTest, Copy) {
  for (const CopyCase& c : CopyCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected);
  }
}

// Uses the same row type as Copy but a different rule for low indexes: index 0 removes nothing
// here, while Copy treats it as 1.
const CopyCase DeleteCases[] = {
    {"plain", "abc", 2, 1, "ac"},
    {"index 0 does nothing", "abc", 0, 1, "abc"},
    {"index beyond the end does nothing", "abc", 4, 1, "abc"},
    {"count 0 does nothing", "abc", 2, 0, "abc"},
    {"negative count does nothing", "abc", 2, -2, "abc"},
    {"count past the end removes the rest", "abc", 2, 10, "a"},
    {"empty S", "", 1, 1, ""},
    {"half of a two-byte character", "\xD6\xD0x", 2, 1, "\xD6x"},
};

TEST(StringsTest, Delete) {
  for (const CopyCase& c : DeleteCases) {
    SCOPED_TRACE(c.why);
    // The row is const and Delete edits its argument, so it works on a copy.
    std::string s = c.s;
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.expected);
  }
}

struct InsertCase {
  const char* why;
  std::string sub;
  std::string s;
  // The new bytes go in front of this position; values outside the string are moved to its start
  // or end.
  BytePos index;
  std::string expected;
};

// In "a", CR, LF, "y" index 4 is the y, so the indentation lands right after the break.
const InsertCase InsertCases[] = {
    {"in front of the byte at Index", "x", "abc", 2, "axbc"},
    {"index 1", "x", "abc", 1, "xabc"},
    {"index below 1 inserts at the start", "x", "abc", 0, "xabc"},
    {"index just beyond the end appends", "x", "abc", 4, "abcx"},
    {"index far beyond the end appends", "x", "abc", 99, "abcx"},
    {"empty Sub does nothing", "", "abc", 2, "abc"},
    {"into an empty S", "x", "", 1, "x"},
    {"ideographic spaces after a break", "\xA1\xA1\xA1\xA1", "a\r\ny", 4, "a\r\n\xA1\xA1\xA1\xA1y"},
};

TEST(StringsTest, Insert) {
  for (const InsertCase& c : InsertCases) {
    SCOPED_TRACE(c.why);
    std::string s = c.s;
    // The inserted text comes first and the string to change second; both are strings, so a swap
    // may go unnoticed by the compiler.
    Insert(c.sub, s, c.index);
    EXPECT_EQ(s, c.expected);
  }
}

struct PosCase {
  const char* why;
  std::string sub;
  std::string s;
  // Position of the first occurrence, or 0 for none, which cannot be confused with a real
  // position.
  BytePos expected;
};

// "[DelLnSP]" takes 9 bytes, so "[Link]" begins at 10. The bar inside 億 is found at 2, where the
// character-aware searches of the engine report 0.
const PosCase PosCases[] = {
    {"found", "b", "abc", 2},
    {"empty Sub", "", "abc", 0},
    {"empty S", "a", "", 0},
    {"not found", "d", "abc", 0},
    {"Sub longer than S", "abcd", "abc", 0},
    {"case-sensitive", "[link]", "[Link]", 0},
    {"option token", "[Link]", "[DelLnSP][Link]", 10},
    {"blind to two-byte characters: 億 holds a bar", "|", "\x83\x7C", 2},
    {"first occurrence", "ab", "xabab", 2},
};

TEST(StringsTest, Pos) {
  for (const PosCase& c : PosCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Pos(c.sub, c.s), c.expected);
  }
}

}  // namespace
}  // namespace karvolin
