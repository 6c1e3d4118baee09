/*
 * Builds an EPUB 3 package in memory from chapters of GB18030 text. BuildEpub turns each chapter
 * into one or more XHTML files, writes two tables of contents and the package document with its
 * manifest and reading order, and hands them to ZipWriter, whose Finish returns the archive's
 * bytes. Titles and paragraphs pass through XmlUtf8, Trimmed and escaping in that order: trimming
 * looks for UTF-8 spaces, and escaping must come last and happen once. SplitAtHeadings prepares
 * chapters from a typeset text and its heading offsets. Failures of the zip library surface as
 * BookError.
 */
#include "processing/book/Epub.h"

#include <zip.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <utility>

#include "processing/text/Encoding.h"
#include "processing/text/Fnv1a.h"

namespace karvolin {
namespace {

// A content file is cut at the first paragraph end past this many bytes of XHTML: readers lay
// out a whole file at a time, and some slow down badly on files of megabytes.
constexpr std::size_t PartBytes = std::size_t{256} * 1024;

// UTF-8 of a GB18030 text that XML can hold: bytes that form no character, control characters
// other than tab and line ends, and the non-characters U+FFFE and U+FFFF become U+FFFD.
std::string XmlUtf8(std::string_view gb18030) {
  std::string utf8 = Gb18030ToUtf8Lossy(gb18030);
  static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
  std::string clean;
  clean.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // Bytes below 0x20 occur in UTF-8 only as whole characters, so testing single bytes cannot hit
    // the middle of a longer one.
    if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
      clean += Replacement;
    } else if (byte == 0xEF && at + 2 < utf8.size() && utf8[at + 1] == '\xBF' &&
               (utf8[at + 2] == '\xBE' || utf8[at + 2] == '\xBF')) {
      clean += Replacement;
      // With the loop's own step this passes all three bytes of U+FFFE (EF BF BE) or U+FFFF (EF BF
      // BF).
      at += 2;
    } else {
      clean += utf8[at];
    }
  }
  return clean;
}

// Both kinds of quotes are escaped too, so the result fits attribute values as well as element
// text. Escaping a text twice would show the entities: "<" becomes "&lt;", then "&amp;lt;".
void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string Escaped(std::string_view utf8) {
  std::string out;
  AppendEscaped(out, utf8);
  return out;
}

// A line without the spaces around it: ASCII spaces and tabs, and ideographic spaces (U+3000),
// which the book's style sheet replaces.
std::string_view Trimmed(std::string_view line) {
  static constexpr std::string_view Ideographic = "\xE3\x80\x80";
  // One loop takes both kinds of space, so mixed runs such as a tab, U+3000 and a blank go
  // completely. The CR is included because AddChapterFiles cuts lines at LF and leaves the CR of a
  // CR LF behind.
  while (true) {
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\r')) {
      line.remove_prefix(1);
    } else if (line.substr(0, 3) == Ideographic) {
      line.remove_prefix(3);
    } else {
      break;
    }
  }
  while (true) {
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
      // The size test must come first here: on a shorter line, size() - 3 would wrap around and
      // substr would throw.
      line.remove_suffix(1);
    } else if (line.size() >= 3 && line.substr(line.size() - 3) == Ideographic) {
      line.remove_suffix(3);
    } else {
      break;
    }
  }
  return line;
}

// "urn:uuid:…" from the book's content: the same book, the same identifier. The bits say a
// UUID of version 8 (its maker's own scheme).
std::string ContentIdentifier(const BookInfo& info, std::span<const BookChapter> chapters) {
  // Two 64-bit FNV-1a hashes with different seeds fill the UUID's 128 bits. The modification time
  // is left out, so building the same content later keeps the identifier and changes only the
  // timestamps.
  std::uint64_t high = 0xCBF29CE484222325ULL;
  std::uint64_t low = 0x84222325CBF29CE4ULL;
  const auto add = [&](std::string_view part) {
    // The length keeps neighbouring fields apart: "ab" then "c" feeds "2:ab1:c" to the first hash,
    // while "a" then "bc" feeds "1:a2:bc". Without it both would hash alike.
    const std::string length = std::to_string(part.size()) + ':';
    high = Fnv1a(part, Fnv1a(length, high));
    low = Fnv1a(length, Fnv1a(part, low));
  };
  add(info.title);
  add(info.author);
  add(info.language);
  for (const BookChapter& chapter : chapters) {
    add(chapter.title);
    add(chapter.text);
  }
  // Puts the version digit 8 at the head of the third group and the variant bits 10 at the top of
  // the fourth, whose first digit is then 8, 9, a or b.
  high = (high & ~0xF000ULL) | 0x8000ULL;
  low = (low & ~(0xC000ULL << 48)) | (0x8000ULL << 48);
  // The identifier takes 36 characters and a terminating NUL.
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "%08x-%04x-%04x-%04x-%012llx",
                static_cast<unsigned>(high >> 32), static_cast<unsigned>((high >> 16) & 0xFFFF),
                static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
  return "urn:uuid:" + std::string(text.data());
}

