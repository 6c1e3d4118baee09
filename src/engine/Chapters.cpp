#include "engine/Chapters.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/RepairParagraphs.h"
#include "engine/internal/GbkCharacter.h"

namespace karvolin {
namespace {

using internal::DisplayColumns;
using internal::EndsSentence;
using internal::GbkCharacterLength;
using internal::TrimEnd;
using internal::TrimStart;

constexpr std::string_view LineBreak = "\r\n";
// A heading is a short line: longer ones are not read at all.
constexpr std::size_t LongestHeadingBytes = 160;

// How a heading is written; the rules for telling it from a body line differ.
enum class Kind : std::uint8_t {
  Numbered,  // 第十二章, 第1回: the unit names it a heading
  Special,   // 序章, 楔子, 番外一
  English,   // Chapter 12
  Listed,    // 001, 12 标题, 一、标题, （一）标题: a number alone names nothing
};

struct Reading {
  Kind kind = Kind::Numbered;
  std::string family;  // headings that count up together share it
  std::int64_t number = -1;
  bool setOff = false;  // a separator or nothing follows the number
};

struct Candidate {
  Reading reading;
  bool weak = false;  // a number alone names it: it needs more to count as a heading
  std::size_t line = 0;
  std::size_t offset = 0;
  std::size_t written = 0;  // lines of text before it
  std::string_view title;
  std::string_view before;  // the line before, as written; empty when blank or none
};

// Chinese numerals, GBK, with their values (零〇 一壹 二两贰 … 十拾 百佰 千仟 万); 10 and up
// multiply what stands before them.
struct Numeral {
  std::string_view text;
  std::int64_t value;
};
constexpr std::array<Numeral, 28> Numerals = {{
    {"\xC1\xE3", 0},   {"\xA9\x96", 0},    {"\xD2\xBB", 1},    {"\xD2\xBC", 1},
    {"\xB6\xFE", 2},   {"\xC1\xBD", 2},    {"\xB7\xA1", 2},    {"\xC8\xFD", 3},
    {"\xC8\xFE", 3},   {"\xCB\xC4", 4},    {"\xCB\xC1", 4},    {"\xCE\xE5", 5},
    {"\xCE\xE9", 5},   {"\xC1\xF9", 6},    {"\xC2\xBD", 6},    {"\xC6\xDF", 7},
    {"\xC6\xE2", 7},   {"\xB0\xCB", 8},    {"\xB0\xC6", 8},    {"\xBE\xC5", 9},
    {"\xBE\xC1", 9},   {"\xCA\xAE", 10},   {"\xCA\xB0", 10},   {"\xB0\xD9", 100},
    {"\xB0\xDB", 100}, {"\xC7\xA7", 1000}, {"\xC7\xAA", 1000}, {"\xCD\xF2", 10000},
}};

std::string_view FirstCharacter(std::string_view text) {
  return text.empty() ? text : text.substr(0, GbkCharacterLength(text, 0));
}

std::optional<std::int64_t> NumeralValue(std::string_view character) {
  for (const Numeral& numeral : Numerals) {
    if (character == numeral.text) return numeral.value;
  }
  return std::nullopt;
}

// Reads a number of Chinese numerals at the start of Text ("一百二十", "十二", "二〇一"), and
// takes it off; nullopt when none starts it.
std::optional<std::int64_t> ReadChineseNumber(std::string_view& text) {
  std::int64_t total = 0;    // what 万 closed
  std::int64_t section = 0;  // what 十, 百 and 千 closed since
  std::int64_t digit = -1;   // the digit waiting for its unit
  std::int64_t plain = 0;    // the digits read one after the other, as in 二〇一
  bool units = false;
  std::size_t count = 0;
  for (;;) {
    const std::string_view character = FirstCharacter(text);
    const std::optional<std::int64_t> value =
        character.empty() ? std::nullopt : NumeralValue(character);
    if (!value || count == 12) break;
    text.remove_prefix(character.size());
    ++count;
    if (*value < 10) {
      digit = *value;
      plain = plain * 10 + *value;
    } else if (*value < 10000) {
      units = true;
      section += (digit < 0 ? 1 : digit) * *value;
      digit = -1;
    } else {
      units = true;
      total = (total + section + std::max<std::int64_t>(digit, 0)) * *value;
      section = 0;
      digit = -1;
    }
  }
  if (count == 0) return std::nullopt;
  return units ? total + section + std::max<std::int64_t>(digit, 0) : plain;
}

// Reads ASCII or full-width digits at the start of Text and takes them off; Digits is set to
// how many.
std::optional<std::int64_t> ReadDigits(std::string_view& text, std::size_t& digits, bool& padded) {
  std::int64_t value = 0;
  digits = 0;
  padded = false;
  for (;;) {
    int digit = -1;
    std::size_t length = 1;
    if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
      digit = text[0] - '0';
    } else if (text.size() >= 2 && text[0] == '\xA3' && text[1] >= '\xB0' && text[1] <= '\xB9') {
      digit = text[1] - '\xB0';
      length = 2;
    }
    if (digit < 0 || digits == 6) break;
    if (digits == 0 && digit == 0) padded = true;
    value = value * 10 + digit;
    ++digits;
    text.remove_prefix(length);
  }
  if (digits == 0) return std::nullopt;
  return value;
}

std::optional<std::int64_t> ReadNumber(std::string_view& text) {
  std::size_t digits = 0;
  bool padded = false;
  if (std::optional<std::int64_t> value = ReadDigits(text, digits, padded)) return value;
  return ReadChineseNumber(text);
}

bool StartsWithAny(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [text](std::string_view word) { return text.starts_with(word); });
}

