#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Encoding.h"
#include "Naming.h"
#include "Ports.h"
#include "TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// 文件夹 in GB18030 and in UTF-8.
const std::string FolderGb = "\xCE\xC4\xBC\xFE\xBC\xD0";
const std::string FolderUtf8 = "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9";

std::string ReadDisk(const std::string& Utf8Path) {
  std::ifstream In(Utf8Path, std::ios::binary);
  std::ostringstream Out;
  Out << In.rdbuf();
  return Out.str();
}

void WriteDisk(const std::string& Utf8Path, const std::string& Bytes) {
  std::ofstream(Utf8Path, std::ios::binary) << Bytes;
}

std::vector<std::string> Entries(const std::string& Utf8Folder) {
  std::vector<std::string> Names;
  for (const auto& Entry : fs::directory_iterator(Utf8Folder))
    Names.push_back(Entry.path().filename().string());
  std::sort(Names.begin(), Names.end());
  return Names;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Temp.Path().empty());
    Root = *Utf8ToGb18030(Temp.Path());
    fs::create_directory(Temp.Path() + "/" + FolderUtf8);
  }
  TempFolder Temp;
  std::string Root;  // GB18030
  PosixFileSystem Files;
};

TEST_F(PosixFileSystemTest, ChineseFolderNamesReachTheDiskAsUtf8) {
  const std::string Path = Root + "/" + FolderGb + "/\xB1\xEA\xCC\xE2.txt";  // 标题.txt
  Files.SaveFile(Path, "abc\r\n");
  const std::string OnDisk = Temp.Path() + "/" + FolderUtf8 + "/\xE6\xA0\x87\xE9\xA2\x98.txt";
  EXPECT_EQ(ReadDisk(OnDisk), "abc\r\n");
  EXPECT_EQ(Files.ReadFile(Path), "abc\r\n");
  EXPECT_TRUE(Files.FileExists(Path));
  EXPECT_EQ(Files.FileSize(Path), 5);
}

TEST_F(PosixFileSystemTest, SaveReplacesWholeAndLeavesNoTemporaryFile) {
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  WriteDisk(Folder + "/a.txt", std::string(10000, 'x'));
  Files.SaveFile(Root + "/" + FolderGb + "/a.txt", "short");
  EXPECT_EQ(ReadDisk(Folder + "/a.txt"), "short");
  EXPECT_EQ(Entries(Folder), std::vector<std::string>{"a.txt"});
  struct stat Info {};
  ASSERT_EQ(::stat((Folder + "/a.txt").c_str(), &Info), 0);
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  EXPECT_EQ(Info.st_mode & 0777, 0666 & ~Mask);
}

TEST_F(PosixFileSystemTest, FailedSavesNameTheFileAndLeaveNothingBehind) {
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  fs::create_directory(Folder + "/taken.txt");
  const struct {
    const char* Name;
    std::string Path;
    int Errno;
  } Cases[] = {
      {"missing folder", Root + "/" + FolderGb + "/gone/a.txt", ENOENT},
      {"a folder of that name", Root + "/" + FolderGb + "/taken.txt", EISDIR},
      {"a name that is no GB18030 text", Root + "/" + FolderGb + "/a\x80.txt", EILSEQ},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    try {
      Files.SaveFile(Case.Path, "x");
      ADD_FAILURE() << "saved";
    } catch (const FileError& Error) {
      EXPECT_EQ(Error.What(), FileError::Action::Save);
      EXPECT_EQ(Error.Errno(), Case.Errno);
      EXPECT_EQ(Error.Path(), Case.Path);
    }
  }
  EXPECT_EQ(Entries(Folder), std::vector<std::string>{"taken.txt"});
}

TEST_F(PosixFileSystemTest, MessagesShowTheRealFileName) {
  try {
    (void)Files.ReadFile(Root + "/" + FolderGb + "/none.htm");
    FAIL();
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.Message(), "Cannot open file \"" + Temp.Path() + "/" + FolderUtf8 +
                                   "/none.htm\" for reading: No such file or directory");
  }
}

TEST_F(PosixFileSystemTest, ReadingAFolderFails) {
  try {
    (void)Files.ReadFile(Root + "/" + FolderGb);
    FAIL();
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.Errno(), EISDIR);
  }
}

TEST_F(PosixFileSystemTest, ExistsIsTrueOnlyForAFile) {
  WriteDisk(Temp.Path() + "/f", "x");
  EXPECT_TRUE(Files.FileExists(Root + "/f"));
  EXPECT_FALSE(Files.FileExists(Root + "/" + FolderGb));
  EXPECT_FALSE(Files.FileExists(Root + "/none"));
  EXPECT_FALSE(Files.FileExists(""));
}

TEST_F(PosixFileSystemTest, RenameNeverReplaces) {
  WriteDisk(Temp.Path() + "/a", "A");
  WriteDisk(Temp.Path() + "/b", "B");
  EXPECT_EQ(Files.RenameNoReplace(Root + "/a", Root + "/b"), RenameResult::TargetExists);
  EXPECT_EQ(Files.RenameNoReplace(Root + "/a", Root + "/" + FolderGb), RenameResult::TargetExists);
  EXPECT_EQ(ReadDisk(Temp.Path() + "/a"), "A");
  EXPECT_EQ(ReadDisk(Temp.Path() + "/b"), "B");
  EXPECT_EQ(Files.RenameNoReplace(Root + "/a", Root + "/" + FolderGb + "/c"),
            RenameResult::Renamed);
  EXPECT_EQ(ReadDisk(Temp.Path() + "/" + FolderUtf8 + "/c"), "A");
  EXPECT_FALSE(fs::exists(Temp.Path() + "/a"));
  try {
    (void)Files.RenameNoReplace(Root + "/a", Root + "/d");
    FAIL();
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.What(), FileError::Action::Rename);
    EXPECT_EQ(Error.Errno(), ENOENT);
    EXPECT_EQ(Error.NewPath(), Root + "/d");
  }
}

TEST_F(PosixFileSystemTest, AnUnwritableFolderRefusesTheSave) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  try {
    Files.SaveFile(Root + "/" + FolderGb + "/a.txt", "x");
    FAIL();
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.Errno(), EACCES);
  }
  fs::permissions(Folder, fs::perms::owner_all);
}

TEST_F(PosixFileSystemTest, BatchSaveInAChineseFolderKeepsEveryEarlierFile) {
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  // 标题.txt exists already, and so does its first backup name.
  WriteDisk(Folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt", "first");
  WriteDisk(Folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old", "older");
  SharedState State;
  State.AddFile(Root + "/" + FolderGb + "/page.htm", 0);
  ProcessingOptions Options;
  Options.Mode = OutputMode::Batch;
  BatchSave Saver(Files);
  const SavedResult Saved = Saver.Save("\xB1\xEA\xCC\xE2\r\nbody", State, Options, 0);
  EXPECT_EQ(Saved.Name, Root + "/" + FolderGb + "/\xB1\xEA\xCC\xE2.txt");
  EXPECT_EQ(Saved.Backup, Saved.Name + ".old.1");
  EXPECT_EQ(ReadDisk(Folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt"), "\xB1\xEA\xCC\xE2\r\nbody\r\n");
  EXPECT_EQ(ReadDisk(Folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old"), "older");
  EXPECT_EQ(ReadDisk(Folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old.1"), "first");
}

}  // namespace
}  // namespace karvolin
