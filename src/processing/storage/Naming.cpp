#include "processing/storage/Naming.h"

#include <optional>
#include <string>

#include "engine/FReplace.h"
#include "engine/Numbers.h"
#include "engine/Paths.h"
#include "engine/Strings.h"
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

// Cuts Stem at a character boundary so that its UTF-8 form fits Limit bytes. A two-byte
// character is reckoned at 3 UTF-8 bytes, its most; a four-byte one at 4.
std::string FitName(std::string_view stem, std::size_t limit) {
  // Every character is whole here; a stray byte would still move the walk on, at a cost of 1.
  const std::size_t end = FittingPrefix(stem, limit, [](std::string_view character) {
    return character.size() == 2 ? std::size_t{3} : character.size();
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
// character its UTF-8 length (a two-byte one reckoned at 3, its most).
std::size_t SystemBytesOf(std::string_view character) {
  if (character.size() == 4 && static_cast<unsigned char>(character[0]) == 0xFD) return 1;
  return character.size() == 2 ? 3 : character.size();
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

}  // namespace

std::string OutputName(NamingRule rule, const NameSource& source) {
  if (rule == NamingRule::InputName) return InputRuleName(source.inputPath);
  const std::string stem =
      CleanName(rule == NamingRule::Title ? source.pageTitle : source.firstLine);
  // A name of nothing but white space (ideographic spaces included) would look like no name.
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
