// RepairParagraphs: paragraphs read back from a fixed-width wrap, one rule a row.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/RepairParagraphs.h"

namespace karvolin {
namespace {

const std::string Full = "\xA1\xA3";         // 。
const std::string Comma = "\xA3\xAC";        // ，
const std::string Ideographic = "\xA1\xA1";  // 　

// A paragraph of N GBK characters (a few different ones), ending in 。
std::string Paragraph(int n, int seed) {
  static const char* const Characters[] = {"\xD6\xD0", "\xCE\xC4", "\xCA\xE9", "\xC2\xEB",
                                           "\xC8\xCB", "\xCC\xEC", "\xB5\xD8"};
  std::string text;
  for (int i = 0; i < n - 1; ++i) {
    text += (i % 9 == 8) ? Comma : std::string(Characters[(i + seed) % 7]);
  }
  return text + Full;
}

// Paragraphs wrapped at Width columns (each character 2), each line ended by CR LF.
std::string Wrapped(const std::vector<std::string>& paragraphs, int width,
                    const std::string& indent, bool blankLines) {
  std::string text;
  for (const std::string& paragraph : paragraphs) {
    std::string line = indent;
    for (std::size_t i = 0; i < paragraph.size(); i += 2) {
      if (static_cast<int>(line.size()) + 2 > width) {
        text += line + "\r\n";
        line.clear();
      }
      line += paragraph.substr(i, 2);
    }
    text += line + "\r\n";
    if (blankLines) text += "\r\n";
  }
  return text;
}

std::string OnePerLine(const std::vector<std::string>& paragraphs, const std::string& indent,
                       bool blankLines) {
  std::string text;
  for (const std::string& paragraph : paragraphs) {
    text += indent + paragraph + "\r\n";
    if (blankLines) text += "\r\n";
  }
  return text;
}

// How many lines of Got are not lines of Expected.
std::size_t LinesNotIn(const std::string& got, const std::string& expected) {
  std::multiset<std::string> wanted;
  for (std::size_t at = 0, end; (end = expected.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    wanted.insert(expected.substr(at, end - at));
  }
  std::size_t missing = 0;
  for (std::size_t at = 0, end; (end = got.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const auto found = wanted.find(got.substr(at, end - at));
    if (found == wanted.end()) {
      ++missing;
    } else {
      wanted.erase(found);
    }
  }
  return missing;
}

std::vector<std::string> Paragraphs(int count, int shortest, int step) {
  std::vector<std::string> paragraphs;
  paragraphs.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) paragraphs.push_back(Paragraph(shortest + (i * step) % 61, i));
  return paragraphs;
}

TEST(RepairParagraphs, JoinsWhatTheWrapCutAndKeepsEveryParagraphEnd) {
  // Lengths chosen so that no last line fills the width: the width alone tells every end.
  std::vector<std::string> some;
  some.reserve(40);
  for (int i = 0; i < 40; ++i) some.push_back(Paragraph(25 + (i * 7) % 40 + (i % 2), i));
  std::vector<std::string> untouched;  // no paragraph ends exactly at a multiple of 30
  for (const std::string& p : some) {
    if ((p.size() / 2) % 30 != 0) untouched.push_back(p);
  }
  struct Case {
    const char* why;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a short last line ends each paragraph", Wrapped(untouched, 60, "", false),
       OnePerLine(untouched, "", false)},
      {"indents start paragraphs and stay", Wrapped(some, 60, Ideographic + Ideographic, false),
       OnePerLine(some, Ideographic + Ideographic, false)},
      {"ASCII indents too", Wrapped(some, 72, "    ", false), OnePerLine(some, "    ", false)},
      {"blank lines between paragraphs stay", Wrapped(some, 56, "", true),
       OnePerLine(some, "", true)},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    EXPECT_EQ(RepairParagraphs(testCase.text), testCase.expected);
  }
}

TEST(RepairParagraphs, ASentenceMarkAtTheWidthIsNoParagraphEnd) {
  // The first line of every paragraph ends in 。 exactly at the width (an indent of two
  // characters, then 26); only the indent of the next line tells that it goes on.
  std::vector<std::string> paragraphs;
  paragraphs.reserve(30);
  for (int i = 0; i < 30; ++i) paragraphs.push_back(Paragraph(26, i) + Paragraph(40 + i * 3, i));
  const std::string text = Wrapped(paragraphs, 56, Ideographic + Ideographic, false);
  EXPECT_EQ(RepairParagraphs(text), OnePerLine(paragraphs, Ideographic + Ideographic, false));
}

TEST(RepairParagraphs, TextWithoutAWrapPassesThrough) {
  const std::vector<std::string> inputs = {
      "",
      "no line break",
      OnePerLine(Paragraphs(50, 10, 13), "", false),
      OnePerLine(Paragraphs(50, 10, 13), Ideographic + Ideographic, true),
      // Verse: every line the same width, but narrower than any wrap.
      OnePerLine(std::vector<std::string>(40, Paragraph(7, 1) + Paragraph(7, 2)), "", false),
      // Verse as wide as a wrap: its lines end in sentences.
      OnePerLine(std::vector<std::string>(40, Paragraph(16, 1) + Paragraph(16, 2)), "", false),
      std::string(500, '\n'),
  };
  for (const std::string& text : inputs) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(RepairParagraphs(text), text);
    EXPECT_EQ(ReadWrap(text).width, 0);
  }
}

TEST(RepairParagraphs, EachSectionIsReadAtItsOwnWidth) {
  // A preface wrapped at 40 columns, then chapters at 70, indented alike.
  const std::vector<std::string> preface = Paragraphs(150, 30, 11);
  const std::vector<std::string> chapters = Paragraphs(300, 45, 17);
  const std::string indent = Ideographic + Ideographic;
  const std::string text =
      Wrapped(preface, 40, indent, false) + Wrapped(chapters, 70, indent, false);
  const std::string expected =
      OnePerLine(preface, indent, false) + OnePerLine(chapters, indent, false);
  // The change of width is found inside the section that straddles it; a paragraph or two at
  // the change may still be read with the other width.
  EXPECT_LE(LinesNotIn(RepairParagraphs(text), expected), 2u);
  // And the other way round: the wrap narrows.
  EXPECT_LE(LinesNotIn(RepairParagraphs(Wrapped(chapters, 70, indent, false) +
                                        Wrapped(preface, 40, indent, false)),
                       OnePerLine(chapters, indent, false) + OnePerLine(preface, indent, false)),
            2u);
}

// Pages of WrappedText with a page line (and perhaps a running head) after every 45 lines.
std::string Paged(const std::string& wrappedText, const std::string& marker,
                  const std::string& head) {
  std::string text;
  std::size_t line = 0;
  int page = 1;
  for (std::size_t at = 0, end; (end = wrappedText.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    text.append(wrappedText, at, end + 2 - at);
    if (++line % 45 == 0) {
      std::string number = marker;
      number.replace(number.find('N'), 1, std::to_string(page++));
      text.append("\r\n").append(number).append("\r\n\r\n");
      if (!head.empty()) text.append(head).append("\r\n");
    }
  }
  return text;
}

TEST(RepairParagraphs, PageNumbersAndRunningHeadsGoAndThePagesJoin) {
  const std::vector<std::string> paragraphs = Paragraphs(200, 40, 13);
  const std::string indent = Ideographic + Ideographic;
  const std::string wrapped = Wrapped(paragraphs, 60, indent, false);
  const std::string expected = OnePerLine(paragraphs, indent, false);
  const std::string head = "\xCE\xF7\xD3\xCE\xBC\xC7";  // 西游记
  struct Case {
    const char* why;
    std::string text;
  };
  const Case cases[] = {
      {"Page N", Paged(wrapped, "Page N", "")},
      {"- N -", Paged(wrapped, "- N -", "")},
      {"第 N 页", Paged(wrapped, "\xB5\xDA N \xD2\xB3", "")},
      {"a bare number and a running head", Paged(wrapped, "N", head)},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.why);
    std::size_t removed = 0;
    EXPECT_EQ(RepairParagraphs(testCase.text, &removed), expected);
    EXPECT_GE(removed, 10u);
  }
  // A number or a short line that recurs without the rhythm of pages stays.
  std::string text = wrapped;
  for (const int at : {3, 200, 230, 520}) {
    std::size_t pos = 0;
    for (int k = 0; k < at; ++k) pos = text.find("\r\n", pos) + 2;
    text.insert(pos, head + "\r\n");
  }
  std::size_t removed = 1;
  (void)RepairParagraphs(text, &removed);
  EXPECT_EQ(removed, 0u);
  // Nor does a line that introduces what someone says, however regularly it recurs beside blank
  // lines (a linked verse), or a refrain of fewer lines than a book has pages.
  const std::string says = "\xCF\xE6\xD4\xC6\xB5\xC0\xA3\xBA";  // 湘云道：
  for (const auto& [line, count] : {std::pair{says, 10}, std::pair{head, 5}}) {
    std::string verse;
    for (int k = 0; k < count; ++k) verse += "\r\n" + line + "\r\n\r\n" + wrapped.substr(0, 2000);
    removed = 1;
    (void)RepairParagraphs(verse, &removed);
    EXPECT_EQ(removed, 0u);
  }
}

TEST(RepairParagraphs, LatinWordsCutByTheWrapKeepASpace) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    // 50 columns of words, the last one cut at the wrap, then the paragraph's short end.
    const std::string first = "alpha beta gamma delta epsilon zeta eta theta iota";
    text += first + "\r\nkappa lambda.\r\n";
    expected += first + " kappa lambda.\r\n";
  }
  EXPECT_EQ(ReadWrap(text).width, 50);
  EXPECT_EQ(RepairParagraphs(text), expected);
}

}  // namespace
}  // namespace karvolin
