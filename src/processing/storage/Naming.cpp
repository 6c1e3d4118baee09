#include "processing/storage/Naming.h"

#include <optional>
#include <string>

#include "engine/FReplace.h"
#include "engine/Numbers.h"
#include "engine/Paths.h"
#include "engine/Strings.h"
#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/Gb18030.h"
#include "processing/text/LineListText.h"

namespace karvolin {
namespace {

// The characters a file name cannot hold, replaced in this order. Every pass walks the name
// character by character, so a GBK trail byte 5C or 7C is never taken for "\" or "|".
struct NameFix {
  std::string_view find;
  std::string_view with;
};
// clang-format off
constexpr NameFix NameFixes[] = {
    {" ", ""},
    {"/", "-"},
    {"\\", "-"},
    {"*", ""},
    {"?", ""},
    {":", "\xA3\xBA"},  // ：
    {"|", ""},
    {"<", ""},
    {">", ""},
    {"\"", ""},
};
// clang-format on

// Keeps only whole GB18030 characters and no control byte. A title that spans lines in the
// page would otherwise put line breaks into the name, and a stray lead byte would swallow the
// next byte in the clean-up walk (hiding a "/" from it) and leave a name the file system
// cannot take.
std::string KeepNameCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const Gb18030Char character : Gb18030Characters(text)) {
    if (character.whole &&
        (character.bytes.size() > 1 || static_cast<unsigned char>(character.bytes[0]) >= 0x20)) {
      out.append(character.bytes);
    }
  }
  return out;
}

// The length of the longest start of Text, whole characters (and stray bytes) only, whose
// characters cost at most Limit in all; Cost(character bytes) is a character's cost.
template <typename CostOf>
std::size_t FittingPrefix(std::string_view text, std::size_t limit, CostOf&& cost) {
  std::size_t used = 0;
  for (const Gb18030Char character : Gb18030Characters(text)) {
    const std::size_t charCost = cost(character.bytes);
    if (used + charCost > limit) return character.offset;
    used += charCost;
  }
  return text.size();
}

// The most UTF-8 bytes a two-byte character takes: 3, but 4 for the row FE, some of whose
// characters the system's converter maps outside the Basic Multilingual Plane (FE6C, U+215D7).
std::size_t TwoByteCost(std::string_view character) {
  return static_cast<unsigned char>(character[0]) == 0xFE ? 4 : 3;
}

// Cuts Stem at a character boundary so that its UTF-8 form fits Limit bytes. A two-byte
// character is reckoned at its most (TwoByteCost); a four-byte one at 4.
std::string FitName(std::string_view stem, std::size_t limit) {
  // Every character is whole here; a stray byte would still move the walk on, at a cost of 1.
  const std::size_t end = FittingPrefix(stem, limit, [](std::string_view character) {
    return character.size() == 2 ? TwoByteCost(character) : character.size();
  });
  std::string fitted(stem.substr(0, end));
  if (Gb18030ToUtf8(fitted)) return fitted;
  // A four-byte sequence outside the code's range: keep only what converts.
  std::string valid;
  for (const Gb18030Char character : Gb18030Characters(fitted)) {
    if (Gb18030ToUtf8(character.bytes)) valid.append(character.bytes);
  }
  return valid;
}

std::string CleanName(std::string_view text) {
  // A name shows what it is: no direction overrides or invisible characters that disguise it.
  std::string name = DropDeceivingCharacters(KeepNameCharacters(text));
  for (const NameFix& fix : NameFixes) name = ReplaceAll(fix.find, fix.with, name, false);
  return FitName(name, NameLimitBytes - NameReserveBytes);
}

// The bytes a character of a name takes on the system: an escaped system byte one, a GB18030
// character its UTF-8 length (a two-byte one reckoned at its most).
std::size_t SystemBytesOf(std::string_view character) {
  if (character.size() == 4 && static_cast<unsigned char>(character[0]) == 0xFD) return 1;
  return character.size() == 2 ? TwoByteCost(character) : character.size();
}

// Cuts the last component of an input-rule name so that it takes at most Limit bytes on the
// system: every name leaves room for " (N)" and ".old.N".
std::string FitLastComponent(std::string_view folder, std::string_view last, std::size_t limit) {
  std::size_t total = 0;
  for (const Gb18030Char character : Gb18030Characters(last)) {
    total += SystemBytesOf(character.bytes);
  }
  if (total <= limit) return std::string(folder) + std::string(last);
  // The name keeps its ".txt" and what follows it (".txt.bak"); the stem before gives way.
  std::size_t tailStart = last.rfind(TextExtension);
  if (tailStart == std::string_view::npos || last.size() - tailStart > limit / 2) {
    tailStart = last.size();
  }
  const std::string_view stem = last.substr(0, tailStart);
  const std::string_view tail = last.substr(tailStart);
  const std::size_t end = FittingPrefix(stem, limit - tail.size(), SystemBytesOf);
  return std::string(folder) + std::string(stem.substr(0, end)) + std::string(tail);
}