std::string UtcTimestamp(std::int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm parts{};
  ::gmtime_r(&when, &parts);
  std::array<char, 32> text{};
  // The trailing Z is literal, which holds because the parts come from gmtime_r: 0 seconds gives
  // "1970-01-01T00:00:00Z".
  std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text.data();
}

// A content file of the book: a chapter, or one part of a long one.
struct ContentFile {
  std::string name;  // "c0001.xhtml", "c0001-2.xhtml"
  // Used in both the manifest and the spine, and must be unique in the book. The leading "c"
  // matters, since an XML id may not begin with a digit.
  std::string id;
  std::string xhtml;
};

// Both arguments go in as they are, so the caller must have escaped them. The html element stays
// open: the caller adds the body and closes both with XhtmlTail.
std::string XhtmlHead(std::string_view language, std::string_view escapedTitle) {
  std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
      "xml:lang=\"";
  head += language;
  head += "\" lang=\"";
  head += language;
  head += "\">\n<head>\n<title>";
  head += escapedTitle;
  head += "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n";
  return head;
}

constexpr std::string_view XhtmlTail = "</body>\n</html>\n";

// The chapter's content files; Title is its escaped title.
void AddChapterFiles(const BookChapter& chapter, std::size_t number, std::string_view title,
                     std::string_view language, std::vector<ContentFile>& files) {
  const std::string utf8 = XmlUtf8(chapter.text);
  std::array<char, 32> base{};
  // Four digits are a minimum width: chapter 7 gives "c0007", chapter 12345 gives "c12345".
  std::snprintf(base.data(), base.size(), "c%04zu", number);
  std::size_t part = 1;
  const auto start = [&] {
    ContentFile file;
    file.id = base.data();
    if (part > 1) file.id += '-' + std::to_string(part);
    file.name = file.id + ".xhtml";
    file.xhtml = XhtmlHead(language, title);
    file.xhtml += "<body>\n";
    files.push_back(std::move(file));
  };
  // Opened before any line is read, so an empty chapter still yields a file for the table of
  // contents to link to.
  start();
  bool first = true;
  std::size_t at = 0;
  while (at < utf8.size()) {
    std::size_t end = utf8.find('\n', at);
    if (end == std::string::npos) end = utf8.size();
    const std::string_view line = Trimmed(std::string_view(utf8).substr(at, end - at));
    // Past a last line without LF this lands one beyond the end, which the loop condition accepts
    // as finished.
    at = end + 1;
    const bool heading = first && chapter.headingFirst;
    // Cleared before the blank-line test, so a blank first line uses up the heading and no later
    // line is mistaken for it.
    first = false;
    if (line.empty()) continue;
    // Checked before a paragraph is added, so no paragraph is cut and each further part holds at
    // least one. A file can exceed PartBytes by its last paragraph and the closing tags; the head
    // counts towards the size.
    if (files.back().xhtml.size() >= PartBytes) {
      files.back().xhtml += XhtmlTail;
      ++part;
      start();
    }
    // Taken after the possible start(), whose push_back can move the files and would leave an
    // earlier reference dangling.
    std::string& xhtml = files.back().xhtml;
    xhtml += heading ? "<h2>" : "<p>";
    AppendEscaped(xhtml, line);
    xhtml += heading ? "</h2>\n" : "</p>\n";
  }
  files.back().xhtml += XhtmlTail;
}

// The 2em indent stands in for the leading spaces that Trimmed removes from each paragraph.
constexpr std::string_view StyleSheet =
    "body { margin: 0 0.5em; }\n"
    "p { text-indent: 2em; margin: 0.3em 0; line-height: 1.6; }\n"
    "h2 { text-align: center; margin: 1.5em 0 1em; font-size: 1.3em; }\n"
    "nav ol { list-style-type: none; padding-left: 0; }\n";

// The path must match the entry name under which BuildEpub adds the package document; readers find
// the book through it.
constexpr std::string_view Container =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "<rootfiles>\n"
    "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "</rootfiles>\n</container>\n";

