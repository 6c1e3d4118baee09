// The save primitives against real entries in temporary folders: links (dangling, to devices),
// FIFOs, folders, read-only files, hard links, a full file system, other users and concurrent
// processes. Permission cases run in a child process as nobody, never relying on root.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "processing/storage/Interruption.h"
#include "processing/storage/SafeSave.h"
#include "support/DiskFiles.h"
#include "support/TempFolder.h"

namespace karvolin {
namespace {

namespace fs = std::filesystem;
using namespace testing;  // the temporary folder and the disk helpers

constexpr uid_t Nobody = 65534;

bool HasTemporaryFile(const std::string& folder) {
  const std::vector<std::string> names = Entries(folder);
  return std::any_of(names.begin(), names.end(),
                     [](const std::string& name) { return name.rfind(".karvolin-", 0) == 0; });
}

std::string LinkTarget(const std::string& path) {
  std::error_code error;
  return fs::read_symlink(path, error).string();
}

// Runs Body in a child process, as nobody when the test runs as root, and returns its exit
// status; 77 means the privileges could not be dropped.
int InChild(const std::function<int()>& body, bool asNobody) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (asNobody) {
      // Another user can only be played by root; without root the case is skipped.
      if (::geteuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 ||
          ::setuid(Nobody) != 0) {
        ::_exit(77);
      }
      // A process that was root is not dumpable, which hides its /proc/self/fd from itself.
      (void)::prctl(PR_SET_DUMPABLE, 1);
    }
    int status = 1;
    try {
      status = body();
    } catch (const std::system_error& error) {
      status = 100 + error.code().value() % 100;
    } catch (...) {
      status = 99;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// The errno a body threw, as InChild reports it.
int ThrewErrno(int err) {
  return 100 + err % 100;
}

int AsNobody(const std::function<int()>& body) {
  return InChild(body, true);
}

// Saves run once with O_TMPFILE and once with named temporary files.
class SafeSaveTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    UseNamedTemporaryFilesForTesting(GetParam());
    ASSERT_FALSE(dir_.Path().empty());
  }
  void TearDown() override { UseNamedTemporaryFilesForTesting(false); }
  [[nodiscard]] std::string At(const std::string& name) const { return dir_.Path() + "/" + name; }
  [[nodiscard]] const std::string& Folder() const { return dir_.Path(); }

  // Lets nobody enter the folder (and write into it when Writable).
  void OpenFolderTo(bool writable) const {
    fs::permissions(
        Folder(), writable ? fs::perms::all
                           : (fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write));
  }

 private:
  TempFolder dir_;
};

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, SafeSaveTest, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Named" : "Anonymous"; });

// What stands at the output name before a save, and how to make it.
struct Standing {
  const char* label;
  std::function<void(const std::string& path, const std::string& folder)> make;
  mode_t type;  // the entry's type, which the save leaves as it is when it does not replace it
};

const std::vector<Standing>& StandingEntries() {
  static const std::vector<Standing> Entries = {
      {"file", [](const std::string& p, const std::string&) { WriteDisk(p, "old"); }, S_IFREG},
      {"link to a file",
       [](const std::string& p, const std::string& f) {
         WriteDisk(f + "/victim", "victim");
         fs::create_symlink(f + "/victim", p);
       },
       S_IFLNK},
      {"dangling link",
       [](const std::string& p, const std::string&) { fs::create_symlink("/nowhere/x", p); },
       S_IFLNK},
      {"link to /dev/null",
       [](const std::string& p, const std::string&) { fs::create_symlink("/dev/null", p); },
       S_IFLNK},
      {"fifo", [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0644); },
       S_IFIFO},
      {"folder", [](const std::string& p, const std::string&) { fs::create_directory(p); },
       S_IFDIR},
      {"socket",
       [](const std::string& p, const std::string&) { ::mknod(p.c_str(), S_IFSOCK | 0644, 0); },
       S_IFSOCK},
  };
  return Entries;
}

