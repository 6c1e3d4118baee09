// The file system of the programs: POSIX calls, with paths converted from GB18030 to UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "processing/Ports.h"

namespace karvolin {

// The real file system: converts each path from GB18030 to UTF-8 at the system call.
class PosixFileSystem final : public FileSystemPort {
 public:
  [[nodiscard]] std::string ReadFile(std::string_view path) override;
  void SaveFile(std::string_view path, std::string_view bytes) override;
  [[nodiscard]] bool FileExists(std::string_view path) override;
  RenameResult RenameNoReplace(std::string_view from, std::string_view to) override;
  [[nodiscard]] std::int64_t FileSize(std::string_view path) override;
};

}  // namespace karvolin
