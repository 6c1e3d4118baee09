/*
 * Runs PosixFileSystem on a real temporary folder and checks what reaches the disk, which error a
 * failure carries and what is left behind. The code under test gets GB18030 paths built from
 * root_, while the tests look at the disk through UTF-8 paths built from temp_, so a wrong
 * conversion shows up as a missing or misnamed file. Two tests go through higher layers, one with
 * a whole RunConversion and one with a BatchSave, to see that they cope with what the disk does.
 */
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
#include <thread>

#include "engine/Paths.h"
#include "processing/run/Run.h"
#include "processing/run/SharedState.h"
#include "processing/storage/BatchSave.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/Naming.h"
#include "processing/storage/PosixFileSystem.h"
#include "processing/text/Encoding.h"
#include "support/DiskFiles.h"
#include "support/RunFakes.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the temporary folder and the disk helpers

// 文件夹 in GB18030 and in UTF-8.
const std::string FolderGb = "\xCE\xC4\xBC\xFE\xBC\xD0";
const std::string FolderUtf8 = "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xB9";

// Makes a folder refuse new files for the length of a test: by its permissions, or for root,
// whom permissions do not bind, by the file system's immutable flag.
class UnwritableFolder {
 public:
  // errno_ is set only once the folder is really locked, so a file system without the immutable
  // flag leaves it at 0 and Done() returns false.
  explicit UnwritableFolder(const std::string& utf8Folder) : folder_(utf8Folder) {
    if (::geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      // The value also tells the destructor which of the two locks to undo.
      errno_ = EACCES;
      return;
    }
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    // The flags are read first and written back with one bit added, so that the folder's other
    // flags survive.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) errno_ = EPERM;
    }
    ::close(fd);
  }
  // For an object local to a test body this runs before the fixture's temporary folder goes, since
  // a folder still locked could not be emptied.
  ~UnwritableFolder() {
    if (errno_ == EACCES) fs::permissions(folder_, fs::perms::owner_all);
    if (errno_ != EPERM) return;
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) ::close(fd);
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
    // With an empty path the tests would build their paths from the root of the disk.
    ASSERT_FALSE(temp_.Path().empty());
    root_ = *Utf8ToGb18030(temp_.Path());
    fs::create_directory(temp_.Path() + "/" + FolderUtf8);
  }
  TempFolder temp_;
  std::string root_;  // GB18030
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, ChineseFolderNamesReachTheDiskAsUtf8) {
  const std::string path = root_ + "/" + FolderGb + "/\xB1\xEA\xCC\xE2.txt";  // 标题.txt
  files_.SaveFile(path, "abc\r\n");
  const std::string onDisk = temp_.Path() + "/" + FolderUtf8 + "/\xE6\xA0\x87\xE9\xA2\x98.txt";
  EXPECT_EQ(ReadDisk(onDisk), "abc\r\n");
  EXPECT_EQ(files_.ReadFile(path), "abc\r\n");
  EXPECT_TRUE(files_.FileExists(path));
  EXPECT_EQ(files_.FileSize(path), 5);
}

TEST_F(PosixFileSystemTest, SaveReplacesWholeAndLeavesNoTemporaryFile) {
  const std::string folder = temp_.Path() + "/" + FolderUtf8;
  // Much longer than the new text, so a save that wrote over the old bytes without cutting the
  // file would leave x's behind.
  WriteDisk(folder + "/a.txt", std::string(10000, 'x'));
  files_.SaveFile(root_ + "/" + FolderGb + "/a.txt", "short");
  EXPECT_EQ(ReadDisk(folder + "/a.txt"), "short");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.txt"});
  struct stat info {};
  ASSERT_EQ(::stat((folder + "/a.txt").c_str(), &info), 0);
  // The umask can be read only by setting it, so the next line puts it back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a umask of 022 this is 0644, so a temporary file created as 0600 must not pass its mode
  // on.
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(PosixFileSystemTest, FailedSavesNameTheFileAndLeaveNothingBehind) {
  const std::string folder = temp_.Path() + "/" + FolderUtf8;
  fs::create_directory(folder + "/taken.txt");
  // The byte 0x80 starts no character in GB18030, so the last path cannot be turned into UTF-8.
  const struct {
    const char* name;
    std::string path;
    int error;
  } cases[] = {
      {"missing folder", root_ + "/" + FolderGb + "/gone/a.txt", ENOENT},
      {"a folder of that name", root_ + "/" + FolderGb + "/taken.txt", EISDIR},
      {"a name that is no GB18030 text", root_ + "/" + FolderGb + "/a\x80.txt", EILSEQ},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    try {
      files_.SaveFile(testCase.path, "x");
      ADD_FAILURE() << "saved";
    } catch (const FileError& error) {
      EXPECT_EQ(error.What(), FileError::Action::Save);
      EXPECT_EQ(error.Errno(), testCase.error);
      EXPECT_EQ(error.Path(), testCase.path);
    }
  }
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"taken.txt"});
}

