#include <gtest/gtest.h>

#include "engine/Paths.h"
#include "processing/Encoding.h"
#include "processing/Naming.h"

namespace karvolin {
namespace {

struct NameCase {
  const char* name;
  NamingRule rule;
  OutputMode mode;
  std::string currentFileName;
  std::string pageTitle;
  std::string workText;         // WorkList's text (batch mode's first line)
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
     "--\xA3\xBAx.txt"},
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
     "-x.txt"},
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
    {"batch mode, empty WorkList falls back",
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

TEST(AssignOutputName, NamingTable) {
  for (const NameCase& testCase : Cases) {
    SCOPED_TRACE(testCase.name);
    SharedState state;
    state.currentFileName = testCase.currentFileName;
    state.pageTitle = testCase.pageTitle;
    state.workList.SetText(testCase.workText);
    for (const std::string& path : testCase.fileList) state.AddFile(path, 0);
    ProcessingOptions options;
    options.naming = testCase.rule;
    options.mode = testCase.mode;
    AssignOutputName(state, options, testCase.editorFirstLine, testCase.itemIndex);
    EXPECT_EQ(state.currentFileName, testCase.expected);
    // Naming again gives the same name.
    AssignOutputName(state, options, testCase.editorFirstLine, testCase.itemIndex);
    EXPECT_EQ(state.currentFileName, testCase.expected);
  }
}

struct FixedEditor : EditorPort {
  std::string content;
  [[nodiscard]] std::string Text() const override { return content; }
  void SetText(std::string newText) override { content = std::move(newText); }
  void ResetEditorFont() override {}
  void SetStatusText(std::string_view) override {}
};

TEST(AssignOutputName, SaveCommandUsesTheEditorsFirstLineAndCurrentFileIndex) {
  SharedState state;
  state.AddFile("/one/a.htm", 0);
  state.AddFile("/two/b.htm", 0);
  FixedEditor editor;
  editor.content = "first line\rsecond\r\n";
  ProcessingOptions options;
  AssignOutputName(state, options, editor);
  EXPECT_EQ(state.currentFileName, "/one/firstline.txt");

  editor.content = " ?\r\n";
  AssignOutputName(state, options, editor);
  EXPECT_EQ(state.currentFileName, "OUT-1.txt");  // the Save command's fallback has no folder
}

TEST(AssignOutputName, SaveCommandAfterABatchRunProposesTheFallbackWithoutAFolder) {
  // A batch run empties WorkList, so the first-line rule has nothing left to name by.
  const struct {
    const char* name;
    NamingRule rule;
    std::string pageTitle;
    std::string workText;
    std::string expected;
  } rows[] = {
      {"empty WorkList", NamingRule::FirstLine, "", "", "OUT-1.txt"},
      {"WorkList's first line, in the folder of entry 0", NamingRule::FirstLine, "", "x y\r\n",
       "/one/xy.txt"},
      {"no title", NamingRule::Title, "", "", "OUT-1.txt"},
      {"a title", NamingRule::Title, "T", "", "/one/T.txt"},
  };
  for (const auto& testCase : rows) {
    SCOPED_TRACE(testCase.name);
    SharedState state;
    state.AddFile("/one/a.htm", 0);
    state.AddFile("/two/b.htm", 0);
    state.pageTitle = testCase.pageTitle;
    state.workList.SetText(testCase.workText);
    FixedEditor editor;
    editor.content = "editor\r\n";  // not read in batch mode
    ProcessingOptions options;
    options.mode = OutputMode::Batch;
    options.naming = testCase.rule;
    AssignOutputName(state, options, editor);
    EXPECT_EQ(state.currentFileName, testCase.expected);
  }
}

TEST(AssignOutputName, CleanUpTableOneCharacterAtATime) {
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
  };
  for (const auto& testCase : rows) {
    SharedState state;
    state.pageTitle = testCase.title;
    ProcessingOptions options;
    options.naming = NamingRule::Title;
    AssignOutputName(state, options, "", 0);
    EXPECT_EQ(state.currentFileName, testCase.expected) << testCase.title;
  }
}

std::size_t Utf8Size(const std::string& gb18030) {
  return Gb18030ToUtf8(gb18030)->size();
}

TEST(AssignOutputName, LongNamesAreCutAtACharacterBoundaryToFitTheFileSystem) {
  const struct {
    const char* name;
    std::string title;
  } Long[] = {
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
  for (const auto& testCase : Long) {
    SCOPED_TRACE(testCase.name);
    SharedState state;
    state.pageTitle = testCase.title;
    ProcessingOptions options;
    options.naming = NamingRule::Title;
    AssignOutputName(state, options, "", 0);
    const std::string& name = state.currentFileName;
    ASSERT_TRUE(Gb18030ToUtf8(name)) << "cut inside a character";
    EXPECT_LE(Utf8Size(name + ".old.123"), NameLimitBytes);
    EXPECT_EQ(testCase.title.compare(0, name.size() - 4, name.substr(0, name.size() - 4)), 0);
    EXPECT_GT(Utf8Size(name), NameLimitBytes - NameReserveBytes - 4);  // not cut too short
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
