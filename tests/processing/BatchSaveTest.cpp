#include <gtest/gtest.h>

#include <cerrno>

#include "engine/Paths.h"
#include "processing/run/ProcessingOptions.h"
#include "processing/storage/BatchSave.h"
#include "processing/storage/Naming.h"
#include "support/MemoryFileSystem.h"

namespace karvolin {
namespace {

// A batch over the given input paths, named by the first line of each result.
struct Batch {
  MemoryFileSystem files;
  std::vector<std::string> inputs;
  ProcessingOptions options;
  BatchSave saver;

  explicit Batch(std::vector<std::string> paths, NamingRule rule = NamingRule::FirstLine)
      : inputs(std::move(paths)), saver(files, inputs) {
    options.mode = OutputMode::Batch;
    options.naming = rule;
    files.folders = {"/web", "/other"};
  }
  // Names the result as a run does, beside its input, and saves it.
  SavedResult Save(std::string_view result, std::int32_t item) {
    const std::string& input = inputs.at(static_cast<std::size_t>(item));
    const std::string name =
        OutputName(options.naming, {input, "", NameLineOf(result), FolderPart(input), item, true});
    return saver.Save(std::string(result), name, item, options.output);
  }
};

TEST(BatchSave, SavesWorkListWithCrLfBreaksAndAFinalBreak) {
  const struct {
    const char* name;
    std::string result;
    std::string saved;
  } cases[] = {
      {"final break added", "Title\r\nbody", "Title\r\nbody\r\n"},
      {"lone LF becomes CR LF", "Title\nbody\r\n", "Title\r\nbody\r\n"},
      {"text ends at a NUL", std::string("Title\r\nab\0cd", 12), "Title\r\nab\r\n"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Batch b({"/web/a.htm"});
    const SavedResult saved = b.Save(testCase.result, 0);
    EXPECT_EQ(saved.name, "/web/Title.txt");
    EXPECT_EQ(saved.backup, "");
    EXPECT_EQ(b.files.files.at("/web/Title.txt"), testCase.saved);
  }
}

TEST(BatchSave, AnEmptyResultGivesAnEmptyFallbackFile) {
  // No line to name it by: the input's name.
  Batch b({"/web/a.htm"});
  EXPECT_EQ(b.Save("", 0).name, "/web/a.txt");
  EXPECT_EQ(b.files.files.at("/web/a.txt"), "");
}

TEST(BatchSave, KeepsTheInputItReplacesAsOld) {
  Batch b({"/web/notes.txt"}, NamingRule::InputName);
  b.files.files["/web/notes.txt"] = "input";
  const SavedResult saved = b.Save("result", 0);
  EXPECT_EQ(saved.name, "/web/notes.txt");
  EXPECT_EQ(saved.backup, "/web/notes.txt.old");
  EXPECT_EQ(b.files.files.at("/web/notes.txt"), "result\r\n");
  EXPECT_EQ(b.files.files.at("/web/notes.txt.old"), "input");
}

TEST(BatchSave, TakenOldNamesAreNeverReplaced) {
  const struct {
    const char* name;
    std::vector<std::string> takenFiles;
    std::vector<std::string> takenFolders;
    std::string backup;
  } cases[] = {
      {".old free", {}, {}, "/web/T.txt.old"},
      {".old taken", {"/web/T.txt.old"}, {}, "/web/T.txt.old.1"},
      {".old and .old.1 taken", {"/web/T.txt.old", "/web/T.txt.old.1"}, {}, "/web/T.txt.old.2"},
      {".old taken by a folder", {}, {"/web/T.txt.old"}, "/web/T.txt.old.1"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    Batch b({"/web/a.htm"});
    b.files.files["/web/T.txt"] = "earlier";
    for (const std::string& taken : testCase.takenFiles) b.files.files[taken] = "kept " + taken;
    for (const std::string& taken : testCase.takenFolders) b.files.folders.insert(taken);
    const SavedResult saved = b.Save("T", 0);
    EXPECT_EQ(saved.backup, testCase.backup);
    EXPECT_EQ(b.files.files.at(testCase.backup), "earlier");
    EXPECT_EQ(b.files.files.at("/web/T.txt"), "T\r\n");
    for (const std::string& taken : testCase.takenFiles)
      EXPECT_EQ(b.files.files.at(taken), "kept " + taken);
  }
}

TEST(BatchSave, ResultsOfOneBatchNeverReplaceOneAnother) {
  Batch b({"/web/a.htm", "/web/b.htm", "/web/c.htm", "/other/d.htm"});
  b.files.files["/web/Same (2).txt"] = "from an earlier run";
  EXPECT_EQ(b.Save("Same\r\n1", 0).name, "/web/Same.txt");
  const SavedResult second = b.Save("Same\r\n2", 1);
  EXPECT_EQ(second.name, "/web/Same (2).txt");
  EXPECT_EQ(second.backup, "/web/Same (2).txt.old");  // an older file of that name is kept
  EXPECT_EQ(b.Save("Same\r\n3", 2).name, "/web/Same (3).txt");
  EXPECT_EQ(b.Save("Same\r\n4", 3).name, "/other/Same.txt");  // another folder, no clash
  EXPECT_EQ(b.files.files.at("/web/Same.txt"), "Same\r\n1\r\n");
  EXPECT_EQ(b.files.files.at("/web/Same (2).txt"), "Same\r\n2\r\n");
  EXPECT_EQ(b.files.files.at("/web/Same (3).txt"), "Same\r\n3\r\n");
  EXPECT_EQ(b.files.files.at("/web/Same (2).txt.old"), "from an earlier run");
}

// Books of one batch with the same name are numbered before their ending, as texts are.
TEST(BatchSave, BooksAreNumberedBeforeTheirEnding) {
  Batch b({"/web/a.htm", "/web/b.htm"});
  const auto staged = [&b](std::int32_t item) {
    BatchSave::Staged one = b.saver.StageBytes("PK", "/web/Book.epub", item);
    BatchSave::Staged* const group[] = {&one};
    b.saver.MakeDurable(group);
    return b.saver.Claim(one).name;
  };
  EXPECT_EQ(staged(0), "/web/Book.epub");
  EXPECT_EQ(staged(1), "/web/Book (2).epub");
  EXPECT_EQ(b.files.files.at("/web/Book (2).epub"), "PK");
}

TEST(BatchSave, SameInputNameTwiceInOneBatch) {
  Batch b({"/web/a.htm", "/web/a.html", "/web/a.htm"}, NamingRule::InputName);
  EXPECT_EQ(b.Save("x", 0).name, "/web/a.txt");
  EXPECT_EQ(b.Save("y", 1).name, "/web/a (2).txt");
  EXPECT_EQ(b.Save("z", 2).name, "/web/a (3).txt");
  EXPECT_EQ(b.files.files.count("/web/a.txt.old"), 0u);
}

TEST(BatchSave, AResultNeverTakesTheNameOfAnInputStillToBeRead) {
  // Item 0's first line names it like item 2's input: saving there would make item 2 read
  // item 0's result (its own text kept only as a backup).
  Batch b({"/web/a.htm", "/web/b.htm", "/web/T.txt"});
  b.files.files["/web/T.txt"] = "input of item 2";
  const SavedResult first = b.Save("T\r\n0", 0);
  EXPECT_EQ(first.name, "/web/T (2).txt");
  EXPECT_EQ(first.backup, "");
  EXPECT_EQ(b.files.files.at("/web/T.txt"), "input of item 2");
  // Once that input is being processed, its own name is free to take.
  b.options.naming = NamingRule::InputName;
  const SavedResult last = b.Save("result 2", 2);
  EXPECT_EQ(last.name, "/web/T.txt");
  EXPECT_EQ(last.backup, "/web/T.txt.old");
  EXPECT_EQ(b.files.files.at("/web/T.txt.old"), "input of item 2");
}

// Regression (F12, F2): a folder of the output name stopped the batch, and a FIFO held it for
// ever. Neither is a file to keep: the result takes the next numbered name.
TEST(BatchSave, AFolderOrDeviceOfTheOutputNameIsPassedOver) {
  Batch b({"/web/a.htm", "/web/b.htm"});
  b.files.folders.insert("/web/T.txt");
  b.files.specials.insert("/web/U.txt");
  b.files.specials.insert("/web/U (2).txt");
  const SavedResult first = b.Save("T", 0);
  EXPECT_EQ(first.name, "/web/T (2).txt");
  EXPECT_EQ(first.backup, "");
  EXPECT_EQ(b.Save("U", 1).name, "/web/U (3).txt");
  EXPECT_EQ(b.files.files.count("/web/T.txt.old"), 0u);
  EXPECT_EQ(b.files.files.count("/web/U.txt"), 0u);
}

TEST(BatchSave, ABackupThatCannotBeMadeReplacesNothing) {
  Batch b({"/web/a.htm"});
  b.files.files["/web/T.txt"] = "earlier";
  b.files.readOnlyFolders.insert("/web");
  EXPECT_THROW((void)b.Save("T", 0), FileError);
  EXPECT_EQ(b.files.files.at("/web/T.txt"), "earlier");
  EXPECT_EQ(b.files.files.size(), 1u);
}

TEST(BatchSave, AMissingFolderFailsWithTheFilesName) {
  Batch b({"/gone/a.htm"});
  try {
    (void)b.Save("T", 0);
    FAIL() << "saved into a missing folder";
  } catch (const FileError& error) {
    EXPECT_EQ(error.Errno(), ENOENT);
    EXPECT_EQ(error.Message(), "Cannot create file \"/gone/T.txt\": No such file or directory");
  }
}

}  // namespace
}  // namespace karvolin
