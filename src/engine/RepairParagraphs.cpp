#include "engine/RepairParagraphs.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/internal/GbkCharacter.h"

namespace karvolin {
namespace {

using internal::EndsSentence;
using internal::IsSpaceByte;
using internal::TrimEnd;
using internal::TrimStart;

constexpr std::string_view LineBreak = "\r\n";

// Lines read in sections of this many, each with its own width: a preface wrapped otherwise
// than the chapters is read apart from them.
constexpr std::size_t SectionLines = 100;
// Narrower wraps are not told from verse or lists of short lines.
constexpr int NarrowestWrap = 36;

constexpr std::size_t NoHeading = std::string_view::npos;

struct Line {
  std::string_view text;  // without its line break
  bool broken = true;     // followed by a line break
  int width = 0;          // display columns, trailing spaces left out
  bool blank = false;
  bool indented = false;
  // The chapter heading this line holds (an index into the caller's list), never joined to the
  // line before or after; NoHeading for none.
  std::size_t heading = NoHeading;
};

Line ReadLine(std::string_view text, bool broken) {
  Line line;
  line.text = text;
  line.broken = broken;
  // One walk: the width in display columns (a GBK or GB18030 character 2, ASCII 1, a tab 4) up
  // to the last character that is no space, and whether the line starts with a space.
  int width = 0;
  bool seen = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = internal::GbkCharacterLength(text, i);
    const bool space = length == 1 ? IsSpaceByte(text[i])
                                   : length == 2 && text[i] == '\xA1' && text[i + 1] == '\xA1';
    if (i == 0) line.indented = space;
    width += internal::CharacterColumns(text, i, length);
    if (!space) {
      line.width = width;
      seen = true;
    }
    i += length;
  }
  line.blank = !seen;
  if (line.blank) line.indented = false;
  return line;
}

// How far short of the width a wrapped line may stop: a character that may not start a line
// ("。", "”") is carried down with the one before it.
int Slack(int width) {
  return std::max(3, width / 16);
}

// A section's reading, with what the line widths alone said before the paragraph signals.
struct SectionReading : WrapReading {
  int cutWidth = 0;        // a line this wide was cut, as the widths tell
  bool signalled = false;  // indents or blank lines tell where paragraphs start
};

SectionReading ReadSection(const std::vector<Line>& lines, std::size_t from, std::size_t to) {
  std::vector<std::size_t> counts;
  std::size_t written = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (lines[i].blank) continue;
    ++written;
    const auto width = static_cast<std::size_t>(lines[i].width);
    if (width >= counts.size()) counts.resize(width + 1, 0);
    ++counts[width];
  }
  SectionReading reading;
  // The most common width, the wider on a tie: the wrapped lines pile up there.
  std::size_t mode = 0;
  for (std::size_t w = NarrowestWrap; w < counts.size(); ++w) {
    if (counts[w] >= counts[mode]) mode = w;
  }
  if (mode < NarrowestWrap) return reading;
  const int width = static_cast<int>(mode);
  // The last lines of paragraphs spread over every width; wrapped lines pile up at the width
  // and a few columns short of it (a character too wide to fit, one carried down because what
  // follows may not start a line). The columns below the width that hold several times the
  // spread belong to the wrap.
  // Columns that no line can end at (odd ones, in text of Chinese characters only) hold nothing
  // and do not count.
  std::size_t spread = 0;
  std::size_t used = 0;
  for (std::size_t w = mode / 4; w < mode * 3 / 4; ++w) {
    spread += counts[w];
    if (counts[w] > 0) ++used;
  }
  const std::size_t perColumn = std::max<std::size_t>(1, spread / std::max<std::size_t>(1, used));
  const std::size_t lowest = mode - static_cast<std::size_t>(Slack(width)) - 4;
  std::size_t fullWidth = mode;
  for (std::size_t w = mode; w-- > lowest;) {
    if (counts[w] >= 3 * perColumn && counts[w] >= 2) fullWidth = w;
  }
  std::size_t full = 0;
  std::size_t wider = 0;
  for (std::size_t w = fullWidth; w < counts.size(); ++w) {
    if (w <= mode + 2) {
      full += counts[w];
    } else {
      wider += counts[w];
    }
  }
  // A wrap: many lines reach the width and few go past it (those of a neighbouring section wrapped
  // wider, which count as cut). The wrap cuts lines anywhere, so most full lines end in the middle
  // of a sentence; verse, or a paragraph a line, ends its lines with sentences.
  std::size_t endingSentences = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int w = lines[i].width;
    if (!lines[i].blank && w >= static_cast<int>(fullWidth) && w <= width + 2 &&
        EndsSentence(lines[i].text)) {
      ++endingSentences;
    }
  }
  if (full < 8 || 10 * full < 3 * written || 10 * wider > 4 * written ||
      2 * endingSentences > full) {
    return reading;
  }
  reading.width = width;
  reading.fullWidth = static_cast<int>(fullWidth);

  // Indents start paragraphs when some lines have one, and a line after a full one (a wrapped
  // paragraph going on) seldom does.
  std::size_t indented = 0;
  std::size_t afterFull = 0;
  std::size_t indentedAfterFull = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (lines[i].blank) continue;
    if (lines[i].indented) ++indented;
    if (i > from && !lines[i - 1].blank && lines[i - 1].width >= reading.fullWidth) {
      ++afterFull;
      if (lines[i].indented) ++indentedAfterFull;
    }
  }
  reading.indentStartsParagraphs = indented >= 3 && 50 * indented >= written &&
                                   10 * indented <= 7 * written &&
                                   10 * indentedAfterFull <= 3 * afterFull;
  // Where indents or blank lines tell where paragraphs start, a line well short of the width
  // (two thirds of it: a run of marks carried down, Latin words) is still taken as cut by the
  // wrap; where only the width tells, as the text's own columns say.
  std::size_t blanks = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (lines[i].blank) ++blanks;
  }
  reading.cutWidth = reading.fullWidth;
  reading.signalled = reading.indentStartsParagraphs || 10 * blanks >= written;
  if (reading.signalled) {
    reading.fullWidth = std::min(reading.fullWidth, width * 2 / 3);
  }
  return reading;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(LineBreak, start);
    if (end == std::string_view::npos) {
      lines.push_back(ReadLine(text.substr(start), false));
      break;
    }
    lines.push_back(ReadLine(text.substr(start, end - start), true));
    start = end + LineBreak.size();
  }
  return lines;
}