TEST_F(PosixFileSystemTest, MessagesShowTheRealFileName) {
  try {
    (void)files_.ReadFile(root_ + "/" + FolderGb + "/none.htm");
    FAIL();
  } catch (const FileError& error) {
    // The path went in as GB18030 but the message shows it in UTF-8, with the system's text for
    // ENOENT at the end.
    EXPECT_EQ(error.Message(), "Cannot open file \"" + temp_.Path() + "/" + FolderUtf8 +
                                   "/none.htm\" for reading: No such file or directory");
  }
}

TEST_F(PosixFileSystemTest, ReadingAFolderFails) {
  try {
    (void)files_.ReadFile(root_ + "/" + FolderGb);
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Errno(), EISDIR);
  }
}

// Regression (N2): a worker reading ahead blocked on a FIFO that nobody writes, or read
// /dev/zero without end, and a run waited for it. Only a regular file is read ahead; anything
// else is left at once to its turn.
TEST_F(PosixFileSystemTest, OnlyARegularFileIsReadAhead) {
  WriteDisk(temp_.Path() + "/f.htm", "<p>x</p>");
  EXPECT_EQ(files_.ReadFileAhead(root_ + "/f.htm"), "<p>x</p>");
  ASSERT_EQ(::mkfifo((temp_.Path() + "/fifo.htm").c_str(), 0644), 0);
  for (const std::string& path : {root_ + "/fifo.htm", std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    // A FIFO and a device exist and may still be read in their turn, so they get this and not the
    // FileError that a missing file gets.
    EXPECT_THROW((void)files_.ReadFileAhead(path), NotReadAhead);
  }
  // What cannot be read at all fails as a read in its turn would.
  try {
    (void)files_.ReadFileAhead(root_ + "/missing.htm");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Errno(), ENOENT);
  }
}

TEST_F(PosixFileSystemTest, ExistsIsTrueOnlyForAFile) {
  WriteDisk(temp_.Path() + "/f", "x");
  EXPECT_TRUE(files_.FileExists(root_ + "/f"));
  EXPECT_FALSE(files_.FileExists(root_ + "/" + FolderGb));
  EXPECT_FALSE(files_.FileExists(root_ + "/none"));
  EXPECT_FALSE(files_.FileExists(""));
}

TEST_F(PosixFileSystemTest, AnUnwritableFolderRefusesTheSave) {
  const std::string folder = temp_.Path() + "/" + FolderUtf8;
  const UnwritableFolder locked(folder);
  if (!locked.Done()) GTEST_SKIP() << "cannot make a folder unwritable here";
  try {
    files_.SaveFile(root_ + "/" + FolderGb + "/a.txt", "x");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.Errno(), locked.Errno());
  }
}

TEST_F(PosixFileSystemTest, ABatchGoesOnPastAnUnwritableFolder) {
  const std::string open = temp_.Path() + "/open";
  const std::string locked = temp_.Path() + "/" + FolderUtf8;
  fs::create_directory(open);
  WriteDisk(open + "/a.txt", "A\r\n");
  WriteDisk(locked + "/b.txt", "B\r\n");
  WriteDisk(open + "/c.txt", "C\r\n");
  // Locked only now, because b.txt could not be created in the folder afterwards.
  const UnwritableFolder lock(locked);
  if (!lock.Done()) GTEST_SKIP() << "cannot make a folder unwritable here";
  SharedState state;
  // The middle file lies in the locked folder, so c.txt is saved only if the run goes on after the
  // failure.
  for (const char* path : {"/open/a.txt", "/b.txt", "/open/c.txt"}) {
    const std::string folder = std::string(path) == "/b.txt" ? "/" + FolderGb : "";
    state.AddFile(root_ + folder + path, 3);
  }
  ProcessingOptions options;
  options.mode = OutputMode::Batch;
  options.flags.deleteUseless = options.flags.smartParagraphs = options.flags.indent = false;
  testing::RecordingLog log;
  RunInput input;
  input.files = state.FileList().Lines();
  const RunResult outcome = RunConversion(input, options, log, files_);
  EXPECT_FALSE(outcome.completed);
  // The output is named after the first line of the text, so b.txt holding B would be saved as
  // B.txt beside it. The two names differ only in case and are separate files here.
  EXPECT_EQ(outcome.errorMessage,
            "Cannot create file \"" + locked + "/B.txt\": " + std::strerror(lock.Errno()));
  ASSERT_EQ(outcome.saved.size(), 2u);
  EXPECT_EQ(ReadDisk(open + "/A.txt"), "A\r\n");
  EXPECT_EQ(ReadDisk(open + "/C.txt"), "C\r\n");
  EXPECT_EQ(Entries(locked), std::vector<std::string>{"b.txt"});  // no temporary file left
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].name, state.FileList()[1]);
}

