// LineList: cutting a text into lines and joining them with CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LineList.h"

namespace karvolin {
namespace {

// lines is the expected list after cutting, joined the text put together again. Joining ends each
// line with CR LF, the last included, so "a" and "a\r\n" give the same joined text.
struct LinesCase {
  const char* why;
  std::string text;
  std::vector<std::string> lines;
  std::string joined;
};

// A CR directly followed by LF is one line end; any other CR or LF is one by itself. So "a\n\rb"
// has two ends with an empty line between them. A break at the very end closes its line without
// opening another. Texts holding a NUL are built with an explicit length, because a plain literal
// would stop at the NUL and the case would test nothing.
const LinesCase LinesCases[] = {
    {"empty text gives an empty list", "", {}, ""},
    {"CR LF", "a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
    {"lone CR", "a\rb", {"a", "b"}, "a\r\nb\r\n"},
    {"lone LF", "a\nb", {"a", "b"}, "a\r\nb\r\n"},
    {"LF then CR is two ends", "a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"LF LF leaves an empty line", "a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    {"final LF then CR leaves an empty last line", "a\n\r", {"a", ""}, "a\r\n\r\n"},
    {"final CR LF adds no empty line", "a\r\n", {"a"}, "a\r\n"},
    {"final lone CR adds no empty line", "a\r", {"a"}, "a\r\n"},
    {"two final breaks leave one empty line", "a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
    {"a lone break is one empty line", "\r\n", {""}, "\r\n"},
    {"NUL ends the whole text", std::string("a\0b\r\nc", 6), {"a"}, "a\r\n"},
    {"NUL right after a break", std::string("a\r\n\0b", 5), {"a"}, "a\r\n"},
    {"NUL at the start gives an empty list", std::string("\0abc", 4), {}, ""},
    // Line ends are bytes: a CR after a lead byte still ends the line.
    {"CR after a lead byte", "\xD6\r\nx", {"\xD6", "x"}, "\xD6\r\nx\r\n"},
    {"億 is no line end", "\x83\x7C", {"\x83\x7C"}, "\x83\x7C\r\n"},
    {"ideographic indentation is kept",
     "\xA1\xA1x\n\xA1\xA1y",
     {"\xA1\xA1x", "\xA1\xA1y"},
     "\xA1\xA1x\r\n\xA1\xA1y\r\n"},
};

TEST(LineListTest, SetTextCutsAndTextJoins) {
  for (const LinesCase& c : LinesCases) {
    SCOPED_TRACE(c.why);
    LineList list;
    // An entry already present shows that SetText replaces the list instead of appending to it.
    list.Add("stale");
    list.SetText(c.text);
    EXPECT_EQ(list.Lines(), c.lines);
    EXPECT_EQ(list.Count(), c.lines.size());
    EXPECT_EQ(list.Empty(), c.lines.empty());
    EXPECT_EQ(list.Text(), c.joined);

    // LoadFromBytes must cut the same bytes into the same lines as SetText.
    LineList loaded;
    loaded.LoadFromBytes(c.text);
    EXPECT_EQ(loaded.Lines(), c.lines);
  }
}

// An index equal to the count already gives the empty string. The subscript is tried on an
// existing entry alone, so this test promises nothing for it beyond the list.
TEST(LineListTest, EntryOrEmptyGivesEmptyBeyondTheList) {
  LineList list;
  EXPECT_EQ(list.EntryOrEmpty(0), "");
  list.SetText("first\r\nsecond");
  EXPECT_EQ(list.EntryOrEmpty(0), "first");
  EXPECT_EQ(list.EntryOrEmpty(1), "second");
  EXPECT_EQ(list.EntryOrEmpty(2), "");
  EXPECT_EQ(list[1], "second");
}

// An empty string is a real entry and adds its own CR LF. A list without entries joins to nothing,
// not to a single break.
TEST(LineListTest, AddAndClear) {
  LineList list;
  list.Add("a");
  list.Add("");
  EXPECT_EQ(list.Text(), "a\r\n\r\n");
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Text(), "");
}

}  // namespace
}  // namespace karvolin
