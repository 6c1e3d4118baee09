#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Encoding.h"
#include "Naming.h"
#include "Ports.h"
#include "Run.h"
#include "RunFakes.h"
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

// Makes a folder refuse new files for the length of a test: by its permissions, or for root,
// whom permissions do not bind, by the file system's immutable flag.
class UnwritableFolder {
 public:
  explicit UnwritableFolder(const std::string& Utf8Folder) : folder_(Utf8Folder) {
    if (::geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      errno_ = EACCES;
      return;
    }
    const int Fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) return;
    int Flags = 0;
    if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
      Flags |= FS_IMMUTABLE_FL;
      if (::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0) errno_ = EPERM;
    }
    ::close(Fd);
  }
  ~UnwritableFolder() {
    if (errno_ == EACCES) fs::permissions(folder_, fs::perms::owner_all);
    if (errno_ != EPERM) return;
    const int Fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int Flags = 0;
    if (Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
      Flags &= ~FS_IMMUTABLE_FL;
      (void)::ioctl(Fd, FS_IOC_SETFLAGS, &Flags);
    }
    if (Fd >= 0) ::close(Fd);
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;
  [[nodiscard]] bool Done() const { return errno_ != 0; }
  // What a save into the folder fails with.
  [[nodiscard]] int Errno() const { return errno_; }

 private:
  std::string folder_;
  int errno_ = 0;
};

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
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  const UnwritableFolder Locked(Folder);
  if (!Locked.Done()) GTEST_SKIP() << "cannot make a folder unwritable here";
  try {
    Files.SaveFile(Root + "/" + FolderGb + "/a.txt", "x");
    FAIL();
  } catch (const FileError& Error) {
    EXPECT_EQ(Error.Errno(), Locked.Errno());
  }
}

TEST_F(PosixFileSystemTest, ABatchEndsAtAnUnwritableFolderWithEarlierResultsKept) {
  const std::string Open = Temp.Path() + "/open";
  const std::string Locked = Temp.Path() + "/" + FolderUtf8;
  fs::create_directory(Open);
  WriteDisk(Open + "/a.txt", "A\r\n");
  WriteDisk(Locked + "/b.txt", "B\r\n");
  WriteDisk(Open + "/c.txt", "C\r\n");
  const UnwritableFolder Lock(Locked);
  if (!Lock.Done()) GTEST_SKIP() << "cannot make a folder unwritable here";
  SharedState State;
  for (const char* Path : {"/open/a.txt", "/b.txt", "/open/c.txt"}) {
    const std::string Folder = std::string(Path) == "/b.txt" ? "/" + FolderGb : "";
    State.AddFile(Root + Folder + Path, 3);
  }
  ProcessingOptions Options;
  Options.Mode = OutputMode::Batch;
  Options.Flags.CheckBoxDelX = Options.Flags.CheckBoxChap = Options.Flags.CheckBoxAddLnSP = false;
  testing::RecordingLog Log;
  testing::RecordingEditor Editor;
  const RunOutcome Outcome = NStartRunClick(State, Options, Log, Editor, Files);
  EXPECT_FALSE(Outcome.Completed);
  EXPECT_EQ(Outcome.ErrorMessage,
            "Cannot create file \"" + Locked + "/B.txt\": " + std::strerror(Lock.Errno()));
  ASSERT_EQ(Outcome.Saved.size(), 1u);
  EXPECT_EQ(ReadDisk(Open + "/A.txt"), "A\r\n");
  EXPECT_FALSE(fs::exists(Open + "/C.txt"));
  EXPECT_EQ(Entries(Locked), std::vector<std::string>{"b.txt"});  // no temporary file left
  EXPECT_EQ(Log.Lines.back(), "\r\n\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xA3\xBA" + State.FileList[1]);
}

TEST_F(PosixFileSystemTest, ASaveThroughALinkKeepsTheLink) {
  const std::string Folder = Temp.Path() + "/" + FolderUtf8;
  WriteDisk(Folder + "/target.txt", "old");
  fs::create_symlink(Folder + "/target.txt", Temp.Path() + "/link.txt");
  Files.SaveFile(Root + "/link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(Temp.Path() + "/link.txt"));
  EXPECT_EQ(ReadDisk(Folder + "/target.txt"), "new");
  EXPECT_EQ(Entries(Folder), std::vector<std::string>{"target.txt"});
}

TEST_F(PosixFileSystemTest, AReplacedFileKeepsItsPermissions) {
  const std::string Path = Temp.Path() + "/a.txt";
  WriteDisk(Path, "old");
  fs::permissions(Path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Files.SaveFile(Root + "/a.txt", "new");
  EXPECT_EQ(ReadDisk(Path), "new");
  EXPECT_EQ(fs::status(Path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PosixFileSystemTest, APipeIsWrittenInPlaceNotReplaced) {
  // Renaming a file over a device or pipe would replace the node itself (-o /dev/stdout).
  const std::string Pipe = Temp.Path() + "/pipe";
  ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  std::string Got;
  std::thread Reader([&] {
    // Gives up after ten seconds, so a save that misses the pipe fails instead of hanging.
    const int Fd = ::open(Pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char Buffer[256];
    pollfd Wait{Fd, POLLIN, 0};
    while (Fd >= 0 && ::poll(&Wait, 1, 10000) > 0) {
      const ssize_t Got1 = ::read(Fd, Buffer, sizeof Buffer);
      if (Got1 > 0) {
        Got.append(Buffer, static_cast<std::size_t>(Got1));
      } else if (Got1 == 0 || errno != EAGAIN) {
        break;
      }
    }
    if (Fd >= 0) ::close(Fd);
  });
  Files.SaveFile(Root + "/pipe", "through the pipe");
  Reader.join();
  EXPECT_EQ(Got, "through the pipe");
  EXPECT_EQ(fs::status(Pipe).type(), fs::file_type::fifo);
  EXPECT_EQ(Entries(Temp.Path()), (std::vector<std::string>{"pipe", FolderUtf8}));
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