std::string InputRuleName(std::string_view path) {
  // Only the last component changes: a folder named old.htm keeps its name.
  const std::string folder = FolderPart(path);
  std::string last(path.substr(folder.size()));
  if (Pos(".htm", last) > 0) {
    last = ReplaceAll(".html", TextExtension, last, false);
    last = ReplaceAll(".htm", TextExtension, last, false);
  } else if (Pos(TextExtension, last) == 0) {
    last += TextExtension;
  }
  return FitLastComponent(folder, last, NameLimitBytes - NameReserveBytes);
}

// A name starting with "-" reads as an option to every command that meets it, and one starting
// with "." is hidden: both marks (full-width ones too, and spaces before them) go from a name's
// start.
std::string_view WithoutLeadingMarks(std::string_view stem) {
  for (;;) {
    if (!stem.empty() && (stem[0] == '-' || stem[0] == '.' || stem[0] == ' ')) {
      stem.remove_prefix(1);
    } else if (stem.starts_with("\xA3\xAD") || stem.starts_with("\xA3\xAE")) {  // － ．
      stem.remove_prefix(2);
    } else {
      return stem;
    }
  }
}

// The words of a document type or markup left as text ("html PUBLIC "-//W3C//DTD XHTML 1.0
// Transitional//EN"", its DTD's address): a line of nothing else names nothing.
constexpr std::string_view MarkupWords[] = {
    "html",   "head",         "body",   "doctype", "public",   "w3c", "dtd",  "xhtml",
    "xhtml1", "transitional", "strict", "loose",   "frameset", "en",  "http", "https",
    "www",    "w3",           "org",    "tr",      "xml",      "lang"};

bool IsMarkupWord(std::string_view word) {
  for (const std::string_view markup : MarkupWords) {
    if (EqualsNoCase(word, markup)) return true;
  }
  return false;
}

// Whether a line can name a result: it holds a letter or a Chinese character, and is more than
// markup left as text.
bool CanName(std::string_view line) {
  bool letters = false;
  bool ownWords = false;  // a word of its own, not markup's
  std::size_t wordStart = std::string_view::npos;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (IsAsciiLetter(c) || (c >= '0' && c <= '9' && wordStart != std::string_view::npos)) {
      if (wordStart == std::string_view::npos) wordStart = i;
      continue;
    }
    if (wordStart != std::string_view::npos) {
      letters = true;
      if (!IsMarkupWord(line.substr(wordStart, i - wordStart))) ownWords = true;
      wordStart = std::string_view::npos;
    }
  }
  for (const Gb18030Char character : Gb18030Characters(line)) {
    const auto lead = static_cast<unsigned char>(character.bytes[0]);
    // Chinese characters and the letters of other scripts: every whole character but the
    // punctuation and symbols of the rows A1 to A9 (full-width letters of A3 count).
    const bool fullWidthLetter =
        character.bytes.size() == 2 && lead == 0xA3 &&
        IsAsciiLetter(static_cast<char>(static_cast<unsigned char>(character.bytes[1]) - 0x80));
    if (character.whole && character.bytes.size() > 1 &&
        (lead >= 0xB0 || lead < 0xA1 || fullWidthLetter || character.bytes.size() == 4)) {
      return true;
    }
  }
  return letters && ownWords;
}

}  // namespace

std::string_view NameLineOf(std::string_view text) {
  // A name is looked for near the start only: a long result without one falls back at once.
  constexpr std::size_t LinesLookedAt = 50;
  // Never past a NUL, as a line list reads the text.
  text = text.substr(0, text.find('\0'));
  std::size_t start = 0;
  for (std::size_t k = 0; k < LinesLookedAt && start < text.size(); ++k) {
    std::size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view line = text.substr(start, stop - start);
    if (CanName(line) && !IsBlank(WithoutLeadingMarks(CleanName(line)))) return line;
    start = stop + (text.substr(stop, 2) == "\r\n" ? 2 : 1);
  }
  return {};
}

std::string OutputName(NamingRule rule, const NameSource& source) {
  if (rule == NamingRule::InputName) return InputRuleName(source.inputPath);
  const std::string cleaned =
      CleanName(rule == NamingRule::Title ? source.pageTitle : source.firstLine);
  const std::string stem(WithoutLeadingMarks(cleaned));
  // A name of nothing but white space (ideographic spaces included) would look like no name.
  // A result without a line to name it by is named after its input.
  if (IsBlank(stem) && rule == NamingRule::FirstLine && !source.inputPath.empty()) {
    return InputRuleName(source.inputPath);
  }
  if (IsBlank(stem)) {
    // Nothing usable is left.
    return (source.fallbackInFolder ? std::string(source.folder) : std::string()) +
           std::string(FallbackPrefix) + Format("%d", {std::int64_t{source.itemIndex} + 1}) +
           std::string(TextExtension);
  }
  return std::string(source.folder) + stem + std::string(TextExtension);
}

std::string_view FirstLineOf(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

}  // namespace karvolin
