// Reading and writing the real files of a test: the shared corpus, read in place, and what a
// test puts into its temporary folder. Paths are in the system's encoding (UTF-8).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace karvolin::testing {

// The whole file; empty when it cannot be read.
inline std::string ReadDisk(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteDisk(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in Folder, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The type bits of the entry itself (a link is not followed); 0 when there is none.
inline mode_t TypeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

#ifdef KARVOLIN_SHARED_DIR
// The files of one folder of the shared corpus (gbk-html, utf8-html, big5, text), sorted; none
// when the corpus is not present.
inline std::vector<std::filesystem::path> CorpusFiles(const char* folder) {
  std::vector<std::filesystem::path> files;
  std::error_code absent;
  const std::filesystem::path dir = std::filesystem::path(KARVOLIN_SHARED_DIR) / "corpus" / folder;
  for (const auto& entry : std::filesystem::directory_iterator(dir, absent)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}
#endif

}  // namespace karvolin::testing
