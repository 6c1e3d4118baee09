// The file system of the programs: POSIX calls, with paths converted from the program's form to
// the system's bytes (PathFromSystem / SystemFromPath), and saves through SafeSave.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "processing/storage/FileSystemPort.h"

namespace karvolin {

// The real file system: converts each path to the system's bytes at the system call.
class PosixFileSystem final : public FileSystemPort {
 public:
  // FileSystemPort's functions; the test fake MemoryFileSystem overrides the same list.
  [[nodiscard]] std::string ReadFile(std::string_view path) override;
  [[nodiscard]] std::string ReadFileAhead(std::string_view path) override;
  void SaveFile(std::string_view path, std::string_view bytes) override;
  [[nodiscard]] std::unique_ptr<StagedSave> StageSave(std::string_view path,
                                                      std::string bytes) override;
  void MakeDurable(std::span<StagedSave* const> staged) override;
  [[nodiscard]] KeepingSave ClaimStaged(StagedSave& staged, std::string_view path) override;
  void SyncClaimed(std::span<StagedSave* const> staged) override;
  [[nodiscard]] std::optional<std::string> FileIdentity(std::string_view path) override;
  [[nodiscard]] bool FileExists(std::string_view path) override;
  [[nodiscard]] std::int64_t FileSize(std::string_view path) override;
};

}  // namespace karvolin
