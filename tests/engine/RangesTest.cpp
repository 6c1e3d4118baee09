// DeleteBetween, TrimLineEdge and ExtractDirPart.
#include <limits>
#include <string>

#include "engine/EngineImpls.h"

namespace karvolin::testing {
namespace {

KARVOLIN_ENGINE_SUITE(RangesTest);

// Repeats one byte; n must be zero or more, because a negative value would become a huge size in
// the cast.
std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// Repeats a whole string, which a two-byte character needs, as Repeat would copy just one byte.
// Zero or a negative n gives the empty string.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Macros rather than constants, so that they join neighbouring literals at compile time, as in "x"
// AH ISP. Separate literals also end a hex escape: a letter or digit right after \xA1 in the same
// literal could be read as part of it.
#define ISP "\xA1\xA1"  // 　 ideographic space
#define AH "\xB0\xA1"   // 啊

// maxLen is compared with the whole stretch, both markers included. 0 means no limit, a positive
// value removes stretches strictly shorter than it, and a negative one removes nothing.
struct BetweenCase {
  const char* why;
  std::string startMark;
  std::string endMark;
  std::string text;
  BytePos maxLen;
  std::string expected;
};

// After a kept stretch the search resumes one byte past its start, so a shorter stretch inside can
// still go. With limit 200, "<a href=x>" (10), 182 bytes and "<a>c</a>" (8) make 200 and stay,
// then the inner 8 go; with 181 bytes the total is 199 and all of it goes. In A1 A1 "|xx|" with
// limit 3, the stretch from byte 0 is not short enough, but from byte 1 A1 and "|" make 2 bytes
// and go, leaving A1 "xx|".
const BetweenCase BetweenCases[] = {
    {"script without limit", "<script", "</script>", "<script>a</script>b", 0, "b"},
    {"markers in any case", "<script", "</script>", "<SCRIPT>a</Script>b", 0, "b"},
    {"stretches do not nest", "<script", "</script>", "<script>a<script>b</script>c</script>", 0,
     "c</script>"},
    {"start marker without end marker", "<script", "</script>", "a<script>b<script>c", 0,
     "a<script>b<script>c"},
    {"every stretch goes", "<", ">", "<a>x<b>y<c>", 0, "xy"},
    {"stretch of 299 bytes under the limit 300", "<", ">", "x<" + Repeat('a', 297) + ">y", 300,
     "xy"},
    {"stretch of 300 bytes at the limit 300 stays", "<", ">", "x<" + Repeat('a', 298) + ">y", 300,
     "x<" + Repeat('a', 298) + ">y"},
    {"short link inside a long one goes alone", "<a", "</a>",
     "<a href=x>" + Repeat('b', 200) + "<a>c</a>d", 200, "<a href=x>" + Repeat('b', 200) + "d"},
    // The outer stretch runs from "<a href=x>" through the only "</a>": 200 bytes stay.
    {"link of exactly 200 bytes stays, the short link inside it goes", "<a", "</a>",
     "<a href=x>" + Repeat('b', 182) + "<a>c</a>d", 200, "<a href=x>" + Repeat('b', 182) + "d"},
    {"link of 199 bytes goes whole with the link inside it", "<a", "</a>",
     "<a href=x>" + Repeat('b', 181) + "<a>c</a>d", 200, "d"},
    {"onClick value goes whole", "onClick=\"", "\"", "a onclick=\"f()\" b", 0, "a  b"},
    {"quoted javascript goes whole", "\"javascript:", "\"", "<a href=\"javascript:void(0)\">", 0,
     "<a href=>"},
    {"end marker only after the whole start marker", "ab", "ba", "aba", 0, "aba"},
    {"end marker right after the start marker", "ab", "ba", "abba", 0, ""},
    {"empty text", "<", ">", "", 0, ""},
    {"empty start marker", "", ">", "a>b", 0, "a>b"},
    {"empty end marker", "<", "", "a<b", 0, "a<b"},
    {"negative limit removes nothing", "<", ">", "<a>b", -1, "<a>b"},
    {"limit 1 removes nothing", "<", ">", "<>b", 1, "<>b"},
    {"limit 3 removes a stretch of 2", "<", ">", "<>b<a>", 3, "b<a>"},
    {"lone lead byte at the end", "<", ">", "<a>\xD6", 0, "\xD6"},
    {"start marker before a lone lead byte", "<", ">", "a<\xD6", 0, "a<\xD6"},
    // 億 is 83 7C and holds a "|".
    {"bar inside 億 is no marker", "|", "|", "\x83\x7Cx|y|z", 0, "\x83\x7Cxz"},
    {"end marker hidden in a trail byte", "<", ">", "<a\x81\x3Ex>c", 0, "c"},
    {"CR LF runs inside a stretch", "<", ">", "<\r\n\r\n>x\r\n", 0, "x\r\n"},
    {"ideographic spaces around a tag", "<", ">", "\xA1\xA1<b>\xA1\xA1", 0, "\xA1\xA1\xA1\xA1"},
    {"start marker hidden in a trail byte", "<", ">", "\xB0<a>", 0, "\xB0<a>"},
    // A kept stretch restarts the search at s + 1, taken as a character start even when it is
    // the second byte of A1 A1.
    {"restart after a kept stretch reads a second byte as a start", "\xA1", "|", "\xA1\xA1|xx|", 3,
     "\xA1xx|"},
    {"largest limit acts as no limit", "<", ">", "<a>b", std::numeric_limits<BytePos>::max(), "b"},
    {"smallest limit removes nothing", "<", ">", "<a>b", std::numeric_limits<BytePos>::min(),
     "<a>b"},
};

// Arguments go in the order start marker, end marker, text, limit. The first three have the same
// type, so a mix-up would compile.
TEST_P(RangesTest, DeleteBetweenRemovesStretches) {
  for (const BetweenCase& c : BetweenCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().deleteBetween(c.startMark, c.endMark, c.text, c.maxLen), c.expected);
  }
}

// mode 1 trims str before a line break and mode 0 trims it after one. Any other value trims
// nothing, but the halving of break runs still takes place.
struct EdgeCase {
  const char* why;
  std::string str;
  std::string text;
  int mode;
  std::string expected;
};

// An edge needs a real break beside it, so mode 0 leaves the start of the first line alone and
// mode 1 the end of a last line without CR LF. Copies go whole, from the break outwards: "a>>>"
// loses one ">>" and keeps ">". Characters are paired from the left, so in "x", B0 and 40 bytes A1
// the 41 high bytes leave one over, which takes the CR as its second byte and hides the break. In
// the last case 34 bytes FF lose five copies of six and keep 4, and 26 lose four and keep 2.
const EdgeCase EdgeCases[] = {
    {"spaces at a line end", " ", "ab   \r\ncd", 1, "ab\r\ncd"},
    {"last line without a break keeps its space", " ", "ab\r\ncd ", 1, "ab\r\ncd "},
    {"Str at the very start before a break", " ", " \r\nx", 1, "\r\nx"},
    {"restart below 1 searches from 1 again", " ", "  \r\nx", 1, "\r\nx"},
    {"two-byte Str repeated from the very start", ">>", ">>>>\r\nx", 1, "\r\nx"},
    {"first line keeps its leading space", " ", " a\r\n  b", 0, " a\r\nb"},
    {"three breaks become two without Str, mode 0", "x", "a\r\n\r\n\r\nb", 0, "a\r\n\r\nb"},
    {"three breaks become two without Str, mode 1", "x", "a\r\n\r\n\r\nb", 1, "a\r\n\r\nb"},
    {"Str in any letter case", "ab", "xAB\r\ny", 1, "x\r\ny"},
    {"empty text", " ", "", 1, ""},
    {"empty text, mode 0", " ", "", 0, ""},
    {"empty Str only collapses", "", "a \r\n\r\n b", 1, "a \r\n b"},
    {"unknown mode only collapses", " ", "a \r\n\r\n b", 2, "a \r\n b"},
    {"lone lead byte at the end, mode 1", " ", "a \r\n\xD6", 1, "a\r\n\xD6"},
    {"lone lead byte at the end, mode 0", " ", "a\r\n \xD6", 0, "a\r\n\xD6"},
    {"lone lead byte as Str at a line end", "\xD6", "a\xD6\r\nb\xD6", 1, "a\r\nb\xD6"},
    // 億 is 83 7C and holds a "|".
    {"bar inside 億 stays", "|", "\x83\x7C\r\nb", 1, "\x83\x7C\r\nb"},
    {"bar after 億 goes", "|", "a\xB0\xA1|\r\nb", 1, "a\xB0\xA1\r\nb"},
    // The restart b - 1 falls on 億's second byte; it goes back to 億's start, so 億 stays whole.
    {"restart after a bar keeps 億 whole", "|", "a\x83\x7C|\r\nb", 1, "a\x83\x7C\r\nb"},
    {"repeated bars after 億 all go", "|", "a\x83\x7C||\r\nb", 1, "a\x83\x7C\r\nb"},
    {"repeated bars at a line end", "|", "a|||\r\nb", 1, "a\r\nb"},
    {"odd run of a two-byte Str", ">>", "a>>>\r\nb", 1, "a>\r\nb"},
    {"repeated ideographic spaces at a line end", "\xA1\xA1", "x\xA1\xA1\xA1\xA1\r\ny", 1,
     "x\r\ny"},
    {"ideographic indentation at line starts", "\xA1\xA1", "\xA1\xA1x\r\n\xA1\xA1\xA1\xA1y", 0,
     "\xA1\xA1x\r\ny"},
    // The restart never splits 啊 (B0 A1): a lone lead byte as Str goes once, 啊 stays.
    {"restart never inside a two-byte character", "\xA1", "\xB0\xA1\xA1\r\n", 1, "\xB0\xA1\r\n"},
    // A long run of 啊 (B0 A1): each restart goes back to 啊's first byte, never to its A1.
    {"restart in a long run of 啊 keeps them whole", "\xA1", Times(AH, 20) + "\xA1\r\n", 1,
     Times(AH, 20) + "\r\n"},
    {"ideographic spaces after 啊 go through a long run", ISP, "x" AH + Times(ISP, 20) + "\r\ny", 1,
     "x" AH "\r\ny"},
    // B0 then 40 bytes A1: the walk pairs the last A1 with the CR, so there is no line end.
    {"odd run of high bytes swallows the line break", ISP, "x\xB0" + Times(ISP, 20) + "\r\ny", 1,
     "x\xB0" + Times(ISP, 20) + "\r\ny"},
    {"break run then spaces at a line start", " ", "a\r\n\r\n\r\n\r\n b", 0, "a\r\n\r\nb"},
    {"space as a trail byte stays", " ", "a\xD6 \r\nb", 1, "a\xD6 \r\nb"},
    {"line start after a swallowed CR", " ", "\xD6\r\n x", 0, "\xD6\r\n x"},
    {"Str holding a line break", "\r\n", "a\r\n\r\nb", 1, "a\r\nb"},
    // Regression: after removals near the text's start, the cached run of high bytes still
    // described the removed bytes, so a later restart took the wrong parity and walked past a
    // copy of Str.
    {"line of ideographic spaces, then a line ending in two", ISP,
     Times(ISP, 4) + "\r\n$\xD6\xD0" ISP ISP "\r\n", 1, "\r\n$\xD6\xD0\r\n"},
    {"stale high-byte run after removals on the line above", std::string(6, '\xFF'),
     "\xFF\xF2\xA1" + Repeat('\xFF', 20) + "\xC9" + Repeat('\xFF', 13) + "\x92" +
         Repeat('\xFF', 34) + "\r\n" ISP "\ra1" + Repeat('\xFF', 26) + "\r\n",
     1,
     "\xFF\xF2\xA1" + Repeat('\xFF', 20) + "\xC9" + Repeat('\xFF', 13) + "\x92" +
         Repeat('\xFF', 4) + "\r\n" ISP "\ra1" + Repeat('\xFF', 2) + "\r\n"},
};

// The string to trim comes before the text, and both have the same type, so swapped arguments
// would compile.
TEST_P(RangesTest, TrimLineEdgeRemovesAtLineEdges) {
  for (const EdgeCase& c : EdgeCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().trimLineEdge(c.str, c.text, c.mode), c.expected);
  }
}