// Frees what the zip library gave, whatever path the build takes.
struct ZipArchiveCloser {
  // Drops the archive without writing it, as needed when an exception ends the build before
  // Finish.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFreer {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The archive in memory: entries added in order, the first one stored, the rest deflated.
class ZipWriter {
 public:
  explicit ZipWriter(std::int64_t modified) : modified_(static_cast<std::time_t>(modified)) {
    zip_error_t error;
    zip_error_init(&error);
    buffer_.reset(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer_) Fail(zip_error_strerror(&error));
    // The buffer outlives the archive that writes into it.
    zip_source_keep(buffer_.get());
    archive_.reset(zip_open_from_source(buffer_.get(), ZIP_TRUNCATE, &error));
    if (!archive_) {
      // Copied before zip_error_fini, which may free the string that the error object owns.
      const std::string message = zip_error_strerror(&error);
      zip_error_fini(&error);
      Fail(message);
    }
    zip_error_fini(&error);
  }

  // The entry's bytes stay with the writer until the archive is closed.
  void Add(const std::string& name, std::string bytes, bool stored) {
    // The zip source only points at these bytes and libzip reads them at zip_close. Each string
    // has its own allocation because a growing vector would move the string objects, and a short
    // string's characters lie inside the object.
    kept_.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& data = *kept_.back();
    zip_source_t* source = zip_source_buffer(archive_.get(), data.data(), data.size(), 0);
    if (source == nullptr) Fail(zip_strerror(archive_.get()));
    const zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // zip_file_add takes over the source only when it succeeds; after a failure it is still ours
      // to free.
      zip_source_free(source);
      Fail(zip_strerror(archive_.get()));
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive_.get(), entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : 6) != 0 ||
        zip_file_set_mtime(archive_.get(), entry, modified_, 0) != 0) {
      Fail(zip_strerror(archive_.get()));
    }
  }

  std::string Finish() {
    // Compression and writing into buffer_ happen here. If this fails the archive remains open,
    // and archive_ still discards it.
    if (zip_close(archive_.get()) != 0) Fail(zip_strerror(archive_.get()));
    static_cast<void>(archive_.release());  // zip_close freed it
    // Safe only after zip_close, when no source needs the entries' bytes any more.
    kept_.clear();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer_.get(), &stat) != 0 || zip_source_open(buffer_.get()) != 0) {
      Fail(zip_error_strerror(zip_source_error(buffer_.get())));
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_source_read(buffer_.get(), bytes.data(), bytes.size());
    zip_source_close(buffer_.get());
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
      Fail("cannot read the book back from memory");
    }
    return bytes;
  }

 private:
  [[noreturn]] static void Fail(std::string_view reason) {
    throw BookError("cannot put the e-book together: " + std::string(reason));
  }

  std::time_t modified_;
  // Holds a reference of its own, so the finished bytes can be read after zip_close has freed the
  // archive.
  std::unique_ptr<zip_source_t, ZipSourceFreer> buffer_;
  std::unique_ptr<zip_t, ZipArchiveCloser> archive_;
  std::vector<std::unique_ptr<std::string>> kept_;
};

}  // namespace