TEST_F(PosixFileSystemTest, ASaveThroughALinkKeepsTheLink) {
  const std::string folder = temp_.Path() + "/" + FolderUtf8;
  WriteDisk(folder + "/target.txt", "old");
  // The link and its target lie in different folders, so replacing the link itself would show both
  // in the link's type and in the target's old text.
  fs::create_symlink(folder + "/target.txt", temp_.Path() + "/link.txt");
  files_.SaveFile(root_ + "/link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(temp_.Path() + "/link.txt"));
  EXPECT_EQ(ReadDisk(folder + "/target.txt"), "new");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"target.txt"});
}

TEST_F(PosixFileSystemTest, AReplacedFileKeepsItsPermissions) {
  const std::string path = temp_.Path() + "/a.txt";
  WriteDisk(path, "old");
  // 0640 differs from the 0644 a new file gets under a umask of 022, so a mode that was not
  // carried over would show.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files_.SaveFile(root_ + "/a.txt", "new");
  EXPECT_EQ(ReadDisk(path), "new");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PosixFileSystemTest, APipeIsWrittenInPlaceNotReplaced) {
  // Renaming a file over a device or pipe would replace the node itself (-o /dev/stdout).
  const std::string pipe = temp_.Path() + "/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string got;
  // A FIFO opened for writing blocks until someone opens it for reading, so the reader needs a
  // thread of its own.
  std::thread reader([&] {
    // Gives up after ten seconds, so a save that misses the pipe fails instead of hanging.
    const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char buffer[256];
    pollfd wait{fd, POLLIN, 0};
    while (fd >= 0 && ::poll(&wait, 1, 10000) > 0) {
      const ssize_t got1 = ::read(fd, buffer, sizeof buffer);
      // A read of 0 means the writer has closed the pipe; EAGAIN only means that nothing is there
      // yet, so the loop polls again.
      if (got1 > 0) {
        got.append(buffer, static_cast<std::size_t>(got1));
      } else if (got1 == 0 || errno != EAGAIN) {
        break;
      }
    }
    if (fd >= 0) ::close(fd);
  });
  files_.SaveFile(root_ + "/pipe", "through the pipe");
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
  // The second entry is the folder made by SetUp, and a leftover temporary file would be a third.
  EXPECT_EQ(Entries(temp_.Path()), (std::vector<std::string>{"pipe", FolderUtf8}));
}

TEST_F(PosixFileSystemTest, BatchSaveInAChineseFolderKeepsEveryEarlierFile) {
  const std::string folder = temp_.Path() + "/" + FolderUtf8;
  // 标题.txt exists already, and so does its first backup name.
  WriteDisk(folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt", "first");
  WriteDisk(folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old", "older");
  const std::vector<std::string> inputs{root_ + "/" + FolderGb + "/page.htm"};
  const std::string result = "\xB1\xEA\xCC\xE2\r\nbody";
  // The first line of the result, 标题, becomes the file name, which collides with the file already
  // there.
  const std::string name = OutputName(
      NamingRule::FirstLine, {inputs[0], "", FirstLineOf(result), FolderPart(inputs[0]), 0, true});
  BatchSave saver(files_, inputs);
  const SavedResult saved = saver.Save(result, name, 0, OutputFormat{});
  EXPECT_EQ(saved.name, root_ + "/" + FolderGb + "/\xB1\xEA\xCC\xE2.txt");
  // The name ending in .old is taken, so the backup goes to .old.1: the text "first" moves there
  // and "older" stays where it is.
  EXPECT_EQ(saved.backup, saved.name + ".old.1");
  // The save adds the CRLF that the result lacks at its end.
  EXPECT_EQ(ReadDisk(folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt"), "\xB1\xEA\xCC\xE2\r\nbody\r\n");
  EXPECT_EQ(ReadDisk(folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old"), "older");
  EXPECT_EQ(ReadDisk(folder + "/\xE6\xA0\x87\xE9\xA2\x98.txt.old.1"), "first");
}

}  // namespace
}  // namespace karvolin