// One call replaces each pair of CR LF by a single one in one pass and does not repeat until none
// is left: 16 breaks become 8, and the second call makes them 4. The text holds no "x", so nothing
// is trimmed and the halving shows alone. The calls use different modes because both must halve.
TEST_P(RangesTest, TrimLineEdgeHalvesBreakRunsOnEveryCall) {
  std::string text = "a";
  for (int i = 0; i < 16; ++i) text += "\r\n";
  text += "b";
  const std::string once = Engine().trimLineEdge("x", text, 0);
  EXPECT_EQ(once, "a\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nb");
  EXPECT_EQ(Engine().trimLineEdge("x", once, 1), "a\r\n\r\n\r\n\r\nb");
}

// expected keeps the final separator, so a file name can be appended to it directly.
struct DirCase {
  const char* why;
  std::string path;
  std::string expected;
};

// The result runs through the last "/". Without one it is the first byte, even if that splits a
// two-byte character: A1 A1 gives a lone A1. Unlike the marker searches above, this one looks at
// single bytes, so the "/" after 81 counts as a separator. For valid GBK text the two ways agree,
// since second bytes there start at 40 and "/" is 2F.
const DirCase DirCases[] = {
    {"full path", "/home/docs/page.htm", "/home/docs/"},
    {"path ending in a separator", "/home/docs/", "/home/docs/"},
    {"no separator gives the first byte", "page.htm", "p"},
    {"empty path", "", ""},
    {"GBK folder name", "/\xD6\xD0\xCE\xC4/a.htm", "/\xD6\xD0\xCE\xC4/"},
    {"lone lead byte at the end", "a/\xD6", "a/"},
    {"the walk is bytewise", "x\x81/y", "x\x81/"},
    {"ideographic space, no separator", "\xA1\xA1", "\xA1"},
    {"line breaks in a name", "a\r\n/b", "a\r\n/"},
    {"backslash is no separator here", "C:\\docs\\page.htm", "C"},
    {"億 holds no separator", "\x83\x7C", "\x83"},
};

// The empty path matters here, as there is no first byte to fall back on and the result must be
// empty.
TEST_P(RangesTest, ExtractDirPartCutsAtTheLastSeparator) {
  for (const DirCase& c : DirCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().extractDirPart(c.path), c.expected);
  }
}

}  // namespace
}  // namespace karvolin::testing