// ---- Page leftovers ----------------------------------------------------------------------------

bool IsDigitByte(char c) {
  return c >= '0' && c <= '9';
}

// A page number as conversions leave it on a line of its own: "Page 12", "- 12 -", "第 12 页",
// "12", "12/300", "------ Page 12 ------".
bool IsPageNumber(std::string_view line) {
  std::string_view text = TrimEnd(TrimStart(line));
  if (text.empty() || text.size() > 80) return false;
  const auto strip = [&text](std::string_view word) {
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    text = TrimStart(text);
    return true;
  };
  const auto stripEnd = [&text](std::string_view word) {
    if (!text.ends_with(word)) return false;
    text.remove_suffix(word.size());
    text = TrimEnd(text);
    return true;
  };
  const auto dash = [](const auto& take) {
    return take("-") || take("\xA3\xAD") || take("\xA1\xAA");  // - － —
  };
  while (dash(strip)) {
  }
  while (dash(stripEnd)) {
  }
  if (strip("\xB5\xDA")) {  // 第 … 页
    if (!stripEnd("\xD2\xB3")) return false;
  } else if (strip("Page") || strip("PAGE") || strip("page")) {
    while (dash(stripEnd)) {
    }
  }
  std::size_t digits = 0;
  while (digits < text.size() && IsDigitByte(text[digits])) ++digits;
  if (digits == 0 || digits > 5) return false;
  text.remove_prefix(digits);
  text = TrimStart(text);
  if (text.empty()) return true;
  // "12/300", "12 / 300"
  if (!strip("/")) return false;
  std::size_t more = 0;
  while (more < text.size() && IsDigitByte(text[more])) ++more;
  return more > 0 && more == text.size();
}

// Whether a line ends in a mark a title does not end in: ，：；、 (what someone said follows).
bool EndsWithMark(std::string_view text) {
  for (const std::string_view mark : {"\xA3\xAC", "\xA3\xBA", "\xA3\xBB", "\xA1\xA2", ":", ","}) {
    if (text.ends_with(mark)) return true;
  }
  return false;
}