// What may stand between a heading's number and its title.
bool StartsWithSeparator(std::string_view text) {
  // space, tab, 　 ： : 、 · ． . － — - _ （ ( 【 】 [ ] 《
  return StartsWithAny(text,
                       {" ",        "\t",       "\xA1\xA1", "\xA3\xBA", ":", "\xA1\xA2", "\xA1\xA4",
                        "\xA3\xAE", ".",        "\xA3\xAD", "\xA1\xAA", "-", "_",        "\xA3\xA8",
                        "(",        "\xA1\xBE", "\xA1\xBF", "[",        "]", "\xA1\xB6"});
}

void SkipSpaces(std::string_view& text) {
  text = TrimStart(text);
}

// 章 回 节 卷 集 部 篇
constexpr std::array<std::string_view, 7> Units = {"\xD5\xC2", "\xBB\xD8", "\xBD\xDA", "\xBE\xED",
                                                   "\xBC\xAF", "\xB2\xBF", "\xC6\xAA"};
constexpr std::string_view Di = "\xB5\xDA";  // 第

// Reads "第 N 章" at the start of Text and takes it off; the unit is returned.
std::optional<std::pair<std::string_view, std::int64_t>> ReadNumbered(std::string_view& text) {
  std::string_view rest = text;
  if (!rest.starts_with(Di)) return std::nullopt;
  rest.remove_prefix(Di.size());
  SkipSpaces(rest);
  const std::optional<std::int64_t> number = ReadNumber(rest);
  if (!number) return std::nullopt;
  SkipSpaces(rest);
  for (const std::string_view unit : Units) {
    if (rest.starts_with(unit)) {
      rest.remove_prefix(unit.size());
      text = rest;
      return std::make_pair(unit, *number);
    }
  }
  return std::nullopt;
}

// 序章 楔子 引子 序言 前言 引言 后记 尾声 终章 番外 序 (the one-character word last, as it
// begins two of the others)
constexpr std::array<std::string_view, 11> SpecialWords = {
    "\xD0\xF2\xD5\xC2", "\xD0\xA8\xD7\xD3", "\xD2\xFD\xD7\xD3", "\xD0\xF2\xD1\xD4",
    "\xC7\xB0\xD1\xD4", "\xD2\xFD\xD1\xD4", "\xBA\xF3\xBC\xC7", "\xCE\xB2\xC9\xF9",
    "\xD6\xD5\xD5\xC2", "\xB7\xAC\xCD\xE2", "\xD0\xF2"};

