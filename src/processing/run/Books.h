// A run's results as e-books: one book per input in a batch, one book of every input in a merge,
// and the editor's text as a book.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"
#include "processing/run/ChineseScript.h"

namespace karvolin {

// What a book is made of besides its text (texts GB18030).
struct BookDetails {
  std::string title;   // the book's title; empty: from the page title or the first line
  std::string author;  // empty: the byline that main-content extraction found, if any
  // Seconds since 1970 (UTC) the book is dated (its dcterms:modified).
  std::int64_t modified = 0;
};

// The language a book declares: zh-TW or zh-HK for text converted into Traditional Chinese,
// zh-CN for text converted into Simplified; left unconverted, zh-TW when the text is Traditional
// (when OpenCC's dictionaries cannot be read to tell, zh-CN).
[[nodiscard]] std::string BookLanguage(ScriptConversion conversion, std::string_view text);

// One input of a book: its typeset text, the headings found in it, and what names it.
struct BookPart {
  std::string_view text;
  std::span<const ChapterHeading> headings;
  std::string_view pageTitle;  // empty unless a web page's
  std::string_view author;     // empty unless main-content extraction found one
  std::string_view inputName;  // its path, the last resort for a title
};

// The title an input gives: its page title, else the first line of its text that names it, else
// its file name without the folder and the ending.
[[nodiscard]] std::string PartTitle(const BookPart& part);

// The bytes of the book of Parts in order: each part's chapters (split at its headings) as
// chapters, a part without headings one chapter titled by PartTitle. The book's title is
// Details' title, else the first part's title; its author Details' author, else the first byline
// found. Throws BookError.
[[nodiscard]] std::string MakeBook(std::span<const BookPart> parts, const BookDetails& details,
                                   ScriptConversion conversion);

}  // namespace karvolin
