/*
 * Builds EPUB books in memory and reads the archives back with libzip and libxml2, so the checks
 * fall on the finished bytes. ReadBook unpacks an archive in entry order, ByName turns that list
 * into a lookup by path, and Attributes pulls values out of the package and contents files by
 * plain text search. Texts and titles go in as GBK, while the files that come out are compared as
 * UTF-8. The later tests cover the choices made before a book is built: where a text splits into
 * chapters, which file name, title and language it gets, and how several parts merge.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "processing/book/Epub.h"
#include "processing/run/Books.h"
#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

// A book read back: its entries in archive order, with their bytes and how each is stored.
struct Entry {
  std::string name;
  std::string bytes;
  // True when the entry is kept without compression, which the media type entry has to be.
  bool stored = false;
};

// A book that can't be opened fails the running test and gives an empty list. Callers that index
// into the result need an ASSERT on its size first.
std::vector<Entry> ReadBook(const std::string& book) {
  zip_error_t error;
  zip_error_init(&error);
  // The third argument is 0, so libzip neither copies nor frees the buffer: book has to outlive
  // the archive, which it does because everything is read out before the return.
  zip_source_t* source = zip_source_buffer_create(book.data(), book.size(), 0, &error);
  EXPECT_NE(source, nullptr);
  // ZIP_CHECKCONS makes libzip compare the local headers with the central directory, so an
  // inconsistent archive fails here instead of being read leniently.
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
  std::vector<Entry> entries;
  if (archive == nullptr) {
    // Only a successful open takes over the source; after a failed one it still belongs to this
    // function.
    zip_source_free(source);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t k = 0; k < count; ++k) {
    const auto index = static_cast<zip_uint64_t>(k);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    Entry entry;
    entry.name = stat.name;
    entry.stored = stat.comp_method == ZIP_CM_STORE;
    // The size is that of the uncompressed data, so one read into a buffer of this length takes
    // the whole entry.
    entry.bytes.resize(static_cast<std::size_t>(stat.size));
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    EXPECT_EQ(zip_fread(file, entry.bytes.data(), entry.bytes.size()),
              static_cast<zip_int64_t>(entry.bytes.size()));
    zip_fclose(file);
    entries.push_back(std::move(entry));
  }
  // The archive was only read, so it is dropped without writing anything back. This also frees the
  // source it took over.
  zip_discard(archive);
  return entries;
}

// Order is lost, and of two entries with one name the later wins. Checks on order or duplicates
// therefore have to use the vector.
std::map<std::string, std::string> ByName(const std::vector<Entry>& entries) {
  std::map<std::string, std::string> files;
  for (const Entry& entry : entries) files[entry.name] = entry.bytes;
  return files;
}

// Tests well-formedness only, not validity against a schema. XML_PARSE_NONET keeps the parser from
// fetching anything over the network, and the parser's own messages are silenced because callers
// report the entry's name.
bool IsWellFormedXml(const std::string& bytes) {
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return false;
  xmlFreeDoc(doc);
  return true;
}

// Every href="…" of a text, in order.
std::vector<std::string> Attributes(const std::string& text, const std::string& attribute) {
  // The search knows nothing of tags: a longer attribute name ending in the same letters would
  // match too, and values come back with their entities still escaped.
  std::vector<std::string> values;
  const std::string opening = attribute + "=\"";
  for (std::size_t at = text.find(opening); at != std::string::npos;
       at = text.find(opening, at + 1)) {
    const std::size_t start = at + opening.size();
    values.push_back(text.substr(start, text.find('"', start) - start));
  }
  return values;
}

// The time is fixed so that the date in the package is known beforehand: 1700000000 seconds after
// the epoch is 2023-11-14T22:13:20Z.
BookInfo Info(const std::string& title) {
  BookInfo info;
  info.title = GbkText(title);
  info.modified = 1700000000;
  return info;
}

TEST(Epub, ContainerManifestAndSpineHoldEveryFileInOrder) {
  const std::vector<BookChapter> chapters = {
      {GbkText("序"), GbkText("\xE3\x80\x80\xE3\x80\x80开头。\r\n"), false},
      {GbkText("第一回 甲"), GbkText("第一回 甲\r\n\r\n\xE3\x80\x80\xE3\x80\x80正文一。\r\n"),
       true},
      {GbkText("第二回 乙"), GbkText("第二回 乙\r\n正文二。\r\n"), true},
  };
  const std::vector<Entry> entries = ReadBook(BuildEpub(Info("书"), chapters));
  // Nine is the media type, the container, the package, the style sheet, two tables of contents
  // and three chapters. The check also guards the indexing below.
  ASSERT_GE(entries.size(), 9U);
  // The first entry is the media type, stored: a reader sniffs it at a fixed offset.
  EXPECT_EQ(entries[0].name, "mimetype");
  EXPECT_EQ(entries[0].bytes, "application/epub+zip");
  EXPECT_TRUE(entries[0].stored);
  const auto files = ByName(entries);
  ASSERT_TRUE(files.contains("META-INF/container.xml"));
  const std::string& opf = files.at("OEBPS/content.opf");
  // The manifest names every file but the container's own, each once.
  std::vector<std::string> listed = Attributes(opf, "href");
  std::vector<std::string> present;
  for (const Entry& entry : entries) {
    if (entry.name.starts_with("OEBPS/") && entry.name != "OEBPS/content.opf") {
      // Links in the package are relative to its own folder, so the six characters of "OEBPS/" are
      // cut off: "OEBPS/c0001.xhtml" is compared as "c0001.xhtml".
      present.push_back(entry.name.substr(6));
    }
  }
  // Sorting keeps duplicates, so a file listed twice, or left out of the manifest, makes the two
  // lists differ.
  std::sort(listed.begin(), listed.end());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(listed, present);
  // The spine reads the chapters in their order; the table of contents points at them.
  const std::string spine = opf.substr(opf.find("<spine"));
  EXPECT_EQ(Attributes(spine, "idref"), (std::vector<std::string>{"c0001", "c0002", "c0003"}));
  // The page's link to its style sheet is an href as well and comes first.
  EXPECT_EQ(Attributes(files.at("OEBPS/nav.xhtml"), "href"),
            (std::vector<std::string>{"style.css", "c0001.xhtml", "c0002.xhtml", "c0003.xhtml"}));
  EXPECT_EQ(Attributes(files.at("OEBPS/toc.ncx"), "src"),
            (std::vector<std::string>{"c0001.xhtml", "c0002.xhtml", "c0003.xhtml"}));
  for (const Entry& entry : entries) {
    if (entry.name != "mimetype" && !entry.name.ends_with(".css")) {
      EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name;
    }
  }
  // Headings are <h2>; paragraphs lose their ideographic spaces to the style sheet.
  const std::string& second = files.at("OEBPS/c0002.xhtml");
  // The chapter's text begins with its own title. With the heading flag set, that line becomes the
  // <h2> and isn't repeated as a paragraph, and the blank line after it leaves no empty <p>.
  EXPECT_NE(second.find("<h2>第一回 甲</h2>\n<p>正文一。</p>"), std::string::npos) << second;
  EXPECT_NE(files.at("OEBPS/c0001.xhtml").find("<p>开头。</p>"), std::string::npos);
  EXPECT_NE(files.at("OEBPS/style.css").find("text-indent: 2em"), std::string::npos);
  EXPECT_NE(opf.find("<dc:title>书</dc:title>"), std::string::npos);
  EXPECT_NE(opf.find("<dc:language>zh-CN</dc:language>"), std::string::npos);
  EXPECT_NE(opf.find("2023-11-14T22:13:20Z"), std::string::npos);
}

TEST(Epub, MarkupCharactersAndControlBytesAreEscapedEverywhere) {
  BookInfo info = Info("a<b & \"c\" 'd'");
  info.author = GbkText("<作者>&");
  // A byte that forms no character, a control character and U+FFFF (four bytes in GB18030).
  const std::string text = GbkText("x < y && z > \"q\" 'r'\r\n") + "\x81" + "\x01" +
                           "\x84\x31\xA4\x39" + GbkText("尾\r\n");
  // The title holds all five characters that XML reserves, and it reaches the page, the package's
  // contents files and the heading by separate ways, so each entry is parsed below.
  const std::vector<BookChapter> chapters = {{GbkText("<章>&\"'"), text, false}};
  const auto entries = ReadBook(BuildEpub(info, chapters));
  const auto files = ByName(entries);
  for (const Entry& entry : entries) {
    if (entry.name != "mimetype" && !entry.name.ends_with(".css")) {
      EXPECT_TRUE(IsWellFormedXml(entry.bytes)) << entry.name << '\n' << entry.bytes;
    }
  }
  const std::string& page = files.at("OEBPS/c0001.xhtml");
  EXPECT_NE(page.find("<p>x &lt; y &amp;&amp; z &gt; &quot;q&quot; &#39;r&#39;</p>"),
            std::string::npos)
      << page;
  // One replacement character stands for each bad unit, three in all: the byte 0x81 doesn't
  // swallow the control character after it, and the four-byte sequence counts once.
  EXPECT_NE(page.find("<p>\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD尾</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<title>&lt;章&gt;&amp;&quot;&#39;</title>"), std::string::npos);
  const std::string& opf = files.at("OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:title>a&lt;b &amp; &quot;c&quot; &#39;d&#39;</dc:title>"),
            std::string::npos);
  EXPECT_NE(opf.find("<dc:creator>&lt;作者&gt;&amp;</dc:creator>"), std::string::npos);
}

// A book without chapters and one with a single nameless, empty chapter must both come out with a
// first page. The missing title is replaced by a fixed text, and the missing chapter name by the
// chapter's number.
TEST(Epub, EmptyBookAndUntitledChaptersStillNameSomething) {
  for (const std::vector<BookChapter>& chapters :
       {std::vector<BookChapter>{}, std::vector<BookChapter>{{"", "", false}}}) {
    const auto files = ByName(ReadBook(BuildEpub(Info(""), chapters)));
    ASSERT_TRUE(files.contains("OEBPS/c0001.xhtml"));
    EXPECT_NE(files.at("OEBPS/content.opf").find("<dc:title>无标题</dc:title>"), std::string::npos);
    // A link without text is refused by readers and by the validators.
    EXPECT_NE(files.at("OEBPS/nav.xhtml").find("<a href=\"c0001.xhtml\">1</a>"), std::string::npos);
    EXPECT_TRUE(IsWellFormedXml(files.at("OEBPS/c0001.xhtml")));
  }
}

TEST(Epub, LongChapterIsSplitAtParagraphEndsAndReadInOrder) {
  std::string text;
  // The paragraphs alone come to 548,890 bytes in UTF-8, well past the 300 KiB allowed for a page
  // below, so this chapter can't fit into one file.
  for (int k = 0; k < 40000; ++k) text += GbkText("第") + std::to_string(k) + GbkText("段。\r\n");
  const std::vector<BookChapter> chapters = {{"A", text, false}, {"B", "b\r\n", false}};
  const auto entries = ReadBook(BuildEpub(Info("t"), chapters));
  const auto files = ByName(entries);
  const std::string& opf = files.at("OEBPS/content.opf");
  const std::vector<std::string> spine = Attributes(opf.substr(opf.find("<spine")), "idref");
  ASSERT_GE(spine.size(), 3U);
  EXPECT_EQ(spine.front(), "c0001");
  // Further parts add a suffix to the chapter's number instead of using up the next one, which is
  // why the second chapter is still c0002.
  EXPECT_EQ(spine[1], "c0001-2");
  EXPECT_EQ(spine.back(), "c0002");
  // Every paragraph once, in order, over the parts.
  std::string paragraphs;
  for (const std::string& id : spine) {
    const std::string& page = files.at("OEBPS/" + id + ".xhtml");
    EXPECT_TRUE(IsWellFormedXml(page)) << id;
    EXPECT_LE(page.size(), 300U * 1024U) << id;
    for (std::size_t at = page.find("<p>"); at != std::string::npos; at = page.find("<p>", at)) {
      // Stepping over the tag does two things: the text starts here, and the next search can't
      // find the same <p> again.
      at += 3;
      paragraphs += page.substr(at, page.find("</p>", at) - at) + "\n";
    }
  }
  std::string expected;
  for (int k = 0; k < 40000; ++k) expected += "第" + std::to_string(k) + "段。\n";
  EXPECT_EQ(paragraphs, expected + "b\n");
  // The table of contents has one entry per chapter, not per part.
  EXPECT_EQ(Attributes(files.at("OEBPS/toc.ncx"), "src"),
            (std::vector<std::string>{"c0001.xhtml", "c0002.xhtml"}));
}

TEST(Epub, IdentifierFollowsTheContent) {
  // Builds a whole book and cuts its identifier out of the package, from the "urn:uuid:" prefix up
  // to the next tag. The time is the same for each call, so only title and text vary.
  const auto identifier = [](const std::string& title, const std::string& text) {
    const std::vector<BookChapter> chapters = {{"c", text, false}};
    BookInfo info = Info(title);
    const std::string opf = ByName(ReadBook(BuildEpub(info, chapters))).at("OEBPS/content.opf");
    const std::size_t at = opf.find("urn:uuid:");
    return opf.substr(at, opf.find('<', at) - at);
  };
  const std::string first = identifier("t", "text");
  EXPECT_EQ(first, identifier("t", "text"));
  EXPECT_NE(first, identifier("t", "text2"));
  EXPECT_NE(first, identifier("t2", "text"));
  // A UUID: 8-4-4-4-12 hexadecimal digits, of version 8 and the standard variant.
  ASSERT_EQ(first.size(), 9U + 36U);
  // The prefix takes 9 characters. Within the UUID, position 14 starts the third group, where the
  // version stands, and position 19 starts the fourth, whose first digit carries the variant.
  EXPECT_EQ(first[9 + 14], '8');
  EXPECT_NE(std::string("89ab").find(first[9 + 19]), std::string::npos);
}

TEST(Epub, ChaptersSplitAtHeadings) {
  const std::string text = "intro\r\n\r\nH1\r\nbody1\r\n\r\nH2\r\nbody2\r\n";
  // Each heading is given as line, byte offset and title. Counting both bytes of a break, "intro"
  // and the blank line take 7 + 2 = 9, so H1 starts at 9; H1, its body and a blank line take 4 + 7
  // + 2 more, so H2 starts at 22.
  const std::vector<ChapterHeading> headings = {{2, 9, "H1"}, {5, 22, "H2"}};
  struct Case {
    std::string text;
    std::vector<ChapterHeading> headings;
    std::vector<std::pair<std::string, std::string>> expected;  // title, text
  };
  const std::vector<Case> cases = {
      {text,
       headings,
       {{"T", "intro\r\n\r\n"}, {"H1", "H1\r\nbody1\r\n\r\n"}, {"H2", "H2\r\nbody2\r\n"}}},
      // Only blank lines before the first heading: no chapter for them.
      {"\r\n\r\nH1\r\nx\r\n", {{2, 4, "H1"}}, {{"H1", "H1\r\nx\r\n"}}},
      {"no headings\r\n", {}, {{"T", "no headings\r\n"}}},
      {"", {}, {{"T", ""}}},
  };
  for (const Case& c : cases) {
    const std::vector<BookChapter> chapters = SplitAtHeadings(c.text, c.headings, "T");
    ASSERT_EQ(chapters.size(), c.expected.size()) << c.text;
    for (std::size_t k = 0; k < chapters.size(); ++k) {
      EXPECT_EQ(chapters[k].title, c.expected[k].first);
      EXPECT_EQ(chapters[k].text, c.expected[k].second);
      // "T" is the fallback title in these cases, so a chapter carrying it has no heading line in
      // its text, and the others open with theirs.
      EXPECT_EQ(chapters[k].headingFirst, c.expected[k].first != "T");
    }
  }
}

// Only a .txt ending is replaced; another ending stays in front of .epub. A part's title comes
// from the page title unless that is blank, then from the first line with text, and last from the
// input's name without its ending.
TEST(Epub, BookNamesAndTitles) {
  EXPECT_EQ(BookFileName("/d/a.txt"), "/d/a.epub");
  EXPECT_EQ(BookFileName("/d/a (2).txt"), "/d/a (2).epub");
  EXPECT_EQ(BookFileName("/d/a.htm"), "/d/a.htm.epub");
  struct Case {
    std::string text, pageTitle, inputName, expected;
  };
  // A line of 100 characters is longer than a title may be: it is cut to 60 and an ellipsis is
  // added.
  const std::string longLine(100, 'x');
  const std::vector<Case> cases = {
      {GbkText("\xE3\x80\x80\xE3\x80\x80正文\r\n"), GbkText("页面"), "/d/p.htm", GbkText("页面")},
      {GbkText("\xE3\x80\x80\xE3\x80\x80第一行\r\n"), "  ", "/d/p.htm", GbkText("第一行")},
      {"\r\n\r\n", "", "/d/novel.txt", "novel"},
      {longLine + "\r\n", "", "/d/x.txt", std::string(60, 'x') + GbkText("…")},
  };
  for (const Case& c : cases) {
    const BookPart part{c.text, {}, c.pageTitle, "", c.inputName};
    EXPECT_EQ(PartTitle(part), c.expected) << c.inputName;
  }
}

// A conversion to a regional script settles the language without looking at the text. With no
// conversion the characters themselves decide, so the same kind of sentence gives zh-TW in
// traditional and zh-CN in simplified form.
TEST(Epub, LanguageFollowsTheScript) {
  EXPECT_EQ(BookLanguage(ScriptConversion::S2twp, ""), "zh-TW");
  EXPECT_EQ(BookLanguage(ScriptConversion::S2hk, ""), "zh-HK");
  EXPECT_EQ(BookLanguage(ScriptConversion::Auto, ""), "zh-CN");
  const std::string traditional = GbkText("這個軟體會讓電腦發現網路裡的問題，還有學習與開發。");
  EXPECT_EQ(BookLanguage(ScriptConversion::None, traditional), "zh-TW");
  EXPECT_EQ(BookLanguage(ScriptConversion::None, GbkText("这个软件会让电脑发现网络里的问题。")),
            "zh-CN");
}

TEST(Epub, MergedBookTakesTitleAndAuthorFromItsFirstPart) {
  const std::string a = GbkText("\xE3\x80\x80\xE3\x80\x80甲文。\r\n");
  const std::string b = GbkText("第一章 开始\r\n\xE3\x80\x80\xE3\x80\x80乙文。\r\n");
  const std::vector<ChapterHeading> headings = {{0, 0, GbkText("第一章 开始")}};
  // A part holds views: what it names must outlive it.
  const std::string pageTitle = GbkText("甲页");
  const std::string author = GbkText("某人");
  const std::vector<BookPart> parts = {
      {a, {}, pageTitle, author, "/d/a.htm"},
      {b, headings, "", "", "/d/b.txt"},
  };
  // Title and author are left empty for the first build, so they have to come from the first part;
  // the second build sets both, and they then win over the part's own.
  BookDetails details;
  details.modified = 1700000000;
  const auto files = ByName(ReadBook(MakeBook(parts, details, ScriptConversion::None)));
  const std::string& opf = files.at("OEBPS/content.opf");
  EXPECT_NE(opf.find("<dc:title>甲页</dc:title>"), std::string::npos);
  EXPECT_NE(opf.find("<dc:creator>某人</dc:creator>"), std::string::npos);
  // The second part's heading reaches the table of contents, so merging keeps the chapters of
  // later parts.
  EXPECT_NE(files.at("OEBPS/nav.xhtml").find(">第一章 开始</a>"), std::string::npos);
  details.title = GbkText("合集");
  details.author = GbkText("编者");
  const std::string named =
      ByName(ReadBook(MakeBook(parts, details, ScriptConversion::None))).at("OEBPS/content.opf");
  EXPECT_NE(named.find("<dc:title>合集</dc:title>"), std::string::npos);
  EXPECT_NE(named.find("<dc:creator>编者</dc:creator>"), std::string::npos);
}

}  // namespace
}  // namespace karvolin
