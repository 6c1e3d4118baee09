#include "processing/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "processing/Encoding.h"

namespace karvolin {
namespace {

// The path as the system takes it: UTF-8. A path that is no GB18030 text has no such name.
std::string SystemPath(FileError::Action what, std::string_view path) {
  if (path.empty()) throw FileError(what, std::string(path), ENOENT);
  std::optional<std::string> utf8 = Gb18030ToUtf8(path);
  if (!utf8) throw FileError(what, std::string(path), EILSEQ);
  return *utf8;
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  [[nodiscard]] int Get() const { return fd_; }
  // Closes now, reporting the result (a late write error shows here).
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

mode_t NewFileMode() {
  // umask can only be read by setting it; the program is single-threaded where it saves.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string PosixFileSystem::ReadFile(std::string_view path) {
  const std::string sys = SystemPath(FileError::Action::Read, path);
  Descriptor fd(::open(sys.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FileError(FileError::Action::Read, std::string(path), errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    throw FileError(FileError::Action::Read, std::string(path), errno);
  }
  if (S_ISDIR(info.st_mode)) throw FileError(FileError::Action::Read, std::string(path), EISDIR);
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Action::Read, std::string(path), errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void PosixFileSystem::SaveFile(std::string_view path, std::string_view bytes) {
  std::string sys = SystemPath(FileError::Action::Save, path);
  struct stat info {};
  bool exists = ::lstat(sys.c_str(), &info) == 0;
  if (exists && S_ISLNK(info.st_mode)) {
    // Save through a link, so the link stays and its target gets the text; a dangling link is
    // replaced by the file.
    if (char* target = ::realpath(sys.c_str(), nullptr)) {
      sys = target;
      std::free(target);
      exists = ::stat(sys.c_str(), &info) == 0;
    } else {
      exists = false;
    }
  }
  if (exists && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    // A device or a pipe is written in place: renaming a file over it would replace the node
    // itself (for root, even /dev/null).
    Descriptor fd(::open(sys.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.Get() < 0) throw FileError(FileError::Action::Save, std::string(path), errno);
    if (!WriteAll(fd.Get(), bytes) || fd.Close() != 0) {
      throw FileError(FileError::Action::Save, std::string(path), errno);
    }
    return;
  }
  const std::size_t slash = sys.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : sys.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? sys : sys.substr(slash + 1);
  if (base.empty()) throw FileError(FileError::Action::Save, std::string(path), EISDIR);
  // The temporary name is short, so a long final name still leaves room for it.
  std::string Temp = folder + ".karvolin-XXXXXX";
  Descriptor fd(::mkstemp(Temp.data()));
  if (fd.Get() < 0) throw FileError(FileError::Action::Save, std::string(path), errno);
  auto fail = [&](int Errno) {
    ::unlink(Temp.c_str());
    throw FileError(FileError::Action::Save, std::string(path), Errno);
  };
  // A file that is replaced keeps its permissions; a new one gets the usual ones.
  const mode_t mode =
      exists && S_ISREG(info.st_mode) ? static_cast<mode_t>(info.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd.Get(), mode) != 0) fail(errno);
  if (!WriteAll(fd.Get(), bytes)) fail(errno);
  // The data reaches the disk before the name does, so a crash or power cut after the rename
  // cannot leave an empty or partial file under the final name.
  if (::fdatasync(fd.Get()) != 0) fail(errno);
  if (fd.Close() != 0) fail(errno);
  if (::rename(Temp.c_str(), sys.c_str()) != 0) fail(errno);
}

bool PosixFileSystem::FileExists(std::string_view path) {
  if (path.empty()) return false;
  std::optional<std::string> sys = Gb18030ToUtf8(path);
  if (!sys) return false;
  struct stat info {};
  return ::stat(sys->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

RenameResult PosixFileSystem::RenameNoReplace(std::string_view from, std::string_view to) {
  const std::string sysFrom = SystemPath(FileError::Action::Rename, from);
  std::optional<std::string> sysTo = Gb18030ToUtf8(to);
  if (!sysTo)
    throw FileError(FileError::Action::Rename, std::string(from), EILSEQ, std::string(to));
  if (::renameat2(AT_FDCWD, sysFrom.c_str(), AT_FDCWD, sysTo->c_str(), RENAME_NOREPLACE) == 0) {
    return RenameResult::Renamed;
  }
  int Errno = errno;
  if (Errno == EINVAL || Errno == ENOSYS) {
    // A file system without the no-replace rename: a hard link fails rather than replace.
    if (::link(sysFrom.c_str(), sysTo->c_str()) == 0) {
      ::unlink(sysFrom.c_str());
      return RenameResult::Renamed;
    }
    Errno = errno;
  }
  if (Errno == EEXIST || Errno == ENOTEMPTY) return RenameResult::TargetExists;
  throw FileError(FileError::Action::Rename, std::string(from), Errno, std::string(to));
}

std::int64_t PosixFileSystem::FileSize(std::string_view path) {
  const std::string sys = SystemPath(FileError::Action::Measure, path);
  struct stat info {};
  if (::stat(sys.c_str(), &info) != 0) {
    throw FileError(FileError::Action::Measure, std::string(path), errno);
  }
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace karvolin
