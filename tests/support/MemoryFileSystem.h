// The file system of the naming, saving and run tests: files and folders in memory.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "processing/storage/FileSystemPort.h"

namespace karvolin {

// A file system in memory for tests: files by path, folders by path (without a final '/'), and
// entries that are neither (devices, FIFOs), which no save replaces.
// A file's folder must be listed (or be the empty folder part) for a save to succeed, and a
// folder marked read-only refuses saves and renames into it.
class MemoryFileSystem final : public FileSystemPort {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> readOnlyFolders;
  std::set<std::string> specials;
  // Names whose claim fails with EIO after staging, as a disk error would.
  std::set<std::string> failingClaims;
  // Files whose every read fails with this errno; ENOMEM throws std::bad_alloc, as an
  // allocation that fails does.
  std::map<std::string, int> failingReads;
  // How many times a group was made durable; the group of that number (1 the first) fails
  // with EIO instead, as a failed sync would.
  int durableGroups = 0;
  int failingGroup = 0;

  // FileSystemPort's functions; PosixFileSystem overrides the same list.
  [[nodiscard]] std::string ReadFile(std::string_view path) override;
  void SaveFile(std::string_view path, std::string_view bytes) override;
  [[nodiscard]] std::unique_ptr<StagedSave> StageSave(std::string_view path,
                                                      std::string bytes) override;
  void MakeDurable(std::span<StagedSave* const> staged) override;
  [[nodiscard]] KeepingSave ClaimStaged(StagedSave& staged, std::string_view path) override;
  void SyncClaimed(std::span<StagedSave* const> staged) override;
  [[nodiscard]] std::optional<std::string> FileIdentity(std::string_view path) override;
  [[nodiscard]] bool FileExists(std::string_view path) override;
  [[nodiscard]] std::int64_t FileSize(std::string_view path) override;

 private:
  // A claim of a staged file: keeps a file of the name as NAME.old or NAME.old.N.
  KeepingSave SaveKeepingOld(std::string_view path, std::string_view bytes);
  // A run reads ahead on worker threads while it saves on its own.
  std::recursive_mutex mutex_;
};

}  // namespace karvolin