std::optional<Reading> ReadSpecial(std::string_view text) {
  for (const std::string_view word : SpecialWords) {
    if (!text.starts_with(word)) continue;
    std::string_view rest = text.substr(word.size());
    if (rest.starts_with("\xC6\xAA")) rest.remove_prefix(2);  // 篇
    const bool numbered = ReadNumber(rest).has_value();
    // 番外之… names its story; any other word goes on into a body word (后记得, 序列).
    if (rest.empty() || StartsWithSeparator(rest) ||
        (word == "\xB7\xAC\xCD\xE2" && (numbered || rest.starts_with("\xD6\xAE")))) {
      return Reading{Kind::Special, "special", -1, true};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::int64_t> ReadRoman(std::string_view& text) {
  std::int64_t value = 0;
  std::int64_t last = 0;
  std::size_t count = 0;
  while (count < text.size() && count < 10) {
    const char c = text[count];
    std::int64_t v = 0;
    switch (c | 0x20) {
      case 'i':
        v = 1;
        break;
      case 'v':
        v = 5;
        break;
      case 'x':
        v = 10;
        break;
      case 'l':
        v = 50;
        break;
      case 'c':
        v = 100;
        break;
      default:
        v = 0;
    }
    if (v == 0) break;
    value += v > last && last > 0 ? v - 2 * last : v;
    last = v;
    ++count;
  }
  // A Roman number is a word of its own.
  if (count == 0 ||
      (count < text.size() && std::isalpha(static_cast<unsigned char>(text[count])) != 0)) {
    return std::nullopt;
  }
  text.remove_prefix(count);
  return value;
}

constexpr std::array<std::string_view, 20> EnglishNumbers = {
    "one",     "two",     "three",     "four",     "five",     "six",      "seven",
    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen", "fourteen",
    "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

std::optional<std::int64_t> ReadEnglishNumber(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && std::isalpha(static_cast<unsigned char>(text[length])) != 0) {
    ++length;
  }
  std::string word(text.substr(0, length));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::size_t k = 0; k < EnglishNumbers.size(); ++k) {
    if (word == EnglishNumbers[k]) {
      text.remove_prefix(length);
      return static_cast<std::int64_t>(k + 1);
    }
  }
  return std::nullopt;
}

std::optional<Reading> ReadEnglish(std::string_view text) {
  if (!text.starts_with("Chapter ") && !text.starts_with("CHAPTER ")) return std::nullopt;
  std::string_view rest = text.substr(8);
  SkipSpaces(rest);
  std::size_t digits = 0;
  bool padded = false;
  std::optional<std::int64_t> number = ReadDigits(rest, digits, padded);
  if (!number) number = ReadEnglishNumber(rest);
  if (!number) number = ReadRoman(rest);
  if (!number) return std::nullopt;
  if (rest == ".") rest = {};
  if (!rest.empty() && !StartsWithSeparator(rest)) return std::nullopt;
  return Reading{Kind::English, "chapter", *number, true};
}

// "001", "12 标题", "12、标题", "一、标题", "（一）标题", "(3) 标题"
std::optional<Reading> ReadListed(std::string_view text) {
  std::string_view rest = text;
  std::size_t digits = 0;
  bool padded = false;
  if (StartsWithAny(rest, {"\xA3\xA8", "("})) {
    rest.remove_prefix(rest[0] == '(' ? 1 : 2);
    std::optional<std::int64_t> number = ReadDigits(rest, digits, padded);
    const bool chinese = !number;
    if (!number) number = ReadChineseNumber(rest);
    if (!number || !StartsWithAny(rest, {"\xA3\xA9", ")"})) return std::nullopt;
    return Reading{Kind::Listed, chinese ? "(c)" : "(d)", *number, true};
  }
  if (const std::optional<std::int64_t> number = ReadDigits(rest, digits, padded)) {
    std::string family = "d";
    if (padded) family += std::to_string(digits);
    if (rest.empty()) {
      // A bare number is a page's as often as a chapter's, unless written to a fixed width.
      if (!padded || digits < 2) return std::nullopt;
      return Reading{Kind::Listed, family + "|", *number, true};
    }
    // Not "3:2" or "10：30": no colon, and the title is no number.
    if (!StartsWithAny(rest, {" ", "\t", "\xA1\xA1", "\xA1\xA2", "\xA3\xAE", "."})) {
      return std::nullopt;
    }
    family += FirstCharacter(rest) == "\t" ? std::string_view(" ") : FirstCharacter(rest);
    rest.remove_prefix(FirstCharacter(rest).size());
    SkipSpaces(rest);
    std::size_t more = 0;
    if (rest.empty() || ReadDigits(rest, more, padded)) return std::nullopt;
    return Reading{Kind::Listed, family, *number, true};
  }
  if (const std::optional<std::int64_t> number = ReadChineseNumber(rest)) {
    if (!rest.starts_with("\xA1\xA2")) return std::nullopt;  // 、
    return Reading{Kind::Listed, "c", *number, true};
  }
  return std::nullopt;
}

// How a line might be a heading, before its neighbours are looked at.
std::optional<Reading> ReadHeading(std::string_view text) {
  // A site's "正文" before the heading, or brackets around its number: 【第一章】.
  if (text.starts_with("\xD5\xFD\xCE\xC4")) {
    text.remove_prefix(4);
    SkipSpaces(text);
  }
  if (StartsWithAny(text, {"\xA1\xBE", "["})) text.remove_prefix(text[0] == '[' ? 1 : 2);
  std::string_view rest = text;
  if (const auto numbered = ReadNumbered(rest)) {
    Reading reading{Kind::Numbered, std::string(numbered->first), numbered->second, false};
    // "第一卷 第三章 …" is the chapter's heading, the first of its volume.
    std::string_view inner = rest;
    while (!inner.empty() && StartsWithSeparator(inner)) {
      inner.remove_prefix(FirstCharacter(inner).size());
    }
    if (const auto chapter = ReadNumbered(inner)) {
      reading.family = std::string(chapter->first);
      reading.number = chapter->second;
      rest = inner;
    }
    reading.setOff = rest.empty() || StartsWithSeparator(rest);
    return reading;
  }
  if (auto special = ReadSpecial(text)) return special;
  if (auto english = ReadEnglish(text)) return english;
  return ReadListed(text);
}

bool EndsWithAny(std::string_view text, std::initializer_list<std::string_view> marks) {
  return std::any_of(marks.begin(), marks.end(),
                     [text](std::string_view mark) { return text.ends_with(mark); });
}

// Whether the line reads as a heading by itself: short, no sentence in it, not ending in a
// clause. A weak reading (a number alone, no separator) also may not end in ！？ or a quote.
bool LooksLikeHeading(std::string_view title, const Reading& reading, bool weak) {
  if (DisplayColumns(title) > (weak ? 60 : 80)) return false;
  // 。 ， ； ： 、 , ; : (a trail byte is never a lead byte of these)
  if (EndsWithAny(title,
                  {"\xA1\xA3", "\xA3\xAC", "\xA3\xBB", "\xA3\xBA", "\xA1\xA2", ",", ";", ":"})) {
    return false;
  }
  if (title.ends_with(".") && reading.kind != Kind::English) return false;
  for (std::size_t i = 0; i < title.size();) {
    const std::size_t length = GbkCharacterLength(title, i);
    const std::string_view character = title.substr(i, length);
    if (character == "\xA1\xA3") return false;          // a sentence ends inside
    if (weak && character == "\xA3\xAC") return false;  // a clause goes on
    i += length;
  }
  if (weak && (EndsSentence(title) || EndsWithAny(title, {"!", "?", "\xA1\xAD"}))) return false;
  return true;
}

// Whether the candidate's number follows on from the one before in its family, or leads to the
// one after (a skipped one or two, a count starting again at a new volume, and unless RepeatLinks
// is false a repeated number, all still do).
bool Linked(const std::vector<const Candidate*>& family, std::size_t k, bool repeatLinks = true) {
  const auto follows = [repeatLinks](std::int64_t before, std::int64_t after) {
    return after - before <= 3 && (after > before || (repeatLinks && after == before));
  };
  const std::int64_t number = family[k]->reading.number;
  return (k > 0 && follows(family[k - 1]->reading.number, number)) ||
         (k + 1 < family.size() && follows(number, family[k + 1]->reading.number));
}

// Numbered lines stand for chapters where at least three count up and lie far apart, as
// chapters do; close together they are a list's items.
std::vector<bool> AcceptListed(const std::vector<const Candidate*>& family) {
  std::vector<bool> accepted(family.size(), false);
  // A line with a neighbour close on either side belongs to a list within a chapter; the rest
  // must count up.
  std::vector<const Candidate*> apart;
  std::vector<std::size_t> places;
  for (std::size_t k = 0; k < family.size(); ++k) {
    const bool closeBefore = k > 0 && family[k]->written - family[k - 1]->written < 3;
    const bool closeAfter =
        k + 1 < family.size() && family[k + 1]->written - family[k]->written < 3;
    if (!closeBefore && !closeAfter) {
      apart.push_back(family[k]);
      places.push_back(k);
    }
  }
  std::vector<std::size_t> linked;
  for (std::size_t k = 0; k < apart.size(); ++k) {
    if (Linked(apart, k, false)) linked.push_back(k);
  }
  if (linked.size() < 3) return accepted;
  std::vector<std::size_t> gaps;
  gaps.reserve(linked.size() - 1);
  for (std::size_t k = 1; k < linked.size(); ++k) {
    gaps.push_back(apart[linked[k]]->written - apart[linked[k - 1]]->written);
  }
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                   gaps.end());
  if (gaps[gaps.size() / 2] < 8) return accepted;
  for (const std::size_t k : linked) accepted[places[k]] = true;
  return accepted;
}

}  // namespace