TEST_P(SafeSaveTest, NewFileClaimsAFreeNameWithItsWholeContent) {
  EXPECT_EQ(SaveAsNewFile(At("a.txt"), "new\r\n"), ClaimResult::Claimed);
  EXPECT_EQ(ReadDisk(At("a.txt")), "new\r\n");
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"a.txt"});
  // An empty result is an empty file.
  EXPECT_EQ(SaveAsNewFile(At("empty.txt"), ""), ClaimResult::Claimed);
  EXPECT_EQ(fs::file_size(At("empty.txt")), 0U);
}

TEST_P(SafeSaveTest, NewFileTakesNoNameThatAnyEntryHas) {
  int number = 0;
  for (const Standing& entry : StandingEntries()) {
    SCOPED_TRACE(entry.label);
    const std::string path = At("n-" + std::to_string(++number));
    entry.make(path, Folder());
    const std::string targetBefore = LinkTarget(path);
    EXPECT_EQ(SaveAsNewFile(path, "new"), ClaimResult::NameTaken);
    EXPECT_EQ(TypeOf(path), entry.type);
    EXPECT_EQ(LinkTarget(path), targetBefore);
    if (entry.type == S_IFREG) {
      EXPECT_EQ(ReadDisk(path), "old");
    }
  }
  // Nothing was written through a link.
  EXPECT_EQ(ReadDisk(At("victim")), "victim");
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

TEST_P(SafeSaveTest, KeepingOldKeepsAFileOrTheLinkItselfAndPassesOverEverythingElse) {
  int number = 0;
  for (const Standing& entry : StandingEntries()) {
    SCOPED_TRACE(entry.label);
    const std::string path = At("k-" + std::to_string(++number));
    entry.make(path, Folder());
    const std::string targetBefore = LinkTarget(path);
    const KeepingSave kept = SaveKeepingOld(path, "new");
    const bool replaceable = entry.type == S_IFREG || entry.type == S_IFLNK;
    EXPECT_EQ(kept.saved, replaceable);
    if (replaceable) {
      EXPECT_EQ(kept.backup, path + ".old");
      EXPECT_EQ(TypeOf(path), S_IFREG);
      EXPECT_EQ(ReadDisk(path), "new");
      // The backup is what stood there: the file, or the link itself with its target.
      EXPECT_EQ(TypeOf(kept.backup), entry.type);
      EXPECT_EQ(LinkTarget(kept.backup), targetBefore);
      if (entry.type == S_IFREG) {
        EXPECT_EQ(ReadDisk(kept.backup), "old");
      }
    } else {
      EXPECT_EQ(kept.backup, "");
      EXPECT_EQ(TypeOf(path), entry.type);
    }
  }
  EXPECT_EQ(ReadDisk(At("victim")), "victim");
  EXPECT_EQ(TypeOf("/dev/null"), S_IFCHR);
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

TEST_P(SafeSaveTest, KeepingOldNumbersBackupsPastTakenNames) {
  struct Case {
    std::vector<std::string> taken;
    std::string backup;
  };
  const Case cases[] = {
      {{}, "b.txt.old"},
      {{"b.txt.old"}, "b.txt.old.1"},
      {{"b.txt.old", "b.txt.old.1"}, "b.txt.old.2"},
      // Any entry takes a backup name, a dangling link included.
      {{"b.txt.old", "@b.txt.old.1"}, "b.txt.old.2"},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    const std::string base = dir.Path() + "/b.txt";
    WriteDisk(base, "current");
    for (const std::string& name : c.taken) {
      if (name[0] == '@') {
        fs::create_symlink("/nowhere", dir.Path() + "/" + name.substr(1));
      } else {
        WriteDisk(dir.Path() + "/" + name, "taken " + name);
      }
    }
    const KeepingSave kept = SaveKeepingOld(base, "new");
    EXPECT_EQ(kept.backup, dir.Path() + "/" + c.backup);
    EXPECT_EQ(ReadDisk(kept.backup), "current");
    EXPECT_EQ(ReadDisk(base), "new");
    for (const std::string& name : c.taken) {
      if (name[0] != '@') {
        EXPECT_EQ(ReadDisk(dir.Path() + "/" + name), "taken " + name);
      }
    }
  }
}

TEST_P(SafeSaveTest, KeepingOldLeavesOtherHardLinksAndTheModeOfTheOldFile) {
  WriteDisk(At("h.txt"), "old");
  fs::create_hard_link(At("h.txt"), At("other-name"));
  fs::permissions(At("h.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const KeepingSave kept = SaveKeepingOld(At("h.txt"), "new");
  EXPECT_EQ(ReadDisk(At("h.txt")), "new");
  EXPECT_EQ(ReadDisk(At("other-name")), "old");
  EXPECT_EQ(ReadDisk(kept.backup), "old");
  EXPECT_EQ(fs::status(kept.backup).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Regression (F2): a FIFO with the output name held the batch for ever, waiting for a reader.
TEST_P(SafeSaveTest, AFifoNeverBlocksASave) {
  ASSERT_EQ(::mkfifo(At("p.txt").c_str(), 0644), 0);
  const int status = InChild(
      [&] {
        ::alarm(120);  // only a hang; the save itself never waits
        const KeepingSave kept = SaveKeepingOld(At("p.txt"), "new");
        return kept.saved ? 1 : 0;
      },
      false);
  EXPECT_EQ(status, 0);
}

// A save that cannot finish leaves the name, the backups and the folder as they were.
// A group is written, made durable at once and named in order. A failure in the middle leaves
// the names claimed before it intact, claims nothing after it and leaves no temporary file.
TEST_P(SafeSaveTest, AGroupIsNamedInOrderAndAFailureInTheMiddleLeavesNoTrace) {
  WriteDisk(At("b.txt"), "old b");
  std::vector<StagedFile> group;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
    group.emplace_back(At(name), std::string("new ") + name);
  }
  std::vector<StagedFile*> all;
  all.reserve(group.size());
  for (StagedFile& file : group) all.push_back(&file);
  MakeDurableTogether(all);
  // Nothing named yet: only temporary names, which a named group file has until it is claimed.
  std::vector<std::string> named = Entries(Folder());
  std::erase_if(named, [](const std::string& name) { return name.rfind(".karvolin-", 0) == 0; });
  EXPECT_EQ(named, std::vector<std::string>{"b.txt"});
  EXPECT_TRUE(ClaimStaged(group[0], At("a.txt")).saved);
  const KeepingSave kept = ClaimStaged(group[1], At("b.txt"));
  EXPECT_TRUE(kept.saved);
  EXPECT_EQ(kept.backup, At("b.txt.old"));
  // The third cannot take a name outside the folder it was written into.
  EXPECT_THROW((void)ClaimStaged(group[2], Folder() + "/sub/c.txt"), std::system_error);
  SyncFolderOf(group[0]);
  group.clear();  // the unclaimed files go
  EXPECT_EQ(Entries(Folder()), (std::vector<std::string>{"a.txt", "b.txt", "b.txt.old"}));
  EXPECT_EQ(ReadDisk(At("a.txt")), "new a.txt");
  EXPECT_EQ(ReadDisk(At("b.txt")), "new b.txt");
  EXPECT_EQ(ReadDisk(At("b.txt.old")), "old b");
}

TEST_P(SafeSaveTest, AFailedSaveRenamesNothingAndLeavesNoTemporaryFile) {
  WriteDisk(At("r.txt"), "old");
  OpenFolderTo(false);
  const int status = AsNobody([&] {
    try {
      (void)SaveKeepingOld(At("r.txt"), "new");
    } catch (const std::system_error& error) {
      return error.code().value() == EACCES ? 0 : 2;
    }
    return 1;
  });
  if (status == 77) GTEST_SKIP() << "cannot drop privileges to nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"r.txt"});
  EXPECT_EQ(ReadDisk(At("r.txt")), "old");
}

// Regression (F4): a full disk after the old file had been moved to NAME.old left NAME missing.
TEST_P(SafeSaveTest, AFullDiskKeepsTheOldFileUnderItsName) {
  const std::string mount = At("small");
  fs::create_directory(mount);
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
  }
  const std::string name = mount + "/f.txt";
  WriteDisk(name, "old");
  WriteDisk(mount + "/filler", std::string(std::size_t{40} * 1024, 'x'));
  try {
    (void)SaveKeepingOld(name, std::string(std::size_t{48} * 1024, 'n'));
    ADD_FAILURE() << "the save did not fail";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ENOSPC);
  }
  EXPECT_EQ(ReadDisk(name), "old");
  EXPECT_EQ(Entries(mount), (std::vector<std::string>{"f.txt", "filler"}));
  ::umount(mount.c_str());
}

// Without the right to hard-link the old file (protected_hardlinks, or a file system without
// hard links) the old file is swapped out instead, and its name is never missing.
TEST_P(SafeSaveTest, KeepingOldWithoutHardLinksStillKeepsTheOldFile) {
  WriteDisk(At("root.txt"), "root's");
  fs::permissions(At("root.txt"), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
  OpenFolderTo(true);
  const int status = AsNobody([&] {
    const KeepingSave kept = SaveKeepingOld(At("root.txt"), "nobody's");
    return kept.saved && kept.backup == At("root.txt.old") ? 0 : 1;
  });
  if (status == 77) GTEST_SKIP() << "cannot drop privileges to nobody";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadDisk(At("root.txt")), "nobody's");
  EXPECT_EQ(ReadDisk(At("root.txt.old")), "root's");
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

// ---- Concurrency ----

// Several processes save under one name at once, while another keeps planting a link there:
// every result and the original are on disk exactly once, and the link's target is untouched.
TEST_P(SafeSaveTest, ConcurrentSavesUnderOneNameLoseNothing) {
  constexpr int Processes = 4;
  constexpr int SavesEach = 25;
  WriteDisk(At("c.txt"), "original");
  WriteDisk(At("victim"), "victim");
  std::atomic<bool> stop{false};
  const std::string victim = At("victim");
  const std::string planted = At("c.txt");
  // The savers are forked before the planting thread starts and wait for it at a gate: a fork
  // while another thread runs may copy a lock that thread holds, and hang the child.
  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < Processes; ++p) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(gate[1]);
      char go = 0;
      if (::read(gate[0], &go, 1) != 1) ::_exit(4);
      for (int i = 0; i < SavesEach; ++i) {
        try {
          if (!SaveKeepingOld(At("c.txt"), "result " + std::to_string(p) + "-" + std::to_string(i))
                   .saved) {
            ::_exit(2);
          }
        } catch (...) {
          ::_exit(3);
        }
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(gate[0]);
  std::thread planter([&] {
    while (!stop.load()) (void)::symlink(victim.c_str(), planted.c_str());
  });
  const std::string go(Processes, 'g');
  EXPECT_EQ(::write(gate[1], go.data(), go.size()), static_cast<ssize_t>(go.size()));
  ::close(gate[1]);
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  stop.store(true);
  planter.join();

  // Each content as the files that hold it: two processes may both keep one old file, as two
  // names of the same file, but no content may be missing.
  std::map<std::string, std::set<ino_t>> files;
  for (const std::string& name : Entries(Folder())) {
    struct stat info {};
    if (name == "victim" || ::lstat(At(name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    files[ReadDisk(At(name))].insert(info.st_ino);
  }
  std::map<std::string, std::size_t> seen;
  for (const auto& [content, inodes] : files) seen[content] = inodes.size();
  EXPECT_EQ(seen["original"], 1U);
  for (int p = 0; p < Processes; ++p) {
    for (int i = 0; i < SavesEach; ++i) {
      EXPECT_EQ(seen["result " + std::to_string(p) + "-" + std::to_string(i)], 1U) << p << "-" << i;
    }
  }
  EXPECT_EQ(ReadDisk(At("victim")), "victim");
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

// Threads claim numbered names as a batch does: each gets a name of its own.
TEST_P(SafeSaveTest, ConcurrentClaimsOfNumberedNamesNeverShareOne) {
  constexpr int Threads = 8;
  std::vector<std::thread> threads;
  threads.reserve(Threads);
  std::vector<std::string> claimed(Threads);
  for (int t = 0; t < Threads; ++t) {
    threads.emplace_back([&, t] {
      for (int number = 1;; ++number) {
        const std::string name = At("n (" + std::to_string(number) + ").txt");
        if (SaveAsNewFile(name, "thread " + std::to_string(t)) == ClaimResult::Claimed) {
          claimed[static_cast<std::size_t>(t)] = name;
          return;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < Threads; ++t) {
    EXPECT_EQ(ReadDisk(claimed[static_cast<std::size_t>(t)]), "thread " + std::to_string(t));
  }
  EXPECT_EQ(Entries(Folder()).size(), static_cast<std::size_t>(Threads));
}

// ---- The shell's redirection ----

TEST_P(SafeSaveTest, RedirectionCreatesOrReplacesAPlainFileAtomically) {
  EXPECT_EQ(WriteAsRedirection(At("o.txt"), "first"), RedirectedWrite::NewFile);
  EXPECT_EQ(ReadDisk(At("o.txt")), "first");
  fs::permissions(At("o.txt"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(WriteAsRedirection(At("o.txt"), "second"), RedirectedWrite::Replaced);
  EXPECT_EQ(ReadDisk(At("o.txt")), "second");
  EXPECT_EQ(fs::status(At("o.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"o.txt"});
}

// Regression (F8): root's -o over a user's file made it root's; the file keeps its owner.
TEST_P(SafeSaveTest, RedirectionKeepsTheOwnerOfAReplacedFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  WriteDisk(At("u.txt"), "user's");
  ASSERT_EQ(::chown(At("u.txt").c_str(), Nobody, Nobody), 0);
  fs::permissions(At("u.txt"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(WriteAsRedirection(At("u.txt"), "new"), RedirectedWrite::Replaced);
  struct stat info {};
  ASSERT_EQ(::stat(At("u.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, Nobody);
  EXPECT_EQ(info.st_gid, Nobody);
  EXPECT_EQ(info.st_mode & 07777, 0640U);
  EXPECT_EQ(ReadDisk(At("u.txt")), "new");
}

// What the replacement would change is written in place instead, as the shell writes it.
TEST_P(SafeSaveTest, RedirectionWritesInPlaceThroughLinksDevicesAndHardLinks) {
  WriteDisk(At("target"), "old old old");
  fs::create_symlink(At("target"), At("link.txt"));
  WriteDisk(At("hard.txt"), "old");
  fs::create_hard_link(At("hard.txt"), At("hard-too"));
  fs::create_symlink("/dev/null", At("null.txt"));

  struct stat before {};
  ASSERT_EQ(::stat(At("target").c_str(), &before), 0);
  EXPECT_EQ(WriteAsRedirection(At("link.txt"), "via link"), RedirectedWrite::InPlace);
  EXPECT_EQ(TypeOf(At("link.txt")), S_IFLNK);
  EXPECT_EQ(ReadDisk(At("target")), "via link");  // cut to the new length
  // The target itself was written, not resolved and replaced by another file (D2).
  struct stat after {};
  ASSERT_EQ(::stat(At("target").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  EXPECT_EQ(WriteAsRedirection(At("hard.txt"), "both"), RedirectedWrite::InPlace);
  EXPECT_EQ(ReadDisk(At("hard-too")), "both");

  EXPECT_EQ(WriteAsRedirection(At("null.txt"), "gone"), RedirectedWrite::InPlace);
  EXPECT_EQ(TypeOf(At("null.txt")), S_IFLNK);
  EXPECT_EQ(TypeOf("/dev/null"), S_IFCHR);

  std::thread reader;
  std::string fromFifo;
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  reader = std::thread([&] { fromFifo = ReadDisk(At("fifo")); });
  EXPECT_EQ(WriteAsRedirection(At("fifo"), "through the pipe"), RedirectedWrite::InPlace);
  reader.join();
  EXPECT_EQ(fromFifo, "through the pipe");
  EXPECT_EQ(TypeOf(At("fifo")), S_IFIFO);

  fs::create_directory(At("dir"));
  try {
    (void)WriteAsRedirection(At("dir"), "x");
    ADD_FAILURE() << "a folder was written";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EISDIR);
  }
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

// Regression (D4): -o /dev/stdout into a pipe sent nothing and replaced the /dev/stdout node.
TEST_P(SafeSaveTest, RedirectionToStandardOutputWritesIntoThePipe) {
  std::array<int, 2> pipeEnds{};
  ASSERT_EQ(::pipe(pipeEnds.data()), 0);
  const int status = InChild(
      [&] {
        ::close(pipeEnds[0]);
        if (::dup2(pipeEnds[1], STDOUT_FILENO) < 0) return 2;
        return WriteAsRedirection("/dev/stdout", "to the pipe") == RedirectedWrite::InPlace ? 0 : 1;
      },
      false);
  ::close(pipeEnds[1]);
  std::string got;
  std::array<char, 256> buffer{};
  ssize_t n = 0;
  while ((n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0) {
    got.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, "to the pipe");
  EXPECT_EQ(TypeOf("/dev/stdout"), S_IFLNK);
}

// Regression (F8): -o replaced a 0444 file that the shell refuses.
TEST_P(SafeSaveTest, RedirectionRefusesAReadOnlyFile) {
  WriteDisk(At("ro.txt"), "keep");
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(At("ro.txt").c_str(), Nobody, Nobody), 0);
  }
  fs::permissions(At("ro.txt"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  OpenFolderTo(true);
  const int status = AsNobody([&] {
    (void)WriteAsRedirection(At("ro.txt"), "new");
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "cannot drop privileges to nobody";
  EXPECT_EQ(status, ThrewErrno(EACCES));
  EXPECT_EQ(ReadDisk(At("ro.txt")), "keep");
  EXPECT_EQ(Entries(Folder()), std::vector<std::string>{"ro.txt"});
}

// Regression (D2): a link planted by another user in a sticky world-writable folder was resolved
// and its target replaced; the kernel's protected_symlinks refuses the shell there.
TEST_P(SafeSaveTest, RedirectionHonoursProtectedSymlinks) {
  if (ReadDisk("/proc/sys/fs/protected_symlinks").rfind('1', 0) != 0) {
    GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
  const std::string sticky = At("tmp");
  fs::create_directory(sticky);
  ::chmod(Folder().c_str(), 0755);
  ::chmod(sticky.c_str(), 01777);
  WriteDisk(At("victim"), "victim");
  fs::create_symlink(At("victim"), sticky + "/K.txt");
  ASSERT_EQ(::lchown((sticky + "/K.txt").c_str(), Nobody, Nobody), 0);
  try {
    (void)WriteAsRedirection(sticky + "/K.txt", "new");
    ADD_FAILURE() << "wrote through another user's link";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), EACCES);
  }
  EXPECT_EQ(ReadDisk(At("victim")), "victim");
}

// ---- Interruption ----

// A signal inside a hold waits for the hold to end; then the process ends with 128 + signal.
TEST_P(SafeSaveTest, InterruptionWaitsForTheHoldAndExitsWithTheSignalsStatus) {
  struct Case {
    int signal;
    int status;
  };
  // A closed terminal (HUP) and Ctrl+\ (QUIT) too: they used to end the program at once, with a
  // result saved but not told and a temporary file left.
  for (const Case c :
       {Case{SIGINT, 130}, Case{SIGTERM, 143}, Case{SIGHUP, 129}, Case{SIGQUIT, 131}}) {
    const std::string marker = At("marker-" + std::to_string(c.signal));
    const int status = InChild(
        [&] {
          ExitCleanlyOnInterruption();
          {
            InterruptionHold hold;
            ::raise(c.signal);
            (void)SaveKeepingOld(At("held.txt"), "saved");
            WriteDisk(marker, "after the signal");
          }
          return 0;  // not reached
        },
        false);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadDisk(marker), "after the signal");
  }
  EXPECT_EQ(ReadDisk(At("held.txt")), "saved");
  EXPECT_FALSE(HasTemporaryFile(Folder()));
}

// Regression (N8): an in-place write (the file has another hard link) interrupted between its
// bytes and the truncation left the new bytes followed by the old tail. The interruption waits
// until the file holds the new content alone.
TEST_P(SafeSaveTest, AnInterruptedInPlaceWriteLeavesNoOldTail) {
  const std::string fresh(1000, 'n');
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    ::unlink(At("out.txt").c_str());
    ::unlink(At("link.txt").c_str());
    WriteDisk(At("out.txt"), std::string(5000, 'o'));
    ASSERT_EQ(::link(At("out.txt").c_str(), At("link.txt").c_str()), 0);
    static int raised = 0;
    raised = signal;
    const int status = InChild(
        [&] {
          ExitCleanlyOnInterruption();
          AfterInPlaceWriteForTesting([] { ::raise(raised); });
          (void)WriteAsRedirection(At("out.txt"), fresh);
          return 0;
        },
        false);
    EXPECT_EQ(status, 128 + signal);
    EXPECT_EQ(ReadDisk(At("link.txt")), fresh);
  }
}

// A signal ignored from the start (nohup, a background job) stays ignored.
TEST_P(SafeSaveTest, ASignalIgnoredFromTheStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    const int status = InChild(
        [&] {
          ::signal(signal, SIG_IGN);
          ExitCleanlyOnInterruption();
          ::raise(signal);
          return 0;
        },
        false);
    EXPECT_EQ(status, 0);
  }
}

// Regression (F5): interrupted saves left .karvolin-XXXXXX files. Signals at random moments of
// a stream of saves leave none, and the name always holds a whole result.
TEST_P(SafeSaveTest, InterruptionAtRandomMomentsLeavesNoTemporaryFile) {
  std::mt19937 random(20261215);
  const std::string content(std::size_t{64} * 1024, 'r');
  WriteDisk(At("s.txt"), content);
  for (int round = 0; round < 12; ++round) {
    std::array<int, 2> ready{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ExitCleanlyOnInterruption();
      (void)::write(ready[1], "r", 1);
      while (true) {
        (void)SaveKeepingOld(At("s.txt"), content);
        // Keep the folder small: only the newest backup matters here.
        for (const std::string& name : Entries(Folder())) {
          if (name.rfind("s.txt.old", 0) == 0) ::unlink(At(name).c_str());
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 20000));
    ::kill(child, round % 2 == 0 ? SIGINT : SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), round % 2 == 0 ? 130 : 143);
    EXPECT_FALSE(HasTemporaryFile(Folder())) << "round " << round;
    EXPECT_EQ(ReadDisk(At("s.txt")), content);
  }
}

TEST(SplitSystemPathTest, FolderAndName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"a.txt", ".", "a.txt"},
      {"/a.txt", "/", "a.txt"},
      {"in/a.txt", "in", "a.txt"},
      {"/x/y/", "/x/y", ""},
      {"in/\xB0\xA1.txt", "in", "\xB0\xA1.txt"},  // bytes stay bytes
  };
  for (const Case& c : cases) {
    const SplitPath split = SplitSystemPath(c.path);
    EXPECT_EQ(split.folder, c.folder) << c.path;
    EXPECT_EQ(split.name, c.name) << c.path;
  }
}

}  // namespace
}  // namespace karvolin