// Whether lines at these places recur like pages: at least four, most gaps between the next
// and the one before within half of the usual gap, the usual gap a page's worth of lines.
bool RecurLikePages(const std::vector<std::size_t>& places) {
  if (places.size() < 4) return false;
  std::vector<std::size_t> gaps;
  gaps.reserve(places.size() - 1);
  for (std::size_t k = 1; k < places.size(); ++k) gaps.push_back(places[k] - places[k - 1]);
  std::vector<std::size_t> sorted = gaps;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const std::size_t usual = sorted[sorted.size() / 2];
  if (usual < 15 || usual > 300) return false;
  std::size_t regular = 0;
  for (const std::size_t gap : gaps) {
    if (2 * gap >= usual && 2 * gap <= 3 * usual) ++regular;
  }
  return 10 * regular >= 7 * gaps.size();
}

// Marks page numbers and running headers or footers (a short line repeated at page intervals)
// as removed, with the blank lines around them. Returns how many lines of text were removed.
std::size_t RemovePageLeftovers(const std::vector<Line>& lines, std::vector<bool>& removed) {
  std::vector<std::size_t> numbers;
  std::unordered_map<std::string_view, std::vector<std::size_t>> repeated;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].blank) continue;
    if (IsPageNumber(lines[i].text)) {
      numbers.push_back(i);
    } else if (lines[i].width <= 40 && !EndsSentence(lines[i].text) &&
               ((i > 0 && (lines[i - 1].blank || IsPageNumber(lines[i - 1].text))) ||
                (i + 1 < lines.size() &&
                 (lines[i + 1].blank || IsPageNumber(lines[i + 1].text))))) {
      // A running head is short, no sentence (a paragraph's last line mostly is one), and stands
      // at the page break, beside a blank line or the page number.
      repeated[TrimEnd(TrimStart(lines[i].text))].push_back(i);
    }
  }
  std::size_t count = 0;
  const auto remove = [&](const std::vector<std::size_t>& places) {
    for (const std::size_t i : places) {
      removed[i] = true;
      ++count;
      for (std::size_t j = i; j-- > 0 && lines[j].blank && !removed[j];) removed[j] = true;
      for (std::size_t j = i + 1; j < lines.size() && lines[j].blank && !removed[j]; ++j) {
        removed[j] = true;
      }
    }
  };
  const bool paged = RecurLikePages(numbers);
  if (paged) remove(numbers);
  // Whether every place is at most three lines from a page number taken out.
  const auto besideNumbers = [&](const std::vector<std::size_t>& places) {
    if (!paged) return false;
    return std::all_of(places.begin(), places.end(), [&](std::size_t place) {
      const auto next = std::lower_bound(numbers.begin(), numbers.end(), place);
      const bool after = next != numbers.end() && *next - place <= 3;
      const bool before = next != numbers.begin() && place - *(next - 1) <= 3;
      return after || before;
    });
  };
  // A book has many pages: a line that recurs a few times (a refrain, the lines of a linked
  // verse) is the text's own, unless it keeps to the page numbers.
  for (const auto& [text, places] : repeated) {
    if (EndsWithMark(text) || !RecurLikePages(places)) continue;
    if (places.size() >= 8 || besideNumbers(places)) remove(places);
  }
  return count;
}

bool IsAsciiWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the line after I goes on I's paragraph.
bool GoesOn(const std::vector<Line>& lines, std::size_t i, const WrapReading& reading) {
  if (reading.width == 0 || i + 1 >= lines.size() || !lines[i].broken) return false;
  const Line& line = lines[i];
  const Line& next = lines[i + 1];
  if (line.blank || next.blank || line.heading != NoHeading || next.heading != NoHeading) {
    return false;
  }
  if (line.width < reading.fullWidth) return false;
  return !(reading.indentStartsParagraphs && next.indented);
}

}  // namespace

WrapReading ReadWrap(std::string_view text) {
  const std::vector<Line> lines = SplitLines(text);
  return ReadSection(lines, 0, lines.size());
}

