#include <gtest/gtest.h>

#include "engine/Paths.h"
#include "processing/run/ProcessingOptions.h"
#include "processing/storage/Naming.h"
#include "processing/text/Encoding.h"

namespace karvolin {
namespace {

struct NameCase {
  const char* name;
  NamingRule rule;
  OutputMode mode;
  std::string inputPath;  // the input path
  std::string pageTitle;
  std::string workText;         // the result's text (batch mode's first line)
  std::string editorFirstLine;  // outside batch mode
  std::vector<std::string> fileList;
  std::int32_t itemIndex;
  std::string expected;
};

// 文件 CE C4 BC FE, 页 D2 B3, 标题 B1 EA CC E2, ： A3 BA, 　 A1 A1.
const NameCase Cases[] = {
    // The input-name rule.
    {"htm becomes txt",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/page.htm",
     "",
     "",
     "",
     {},
     0,
     "/web/page.txt"},
    {"html is replaced before htm",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/page.html",
     "",
     "",
     "",
     {},
     0,
     "/web/page.txt"},
    {"the test for .htm respects case",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/PAGE.HTM",
     "",
     "",
     "",
     {},
     0,
     "/web/PAGE.HTM.txt"},
    {"Html is no .htm",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/page.Html",
     "",
     "",
     "",
     {},
     0,
     "/web/page.Html.txt"},
    {"once found, both replacements ignore case",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/A.HTML.htm",
     "",
     "",
     "",
     {},
     0,
     "/web/A.txt.txt"},
    {"other extensions get .txt",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/view.php",
     "",
     "",
     "",
     {},
     0,
     "/web/view.php.txt"},
    {"the test for .txt respects case",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/NOTES.TXT",
     "",
     "",
     "",
     {},
     0,
     "/web/NOTES.TXT.txt"},
    {"a .txt name stays",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/notes.txt",
     "",
     "",
     "",
     {},
     0,
     "/web/notes.txt"},
    {"a folder named old.htm keeps its name",
     NamingRule::InputName,
     OutputMode::Batch,
     "/old.htm/page.htm",
     "",
     "",
     "",
     {},
     0,
     "/old.htm/page.txt"},
    {"a .htm folder does not make a name a web page's",
     NamingRule::InputName,
     OutputMode::Batch,
     "/old.htm/notes",
     "",
     "",
     "",
     {},
     0,
     "/old.htm/notes.txt"},
    {"a .txt folder does not keep a name",
     NamingRule::InputName,
     OutputMode::Batch,
     "/a.txt/notes",
     "",
     "",
     "",
     {},
     0,
     "/a.txt/notes.txt"},
    {"empty name", NamingRule::InputName, OutputMode::Merge, "", "", "", "", {}, 0, ".txt"},
    {"edit mode's name",
     NamingRule::InputName,
     OutputMode::Edit,
     "\xCE\xDE\xB1\xEA\xCC\xE2",
     "",
     "",
     "",
     {},
     0,
     "\xCE\xDE\xB1\xEA\xCC\xE2.txt"},  // 无标题
    {"chinese folder and name",
     NamingRule::InputName,
     OutputMode::Batch,
     "/\xCE\xC4\xBC\xFE.htm/\xD2\xB3.html",
     "",
     "",
     "",
     {},
     0,
     "/\xCE\xC4\xBC\xFE.htm/\xD2\xB3.txt"},  // /文件.htm/页.html
    {"input rule ignores the title and the index",
     NamingRule::InputName,
     OutputMode::Batch,
     "/web/a.htm",
     "T",
     "L",
     "",
     {"/other/b.htm"},
     3,
     "/web/a.txt"},

    // The title rule.
    {"a title of clean-up characters only falls back",
     NamingRule::Title,
     OutputMode::Merge,
     "/web/page.htm",
     " ?*",
     "",
     "",
     {"/web/page.htm"},
     0,
     "OUT-1.txt"},
    {"space deleted, colon full-width, slash a hyphen",
     NamingRule::Title,
     OutputMode::Merge,
     "/web/page.htm",
     "a: b/c",
     "",
     "",
     {"/web/page.htm"},
     0,
     "/web/a\xA3\xBA"
     "b-c.txt"},
    {"the whole clean-up table",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     " /\\*?:|<>\"x",
     "",
     "",
     {},
     0,
     // The slashes' "--" goes from the start: a name never starts with "-".
     "\xA3\xBAx.txt"},
    {"trail bytes 5C and 7C stay inside their characters",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "\x83\x5C\x83\x7C",
     "",
     "",
     {},
     0,
     "\x83\x5C\x83\x7C.txt"},  // 僜億
    {"ideographic spaces stay",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "\xA1\xA1"
     "a",
     "",
     "",
     {},
     0,
     "\xA1\xA1"
     "a.txt"},
    {"a title across lines loses its breaks and tabs",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "One\r\n\tTwo",
     "",
     "",
     {},
     0,
     "OneTwo.txt"},
    {"a stray lead byte cannot hide a slash",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "\x80/x",
     "",
     "",
     {},
     0,
     "x.txt"},
    {"a lone lead byte at the end is dropped",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "ab\xB0",
     "",
     "",
     {},
     0,
     "ab.txt"},
    {"a four-byte sequence beyond Unicode is dropped",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "ab\x84\x31\xA5\x30",
     "",
     "",
     {},
     0,
     "ab.txt"},
    {"empty title falls back",
     NamingRule::Title,
     OutputMode::Merge,
     "/web/notes.txt",
     "",
     "",
     "",
     {"/web/notes.txt"},
     0,
     "OUT-1.txt"},
    {"no list, no folder",
     NamingRule::Title,
     OutputMode::Merge,
     "",
     "abc",
     "",
     "",
     {},
     0,
     "abc.txt"},
    {"a batch names beside its own input",
     NamingRule::Title,
     OutputMode::Batch,
     "/b/y.htm",
     "abc",
     "",
     "",
     {"/a/x.htm", "/b/y.htm"},
     1,
     "/b/abc.txt"},
    {"a batch numbers fallbacks by item, beside the input",
     NamingRule::Title,
     OutputMode::Batch,
     "/b/y.htm",
     "",
     "",
     "",
     {"/a/x.htm", "/b/y.htm", "/c/z.htm"},
     2,
     "/c/OUT-3.txt"},
    {"a bare input name lies in the current folder",
     NamingRule::Title,
     OutputMode::Batch,
     "page.htm",
     "abc",
     "",
     "",
     {"page.htm"},
     0,
     "abc.txt"},
    {"chinese folder",
     NamingRule::Title,
     OutputMode::Batch,
     "",
     "\xB1\xEA\xCC\xE2",
     "",
     "",
     {"/\xCE\xC4\xBC\xFE/\xD2\xB3.htm"},
     0,
     "/\xCE\xC4\xBC\xFE/\xB1\xEA\xCC\xE2.txt"},

    // The first-line rule.
    {"batch mode reads the result's first line",
     NamingRule::FirstLine,
     OutputMode::Batch,
     "",
     "",
     "Hello World\r\nsecond\r\n",
     "editor",
     {"/web/a.htm"},
     0,
     "/web/HelloWorld.txt"},
    {"batch mode, empty first line falls back",
     NamingRule::FirstLine,
     OutputMode::Batch,
     "",
     "",
     "\r\nsecond\r\n",
     "",
     {"/web/a.htm"},
     0,
     "/web/OUT-1.txt"},
    {"batch mode, empty result falls back",
     NamingRule::FirstLine,
     OutputMode::Batch,
     "",
     "",
     "",
     "editor",
     {"/web/a.htm"},
     0,
     "/web/OUT-1.txt"},
    {"merge mode reads the editor",
     NamingRule::FirstLine,
     OutputMode::Merge,
     "",
     "",
     "work\r\n",
     "abc",
     {},
     0,
     "abc.txt"},
    {"edit mode reads the editor, folder of the first entry",
     NamingRule::FirstLine,
     OutputMode::Edit,
     "",
     "",
     "",
     "abc",
     {"/web/a.htm"},
     0,
     "/web/abc.txt"},
};

// The source a caller builds: a batch names from the result's first line, beside the item's
// own listed entry, with the fallback there too; the other modes name from the editor's first
// line, in the folder of the entry ItemIndex, with a bare fallback.
std::string NameOf(const NameCase& testCase, std::string_view inputPath) {
  const bool batch = testCase.mode == OutputMode::Batch;
  const auto index = static_cast<std::size_t>(testCase.itemIndex);
  const std::string folder =
      index < testCase.fileList.size() ? FolderPart(testCase.fileList[index]) : std::string();
  return OutputName(testCase.rule,
                    {inputPath, testCase.pageTitle,
                     batch ? FirstLineOf(testCase.workText) : testCase.editorFirstLine, folder,
                     testCase.itemIndex, batch});
}

TEST(OutputName, NamingTable) {
  for (const NameCase& testCase : Cases) {
    SCOPED_TRACE(testCase.name);
    const std::string name = NameOf(testCase, testCase.inputPath);
    EXPECT_EQ(name, testCase.expected);
    // Naming again, from the name itself, gives the same name.
    EXPECT_EQ(NameOf(testCase, name), testCase.expected);
  }
}

TEST(OutputName, FirstLineOfStopsAtTheFirstBreakOrNul) {
  const struct {
    std::string text;
    std::string line;
  } rows[] = {
      {"", ""},
      {"abc", "abc"},
      {"ab\r\ncd", "ab"},
      {"ab\rcd\r\n", "ab"},
      {"ab\ncd", "ab"},
      {"\r\nab", ""},
      {std::string("a\0b\r\n", 5), "a"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(FirstLineOf(row.text), row.line) << ::testing::PrintToString(row.text);
  }
}

// The Save command's source: the editor's first line (outside batch mode), the last run's item
// and title, the folder of the list's first entry and a bare fallback.
std::string SaveCommandName(NamingRule rule, OutputMode mode, std::string_view pageTitle,
                            std::string_view editorText) {
  const std::string folder = FolderPart("/one/a.htm");  // entries /one/a.htm, /two/b.htm
  const std::string_view firstLine = mode == OutputMode::Batch ? "" : FirstLineOf(editorText);
  return OutputName(rule, {"/two/b.htm", pageTitle, firstLine, folder, 0, false});
}

TEST(OutputName, SaveCommandUsesTheEditorsFirstLineAndTheFirstEntry) {
  EXPECT_EQ(SaveCommandName(NamingRule::FirstLine, OutputMode::Merge, "", "first line\rsecond\r\n"),
            "/one/firstline.txt");
  // Without a line to name by, the last item's name.
  EXPECT_EQ(SaveCommandName(NamingRule::FirstLine, OutputMode::Merge, "", " ?\r\n"), "/two/b.txt");
}

TEST(OutputName, SaveCommandAfterABatchRunProposesTheFallbackWithoutAFolder) {
  // A batch leaves no result to name by, so the first-line rule has nothing left.
  const struct {
    const char* name;
    NamingRule rule;
    std::string pageTitle;
    std::string expected;
  } rows[] = {
      {"no first line: the last item's name", NamingRule::FirstLine, "", "/two/b.txt"},
      {"no title", NamingRule::Title, "", "OUT-1.txt"},
      {"a title, in the folder of entry 0", NamingRule::Title, "T", "/one/T.txt"},
      {"the last item's name", NamingRule::InputName, "", "/two/b.txt"},
  };
  for (const auto& testCase : rows) {
    SCOPED_TRACE(testCase.name);
    // The editor is not read in batch mode.
    EXPECT_EQ(SaveCommandName(testCase.rule, OutputMode::Batch, testCase.pageTitle, "editor\r\n"),
              testCase.expected);
  }
}

// The first-line rule names from the first line that can name something: not markup left as
// text, not marks alone; a name never starts with "-" or "."; without such a line, the input's
// name.
TEST(OutputName, FirstLineNamesSkipWhatNamesNothing) {
  const struct {
    const char* why;
    std::string result;  // GBK
    std::string expected;
  } rows[] = {
      {"a comment's end before the text", "-->\r\n\xB1\xEA\xCC\xE2\r\n",
       "/web/\xB1\xEA\xCC\xE2.txt"},
      {"a document type's words",
       "html\r\nhtml PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"\r\nStory\r\n",
       "/web/Story.txt"},
      {"a DTD's address",
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n\xB1\xEA\xCC\xE2",
       "/web/\xB1\xEA\xCC\xE2.txt"},
      {"dashes and dots before a title", "--- .hidden\r\n", "/web/hidden.txt"},
      {"full-width dashes before a title", "\xA3\xAD\xA3\xAD\xB1\xEA\xCC\xE2\r\n",
       "/web/\xB1\xEA\xCC\xE2.txt"},
      {"marks and numbers only, then a title", "*** 2024 ***\r\n\r\nTitle\r\n", "/web/Title.txt"},
      {"nothing that names: the input's name", "-->\r\n<>\r\n", "/web/a.txt"},
      {"a NUL ends the search", std::string("-->\r\n\0Title\r\n", 13), "/web/a.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    EXPECT_EQ(OutputName(NamingRule::FirstLine,
                         {"/web/a.htm", "", NameLineOf(row.result), "/web/", 0, true}),
              row.expected);
  }
}

// Some characters of the row FE become four UTF-8 bytes on the system (FE6C is U+215D7): a long
// title of them still leaves room for every suffix within 255 bytes.
TEST(OutputName, LongTitlesOfFourByteCharactersFit) {
  std::string title;
  for (int k = 0; k < 100; ++k) title += "\xFE\x6C";
  const std::string name = OutputName(NamingRule::Title, {"", title, "", "", 0, false});
  const std::optional<std::string> system = Gb18030ToUtf8(name);
  ASSERT_TRUE(system.has_value());
  EXPECT_LE(system->size() - TextExtension.size() + NameReserveBytes, NameLimitBytes);
  EXPECT_GT(system->size(), 200U);  // cut near the limit, not far below
}

TEST(OutputName, CleanUpTableOneCharacterAtATime) {
  const struct {
    std::string title;
    std::string expected;
  } rows[] = {
      {"a b", "ab.txt"},                                      // 1 space deleted
      {"a/b", "a-b.txt"},                                     // 2 slash to hyphen
      {"a\\b", "a-b.txt"},                                    // 3 backslash to hyphen
      {"a*b", "ab.txt"},                                      // 4 asterisk deleted
      {"a?b", "ab.txt"},                                      // 5 question mark deleted
      {"a:/b", "a\xA3\xBA-b.txt"},                            // 6 colon to ：, beside a slash
      {"a|b", "ab.txt"},                                      // 7 vertical bar deleted
      {"a<b", "ab.txt"},                                      // 8 less-than deleted
      {"a>b", "ab.txt"},                                      // 9 greater-than deleted
      {"a\"b", "ab.txt"},                                     // 10 double quote deleted
      {"a\tb\r\nc", "abc.txt"},                               // control bytes go too
      {"a.b'c&d", "a.b'c&d.txt"},                             // anything else stays
      {"\xA1\xA1:\xA1\xA1", "\xA1\xA1\xA3\xBA\xA1\xA1.txt"},  // 　：　
      // Names cannot deceive (regression F10): DEL, C1 controls, direction overrides and
      // invisible characters go; a name left blank, ideographic spaces included, is no name.
      {"a\x7F"
       "b",
       "ab.txt"},  // DEL
      {"a\x81\x30\x81\x35"
       "b",
       "ab.txt"},  // U+0085
      {"\x81\x36\xA7\x31"
       "txt.exe",
       "txt.exe.txt"},  // U+202E before txt.exe
      {"a\x81\x36\xA4\x37"
       "b\x84\x31\x95\x33",
       "ab.txt"},                                          // U+200B, U+FEFF
      {"\xA1\xA1\xA1\xA1", "OUT-1.txt"},                   // 　　
      {"\xA1\xA1 \x81\x36\xA4\x37\xA1\xA1", "OUT-1.txt"},  // 　 U+200B　
  };
  for (const auto& testCase : rows) {
    EXPECT_EQ(OutputName(NamingRule::Title, {"", testCase.title, "", "", 0, false}),
              testCase.expected)
        << testCase.title;
  }
}

std::size_t Utf8Size(const std::string& gb18030) {
  return Gb18030ToUtf8(gb18030)->size();
}

TEST(OutputName, LongNamesAreCutAtACharacterBoundaryToFitTheFileSystem) {
  const struct {
    const char* name;
    std::string title;
  } longNames[] = {
      {"two-byte characters",
       [] {
         std::string t;
         for (int i = 0; i < 300; ++i) t += "\xB1\xEA";  // 标
         return t;
       }()},
      {"ascii", std::string(400, 'x')},
      {"ascii then two-byte", std::string(234, 'x') + "\xB1\xEA\xB1\xEA"},
      {"four-byte characters",
       [] {
         std::string t;
         for (int i = 0; i < 100; ++i) t += "\x94\x39\xFC\x38";  // 😂
         return t;
       }()},
  };
  for (const auto& testCase : longNames) {
    SCOPED_TRACE(testCase.name);
    const std::string name = OutputName(NamingRule::Title, {"", testCase.title, "", "", 0, false});
    ASSERT_TRUE(Gb18030ToUtf8(name)) << "cut inside a character";
    EXPECT_LE(Utf8Size(name + ".old.123"), NameLimitBytes);
    EXPECT_EQ(testCase.title.compare(0, name.size() - 4, name.substr(0, name.size() - 4)), 0);
    EXPECT_GT(Utf8Size(name), NameLimitBytes - NameReserveBytes - 4);  // not cut too short
  }
}

// Regression (F11): a 255-byte input name left no room for ".old", and the batch stopped.
TEST(OutputName, InputNamesAreCutSoThatEverySuffixFits) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"short names stay", "/web/a.htm", "/web/a.txt"},
      {"255 bytes of ascii", "/web/" + std::string(251, 'x') + ".htm",
       "/web/" + std::string(231, 'x') + ".txt"},
      {".txt inside", "/web/" + std::string(250, 'y') + ".txt.bak",
       "/web/" + std::string(227, 'y') + ".txt.bak"},
      {"two-byte characters",
       "/web/" +
           [] {
             std::string t;
             for (int i = 0; i < 84; ++i) t += "\xB1\xEA";  // 标, 252 bytes in UTF-8
             return t;
           }() +
           ".htm",
       "/web/" +
           [] {
             std::string t;
             for (int i = 0; i < 77; ++i) t += "\xB1\xEA";
             return t;
           }() +
           ".txt"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(OutputName(NamingRule::InputName, {testCase.input, "", "", "", 0, true}),
              testCase.expected);
  }
}

TEST(FolderPart, KeepsTheSeparatorAndIsEmptyForABareName) {
  EXPECT_EQ(FolderPart("/web/page.htm"), "/web/");
  EXPECT_EQ(FolderPart("/page.htm"), "/");
  EXPECT_EQ(FolderPart("page.htm"), "");
  EXPECT_EQ(FolderPart(""), "");
  EXPECT_EQ(FolderPart("a/b/"), "a/b/");
}

}  // namespace
}  // namespace karvolin
