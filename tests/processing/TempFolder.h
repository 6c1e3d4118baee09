// A temporary folder for tests, removed with everything in it at the end of the test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace karvolin::testing {

class TempFolder {
 public:
  TempFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Pattern =
        std::string(Base != nullptr && *Base != '\0' ? Base : "/tmp") + "/karvolin-test-XXXXXX";
    path_ = ::mkdtemp(Pattern.data()) != nullptr ? Pattern : std::string();
  }
  ~TempFolder() {
    if (!path_.empty()) {
      std::error_code Ignored;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, Ignored);
      std::filesystem::remove_all(path_, Ignored);
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path in UTF-8 (the system's encoding), without a final '/'.
  [[nodiscard]] const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace karvolin::testing
