#include "Ports.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Encoding.h"
#include "Naming.h"

namespace karvolin {
namespace {

std::string Shown(std::string_view Path) {
  return Gb18030ToUtf8Lossy(Path);
}

std::string FileErrorText(FileError::Action What, std::string_view Path, int Errno,
                          std::string_view NewPath) {
  std::string Reason = std::strerror(Errno);
  switch (What) {
    case FileError::Action::Read:
      return "Cannot open file \"" + Shown(Path) + "\" for reading: " + Reason;
    case FileError::Action::Save:
      return "Cannot create file \"" + Shown(Path) + "\": " + Reason;
    case FileError::Action::Rename:
      return "Cannot rename \"" + Shown(Path) + "\" to \"" + Shown(NewPath) + "\": " + Reason;
    case FileError::Action::Measure:
      return "Cannot read the size of file \"" + Shown(Path) + "\": " + Reason;
  }
  return Reason;
}

// The path as the system takes it: UTF-8. A path that is no GB18030 text has no such name.
std::string SystemPath(FileError::Action What, std::string_view Path) {
  if (Path.empty()) throw FileError(What, std::string(Path), ENOENT);
  std::optional<std::string> Utf8 = Gb18030ToUtf8(Path);
  if (!Utf8) throw FileError(What, std::string(Path), EILSEQ);
  return *Utf8;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int Fd) : fd_(Fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int Get() const { return fd_; }
  // Closes now, reporting the result (a late write error shows here).
  int Close() {
    const int Result = ::close(fd_);
    fd_ = -1;
    return Result;
  }

 private:
  int fd_;
};

bool WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

mode_t NewFileMode() {
  // umask can only be read by setting it; the program is single-threaded where it saves.
  const mode_t Mask = ::umask(022);
  ::umask(Mask);
  return static_cast<mode_t>(0666 & ~Mask);
}

std::string FolderOf(std::string_view Path) {
  std::string Folder = FolderPart(Path);
  if (!Folder.empty()) Folder.pop_back();
  return Folder;
}

}  // namespace

std::string EditorPort::FirstLine() const {
  const std::string All = Text();
  return All.substr(0, All.find_first_of("\r\n"));
}

FileError::FileError(Action What, std::string Path, int Errno, std::string NewPath)
    : std::runtime_error(FileErrorText(What, Path, Errno, NewPath)),
      what_(What),
      path_(std::move(Path)),
      new_path_(std::move(NewPath)),
      errno_(Errno) {}

// ---- PosixFileSystem ----

std::string PosixFileSystem::ReadFile(std::string_view Path) {
  const std::string Sys = SystemPath(FileError::Action::Read, Path);
  Descriptor Fd(::open(Sys.c_str(), O_RDONLY | O_CLOEXEC));
  if (Fd.Get() < 0) throw FileError(FileError::Action::Read, std::string(Path), errno);
  struct stat Info {};
  if (::fstat(Fd.Get(), &Info) != 0) {
    throw FileError(FileError::Action::Read, std::string(Path), errno);
  }
  if (S_ISDIR(Info.st_mode)) throw FileError(FileError::Action::Read, std::string(Path), EISDIR);
  std::string Bytes;
  if (S_ISREG(Info.st_mode) && Info.st_size > 0) {
    Bytes.reserve(static_cast<std::size_t>(Info.st_size));
  }
  char Buffer[65536];
  while (true) {
    const ssize_t Got = ::read(Fd.Get(), Buffer, sizeof Buffer);
    if (Got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Action::Read, std::string(Path), errno);
    }
    if (Got == 0) break;
    Bytes.append(Buffer, static_cast<std::size_t>(Got));
  }
  return Bytes;
}

