#include "processing/storage/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Paths.h"
#include "processing/storage/Interruption.h"
#include "processing/storage/TemporaryNames.h"

namespace karvolin {
namespace {

[[noreturn]] void Fail(int err, const char* step) {
  throw std::system_error(err, std::generic_category(), step);
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Errors that mean "this file system cannot do that", as opposed to a real failure.
bool Unsupported(int err) {
  // EOPNOTSUPP and ENOTSUP are one value on Linux, two on other systems.
  // NOLINTNEXTLINE(misc-redundant-expression)
  return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP;
}

// Hard links refused: FAT and some network file systems, a full link count, or the kernel's
// protected_hardlinks for a file the caller may not link.
bool NoHardLink(int err) {
  return Unsupported(err) || err == EPERM || err == EMLINK || err == EXDEV;
}

std::atomic<bool> namedTemporaryFiles{false};
std::atomic<void (*)()> afterInPlaceWrite{nullptr};

FileDescriptor OpenFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder we may write into but not list still takes new names.
  if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(errno, "open folder");
  return FileDescriptor(fd);
}

// Makes the new names in the folder durable; a folder opened only as a path cannot be synced,
// and a failure here changes nothing about what the folder holds now.
void SyncFolder(const FileDescriptor& folder) {
  (void)::fsync(folder.Get());
}

// A new file in a folder with its whole content on disk, not yet under its final name. Made with
// O_TMPFILE where the file system has it, so it has no name at all until it is claimed and
// leaves nothing behind when the process dies; else under a registered temporary name.
class PendingFile {
 public:
  // Durable: the content reaches the disk before the constructor returns; otherwise the caller
  // makes it durable (with the rest of its group) before it claims a name.
  PendingFile(const FileDescriptor& folder, std::string_view bytes, mode_t mode,
              bool durable = true)
      : folderFd_(folder.Get()), bytes_(bytes), mode_(mode) {
    if (!namedTemporaryFiles.load()) {
      const int fd = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_);
      if (fd >= 0) {
        fd_ = std::make_unique<FileDescriptor>(fd);
        anonymous_ = true;
      } else if (!Unsupported(errno) && errno != EISDIR && errno != ENOENT) {
        Fail(errno, "create");
      }
    }
    if (!anonymous_) CreateNamed();
    Fill(durable);
  }

  [[nodiscard]] int Fd() const { return fd_->Get(); }

  // Gives the file the name if no entry has it; never follows or replaces anything.
  ClaimResult ClaimName(const std::string& name) {
    if (anonymous_) {
      if (LinkAnonymous(name) == 0) return ClaimResult::Claimed;
      if (errno == EEXIST) return ClaimResult::NameTaken;
      if (errno != ENOENT || ::access("/proc/self/fd", X_OK) == 0) Fail(errno, "link");
      // No /proc to link through: start again under a temporary name.
      CreateNamed();
      Fill(true);
    }
    if (::renameat2(folderFd_, temp_->Name().c_str(), folderFd_, name.c_str(), RENAME_NOREPLACE) ==
        0) {
      temp_->Forget();
      return ClaimResult::Claimed;
    }
    if (errno == EEXIST) return ClaimResult::NameTaken;
    if (!Unsupported(errno)) Fail(errno, "rename");
    // No rename that refuses to replace: a hard link refuses as well.
    if (::linkat(folderFd_, temp_->Name().c_str(), folderFd_, name.c_str(), 0) == 0) {
      return ClaimResult::Claimed;  // the temporary name goes with temp_
    }
    if (errno == EEXIST) return ClaimResult::NameTaken;
    if (!NoHardLink(errno)) Fail(errno, "link");
    // Neither: create the name exclusively and write into it. The name is still claimed
    // atomically; only a crash in the middle could leave it short.
    FileDescriptor out(::openat(folderFd_, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_));
    if (out.Get() < 0) {
      if (errno == EEXIST) return ClaimResult::NameTaken;
      Fail(errno, "create");
    }
    if (const int err = WriteAll(out.Get(), bytes_);
        err != 0 || ::fdatasync(out.Get()) != 0 || out.Close() != 0) {
      const int saved = err != 0 ? err : errno;
      ::unlinkat(folderFd_, name.c_str(), 0);
      Fail(saved, "write");
    }
    return ClaimResult::Claimed;
  }

