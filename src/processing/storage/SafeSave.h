// How results reach the disk: new files claimed atomically with their whole content, files
// replaced without a moment in which their name is missing, and the shell's redirection for an
// output the user names. POSIX only; paths are the system's bytes, passed to open() unchanged.
//
// Failures throw std::system_error with the errno value as its code; nothing is renamed then
// and no temporary file is left.
#pragma once

#include <unistd.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "processing/storage/FileSystemPort.h"

namespace karvolin {

// Owns a file descriptor and closes it when it goes out of scope.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  [[nodiscard]] int Get() const { return fd_; }
  // Closes now and reports the result: a late write error of some file systems shows here.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_ = -1;
};

// Path's folder as the system's calls take it (FolderPart without its last '/'; "." for a bare
// name, "/" for the root) and its last part.
struct SplitPath {
  std::string folder;
  std::string name;
};
[[nodiscard]] SplitPath SplitSystemPath(std::string_view path);

enum class ClaimResult {
  Claimed,    // the name now holds the new file
  NameTaken,  // some entry had the name already; nothing changed
};

// Saves Bytes as a new regular file Path. The file is written and synced before it gets its
// name, and it gets the name only if no entry has it: a file, a link (dangling or not), a
// folder, a device, a FIFO or a socket all count as taken. Never follows a link.
[[nodiscard]] ClaimResult SaveAsNewFile(const std::string& path, std::string_view bytes);

// What a file or link that stood at a result's name is kept as: NAME.old, or the first free
// NAME.old.N.
inline constexpr std::string_view BackupSuffix = ".old";

// Saves Bytes under Path, a group of one of the batch's ClaimStaged below, with which it shares
// every step; the tests reach the keeping rules through it. A file or link at Path is kept under
// the first free Path.old, Path.old.1, ... (a link as the link itself, never its target) before the
// new content takes the name, so Path holds the whole old or the whole new content at every
// instant. Nothing is ever written into an existing file, link target, device or pipe.
// Saved false: Path is a folder, device, FIFO or socket; nothing changed, take another name. The
// backup is Path + ".old" or Path + ".old.N", empty when Path was free.
[[nodiscard]] KeepingSave SaveKeepingOld(const std::string& path, std::string_view bytes);

// ---- Groups ----

// A batch pays for durability once per group rather than once per file: each result is
// written into a new file of its folder without a sync (StagedFile), the group is made durable
// together (MakeDurableTogether), and only then does each file get its name, in order
// (ClaimStaged), with one folder sync per folder at the end (SyncFolderOf). No name ever points
// at content that is not on disk; a staged file that is never claimed leaves nothing behind.
class StagedFile {
 public:
  // Writes Bytes into a new file in the folder of Path, unnamed where the file system allows.
  StagedFile(const std::string& path, std::string bytes);
  ~StagedFile();
  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  [[nodiscard]] std::size_t Size() const;
  // The folder the file was written into (as SplitSystemPath gives it).
  [[nodiscard]] const std::string& Folder() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
  friend void MakeDurableTogether(std::span<StagedFile* const> files);
  friend KeepingSave ClaimStaged(StagedFile& staged, const std::string& path);
  friend void SyncFolderOf(const StagedFile& staged);
};

// Makes the content of every staged file durable: one syncfs per file system.
void MakeDurableTogether(std::span<StagedFile* const> files);

// Gives a durable staged file the name Path (in the folder it was written into), keeping a
// file or link of that name as SaveKeepingOld does. Saved false: a folder, device, FIFO or
// socket has the name; the file stays staged for another name.
[[nodiscard]] KeepingSave ClaimStaged(StagedFile& staged, const std::string& path);

// Makes the names claimed in the staged file's folder durable.
void SyncFolderOf(const StagedFile& staged);

// How WriteAsRedirection put the bytes there.
enum class RedirectedWrite {
  NewFile,   // Path did not exist: a new file claimed atomically
  Replaced,  // a regular file replaced atomically, keeping its owner, group and mode
  InPlace,   // written into what open() gave: a device, pipe, link target, or a regular file
             // that a replacement would change (hard links, owner, a folder we cannot write)
};

// Writes Bytes to Path as the shell's `>` would, with the caller's rights and the kernel's
// protections deciding access (a 0444 file or a protected link fails with EACCES), but never
// truncating a regular file before the new content is safely on disk where that is possible.
RedirectedWrite WriteAsRedirection(const std::string& path, std::string_view bytes);

// Tests only: true makes saves use named temporary files, as on a file system without
// O_TMPFILE.
void UseNamedTemporaryFilesForTesting(bool named);

// Tests only: Hook runs in an in-place write between the new bytes and the truncation of the
// old tail (nullptr: nothing runs).
void AfterInPlaceWriteForTesting(void (*hook)());

}  // namespace karvolin