std::vector<ChapterHeading> FindChapterHeadings(std::string_view text) {
  std::vector<Candidate> candidates;
  std::size_t line = 0;
  std::size_t written = 0;
  std::string_view before;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find(LineBreak, start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + LineBreak.size();
    if (end == std::string_view::npos) end = text.size();
    const std::string_view writtenLine = text.substr(start, end - start);
    const std::string_view title = TrimEnd(TrimStart(writtenLine));
    if (!title.empty()) {
      if (title.size() <= LongestHeadingBytes) {
        if (std::optional<Reading> reading = ReadHeading(title)) {
          const bool weak = reading->kind == Kind::Listed ||
                            (reading->kind == Kind::Numbered && !reading->setOff);
          if (LooksLikeHeading(title, *reading, weak)) {
            candidates.push_back({std::move(*reading), weak, line, start, written, title, before});
          }
        }
      }
      ++written;
    }
    before = title.empty() ? std::string_view{} : writtenLine;
    start = next;
  }

  // Each family's candidates, in order, with their places in Candidates.
  std::unordered_map<std::string_view, std::vector<std::size_t>> places;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    places[candidates[c].reading.family].push_back(c);
  }
  std::vector<bool> accepted(candidates.size(), false);
  std::vector<const Candidate*> family;
  for (const auto& [name, members] : places) {
    family.clear();
    for (const std::size_t c : members) family.push_back(&candidates[c]);
    if (family.front()->reading.kind == Kind::Listed) {
      const std::vector<bool> listed = AcceptListed(family);
      for (std::size_t k = 0; k < family.size(); ++k) accepted[members[k]] = listed[k];
      continue;
    }
    const auto setOff = static_cast<std::size_t>(std::count_if(
        family.begin(), family.end(), [](const Candidate* c) { return c->reading.setOff; }));
    for (std::size_t k = 0; k < family.size(); ++k) {
      const Candidate& candidate = *family[k];
      bool accept = false;
      if (candidate.reading.kind == Kind::Special) {
        accept = true;
      } else if (candidate.reading.setOff) {
        // Set off by a space or a mark; in a run of three or more it also counts on from it.
        accept = family.size() < 3 || Linked(family, k);
      } else if (family.size() == 1) {
        // "第一章陨落的天才" first in a page that holds one chapter.
        accept = candidate.written == 0;
      } else {
        // Written without a separator where the text's headings are: counting on from them.
        // A body line that happens to repeat its number is no run.
        accept = family.size() >= 3 && 3 * setOff <= 2 * family.size() && Linked(family, k, false);
      }
      accepted[members[k]] = accept;
    }
  }

  // A line the wrap cut is not a heading, however it starts: a weak reading after a line that
  // reaches nearly the wrap's width without ending a sentence goes on that line's paragraph.
  std::optional<int> fullWidth;
  std::vector<ChapterHeading> headings;
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    if (!accepted[c]) continue;
    const Candidate& candidate = candidates[c];
    if (candidate.weak && !candidate.before.empty()) {
      if (!fullWidth) {
        const WrapReading wrap = ReadWrap(text);
        // Nearly the whole width: a paragraph's last line seldom reaches it.
        fullWidth = wrap.width * 7 / 8;
      }
      if (*fullWidth > 0 && DisplayColumns(TrimEnd(candidate.before)) >= *fullWidth &&
          !EndsSentence(candidate.before)) {
        continue;
      }
    }
    // A site that writes the heading twice, as the page's title and the chapter's.
    if (!headings.empty() && headings.back().title == candidate.title &&
        candidate.line - headings.back().line <= 3) {
      continue;
    }
    headings.push_back({candidate.line, candidate.offset, std::string(candidate.title)});
  }
  return headings;
}

}  // namespace karvolin
