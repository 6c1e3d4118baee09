#include "processing/storage/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "processing/storage/SafeSave.h"
#include "processing/text/FileNames.h"

namespace karvolin {
namespace {

// The path as the system takes it. A path that is no GB18030 text has no such name.
std::string SystemPath(FileError::Action what, std::string_view path) {
  if (path.empty()) throw FileError(what, std::string(path), ENOENT);
  std::optional<std::string> bytes = SystemFromPath(path);
  if (!bytes) throw FileError(what, std::string(path), EILSEQ);
  return *bytes;
}

// What a save that kept the old file did, in the caller's names: the backup differs from Path
// only in its ASCII suffix.
KeepingSave Reported(const KeepingSave& kept, std::string_view path,
                     const std::string& systemPath) {
  KeepingSave result;
  result.saved = kept.saved;
  if (!kept.backup.empty()) {
    result.backup = std::string(path) + kept.backup.substr(systemPath.size());
  }
  return result;
}

// A staged result with the name it was staged for, which a failure names.
class PosixStaged final : public StagedSave {
 public:
  PosixStaged(std::string path, const std::string& systemPath, std::string bytes)
      : path_(std::move(path)), file_(systemPath, std::move(bytes)) {}
  [[nodiscard]] const std::string& Path() const { return path_; }
  StagedFile& File() { return file_; }

 private:
  std::string path_;
  StagedFile file_;
};

}  // namespace

std::unique_ptr<StagedSave> PosixFileSystem::StageSave(std::string_view path, std::string bytes) {
  const std::string sys = SystemPath(FileError::Action::Save, path);
  try {
    return std::make_unique<PosixStaged>(std::string(path), sys, std::move(bytes));
  } catch (const std::system_error& error) {
    throw FileError(FileError::Action::Save, std::string(path), error.code().value());
  }
}

void PosixFileSystem::MakeDurable(std::span<StagedSave* const> staged) {
  std::vector<StagedFile*> files;
  for (StagedSave* one : staged) files.push_back(&static_cast<PosixStaged*>(one)->File());
  try {
    MakeDurableTogether(files);
  } catch (const std::system_error& error) {
    // The group is lost as a whole; the failure names its first file.
    const std::string first =
        staged.empty() ? std::string() : static_cast<PosixStaged*>(staged[0])->Path();
    throw FileError(FileError::Action::Save, first, error.code().value());
  }
}

KeepingSave PosixFileSystem::ClaimStaged(StagedSave& staged, std::string_view path) {
  const std::string sys = SystemPath(FileError::Action::Save, path);
  try {
    return Reported(karvolin::ClaimStaged(static_cast<PosixStaged&>(staged).File(), sys), path,
                    sys);
  } catch (const std::system_error& error) {
    throw FileError(FileError::Action::Save, std::string(path), error.code().value());
  }
}

void PosixFileSystem::SyncClaimed(std::span<StagedSave* const> staged) {
  std::vector<std::string> synced;
  for (StagedSave* one : staged) {
    StagedFile& file = static_cast<PosixStaged*>(one)->File();
    if (std::find(synced.begin(), synced.end(), file.Folder()) != synced.end()) continue;
    SyncFolderOf(file);
    synced.push_back(file.Folder());
  }
}

namespace {

// Every byte from an opened file. A regular file is read straight into a buffer of its size;
// what a file that grows meanwhile (or a pipe) brings past it is appended. A sixteenth more room
// lets loading turn lone LFs into CR LF in the same buffer.
std::string ReadOpened(const FileDescriptor& fd, const struct stat& info, std::string_view path) {
  std::string bytes;
  std::size_t have = 0;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    bytes.reserve(size + size / 16 + 2);
    bytes.resize(size);
  }
  char buffer[65536];
  while (true) {
    const bool direct = have < bytes.size();
    char* into = direct ? bytes.data() + have : buffer;
    const std::size_t room = direct ? bytes.size() - have : sizeof buffer;
    const ssize_t got = ::read(fd.Get(), into, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(FileError::Action::Read, std::string(path), errno);
    }
    if (got == 0) break;
    if (direct) {
      have += static_cast<std::size_t>(got);
    } else {
      bytes.append(buffer, static_cast<std::size_t>(got));
      have = bytes.size();
    }
  }
  bytes.resize(have);  // a file that shrank meanwhile
  return bytes;
}

}  // namespace

std::string PosixFileSystem::ReadFile(std::string_view path) {
  const std::string sys = SystemPath(FileError::Action::Read, path);
  FileDescriptor fd(::open(sys.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FileError(FileError::Action::Read, std::string(path), errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    throw FileError(FileError::Action::Read, std::string(path), errno);
  }
  if (S_ISDIR(info.st_mode)) throw FileError(FileError::Action::Read, std::string(path), EISDIR);
  return ReadOpened(fd, info, path);
}

std::string PosixFileSystem::ReadFileAhead(std::string_view path) {
  const std::string sys = SystemPath(FileError::Action::Read, path);
  // A FIFO is not even opened: opening it would wait for a writer, or release one whose bytes
  // are meant for the read in its turn.
  struct stat named {};
  if (::stat(sys.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) throw NotReadAhead();
  FileDescriptor fd(::open(sys.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) throw FileError(FileError::Action::Read, std::string(path), errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    throw FileError(FileError::Action::Read, std::string(path), errno);
  }
  if (!S_ISREG(info.st_mode)) throw NotReadAhead();
  return ReadOpened(fd, info, path);
}

void PosixFileSystem::SaveFile(std::string_view path, std::string_view bytes) {
  const std::string sys = SystemPath(FileError::Action::Save, path);
  try {
    (void)WriteAsRedirection(sys, bytes);
  } catch (const std::system_error& error) {
    throw FileError(FileError::Action::Save, std::string(path), error.code().value());
  }
}

std::optional<std::string> PosixFileSystem::FileIdentity(std::string_view path) {
  const std::optional<std::string> sys = path.empty() ? std::nullopt : SystemFromPath(path);
  struct stat info {};
  if (!sys || ::stat(sys->c_str(), &info) != 0) return std::nullopt;
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

bool PosixFileSystem::FileExists(std::string_view path) {
  if (path.empty()) return false;
  std::optional<std::string> sys = SystemFromPath(path);
  if (!sys) return false;
  struct stat info {};
  return ::stat(sys->c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
