// Results as an e-book: an EPUB 3 file (with an NCX for readers that predate EPUB 3), each
// paragraph a <p> indented by the style sheet, each chapter heading an <h2> and an entry of the
// table of contents.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"

namespace karvolin {

// One chapter: its title in the table of contents and its typeset text.
struct BookChapter {
  std::string title;  // GB18030; an empty title shows as the chapter's number
  // GB18030 typeset text, a paragraph per line (CR LF or LF); blank lines and the indentation
  // are left to the style sheet.
  std::string text;
  // The text's first line is the chapter's heading: it becomes the <h2>.
  bool headingFirst = false;
};

struct BookInfo {
  std::string title;   // GB18030; "无标题" when empty
  std::string author;  // GB18030; none when empty
  std::string language = "zh-CN";
  // Seconds since 1970 (UTC): the book's dcterms:modified and its entries' times.
  std::int64_t modified = 0;
};

// A book that could not be put together (the zip library failed, for want of memory).
class BookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of an EPUB 3 file holding the chapters in order (at least one: an empty list gives
// one empty chapter). The identifier is made from the content, so the same book always gets the
// same one. Text is converted to UTF-8 with U+FFFD for bytes that form no character, and
// characters XML cannot hold (control characters, U+FFFE, U+FFFF) become U+FFFD too. A long
// chapter is split over several files at paragraph ends, as readers page large files slowly.
// Throws BookError.
[[nodiscard]] std::string BuildEpub(const BookInfo& info, std::span<const BookChapter> chapters);

// The chapters of one typeset text: a chapter starts at each heading (its title the heading's),
// and the text before the first heading, when it holds more than blank lines, is a chapter
// titled Title; a text without headings is one chapter titled Title.
[[nodiscard]] std::vector<BookChapter> SplitAtHeadings(std::string_view text,
                                                       std::span<const ChapterHeading> headings,
                                                       std::string_view title);

// The file name of a book result: Name with its ".txt" ending (if any) replaced by ".epub".
[[nodiscard]] std::string BookFileName(std::string_view name);

inline constexpr std::string_view BookExtension = ".epub";

}  // namespace karvolin
