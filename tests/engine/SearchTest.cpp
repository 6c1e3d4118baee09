// The character walk (FindExact, FindNoCase, FindNoCaseFrom) and ReplaceAll.
#include <limits>
#include <string>

#include "engine/EngineImpls.h"

namespace karvolin::testing {
namespace {

// Checks searching and replacing in text where a byte of 0x80 or above takes the byte after it
// into the same character, so a match counts only where the walk from the start position begins a
// character. Two tables pair inputs with expected results, and the parameterized tests run every
// row through the search or replace methods of Engine(). Positions are 1-based byte offsets and 0
// means no match. CopyBytes is tested apart from the engine, as a plain function.
KARVOLIN_ENGINE_SUITE(SearchTest);

// The engine takes lengths as BytePos while size() is unsigned, so the conversion is made once
// here and the calls below need no casts.
BytePos Len(const std::string& s) {
  return static_cast<BytePos>(s.size());
}

// Builds long runs for the alignment cases. A count of zero or less skips the loop and gives an
// empty string.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// 億 is 83 7C: its second byte looks like "|".
const std::string Yi = "\x83\x7C";

// One search with two expected results, because exact and folded comparison may disagree on the
// same input: "<br>" in "x<BR>" gives 0 exactly and 2 folded.
struct FindCase {
  const char* why;
  std::string text;
  std::string pattern;
  // Values below 1 count as 1. The position is taken as a character start even when it falls on a
  // second byte, so the same text can give different matches from neighbouring starts.
  BytePos start;
  BytePos exact;   // FindExact
  BytePos folded;  // FindNoCase and FindNoCaseFrom
};

// The last possible candidate is text length - pattern length + 1: for "bc" in "abc" that is 2, so
// start 3 finds nothing. In the long runs parity decides. After x, 32 bytes A1 fill positions 2 to
// 33 in pairs and the bar at 34 stands alone; with 33 bytes the last A1, at 34, pairs with the bar
// at 35 and hides it. Starting at 3 in the run of 32 shifts the pairs by one, so A1 and the bar
// form a character at 33.
const FindCase FindCases[] = {
    {"empty text", "", "a", 1, 0, 0},
    {"pattern longer than text", "abc", "abcd", 1, 0, 0},
    {"start equal to Last tests one candidate", "abc", "c", 3, 3, 3},
    {"start equal to Last, no match there", "abc", "b", 3, 0, 0},
    {"start beyond Last", "abc", "bc", 3, 0, 0},
    {"start below 1 counts as 1", "abc", "a", 0, 1, 1},
    {"negative start counts as 1", "abc", "a", -5, 1, 1},
    {"empty pattern finds nothing", "abc", "", 1, 0, 0},
    // 中文 is D6 D0 CE C4; 形 is D0 CE, standing across the two characters.
    {"no match on a second byte", "\xD6\xD0\xCE\xC4", "\xD0\xCE", 1, 0, 0},
    {"start taken as a character start", "\xD6\xD0\xCE\xC4", "\xD0\xCE", 2, 2, 2},
    {"misaligned start steps over 文", "\xD6\xD0\xCE\xC4", "\xCE\xC4", 2, 0, 0},
    {"aligned start finds 文", "\xD6\xD0\xCE\xC4", "\xCE\xC4", 1, 3, 3},
    {"one-byte character after 中", "\xD6\xD0x", "x", 1, 3, 3},
    {"a after 中 (D6 D0 61) is found at 3",
     "\xD6\xD0"
     "a",
     "a", 1, 3, 3},
    {"failed candidate steps by its own width", "aa\xD6\xD0", "a\xD6\xD0", 1, 2, 2},
    {"two-byte candidate steps by 2", "\xD6\xD0\xD6\xD1", "\xD6\xD1", 1, 3, 3},
    {"<br> in upper case", "x<BR>", "<br>", 1, 0, 2},
    {"<br> in mixed case", "<Br>", "<br>", 1, 0, 1},
    {"{ is no letter", "x[", "x{", 1, 0, 0},
    {"| does not fold onto backslash", "\\", "|", 1, 0, 0},
    {"~ does not fold onto ^", "^", "~", 1, 0, 0},
    {"@ does not fold onto `", "`", "@", 1, 0, 0},
    {"folding is bytewise, second bytes too", "\x81\x41", "\x81\x61", 1, 0, 1},
    {"trail letter is not a character start", "\xD6\x61", "A", 1, 0, 0},
    {"trail letter found from a misaligned start", "\xD6\x61", "A", 2, 0, 2},
    {"lone lead byte at the end", "ab\xD6", "\xD6", 1, 3, 3},
    {"lone lead after 啊 is aligned", "\xB0\xA1\xD6", "\xD6", 1, 3, 3},
    {"bytes A1 D6 straddle two characters", "\xB0\xA1\xD6", "\xA1\xD6", 1, 0, 0},
    // 億 is 83 7C: its second byte looks like "|".
    {"億 hides a bar", "\x83\x7C", "|", 1, 0, 0},
    {"bar after 億", "\x83\x7C|", "|", 1, 3, 3},
    {"bar as the pattern's second byte", "\x83\x7Cx|", "x|", 1, 3, 3},
    {"0x80 starts a character", "\x80x", "x", 1, 0, 0},
    {"0xFF starts a character", "\xFFxy", "x", 1, 0, 0},
    {"0xFF then y", "\xFFxy", "y", 1, 3, 3},
    {"first CR LF of a run", "a\r\n\r\nb", "\r\n", 1, 2, 2},
    {"second CR LF of a run", "a\r\n\r\nb", "\r\n", 3, 4, 4},
    {"double break in a run of three", "\r\n\r\n\r\n", "\r\n\r\n", 2, 3, 3},
    {"CR swallowed by a lead byte", "\xD6\r\n", "\r\n", 1, 0, 0},
    {"CR after a complete character", "\xD6\xD0\r\n", "\r\n", 1, 3, 3},
    // 　 is A1 A1; 啊 is B0 A1.
    {"ideographic space at the start", "\xA1\xA1\xA1\xA1x", "\xA1\xA1", 1, 1, 1},
    {"ideographic space from a misaligned start", "\xA1\xA1\xA1\xA1x", "\xA1\xA1", 2, 2, 2},
    {"ideographic space after 啊", "\xB0\xA1\xA1\xA1", "\xA1\xA1", 1, 3, 3},
    {"pattern equal to text", "\xA1\xA1", "\xA1\xA1", 1, 1, 1},
    {"last byte differs", "abcabd", "abd", 1, 4, 4},
    // Runs longer than the scanner's blocks: the walk's alignment decides across all of them.
    {"bar after twenty 億", Times(Yi, 20) + "|", "|", 1, 41, 41},
    {"a lead byte before twenty 億 lands the walk on a bar", "\xA1" + Times(Yi, 20) + "|", "|", 1,
     3, 3},
    {"odd run of 33 bytes A1 swallows the bar", "x" + Times("\xA1", 33) + "|", "|", 1, 0, 0},
    {"even run of 32 bytes A1 leaves the bar", "x" + Times("\xA1", 32) + "|", "|", 1, 34, 34},
    {"long run walked from an even start", "x" + Times("\xA1", 32) + "|", "\xA1|", 2, 0, 0},
    {"long run walked from an odd start", "x" + Times("\xA1", 32) + "|", "\xA1|", 3, 33, 33},
    {"largest start", "abc", "a", std::numeric_limits<BytePos>::max(), 0, 0},
    {"smallest start counts as 1", "abc", "a", std::numeric_limits<BytePos>::min(), 1, 1},
};

// All three searches run on every row, so a change to the character walk in one of them shows up
// as a difference from the others.
TEST_P(SearchTest, FindFamilyWalksCharacters) {
  // The rows share the same expectation lines, so the trace is what names the failing one. EXPECT
  // rather than ASSERT lets the remaining rows run after a failure.
  for (const FindCase& c : FindCases) {
    SCOPED_TRACE(c.why);
    // Both pointers come first, then both lengths in the same order, then the start. Swapping the
    // lengths would still compile, as they have the same type.
    EXPECT_EQ(
        Engine().findExact(c.text.data(), c.pattern.data(), Len(c.text), Len(c.pattern), c.start),
        c.exact);
    // Folding covers only the letters: "{" must not match "[" although the two differ by the same
    // bit as a letter's two cases. It does apply to second bytes, so 81 61 matches 81 41.
    EXPECT_EQ(
        Engine().findNoCase(c.text.data(), c.pattern.data(), Len(c.text), Len(c.pattern), c.start),
        c.folded);
    // This form takes whole strings and no lengths. It shares the folded column, which holds it to
    // the same answers as findNoCase.
    EXPECT_EQ(Engine().findNoCaseFrom(c.text, c.pattern, c.start), c.folded);
  }
}

// The other tests pass full string lengths; this one passes shorter ones, to show that the lengths
// and not the terminating null decide where text and pattern end.
TEST_P(SearchTest, ExplicitLengthsBoundTheBuffers) {
  // Only the first SourceLen bytes are text: the match beyond them does not count.
  const std::string buffer = "abcX";
  // X is byte 4 and the text is declared 3 bytes long, so it must stay unseen.
  EXPECT_EQ(Engine().findExact(buffer.data(), "X", 3, 1, 1), 0);
  // The folded search has to respect the same bound: x would match the X at 4 if that byte were
  // read as text.
  EXPECT_EQ(Engine().findNoCase(buffer.data(), "x", 3, 1, 1), 0);
  // With all 4 bytes declared, a match that ends on the very last byte counts. It starts at 4 - 2
  // + 1 = 3.
  EXPECT_EQ(Engine().findExact(buffer.data(), "cX", 4, 1, 1), 3);
  // A pattern length of 0 makes the pattern empty whatever its pointer holds, and an empty pattern
  // finds nothing.
  EXPECT_EQ(Engine().findExact(buffer.data(), "c", 4, 0, 1), 0);
}

// One replacement in the order in which replaceAll takes its arguments.
struct ReplaceCase {
  const char* why;
  std::string find;
  std::string with;
  std::string source;
  // Has no effect when the replacement is empty: a deletion compares exactly even if this is
  // false, so deleting "AB" from "abAB" leaves "ab".
  bool caseSensitive;
  std::string expected;
};

// The search resumes right after each match in the source and never looks at inserted bytes. Five
// CR LF with two becoming one therefore give two replacements and one break left over, three in
// all, and not a single break. Character alignment holds here too: in "a", D6, CR, LF the lead
// byte takes the CR, so that CR LF is not replaced.
const ReplaceCase ReplaceCases[] = {
    {"case-insensitive replacement", "AB", "x", "abAB", false, "xx"},
    {"case-sensitive replacement", "AB", "x", "abAB", true, "abx"},
    {"deletion always compares exactly", "AB", "", "abAB", false, "ab"},
    {"three breaks become two", "\r\n\r\n", "\r\n", "\r\n\r\n\r\n", false, "\r\n\r\n"},
    {"four breaks become two", "\r\n\r\n", "\r\n", "\r\n\r\n\r\n\r\n", false, "\r\n\r\n"},
    {"five breaks become three", "\r\n\r\n", "\r\n", "\r\n\r\n\r\n\r\n\r\n", false, "\r\n\r\n\r\n"},
    {"matches do not overlap", "aa", "b", "aaa", false, "ba"},
    {"inserted bytes are not searched again", "a", "aa", "a", false, "aa"},
    {"longer replacement, any case", "<br>", "\r\n", "a<BR>b<br>", false, "a\r\nb\r\n"},
    {"empty source", "a", "b", "", false, ""},
    {"empty find leaves the source", "", "x", "abc", false, "abc"},
    {"no match gives a copy", "q", "x", "abc", true, "abc"},
    {"lone lead byte at the end", "\xD6", "x", "a\xD6", true, "ax"},
    {"search restarts right after a match", "\xD6", "x", "\xD6\xD6", true, "xx"},
    {"億 keeps its second byte", "|", "", "\x83\x7C|", false, "\x83\x7C"},
    {"億 is not a bar in any case", "|", "!", "\x83\x7C|\x83\x7C", false, "\x83\x7C!\x83\x7C"},
    {"ideographic space after 啊", "\xA1\xA1", "", "\xB0\xA1\xA1\xA1x", false, "\xB0\xA1x"},
    {"ideographic indentation goes", "\xA1\xA1", "", "\xA1\xA1\xA1\xA1x\r\n\xA1\xA1\xA1\xA1y", true,
     "x\r\ny"},
    {"folded trail byte", "\x81\x61", "X", "\x81\x41", false, "X"},
    {"exact trail byte", "\x81\x61", "X", "\x81\x41", true, "\x81\x41"},
    {"folded deletion is exact", "\x81\x61", "", "\x81\x41", false, "\x81\x41"},
    {"CR swallowed by a lead byte", "\r\n", "|", "a\xD6\r\nb\r\n", false, "a\xD6\r\nb|"},
    {"replacement holding the find string", "ab", "abab", "abab", false, "abababab"},
    {"bars after a long run of 億 go, 億 stays whole", "|", "", Times(Yi + "|", 20), false,
     Times(Yi, 20)},
    // 33 bytes A1 after x: sixteen ideographic spaces, then A1 y is one character.
    {"odd run of A1 keeps its last byte", "\xA1\xA1", "", "x" + Times("\xA1", 33) + "y", true,
     "x\xA1y"},
};

// A result that still contains the find string is correct here: "ab" to "abab" must end after one
// pass, where repeating until nothing matches would never finish.
TEST_P(SearchTest, ReplaceAllIsOnePass) {
  for (const ReplaceCase& c : ReplaceCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().replaceAll(c.find, c.with, c.source, c.caseSensitive), c.expected);
  }
}

// Needs no engine parameter, hence TEST and not TEST_P.
TEST(CopyBytesTest, CopiesFrontToBackAndNothingBelowOne) {
  const std::string src = "\xD6\xD0\r\n\x83\x7C";  // 中 CR LF 億
  // The counts cover negative, zero, a cut between CR and LF, and the full 6 bytes. None may
  // exceed 6, the size of both buffers.
  for (const BytePos count : {BytePos{-1}, BytePos{0}, BytePos{3}, BytePos{6}}) {
    SCOPED_TRACE(count);
    // The filler x does not occur in the source, so a byte written beyond the count would show.
    std::string dst(6, 'x');
    CopyBytes(src.data(), dst.data(), count);
    // A negative count has to become 0 before the cast, as it would otherwise turn into a huge
    // unsigned value and break the expected string below.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // For count 3 this expects D6 D0 0D followed by three untouched x.
    EXPECT_EQ(dst, src.substr(0, n) + std::string(6 - n, 'x'));
  }
}

}  // namespace
}  // namespace karvolin::testing
