// SmartParagraphs: which line breaks stay, with the program's marks and with others.
#include <string>
#include <vector>

#include "engine/EngineImpls.h"

namespace karvolin::testing {
namespace {

// Pins down which CR LF pairs survive when wrapped lines are joined into paragraphs. With the
// program's marks, a break stays when its line is shorter than the minimum or ends in a wide or
// narrow mark; otherwise it is removed and nothing is put in its place. Cases() builds the table
// from the program's own marks and minimum, varying them in some rows, and the one parameterized
// test runs each row through Engine().
KARVOLIN_ENGINE_SUITE(SmartParagraphsTest);

// The count must not be negative: the cast would turn it into an enormous size.
std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

using Marks = std::vector<std::string>;

// The marks and the minimum are held per row, so a row can switch off or replace one rule while
// the others stay as the program has them.
struct ParagraphCase {
  const char* why;
  std::string text;
  // Compared with the two bytes before the break, so entries of another length never match. The
  // list also controls the length rule: if it is empty, short lines are no longer kept, while even
  // a useless entry such as "x" keeps the rule on.
  Marks wide;
  // Compared with the single byte before the break, without regard to characters: the second byte
  // of 81 3F counts as "?".
  Marks narrow;
  // A line of exactly this many bytes joins and one byte less keeps its break. With 0 or a
  // negative value no line is too short, and only the marks decide.
  int minParagraphBytes;
  std::string expected;
};

// Fifty bytes are above the program's minimum, which the rows of 39 and 40 bytes place at 40, so a
// break after this text depends on the marks alone.
const std::string X50 = Repeat('x', 50);

// A function and not a global table, so the program's marks are fetched while the test runs and do
// not depend on the initialization order of globals in other source files.
std::vector<ParagraphCase> Cases() {
  const Marks& w = ProgramWideMarks();
  const Marks& n = ProgramNarrowMarks();
  const int min = ProgramMinParagraphBytes;
  // Runs of breaks come out as if each pair first became one: four after X50 make two, the first
  // goes because its line is long, and the second stays because its line is empty. For breaks at
  // position 1 or 2 the compared bytes begin at byte 1, as there is nothing before it, and so
  // reach into the break itself: "a", CR for a break at 2.
  return {
      {"empty text", "", w, n, min, ""},
      {"no line breaks", "abc", w, n, min, "abc"},
      {"long lines join, the short last line ends the paragraph",
       Repeat('a', 60) + "\r\n" + Repeat('b', 60) + "\r\n" + Repeat('c', 10) + "\r\n", w, n, min,
       Repeat('a', 60) + Repeat('b', 60) + Repeat('c', 10) + "\r\n"},
      {"a line of exactly the minimum joins", Repeat('x', 40) + "\r\ny", w, n, min,
       Repeat('x', 40) + "y"},
      {"a line one byte shorter keeps its break", Repeat('x', 39) + "\r\ny", w, n, min,
       Repeat('x', 39) + "\r\ny"},
      {"a line ending in 。 keeps its break", X50 + "\xA1\xA3\r\ny", w, n, min,
       X50 + "\xA1\xA3\r\ny"},
      {"a line ending in . keeps its break", X50 + ".\r\ny", w, n, min, X50 + ".\r\ny"},
      {"Latin words join without a space", X50 + " word\r\nnext", w, n, min, X50 + " wordnext"},
      {"one empty line between long lines: joined", X50 + "\r\n\r\n" + X50, w, n, min, X50 + X50},
      {"two empty lines between long lines: two lines, no blank", X50 + "\r\n\r\n\r\n" + X50, w, n,
       min, X50 + "\r\n" + X50},
      {"a break at the start stays by the length rule", "\r\n" + X50, w, n, min, "\r\n" + X50},
      {"empty WideMarks: no length rule, a leading break goes", "\r\nab\r\ncd.\r\nef", Marks{}, n,
       min, "abcd.\r\nef"},
      {"a trail byte 5D counts as ]", X50 + "\xA1\x5D\r\ny", w, n, min, X50 + "\xA1\x5D\r\ny"},
      {"a trail byte 7D counts as }", X50 + "\x81\x7D\r\ny", w, n, min, X50 + "\x81\x7D\r\ny"},
      {"a CR swallowed by a lead byte: one line on both sides", X50 + "\xD6\r\n" + X50 + "\r\nz", w,
       n, min, X50 + "\xD6\r\n" + X50 + "z"},
      // The swallowed CR LF counts in the length: 20 + 3 + 17 bytes reach the minimum of 40.
      {"a swallowed break counts in the length of the joined line",
       Repeat('x', 20) + "\xD6\r\n" + Repeat('y', 17) + "\r\nz", w, n, min,
       Repeat('x', 20) + "\xD6\r\n" + Repeat('y', 17) + "z"},
      {"a swallowed break: one byte less keeps the next break",
       Repeat('x', 20) + "\xD6\r\n" + Repeat('y', 16) + "\r\nz", w, n, min,
       Repeat('x', 20) + "\xD6\r\n" + Repeat('y', 16) + "\r\nz"},
      {"a final break that goes", X50 + "\r\n", w, n, min, X50},
      {"length is the line's own, never the paragraph's", X50 + "\r\n" + Repeat('y', 30) + "\r\nz",
       w, n, min, X50 + Repeat('y', 30) + "\r\nz"},
      {"short lines keep their breaks", Repeat('x', 30) + "\r\n" + Repeat('y', 30) + "\r\nz", w, n,
       min, Repeat('x', 30) + "\r\n" + Repeat('y', 30) + "\r\nz"},
      {"CR LF run of four", X50 + "\r\n\r\n\r\n\r\ny", w, n, min, X50 + "\r\ny"},
      {"lone lead byte at the end", X50 + "\r\n\xD6", w, n, min, X50 + "\xD6"},
      // 81 3F holds a "?".
      {"a trail byte 3F counts as ?", X50 + "\x81\x3F\r\ny", w, n, min, X50 + "\x81\x3F\r\ny"},
      // 億 is 83 7C; "|" is no mark of the program.
      {"億 at a line end joins", X50 + "\x83\x7C\r\ny", w, n, min, X50 + "\x83\x7Cy"},
      {"ideographic indentation joins", "\xA1\xA1\xA1\xA1" + X50 + "\r\n\xA1\xA1\xA1\xA1y", w, n,
       min, "\xA1\xA1\xA1\xA1" + X50 + "\xA1\xA1\xA1\xA1y"},
      {"minimum 0: a break at 2 is judged on its bytes", "a\r\nb", w, n, 0, "ab"},
      {"a break at 2 compares the line's byte and the CR", "a\r\nb", {"a\r"}, Marks{}, 0, "a\r\nb"},
      {"a break at 1 compares CR LF as wide bytes", "\r\nab", {"\r\n"}, Marks{}, 0, "\r\nab"},
      {"a break at 1 compares CR as narrow byte", "\r\nab", w, {"\r"}, 0, "\r\nab"},
      {"a wide entry of three bytes never matches",
       X50 + "\xA1\xA3\r\ny",
       {"\xA1\xA3\xA1"},
       n,
       min,
       X50 + "\xA1\xA3y"},
      {"wide entries of the wrong length still bring the length rule",
       "ab\r\ncd",
       {"x"},
       Marks{},
       min,
       "ab\r\ncd"},
      {"a narrow entry of two bytes never matches", X50 + "..\r\ny", w, {".."}, min, X50 + "..y"},
      {"a negative minimum keeps no short line", "\r\nx", w, n, -1, "x"},
      {"a minimum above every line keeps every break", X50 + "\r\n" + X50 + "\r\n", w, n, 100,
       X50 + "\r\n" + X50 + "\r\n"},
      {"marks compare exactly, not folded", X50 + "a\r\ny", w, {"A"}, min, X50 + "ay"},
  };
}

// Each row compares the whole output, so a break wrongly kept, a break wrongly dropped and an
// added space all fail.
TEST_P(SmartParagraphsTest, KeepsBreaksAfterMarksAndShortLines) {
  // The loop keeps the returned vector alive until it ends, so the reference to each row stays
  // valid.
  for (const ParagraphCase& c : Cases()) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(Engine().smartParagraphs(c.text, c.wide, c.narrow, c.minParagraphBytes), c.expected);
  }
}

}  // namespace
}  // namespace karvolin::testing