std::string BuildEpub(const BookInfo& info, std::span<const BookChapter> givenChapters) {
  // Holds one default chapter when none was given. It must be a named local, because the span
  // below points into it for the rest of the function.
  const std::vector<BookChapter> noChapter(givenChapters.empty() ? 1 : 0);
  const std::span<const BookChapter> chapters =
      givenChapters.empty() ? std::span<const BookChapter>(noChapter) : givenChapters;
  const std::string language = Escaped(info.language.empty() ? "zh-CN" : info.language);
  // Trimmed returns a view into XmlUtf8's temporary, which lives only until the end of this
  // statement; storing that view in a variable would leave it dangling.
  std::string title = Escaped(std::string(Trimmed(XmlUtf8(info.title))));
  if (title.empty()) title = "无标题";
  const std::string author = Escaped(std::string(Trimmed(XmlUtf8(info.author))));
  const std::string identifier = ContentIdentifier(info, chapters);

  std::vector<ContentFile> files;
  std::vector<std::pair<std::string, std::string>> contents;  // title, first file, per chapter
  for (std::size_t k = 0; k < chapters.size(); ++k) {
    std::string chapterTitle = Escaped(std::string(Trimmed(XmlUtf8(chapters[k].title))));
    // Covers titles made of spaces alone as well: the third chapter is then listed as "3".
    if (chapterTitle.empty()) chapterTitle = std::to_string(k + 1);
    const std::size_t first = files.size();
    AddChapterFiles(chapters[k], k + 1, chapterTitle, language, files);
    // Only the chapter's first part is listed; the others are reached by reading on. The index is
    // valid because AddChapterFiles adds at least one file.
    contents.emplace_back(std::move(chapterTitle), files[first].name);
  }

  std::string nav = XhtmlHead(language, "目录");
  nav += "<body>\n<nav epub:type=\"toc\" id=\"toc\">\n<h1>";
  nav += title;
  nav += "</h1>\n<ol>\n";
  std::string ncx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"" +
      language + "\">\n<head>\n<meta name=\"dtb:uid\" content=\"" + identifier +
      "\"/>\n<meta name=\"dtb:depth\" content=\"1\"/>\n"
      "<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
      "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n<docTitle><text>" +
      title + "</text></docTitle>\n<navMap>\n";
  // Both tables of contents are filled from the same list, nav for EPUB 3 readers and ncx for
  // older ones, so their entries and order agree.
  for (std::size_t k = 0; k < contents.size(); ++k) {
    const auto& [chapterTitle, file] = contents[k];
    nav.append("<li><a href=\"").append(file).append("\">").append(chapterTitle);
    nav += "</a></li>\n";
    const std::string number = std::to_string(k + 1);
    ncx.append("<navPoint id=\"p").append(number).append("\" playOrder=\"").append(number);
    ncx.append("\"><navLabel><text>").append(chapterTitle);
    ncx.append("</text></navLabel><content src=\"").append(file).append("\"/></navPoint>\n");
  }
  nav += "</ol>\n</nav>\n";
  nav += XhtmlTail;
  ncx += "</navMap>\n</ncx>\n";

  std::string opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"book-id\" xml:lang=\"" +
      language + "\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n" +
      "<dc:identifier id=\"book-id\">" + identifier + "</dc:identifier>\n<dc:title>" + title +
      "</dc:title>\n<dc:language>" + language + "</dc:language>\n";
  if (!author.empty()) opf += "<dc:creator>" + author + "</dc:creator>\n";
  opf += "<meta property=\"dcterms:modified\">" + UtcTimestamp(info.modified) +
         "</meta>\n</metadata>\n<manifest>\n"
         "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
         "properties=\"nav\"/>\n"
         "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
         "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n";
  std::string spine = "<spine toc=\"ncx\">\n";
  // Every part goes into the manifest and, in the same order, into the spine, which sets the
  // reading order. The hrefs are relative to content.opf, hence without "OEBPS/".
  for (const ContentFile& file : files) {
    opf += "<item id=\"" + file.id + "\" href=\"" + file.name +
           "\" media-type=\"application/xhtml+xml\"/>\n";
    spine += "<itemref idref=\"" + file.id + "\"/>\n";
  }
  opf += "</manifest>\n" + spine + "</spine>\n</package>\n";

  ZipWriter zip(info.modified);
  // The standard's one demand on the container: "mimetype" first, stored, without compression.
  zip.Add("mimetype", "application/epub+zip", true);
  zip.Add("META-INF/container.xml", std::string(Container), false);
  zip.Add("OEBPS/content.opf", std::move(opf), false);
  zip.Add("OEBPS/nav.xhtml", std::move(nav), false);
  zip.Add("OEBPS/toc.ncx", std::move(ncx), false);
  zip.Add("OEBPS/style.css", std::string(StyleSheet), false);
  // The texts are moved out, so this must follow everything that reads the files.
  for (ContentFile& file : files) zip.Add("OEBPS/" + file.name, std::move(file.xhtml), false);
  return zip.Finish();
}

std::vector<BookChapter> SplitAtHeadings(std::string_view text,
                                         std::span<const ChapterHeading> headings,
                                         std::string_view title) {
  std::vector<BookChapter> chapters;
  const std::size_t firstHeading = headings.empty() ? text.size() : headings.front().offset;
  const std::string_view before = text.substr(0, std::min(firstHeading, text.size()));
  // Text before the first heading is dropped if it is blank, but without headings a chapter is
  // made even from an empty text, so the result is never empty.
  if (headings.empty() || before.find_first_not_of(" \t\r\n") != std::string_view::npos) {
    chapters.push_back({std::string(title), std::string(before), false});
  }
  for (std::size_t k = 0; k < headings.size(); ++k) {
    // Offsets past the end are clamped to it, since substr would throw. Should a heading's offset
    // exceed the next one's, the inner min makes the length 0 instead of wrapping around.
    const std::size_t start = std::min(headings[k].offset, text.size());
    const std::size_t end =
        k + 1 < headings.size() ? std::min(headings[k + 1].offset, text.size()) : text.size();
    chapters.push_back(
        {headings[k].title, std::string(text.substr(start, end - std::min(start, end))), true});
  }
  return chapters;
}

std::string BookFileName(std::string_view name) {
  static constexpr std::string_view Text = ".txt";
  // The comparison is exact, including letter case: "a.txt" gives "a.epub", "a.md" gives
  // "a.md.epub".
  if (name.size() >= Text.size() && name.substr(name.size() - Text.size()) == Text) {
    name.remove_suffix(Text.size());
  }
  return std::string(name) + std::string(BookExtension);
}

}  // namespace karvolin