  // A name to rename from; a file made with O_TMPFILE gets one now.
  const std::string& Temporary() {
    if (temp_) return temp_->Name();
    while (true) {
      temp_.emplace(folderFd_, RandomTempName());
      if (LinkAnonymous(temp_->Name()) == 0) return temp_->Name();
      const int err = errno;
      temp_->Forget();
      temp_.reset();
      if (err != EEXIST) Fail(err, "link");
    }
  }

  // A rename has consumed the temporary name (or moved something else there).
  void ForgetTemporary() {
    if (temp_) temp_->Forget();
  }

 private:
  int LinkAnonymous(const std::string& name) {
    if (::linkat(fd_->Get(), "", folderFd_, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    // Linking by descriptor needs CAP_DAC_READ_SEARCH; /proc offers the same to everyone.
    std::array<char, 40> proc{};
    std::snprintf(proc.data(), proc.size(), "/proc/self/fd/%d", fd_->Get());
    return ::linkat(AT_FDCWD, proc.data(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW);
  }

  void CreateNamed() {
    anonymous_ = false;
    while (true) {
      temp_.emplace(folderFd_, RandomTempName());
      const int fd = ::openat(folderFd_, temp_->Name().c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_);
      if (fd >= 0) {
        fd_ = std::make_unique<FileDescriptor>(fd);
        return;
      }
      const int err = errno;
      temp_->Forget();  // not ours: either never made, or someone else's
      temp_.reset();
      if (err != EEXIST) Fail(err, "create");
    }
  }

  // The data reaches the disk before any name does, so a crash after the rename cannot leave
  // an empty or partial file under the final name.
  void Fill(bool durable) {
    if (const int err = WriteAll(fd_->Get(), bytes_); err != 0) Fail(err, "write");
    if (durable && ::fdatasync(fd_->Get()) != 0) Fail(errno, "sync");
  }

  int folderFd_;
  std::string_view bytes_;
  mode_t mode_;
  std::unique_ptr<FileDescriptor> fd_;
  bool anonymous_ = false;
  std::optional<TempName> temp_;
};

// Renames From to the first free Base, Base.1, Base.2, ... and returns that name.
std::string RenameToFreeName(int folderFd, const std::string& from, const std::string& base) {
  for (unsigned number = 0;; ++number) {
    std::string candidate = number == 0 ? base : base + "." + std::to_string(number);
    if (::renameat2(folderFd, from.c_str(), folderFd, candidate.c_str(), RENAME_NOREPLACE) == 0) {
      return candidate;
    }
    if (errno == EEXIST) continue;
    if (!Unsupported(errno)) Fail(errno, "rename");
    if (::linkat(folderFd, from.c_str(), folderFd, candidate.c_str(), 0) == 0) {
      ::unlinkat(folderFd, from.c_str(), 0);
      return candidate;
    }
    if (errno != EEXIST) Fail(errno, "link");
  }
}

// Puts File in place of the file or link Name, keeping that entry under a free backup name.
// Nothing when Name vanished meanwhile (the caller claims it afresh).
std::optional<std::string> ReplaceKeeping(const FileDescriptor& folder, PendingFile& file,
                                          const std::string& name, const std::string& backupBase) {
  const int folderFd = folder.Get();
  const std::string temp = file.Temporary();
  // First the backup as a second hard link of what stands at Name (of the link itself, for a
  // link), so the old content has its backup name before Name changes at all.
  std::string backup;
  bool linked = false;
  for (unsigned number = 0;; ++number) {
    backup = number == 0 ? backupBase : backupBase + "." + std::to_string(number);
    if (::linkat(folderFd, name.c_str(), folderFd, backup.c_str(), 0) == 0) {
      linked = true;
      break;
    }
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return std::nullopt;
    if (NoHardLink(errno)) break;
    Fail(errno, "link");
  }

  if (linked) {
    struct stat kept {};
    if (::fstatat(folderFd, backup.c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0) Fail(errno, "stat");
    // Exchanging hands back what stood at Name at that instant: normally the file just kept;
    // if another process put something there in between, that is kept too instead of lost.
    if (::renameat2(folderFd, temp.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat displaced {};
      if (::fstatat(folderFd, temp.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(displaced, kept)) {
        // A second name of the backup: an interruption may remove it as a temporary file.
        ::unlinkat(folderFd, temp.c_str(), 0);
        file.ForgetTemporary();
      } else {
        // Someone else's entry, which no interruption may remove.
        file.ForgetTemporary();
        RenameToFreeName(folderFd, temp, backupBase);
      }
      return backup;
    }
    int err = errno;
    if (Unsupported(err)) {
      if (::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0) {
        file.ForgetTemporary();
        return backup;
      }
      err = errno;
    }
    ::unlinkat(folderFd, backup.c_str(), 0);
    if (err == ENOENT) return std::nullopt;
    Fail(err, "rename");
  }

  // Without hard links: swap the new file in, then give the old one its backup name. Name is
  // never missing; the old content waits under the temporary name for that moment.
  if (::renameat2(folderFd, temp.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE) == 0) {
    file.ForgetTemporary();
    try {
      return RenameToFreeName(folderFd, temp, backupBase);
    } catch (const std::system_error&) {
      // Put the old file back rather than leave it under a temporary name.
      (void)::renameat2(folderFd, temp.c_str(), folderFd, name.c_str(), RENAME_EXCHANGE);
      ::unlinkat(folderFd, temp.c_str(), 0);
      throw;
    }
  }
  if (errno == ENOENT) return std::nullopt;
  if (!Unsupported(errno)) Fail(errno, "rename");
  // Neither hard links nor exchange: the old file moves to its backup name first, which leaves
  // a moment without Name; no other way exists on such a file system.
  backup = RenameToFreeName(folderFd, name, backupBase);
  if (::renameat2(folderFd, temp.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE) == 0 ||
      (Unsupported(errno) && ::renameat(folderFd, temp.c_str(), folderFd, name.c_str()) == 0)) {
    file.ForgetTemporary();
    return backup;
  }
  const int err = errno;
  (void)::renameat2(folderFd, backup.c_str(), folderFd, name.c_str(), RENAME_NOREPLACE);
  Fail(err, "rename");
}

// Writes into an open regular file: space is reserved first, so a full disk fails before the old
// content is touched; the old content is then overwritten and cut to the new length.
void WriteRegularInPlace(FileDescriptor& out, std::string_view bytes) {
  const auto size = static_cast<off_t>(bytes.size());
  if (size > 0 && ::fallocate(out.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
    Fail(errno, "reserve");
  }
  // An interruption between the write and the truncation would leave the new bytes followed by
  // the old tail: it waits until the file holds the new content alone.
  const InterruptionHold hold;
  if (::lseek(out.Get(), 0, SEEK_SET) < 0) Fail(errno, "seek");
  if (const int err = WriteAll(out.Get(), bytes); err != 0) Fail(err, "write");
  if (void (*hook)() = afterInPlaceWrite.load(); hook != nullptr) hook();
  if (::ftruncate(out.Get(), size) != 0) Fail(errno, "truncate");
  if (::fdatasync(out.Get()) != 0) Fail(errno, "sync");
  if (out.Close() != 0) Fail(errno, "close");
}

// Replaces the regular file Out, opened from Path, by a new file with the same owner, group and
// mode, when that is possible and changes nothing else: Path names that file itself (no link),
// it has no other hard link, and the folder takes a new file. False leaves everything as it was.
bool ReplaceRegular(const SplitPath& where, const struct stat& opened, std::string_view bytes) {
  if (opened.st_nlink != 1) return false;
  try {
    const FileDescriptor folder = OpenFolder(where.folder);
    struct stat named {};
    if (::fstatat(folder.Get(), where.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode) || !SameFile(named, opened)) {
      return false;
    }
    // Private until it has the old file's owner and mode.
    PendingFile file(folder, bytes, 0600);
    struct stat fresh {};
    if (::fstat(file.Fd(), &fresh) != 0) return false;
    if ((fresh.st_uid != opened.st_uid || fresh.st_gid != opened.st_gid) &&
        ::fchown(file.Fd(), opened.st_uid, opened.st_gid) != 0) {
      return false;
    }
    if (::fchmod(file.Fd(), opened.st_mode & 07777) != 0) return false;
    const std::string temp = file.Temporary();
    const int folderFd = folder.Get();
    if (::renameat2(folderFd, temp.c_str(), folderFd, where.name.c_str(), RENAME_EXCHANGE) == 0) {
      struct stat displaced {};
      if (::fstatat(folderFd, temp.c_str(), &displaced, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(displaced, opened)) {
        ::unlinkat(folderFd, temp.c_str(), 0);
        file.ForgetTemporary();
        SyncFolder(folder);
        return true;
      }
      // Something else took the name meanwhile: swap back and write into the opened file.
      (void)::renameat2(folderFd, temp.c_str(), folderFd, where.name.c_str(), RENAME_EXCHANGE);
      return false;
    }
    if (!Unsupported(errno)) return false;
    if (::renameat(folderFd, temp.c_str(), folderFd, where.name.c_str()) != 0) return false;
    file.ForgetTemporary();
    SyncFolder(folder);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

// Gives File the name Path, keeping a file or link that stands there under a backup name.
KeepingSave ClaimKeepingOld(const FileDescriptor& folder, PendingFile& file,
                            const std::string& path, const SplitPath& where) {
  const std::string backupBase = where.name + std::string(BackupSuffix);
  // Each round ends unless another process removes the name between two steps; a bound keeps
  // a hostile loop of that from holding the batch for ever.
  for (int round = 0; round < 64; ++round) {
    if (file.ClaimName(where.name) == ClaimResult::Claimed) return {true, {}};
    struct stat standing {};
    if (::fstatat(folder.Get(), where.name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      Fail(errno, "stat");
    }
    if (!S_ISREG(standing.st_mode) && !S_ISLNK(standing.st_mode)) return {false, {}};
    const std::optional<std::string> backup = ReplaceKeeping(folder, file, where.name, backupBase);
    if (!backup) continue;
    return {true, path.substr(0, path.size() - where.name.size()) + *backup};
  }
  Fail(EAGAIN, "save");
}

}  // namespace

SplitPath SplitSystemPath(std::string_view path) {
  const std::string folder = FolderPart(path);
  std::string name(path.substr(folder.size()));
  // The system's calls name a bare name's folder "." and drop the last '/', except the root's.
  if (folder.empty()) return {".", std::move(name)};
  return {folder.size() == 1 ? folder : folder.substr(0, folder.size() - 1), std::move(name)};
}

ClaimResult SaveAsNewFile(const std::string& path, std::string_view bytes) {
  const SplitPath where = SplitSystemPath(path);
  if (where.name.empty()) Fail(EISDIR, "save");
  const FileDescriptor folder = OpenFolder(where.folder);
  PendingFile file(folder, bytes, 0666);
  const ClaimResult result = file.ClaimName(where.name);
  if (result == ClaimResult::Claimed) SyncFolder(folder);
  return result;
}

KeepingSave SaveKeepingOld(const std::string& path, std::string_view bytes) {
  const SplitPath where = SplitSystemPath(path);
  if (where.name.empty()) Fail(EISDIR, "save");
  const FileDescriptor folder = OpenFolder(where.folder);
  PendingFile file(folder, bytes, 0666);
  KeepingSave kept = ClaimKeepingOld(folder, file, path, where);
  if (kept.saved) SyncFolder(folder);
  return kept;
}

// ---- Groups ----

struct StagedFile::Parts {
  Parts(FileDescriptor folderFd, std::string folderName, std::string content)
      : folder(std::move(folderFd)),
        folderPath(std::move(folderName)),
        bytes(std::move(content)),
        file(folder, bytes, 0666, false) {}
  FileDescriptor folder;
  std::string folderPath;
  // Kept for the rare file system on which the name is claimed by writing afresh.
  std::string bytes;
  PendingFile file;
};

StagedFile::StagedFile(const std::string& path, std::string bytes) {
  SplitPath where = SplitSystemPath(path);
  if (where.name.empty()) Fail(EISDIR, "save");
  FileDescriptor folder = OpenFolder(where.folder);
  parts_ = std::make_unique<Parts>(std::move(folder), std::move(where.folder), std::move(bytes));
}

StagedFile::~StagedFile() = default;
StagedFile::StagedFile(StagedFile&&) noexcept = default;

std::size_t StagedFile::Size() const {
  return parts_->bytes.size();
}

const std::string& StagedFile::Folder() const {
  return parts_->folderPath;
}

void MakeDurableTogether(std::span<StagedFile* const> files) {
  // One flush per file system: syncfs writes back every file of it with one journal commit,
  // where a sync per file pays a commit each.
  std::vector<dev_t> flushed;
  for (StagedFile* staged : files) {
    const int fd = staged->parts_->file.Fd();
    struct stat info {};
    if (::fstat(fd, &info) != 0) Fail(errno, "stat");
    if (std::find(flushed.begin(), flushed.end(), info.st_dev) != flushed.end()) continue;
    if (::syncfs(fd) == 0) {
      flushed.push_back(info.st_dev);
      continue;
    }
    // Without syncfs each file of the group is synced on its own.
    if (::fdatasync(fd) != 0) Fail(errno, "sync");
  }
}

KeepingSave ClaimStaged(StagedFile& staged, const std::string& path) {
  const SplitPath where = SplitSystemPath(path);
  if (where.name.empty()) Fail(EISDIR, "save");
  // The name lies in the folder the file was written into.
  StagedFile::Parts& parts = *staged.parts_;
  if (where.folder != parts.folderPath) Fail(EXDEV, "save");
  return ClaimKeepingOld(parts.folder, parts.file, path, where);
}

void SyncFolderOf(const StagedFile& staged) {
  SyncFolder(staged.parts_->folder);
}

RedirectedWrite WriteAsRedirection(const std::string& path, std::string_view bytes) {
  const SplitPath where = SplitSystemPath(path);
  struct stat standing {};
  if (::lstat(path.c_str(), &standing) != 0) {
    if (errno != ENOENT || where.name.empty()) Fail(errno, "open");
    if (SaveAsNewFile(path, bytes) == ClaimResult::Claimed) return RedirectedWrite::NewFile;
    // Something took the name meanwhile: open it as the shell would.
  }
  // The shell's open: the kernel applies permissions, read-only files and protected links.
  FileDescriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666));
  if (out.Get() < 0) Fail(errno, "open");
  struct stat opened {};
  if (::fstat(out.Get(), &opened) != 0) Fail(errno, "stat");
  if (!S_ISREG(opened.st_mode)) {
    // Devices, pipes, terminals, /dev/stdout: written in place, never replaced.
    if (const int err = WriteAll(out.Get(), bytes); err != 0) Fail(err, "write");
    if (out.Close() != 0) Fail(errno, "close");
    return RedirectedWrite::InPlace;
  }
  if (!where.name.empty() && ReplaceRegular(where, opened, bytes)) {
    return RedirectedWrite::Replaced;
  }
  WriteRegularInPlace(out, bytes);
  return RedirectedWrite::InPlace;
}

void UseNamedTemporaryFilesForTesting(bool named) {
  namedTemporaryFiles.store(named);
}

void AfterInPlaceWriteForTesting(void (*hook)()) {
  afterInPlaceWrite.store(hook);
}

}  // namespace karvolin
