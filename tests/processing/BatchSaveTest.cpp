#include <gtest/gtest.h>

#include <cerrno>

#include "Naming.h"

namespace karvolin {
namespace {

// A batch over the given input paths, named by the first line of each result.
struct Batch {
  MemoryFileSystem Files;
  SharedState State;
  ProcessingOptions Options;
  BatchSave Saver{Files};

  explicit Batch(std::vector<std::string> Inputs, NamingRule Rule = NamingRule::FirstLine) {
    Options.Mode = OutputMode::Batch;
    Options.Naming = Rule;
    Files.Folders = {"/web", "/other"};
    for (std::string& Path : Inputs) State.AddFile(std::move(Path), 0);
  }
  SavedResult Save(std::string_view Result, std::int32_t Item) {
    State.CurrentFileName = State.FileList.EntryOrEmpty(static_cast<std::size_t>(Item));
    return Saver.Save(Result, State, Options, Item);
  }
};

TEST(BatchSave, SavesWorkListWithCrLfBreaksAndAFinalBreak) {
  const struct {
    const char* Name;
    std::string Result;
    std::string Saved;
  } Cases[] = {
      {"final break added", "Title\r\nbody", "Title\r\nbody\r\n"},
      {"lone LF becomes CR LF", "Title\nbody\r\n", "Title\r\nbody\r\n"},
      {"text ends at a NUL", std::string("Title\r\nab\0cd", 12), "Title\r\nab\r\n"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Batch B({"/web/a.htm"});
    const SavedResult Saved = B.Save(Case.Result, 0);
    EXPECT_EQ(Saved.Name, "/web/Title.txt");
    EXPECT_EQ(Saved.Backup, "");
    EXPECT_EQ(B.Files.Files.at("/web/Title.txt"), Case.Saved);
    EXPECT_EQ(B.State.CurrentFileName, "/web/Title.txt");
  }
}

TEST(BatchSave, AnEmptyResultGivesAnEmptyFallbackFile) {
  Batch B({"/web/a.htm"});
  EXPECT_EQ(B.Save("", 0).Name, "/web/OUT-1.txt");
  EXPECT_EQ(B.Files.Files.at("/web/OUT-1.txt"), "");
}

TEST(BatchSave, KeepsTheInputItReplacesAsOld) {
  Batch B({"/web/notes.txt"}, NamingRule::InputName);
  B.Files.Files["/web/notes.txt"] = "input";
  const SavedResult Saved = B.Save("result", 0);
  EXPECT_EQ(Saved.Name, "/web/notes.txt");
  EXPECT_EQ(Saved.Backup, "/web/notes.txt.old");
  EXPECT_EQ(B.Files.Files.at("/web/notes.txt"), "result\r\n");
  EXPECT_EQ(B.Files.Files.at("/web/notes.txt.old"), "input");
}

TEST(BatchSave, TakenOldNamesAreNeverReplaced) {
  const struct {
    const char* Name;
    std::vector<std::string> TakenFiles;
    std::vector<std::string> TakenFolders;
    std::string Backup;
  } Cases[] = {
      {".old free", {}, {}, "/web/T.txt.old"},
      {".old taken", {"/web/T.txt.old"}, {}, "/web/T.txt.old.1"},
      {".old and .old.1 taken", {"/web/T.txt.old", "/web/T.txt.old.1"}, {}, "/web/T.txt.old.2"},
      {".old taken by a folder", {}, {"/web/T.txt.old"}, "/web/T.txt.old.1"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Batch B({"/web/a.htm"});
    B.Files.Files["/web/T.txt"] = "earlier";
    for (const std::string& Taken : Case.TakenFiles) B.Files.Files[Taken] = "kept " + Taken;
    for (const std::string& Taken : Case.TakenFolders) B.Files.Folders.insert(Taken);
    const SavedResult Saved = B.Save("T", 0);
    EXPECT_EQ(Saved.Backup, Case.Backup);
    EXPECT_EQ(B.Files.Files.at(Case.Backup), "earlier");
    EXPECT_EQ(B.Files.Files.at("/web/T.txt"), "T\r\n");
    for (const std::string& Taken : Case.TakenFiles)
      EXPECT_EQ(B.Files.Files.at(Taken), "kept " + Taken);
  }
}

TEST(BatchSave, ResultsOfOneBatchNeverReplaceOneAnother) {
  Batch B({"/web/a.htm", "/web/b.htm", "/web/c.htm", "/other/d.htm"});
  B.Files.Files["/web/Same (2).txt"] = "from an earlier run";
  EXPECT_EQ(B.Save("Same\r\n1", 0).Name, "/web/Same.txt");
  const SavedResult Second = B.Save("Same\r\n2", 1);
  EXPECT_EQ(Second.Name, "/web/Same (2).txt");
  EXPECT_EQ(Second.Backup, "/web/Same (2).txt.old");  // an older file of that name is kept
  EXPECT_EQ(B.Save("Same\r\n3", 2).Name, "/web/Same (3).txt");
  EXPECT_EQ(B.Save("Same\r\n4", 3).Name, "/other/Same.txt");  // another folder, no clash
  EXPECT_EQ(B.Files.Files.at("/web/Same.txt"), "Same\r\n1\r\n");
  EXPECT_EQ(B.Files.Files.at("/web/Same (2).txt"), "Same\r\n2\r\n");
  EXPECT_EQ(B.Files.Files.at("/web/Same (3).txt"), "Same\r\n3\r\n");
  EXPECT_EQ(B.Files.Files.at("/web/Same (2).txt.old"), "from an earlier run");
  EXPECT_EQ(B.State.CurrentFileName, "/other/Same.txt");
}

TEST(BatchSave, SameInputNameTwiceInOneBatch) {
  Batch B({"/web/a.htm", "/web/a.html", "/web/a.htm"}, NamingRule::InputName);
  EXPECT_EQ(B.Save("x", 0).Name, "/web/a.txt");
  EXPECT_EQ(B.Save("y", 1).Name, "/web/a (2).txt");
  EXPECT_EQ(B.Save("z", 2).Name, "/web/a (3).txt");
  EXPECT_EQ(B.Files.Files.count("/web/a.txt.old"), 0u);
}

TEST(BatchSave, AResultNeverTakesTheNameOfAnInputStillToBeRead) {
  // Item 0's first line names it like item 2's input: saving there would make item 2 read
  // item 0's result (its own text kept only as a backup).
  Batch B({"/web/a.htm", "/web/b.htm", "/web/T.txt"});
  B.Files.Files["/web/T.txt"] = "input of item 2";
  const SavedResult First = B.Save("T\r\n0", 0);
  EXPECT_EQ(First.Name, "/web/T (2).txt");
  EXPECT_EQ(First.Backup, "");
  EXPECT_EQ(B.Files.Files.at("/web/T.txt"), "input of item 2");
  // Once that input is being processed, its own name is free to take.
  B.Options.Naming = NamingRule::InputName;
  const SavedResult Last = B.Save("result 2", 2);
  EXPECT_EQ(Last.Name, "/web/T.txt");
  EXPECT_EQ(Last.Backup, "/web/T.txt.old");
  EXPECT_EQ(B.Files.Files.at("/web/T.txt.old"), "input of item 2");
}

TEST(BatchSave, AFolderOfTheOutputNameIsNoFileAndTheSaveFails) {
  Batch B({"/web/a.htm"});
  B.Files.Folders.insert("/web/T.txt");
  try {
    (void)B.Save("T", 0);
    FAIL() << "saved over a folder";
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.What(), FileError::Action::Save);
    EXPECT_EQ(Error.Path(), "/web/T.txt");
    EXPECT_EQ(Error.Errno(), EISDIR);
  }
  EXPECT_EQ(B.Files.Files.count("/web/T.txt.old"), 0u);
}

TEST(BatchSave, ABackupThatCannotBeMadeReplacesNothing) {
  Batch B({"/web/a.htm"});
  B.Files.Files["/web/T.txt"] = "earlier";
  B.Files.ReadOnlyFolders.insert("/web");
  EXPECT_THROW((void)B.Save("T", 0), FileError);
  EXPECT_EQ(B.Files.Files.at("/web/T.txt"), "earlier");
  EXPECT_EQ(B.Files.Files.size(), 1u);
}

TEST(BatchSave, AMissingFolderFailsWithTheFilesName) {
  Batch B({"/gone/a.htm"});
  try {
    (void)B.Save("T", 0);
    FAIL() << "saved into a missing folder";
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.Errno(), ENOENT);
    EXPECT_EQ(Error.Message(), "Cannot create file \"/gone/T.txt\": No such file or directory");
  }
}

}  // namespace
}  // namespace karvolin
