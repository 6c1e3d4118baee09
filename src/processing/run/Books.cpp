/*
 * Builds an e-book's bytes from typeset texts. MakeBook walks the parts in order, cuts each into
 * chapters and lets the first title and byline that are not empty fill what the details leave
 * open. PartTitle names each part, and BookLanguage takes the language from the conversion or,
 * without one, from a sample of the text.
 */
#include "processing/run/Books.h"

#include <algorithm>

#include "engine/Paths.h"
#include "processing/book/Epub.h"
#include "processing/storage/Naming.h"
#include "processing/text/Gb18030.h"

namespace karvolin {

std::string BookLanguage(ScriptConversion conversion, std::string_view text) {
  switch (conversion) {
    case ScriptConversion::S2t:
    case ScriptConversion::S2twp:
      return "zh-TW";
    case ScriptConversion::S2hk:
      return "zh-HK";
    case ScriptConversion::None:
      try {
        return IsTraditional(CountScripts(text)) ? "zh-TW" : "zh-CN";
      } catch (const ScriptDataError&) {
        return "zh-CN";
      }
    default:
      return "zh-CN";
  }
}

std::string PartTitle(const BookPart& part) {
  const auto blank = [](std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  };
  if (!blank(part.pageTitle)) return std::string(part.pageTitle);
  if (const std::string_view line = NameLineOf(part.text); !blank(line)) {
    // A first line may be a whole paragraph: a title keeps its first characters.
    constexpr std::size_t TitleBytes = 60;
    std::string_view kept = line.substr(line.find_first_not_of(" \t"));
    while (kept.substr(0, 2) == "\xA1\xA1") kept.remove_prefix(2);
    // Steps over whole characters, so the cut may pass the limit by up to three bytes: a four-byte
    // character starting at 59 ends at 63. The minimum of 1 keeps the loop moving past a byte that
    // forms no character.
    std::size_t at = 0;
    while (at < kept.size() && at < TitleBytes) {
      at += std::max<std::size_t>(1, Gb18030CharLength(kept.substr(at)));
    }
    if (at >= kept.size()) return std::string(kept);
    return std::string(kept.substr(0, at)) + "\xA1\xAD";
  }
  std::string name(part.inputName.substr(FolderPart(part.inputName).size()));
  // A leading dot starts no ending: ".txt" stays whole, "a.b.txt" becomes "a.b".
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    name.resize(dot);
  }
  return name;
}

std::string MakeBook(std::span<const BookPart> parts, const BookDetails& details,
                     ScriptConversion conversion) {
  BookInfo info;
  info.modified = details.modified;
  info.title = details.title;
  info.author = details.author;
  std::vector<BookChapter> chapters;
  // Grows only while below 1 MiB and by at most 1 MiB a part, so it stays under 2 MiB.
  std::string allText;
  for (const BookPart& part : parts) {
    const std::string title = PartTitle(part);
    if (info.title.empty()) info.title = title;
    if (info.author.empty()) info.author = part.author;
    std::vector<BookChapter> split = SplitAtHeadings(part.text, part.headings, title);
    for (BookChapter& chapter : split) chapters.push_back(std::move(chapter));
    // The language is told from a sample: a long text says what it is in its first part.
    if (allText.size() < (std::size_t{1} << 20)) allText.append(part.text.substr(0, 1 << 20));
  }
  info.language = BookLanguage(conversion, allText);
  return BuildEpub(info, chapters);
}

}  // namespace karvolin
