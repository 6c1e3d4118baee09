// DeleteUselessInfo: labels, bars, arrows, spaces, leading breaks and dot, collapses.
#include <string>

#include "engine/EngineImpls.h"

namespace karvolin::testing {
namespace {

// The TEST_P at the end of the file names this suite, so the suite has to be declared before it.
KARVOLIN_ENGINE_SUITE(DeleteUselessInfoTest);

// The labels are macros because the rows join them to neighbouring literals at compile time. A hex
// escape takes in every hex digit that follows it, but literals are joined after their escapes are
// read, so REPOST "b" keeps the b as a letter. Written as one literal, the escape would run on
// into it.
#define REPOST "\xD7\xAA\xD7\xD4"          // 转自
#define AUTHOR "\xD7\xF7\xD5\xDF\xA3\xBA"  // 作者：
#define ISP "\xA1\xA1"                     // 　 ideographic space
#define DOT "\xA1\xA4"                     // ·

// Builds n CR LF pairs, and an empty string for 0. The table asks for 64, 256 and 1024 breaks and
// for one more of each. Folding each pair of breaks into one takes n to half of n, rounded up: six
// such passes bring 64 to 1, but take 65 through 33, 17, 9, 5 and 3 to 2, which is one blank line.
std::string Breaks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

// The rows fill these fields by position. The last three have the same type, so two swapped values
// would still compile.
struct CleanCase {
  const char* why;
  std::string text;
  std::string options;
  std::string expected;
};

// Several rows turn on how bytes pair up in a walk from the start of the text. In B0 A1 40 the B0
// takes A1 as its second byte, so the 40 stands alone and nothing goes; in x A1 40 y the A1 opens
// a character and the pair goes. Likewise a D6 before CR LF takes the CR, and the bare LF left
// over is no line break.
const CleanCase CleanCases[] = {
    {"empty text", "", "[DelLnSP]", ""},
    {"only line breaks", "\r\n\r\n\r\n", "", ""},
    {"repost label at the start of the text stays, later ones go", REPOST "x\r\n" REPOST REPOST "y",
     "", REPOST "x\r\ny"},
    {"repost label at a line end stays", "a" REPOST "\r\nb", "", "a" REPOST "\r\nb"},
    {"author label alone on a line goes with the line", "a\r\n" AUTHOR "\r\nb", "", "a\r\nb"},
    {"author label before a name stays", AUTHOR "\xD5\xC5\r\nb", "", AUTHOR "\xD5\xC5\r\nb"},
    // The steps run in their order: each row would come out otherwise in another order.
    {"A1 40 goes before the repost label is looked for", "a\r\n\xA1\x40" REPOST "b", "", "a\r\nb"},
    {"author label goes before the bar", "a|" AUTHOR "\r\nb", "", "a\r\nb"},
    {"arrows before a trailing space stay", "a>> \r\nb", "", "a>>\r\nb"},
    {"[DelLnSP]: tabs go before leading spaces are removed", "a\r\n\t b", "[DelLnSP]", "a\r\nb"},
    {"[DelLnSP]: tabs go after the line-end spaces", "a \t\r\nb", "[DelLnSP]", "a \r\nb"},
    {"the last collapse comes after the dot goes", DOT "\r\n \r\nx", "[DelAllSP]", "\r\nx"},
    {"arrows then bar: both go", "a>>|\r\nb", "", "a\r\nb"},
    {"bar then arrows: the bar stays", "a|>>\r\nb", "", "a|\r\nb"},
    {"several bars go", "a|||\r\nb", "", "a\r\nb"},
    {"several arrows go", "a>>>>\r\nb", "", "a\r\nb"},
    {"an odd arrow stays", "a>>>\r\nb", "", "a>\r\nb"},
    {"space before an ideographic space at a line end stays", "a " ISP "\r\nb", "", "a \r\nb"},
    {"ideographic space before a space at a line end: both go", "a" ISP " \r\nb", "", "a\r\nb"},
    {"line start: ideographic space then space leaves the space", "a\r\n" ISP " b", "[DelLnSP]",
     "a\r\n b"},
    {"line start: space then ideographic space leaves nothing", "a\r\n " ISP "b", "[DelLnSP]",
     "a\r\nb"},
    {"[DelLnSP] deletes every tab", "a\tb\r\n\tc", "[DelLnSP]", "ab\r\nc"},
    {"no token keeps tabs and leading spaces", "a\r\n\t b", "", "a\r\n\t b"},
    {"no token keeps leading ideographic spaces", "a\r\n" ISP "b", "", "a\r\n" ISP "b"},
    {"[DelAllSP] deletes every space kind", "a b\t" ISP "c\r\n d", "[DelAllSP]", "abc\r\nd"},
    {"both tokens act as [DelAllSP]", "a b\t" ISP "c\r\n d", "[DelLnSP][Link][DelAllSP]",
     "abc\r\nd"},
    {"tokens are case-sensitive", "a\r\n b", "[dellnsp][DELALLSP]", "a\r\n b"},
    {"a dot before a break leaves the break", DOT "\r\nx", "", "\r\nx"},
    {"one of two dots goes", DOT DOT "x", "", DOT "x"},
    {"breaks then a dot all go", "\r\n\r\n" DOT "x", "", "x"},
    {"A1 40 goes where A1 starts a character", "x\xA1\x40y", "", "xy"},
    {"A1 40 across two characters stays", "\xB0\xA1\x40", "", "\xB0\xA1\x40"},
    {"lone lead byte at the end", "a\xD6", "[DelLnSP]", "a\xD6"},
    {"a space that is a second byte stays under [DelAllSP]", "\xB0 x", "[DelAllSP]", "\xB0 x"},
    {"bar and space before a lone lead byte", "a |\r\n\xD6", "", "a\r\n\xD6"},
    // 億 is 83 7C and holds a "|".
    {"bar inside 億 stays", "a\x83\x7C\r\nb", "", "a\x83\x7C\r\nb"},
    {"bar after 啊 goes", "a\xB0\xA1|\r\nb", "", "a\xB0\xA1\r\nb"},
    // Regression: the line-end restart fell on 億's second byte, a "|", and deleted it,
    // leaving a lone lead byte that then swallowed the line break.
    {"bar after 億 leaves 億 whole", "a\x83\x7C|\r\nb", "", "a\x83\x7C\r\nb"},
    {"first line keeps its ideographic indentation", ISP ISP "a\r\n\r\n" ISP ISP "b", "[DelLnSP]",
     ISP ISP "a\r\nb"},
    {"break swallowed by a lead byte is never collapsed", "\xD6\r\n\r\nx", "", "\xD6\r\n\r\nx"},
    {"64 breaks become one under [DelAllSP]", "a" + Breaks(64) + "b", "[DelAllSP]", "a\r\nb"},
    {"65 breaks leave a blank line under [DelAllSP]", "a" + Breaks(65) + "b", "[DelAllSP]",
     "a\r\n\r\nb"},
    {"256 breaks become one without tokens", "a" + Breaks(256) + "b", "", "a\r\nb"},
    {"257 breaks leave a blank line without tokens", "a" + Breaks(257) + "b", "", "a\r\n\r\nb"},
    {"1024 breaks become one under [DelLnSP]", "a" + Breaks(1024) + "b", "[DelLnSP]", "a\r\nb"},
    {"1025 breaks leave a blank line under [DelLnSP]", "a" + Breaks(1025) + "b", "[DelLnSP]",
     "a\r\n\r\nb"},
    {"space-only lines under [DelAllSP] leave one blank line", "a\r\n  \r\n  \r\nb", "[DelAllSP]",
     "a\r\n\r\nb"},
    {"space-only lines without [DelAllSP] fold away", "a\r\n  \r\n  \r\nb", "", "a\r\nb"},
    // Regression: the line-end trim kept a stale run of high bytes across its removals, so
    // the second line kept one ideographic space.
    {"line of ideographic spaces, then a line ending in two",
     ISP ISP ISP ISP "\r\n$\xD6\xD0" ISP ISP "\r\n", "[DelLnSP][Link]", "$\xD6\xD0\r\n"},
};

TEST_P(DeleteUselessInfoTest, CleansInTenSteps) {
  // EXPECT_EQ does not end the test, so the rows after a failing one still run.
  for (const CleanCase& c : CleanCases) {
    // The trace lasts until the end of the loop body, so a failure carries the description of its
    // own row and not those of earlier rows.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().deleteUselessInfo(c.text, c.options), c.expected);
  }
}

}  // namespace
}  // namespace karvolin::testing