std::string RepairParagraphs(std::string_view text, std::size_t* leftoversRemoved, int* wholeWidth,
                             std::vector<ChapterHeading>* headings) {
  std::vector<Line> lines = SplitLines(text);
  if (headings != nullptr) {
    for (std::size_t k = 0; k < headings->size(); ++k) {
      const std::size_t line = (*headings)[k].line;
      if (line < lines.size()) lines[line].heading = k;
    }
  }
  // Page numbers and running heads come out first: the paragraph a page break cut is then one
  // run of lines again.
  std::vector<bool> removed(lines.size(), false);
  const std::size_t leftovers = RemovePageLeftovers(lines, removed);
  if (leftoversRemoved != nullptr) *leftoversRemoved = leftovers;
  if (leftovers > 0) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!removed[i]) lines[kept++] = lines[i];
    }
    lines.resize(kept);
  }
  const SectionReading whole = ReadSection(lines, 0, lines.size());
  if (wholeWidth != nullptr) *wholeWidth = whole.width;
  std::vector<WrapReading> readings;
  for (std::size_t from = 0; from < lines.size(); from += SectionLines) {
    const std::size_t to = std::min(lines.size(), from + SectionLines);
    SectionReading reading = ReadSection(lines, from, to);
    // Where only the widths tell, the columns short of the width that a wrap leaves (a character
    // carried down) are read on the whole text, whose lines outnumber a section's chance ones.
    if (!reading.signalled && reading.width > 0 && reading.width == whole.width) {
      reading.fullWidth = whole.cutWidth;
    }
    // A section too short or too full of short paragraphs (dialogue) to show a wrap of its own
    // goes on with the wrap before it when none of its lines is wider.
    if (reading.width == 0 && !readings.empty() && readings.back().width > 0) {
      const int width = readings.back().width;
      bool fits = true;
      for (std::size_t i = from; i < to && fits; ++i) fits = lines[i].width <= width + 2;
      if (fits) static_cast<WrapReading&>(reading) = readings.back();
    }
    readings.push_back(reading);
  }
  // Each line is read with its section's reading, except near a change of width: a line wider
  // than the narrower wrap allows belongs to the wider one, so the change lies at the first such
  // line (the wrap widens) or after the last (it narrows). Each section's width is that of most
  // of its lines, so the change lies between the middle of the one before and the middle of the
  // one after.
  std::vector<std::size_t> readingOf(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) readingOf[i] = i / SectionLines;
  for (std::size_t section = 1; section < readings.size(); ++section) {
    const int before = readings[section - 1].width;
    const int after = readings[section].width;
    if (before == 0 || after == 0 || (after <= before + 2 && before <= after + 2)) continue;
    const std::size_t from = (section - 1) * SectionLines + SectionLines / 2;
    const std::size_t to = std::min(lines.size(), section * SectionLines + SectionLines / 2);
    std::size_t change = to;
    if (after > before) {
      change = from;
      while (change < to && lines[change].width <= before + 2) ++change;
    } else {
      change = from;
      for (std::size_t i = from; i < to; ++i) {
        if (lines[i].width > after + 2) change = i + 1;
      }
    }
    for (std::size_t i = from; i < to; ++i) readingOf[i] = i < change ? section - 1 : section;
  }
  std::string out;
  out.reserve(text.size());
  bool joining = false;  // the line before goes on into this one
  // Where the headings are in the result; one whose line went (a page leftover) is not placed.
  std::size_t resultLine = 0;
  std::vector<bool> placed(headings != nullptr ? headings->size() : 0, false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    if (line.heading != NoHeading) {
      ChapterHeading& heading = (*headings)[line.heading];
      heading.line = resultLine;
      heading.offset = out.size();
      placed[line.heading] = true;
    }
    std::string_view body = line.text;
    if (joining) {
      body = TrimStart(body);
      // Words of Latin letters cut by the wrap are two words.
      if (!out.empty() && !body.empty() && IsAsciiWordByte(out.back()) &&
          IsAsciiWordByte(body.front())) {
        out += ' ';
      }
    }
    // A line ending in a lone CR joined to one starting with a lone LF makes a line break.
    if (joining && !out.empty() && out.back() == '\r' && !body.empty() && body.front() == '\n') {
      ++resultLine;
    }
    const bool goesOn = GoesOn(lines, i, readings[readingOf[i]]);
    if (goesOn) body = TrimEnd(body);
    out.append(body);
    if (line.broken && !goesOn) {
      out.append(LineBreak);
      ++resultLine;
    }
    joining = goesOn;
  }
  if (headings != nullptr) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < headings->size(); ++k) {
      if (!placed[k]) continue;
      if (kept != k) (*headings)[kept] = std::move((*headings)[k]);
      ++kept;
    }
    headings->resize(kept);
  }
  return out;
}

}  // namespace karvolin
