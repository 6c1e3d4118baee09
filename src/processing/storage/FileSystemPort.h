// The file system as processing sees it (FileSystemPort) and its failures (FileError). The
// programs' file system is PosixFileSystem; the tests use a memory fake.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvolin {

// A file operation that failed: names the file and carries the system's reason (errno).
class FileError : public std::runtime_error {
 public:
  enum class Action { Read, Save, Measure };
  // Path is GB18030 bytes.
  FileError(Action what, std::string path, int error);
  [[nodiscard]] Action What() const { return what_; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] int Errno() const { return errno_; }
  // The message in UTF-8, e.g. `Cannot open file "/a/b.htm" for reading: No such file or
  // directory`; the same text as what().
  [[nodiscard]] std::string Message() const { return what(); }

 private:
  Action what_;
  std::string path_;
  int errno_;
};

// A file that a worker leaves to be read in its turn (see ReadFileAhead).
class NotReadAhead : public std::runtime_error {
 public:
  NotReadAhead() : std::runtime_error("read in its turn") {}
};

// What a save that keeps the old file did.
struct KeepingSave {
  // False when a folder, device, FIFO or socket has the name: nothing changed, the caller takes
  // another name.
  bool saved = false;
  // The name the file or link that stood there is kept under; empty when the name was free.
  std::string backup;
};

// A result written into a new file of its folder, neither durable nor named yet.
class StagedSave {
 public:
  virtual ~StagedSave() = default;
};

// The file system, with paths as GB18030 bytes and '/' as separator. Failures throw FileError.
// ReadFile and StageSave may be called from worker threads while the run's own thread uses the
// others.
class FileSystemPort {
 public:
  virtual ~FileSystemPort() = default;
  // Every byte of the file.
  [[nodiscard]] virtual std::string ReadFile(std::string_view path) = 0;
  // ReadFile for a worker reading ahead of the file's turn: only a regular file is read. A FIFO
  // or a device, whose open or read may wait for ever or never end, throws NotReadAhead
  // without waiting, and is read in its turn.
  [[nodiscard]] virtual std::string ReadFileAhead(std::string_view path) { return ReadFile(path); }
  // Writes Bytes to Path as the shell's `>` would (the user chose the name): the caller's rights
  // and the kernel's link protections decide; a device, pipe or link target is written in
  // place; a plain file is replaced whole, keeping its owner and mode, where that changes
  // nothing else (no hard links, a writable folder), and written in place otherwise.
  virtual void SaveFile(std::string_view path, std::string_view bytes) = 0;
  // A batch's saves in groups: Bytes written into a new file in the folder of Path without a
  // name and without a sync; then the content of a whole group made durable at once; then
  // each file given its name in order, keeping what stood there as SaveKeepingOld does (saved
  // false: a folder, device, FIFO or socket has the name, the file stays staged); then the
  // names made durable, one sync per folder. A staged file never claimed leaves nothing.
  [[nodiscard]] virtual std::unique_ptr<StagedSave> StageSave(std::string_view path,
                                                              std::string bytes) = 0;
  virtual void MakeDurable(std::span<StagedSave* const> staged) = 0;
  [[nodiscard]] virtual KeepingSave ClaimStaged(StagedSave& staged, std::string_view path) = 0;
  virtual void SyncClaimed(std::span<StagedSave* const> staged) = 0;
  // A key that two paths share exactly when they name the same file (links followed), such as
  // in/b.txt and ./in/b.txt; nothing when Path names nothing.
  [[nodiscard]] virtual std::optional<std::string> FileIdentity(std::string_view path) = 0;
  // True only for an existing file (not a folder).
  [[nodiscard]] virtual bool FileExists(std::string_view path) = 0;
  // The file's size in bytes.
  [[nodiscard]] virtual std::int64_t FileSize(std::string_view path) = 0;
};

}  // namespace karvolin
