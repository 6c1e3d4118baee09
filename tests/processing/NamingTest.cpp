#include <gtest/gtest.h>

#include "Encoding.h"
#include "Naming.h"

namespace karvolin {
namespace {

struct NameCase {
  const char* Name;
  NamingRule Rule;
  OutputMode Mode;
  std::string CurrentFileName;
  std::string PageTitle;
  std::string WorkText;         // WorkList's text (batch mode's first line)
  std::string EditorFirstLine;  // outside batch mode
  std::vector<std::string> FileList;
  std::int32_t ItemIndex;
  std::string Expected;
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

TEST(DFileSaveName, NamingTable) {
  for (const NameCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SharedState State;
    State.CurrentFileName = Case.CurrentFileName;
    State.PageTitle = Case.PageTitle;
    State.WorkList.SetText(Case.WorkText);
    for (const std::string& Path : Case.FileList) State.AddFile(Path, 0);
    ProcessingOptions Options;
    Options.Naming = Case.Rule;
    Options.Mode = Case.Mode;
    DFileSaveName(State, Options, Case.EditorFirstLine, Case.ItemIndex);
    EXPECT_EQ(State.CurrentFileName, Case.Expected);
    // Naming again gives the same name.
    DFileSaveName(State, Options, Case.EditorFirstLine, Case.ItemIndex);
    EXPECT_EQ(State.CurrentFileName, Case.Expected);
  }
}

struct FixedEditor : EditorPort {
  std::string Content;
  [[nodiscard]] std::string Text() const override { return Content; }
  void SetText(std::string NewText) override { Content = std::move(NewText); }
  void RichEdit_FIX() override {}
  void SetStatusPanel1(std::string_view) override {}
};

TEST(DFileSaveName, SaveCommandUsesTheEditorsFirstLineAndCurrentFileIndex) {
  SharedState State;
  State.AddFile("/one/a.htm", 0);
  State.AddFile("/two/b.htm", 0);
  FixedEditor Editor;
  Editor.Content = "first line\rsecond\r\n";
  ProcessingOptions Options;
  DFileSaveName(State, Options, Editor);
  EXPECT_EQ(State.CurrentFileName, "/one/firstline.txt");

  Editor.Content = " ?\r\n";
  DFileSaveName(State, Options, Editor);
  EXPECT_EQ(State.CurrentFileName, "OUT-1.txt");  // the Save command's fallback has no folder
}

TEST(DFileSaveName, SaveCommandAfterABatchRunProposesTheFallbackWithoutAFolder) {
  // A batch run empties WorkList, so the first-line rule has nothing left to name by.
  const struct {
    const char* Name;
    NamingRule Rule;
    std::string PageTitle;
    std::string WorkText;
    std::string Expected;
  } Rows[] = {
      {"empty WorkList", NamingRule::FirstLine, "", "", "OUT-1.txt"},
      {"WorkList's first line, in the folder of entry 0", NamingRule::FirstLine, "", "x y\r\n",
       "/one/xy.txt"},
      {"no title", NamingRule::Title, "", "", "OUT-1.txt"},
      {"a title", NamingRule::Title, "T", "", "/one/T.txt"},
  };
  for (const auto& Case : Rows) {
    SCOPED_TRACE(Case.Name);
    SharedState State;
    State.AddFile("/one/a.htm", 0);
    State.AddFile("/two/b.htm", 0);
    State.PageTitle = Case.PageTitle;
    State.WorkList.SetText(Case.WorkText);
    FixedEditor Editor;
    Editor.Content = "editor\r\n";  // not read in batch mode
    ProcessingOptions Options;
    Options.Mode = OutputMode::Batch;
    Options.Naming = Case.Rule;
    DFileSaveName(State, Options, Editor);
    EXPECT_EQ(State.CurrentFileName, Case.Expected);
  }
}

TEST(DFileSaveName, CleanUpTableOneCharacterAtATime) {
  const struct {
    std::string Title;
    std::string Expected;
  } Rows[] = {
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
  for (const auto& Case : Rows) {
    SharedState State;
    State.PageTitle = Case.Title;
    ProcessingOptions Options;
    Options.Naming = NamingRule::Title;
    DFileSaveName(State, Options, "", 0);
    EXPECT_EQ(State.CurrentFileName, Case.Expected) << Case.Title;
  }
}

std::size_t Utf8Size(const std::string& Gb18030) {
  return Gb18030ToUtf8(Gb18030)->size();
}

TEST(DFileSaveName, LongNamesAreCutAtACharacterBoundaryToFitTheFileSystem) {
  const struct {
    const char* Name;
    std::string Title;
  } Long[] = {
      {"two-byte characters",
       [] {
         std::string T;
         for (int I = 0; I < 300; ++I) T += "\xB1\xEA";  // 标
         return T;
       }()},
      {"ascii", std::string(400, 'x')},
      {"ascii then two-byte", std::string(234, 'x') + "\xB1\xEA\xB1\xEA"},
      {"four-byte characters",
       [] {
         std::string T;
         for (int I = 0; I < 100; ++I) T += "\x94\x39\xFC\x38";  // 😂
         return T;
       }()},
  };
  for (const auto& Case : Long) {
    SCOPED_TRACE(Case.Name);
    SharedState State;
    State.PageTitle = Case.Title;
    ProcessingOptions Options;
    Options.Naming = NamingRule::Title;
    DFileSaveName(State, Options, "", 0);
    const std::string& Name = State.CurrentFileName;
    ASSERT_TRUE(Gb18030ToUtf8(Name)) << "cut inside a character";
    EXPECT_LE(Utf8Size(Name + ".old.123"), NameLimitBytes);
    EXPECT_EQ(Case.Title.compare(0, Name.size() - 4, Name.substr(0, Name.size() - 4)), 0);
    EXPECT_GT(Utf8Size(Name), NameLimitBytes - NameReserveBytes - 4);  // not cut too short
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