void PosixFileSystem::SaveFile(std::string_view Path, std::string_view Bytes) {
  std::string Sys = SystemPath(FileError::Action::Save, Path);
  struct stat Info {};
  bool Exists = ::lstat(Sys.c_str(), &Info) == 0;
  if (Exists && S_ISLNK(Info.st_mode)) {
    // Save through a link, so the link stays and its target gets the text; a dangling link is
    // replaced by the file.
    if (char* Target = ::realpath(Sys.c_str(), nullptr)) {
      Sys = Target;
      std::free(Target);
      Exists = ::stat(Sys.c_str(), &Info) == 0;
    } else {
      Exists = false;
    }
  }
  if (Exists && !S_ISREG(Info.st_mode) && !S_ISDIR(Info.st_mode)) {
    // A device or a pipe is written in place: renaming a file over it would replace the node
    // itself (for root, even /dev/null).
    Descriptor Fd(::open(Sys.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (Fd.Get() < 0) throw FileError(FileError::Action::Save, std::string(Path), errno);
    if (!WriteAll(Fd.Get(), Bytes) || Fd.Close() != 0) {
      throw FileError(FileError::Action::Save, std::string(Path), errno);
    }
    return;
  }
  const std::size_t Slash = Sys.rfind('/');
  const std::string Folder = Slash == std::string::npos ? std::string() : Sys.substr(0, Slash + 1);
  const std::string Base = Slash == std::string::npos ? Sys : Sys.substr(Slash + 1);
  if (Base.empty()) throw FileError(FileError::Action::Save, std::string(Path), EISDIR);
  // The temporary name is short, so a long final name still leaves room for it.
  std::string Temp = Folder + ".karvolin-XXXXXX";
  Descriptor Fd(::mkstemp(Temp.data()));
  if (Fd.Get() < 0) throw FileError(FileError::Action::Save, std::string(Path), errno);
  auto Fail = [&](int Errno) {
    ::unlink(Temp.c_str());
    throw FileError(FileError::Action::Save, std::string(Path), Errno);
  };
  // A file that is replaced keeps its permissions; a new one gets the usual ones.
  const mode_t Mode =
      Exists && S_ISREG(Info.st_mode) ? static_cast<mode_t>(Info.st_mode & 07777) : NewFileMode();
  if (::fchmod(Fd.Get(), Mode) != 0) Fail(errno);
  if (!WriteAll(Fd.Get(), Bytes)) Fail(errno);
  // The data reaches the disk before the name does, so a crash or power cut after the rename
  // cannot leave an empty or partial file under the final name.
  if (::fdatasync(Fd.Get()) != 0) Fail(errno);
  if (Fd.Close() != 0) Fail(errno);
  if (::rename(Temp.c_str(), Sys.c_str()) != 0) Fail(errno);
}

bool PosixFileSystem::FileExists(std::string_view Path) {
  if (Path.empty()) return false;
  std::optional<std::string> Sys = Gb18030ToUtf8(Path);
  if (!Sys) return false;
  struct stat Info {};
  return ::stat(Sys->c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

RenameResult PosixFileSystem::RenameNoReplace(std::string_view From, std::string_view To) {
  const std::string SysFrom = SystemPath(FileError::Action::Rename, From);
  std::optional<std::string> SysTo = Gb18030ToUtf8(To);
  if (!SysTo)
    throw FileError(FileError::Action::Rename, std::string(From), EILSEQ, std::string(To));
  if (::renameat2(AT_FDCWD, SysFrom.c_str(), AT_FDCWD, SysTo->c_str(), RENAME_NOREPLACE) == 0) {
    return RenameResult::Renamed;
  }
  int Errno = errno;
  if (Errno == EINVAL || Errno == ENOSYS) {
    // A file system without the no-replace rename: a hard link fails rather than replace.
    if (::link(SysFrom.c_str(), SysTo->c_str()) == 0) {
      ::unlink(SysFrom.c_str());
      return RenameResult::Renamed;
    }
    Errno = errno;
  }
  if (Errno == EEXIST || Errno == ENOTEMPTY) return RenameResult::TargetExists;
  throw FileError(FileError::Action::Rename, std::string(From), Errno, std::string(To));
}

std::int64_t PosixFileSystem::FileSize(std::string_view Path) {
  const std::string Sys = SystemPath(FileError::Action::Measure, Path);
  struct stat Info {};
  if (::stat(Sys.c_str(), &Info) != 0) {
    throw FileError(FileError::Action::Measure, std::string(Path), errno);
  }
  return static_cast<std::int64_t>(Info.st_size);
}

// ---- MemoryFileSystem ----

std::string MemoryFileSystem::ReadFile(std::string_view Path) {
  const std::string Key(Path);
  if (Folders.count(Key) != 0) throw FileError(FileError::Action::Read, Key, EISDIR);
  auto It = Files.find(Key);
  if (It == Files.end()) throw FileError(FileError::Action::Read, Key, ENOENT);
  return It->second;
}

void MemoryFileSystem::SaveFile(std::string_view Path, std::string_view Bytes) {
  const std::string Key(Path);
  const std::string Folder = FolderOf(Path);
  if (!Folder.empty() && Folders.count(Folder) == 0) {
    throw FileError(FileError::Action::Save, Key, ENOENT);
  }
  if (ReadOnlyFolders.count(Folder) != 0) throw FileError(FileError::Action::Save, Key, EACCES);
  if (Folders.count(Key) != 0) throw FileError(FileError::Action::Save, Key, EISDIR);
  Files[Key] = std::string(Bytes);
}

bool MemoryFileSystem::FileExists(std::string_view Path) {
  return Files.count(std::string(Path)) != 0;
}

RenameResult MemoryFileSystem::RenameNoReplace(std::string_view From, std::string_view To) {
  const std::string Source(From);
  const std::string Target(To);
  auto It = Files.find(Source);
  if (It == Files.end()) throw FileError(FileError::Action::Rename, Source, ENOENT, Target);
  if (ReadOnlyFolders.count(FolderOf(From)) != 0 || ReadOnlyFolders.count(FolderOf(To)) != 0) {
    throw FileError(FileError::Action::Rename, Source, EACCES, Target);
  }
  if (Files.count(Target) != 0 || Folders.count(Target) != 0) return RenameResult::TargetExists;
  Files[Target] = std::move(It->second);
  Files.erase(Source);
  return RenameResult::Renamed;
}

std::int64_t MemoryFileSystem::FileSize(std::string_view Path) {
  auto It = Files.find(std::string(Path));
  if (It == Files.end()) throw FileError(FileError::Action::Measure, std::string(Path), ENOENT);
  return static_cast<std::int64_t>(It->second.size());
}

}  // namespace karvolin
