// What a folder of results was made from, so that a later run over the same inputs converts only
// those that changed. The record lives in the output folder as a hidden file (ManifestName): each
// result with its input's path, size and modification time and the fingerprint of the options it
// was made with. Paths are the system's bytes.
//
// The manifest is replaced whole and atomically (a temporary file, synced, renamed over it) when
// a run ends; while a run goes on, each group of results saved is appended to a journal beside
// it in one write and synced, so a run that is killed keeps the record of every group it
// finished. A line that a crash left torn fails its checksum and is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace karvolin {

inline constexpr std::string_view ManifestName = ".karvolin-manifest";
inline constexpr std::string_view ManifestJournalName = ".karvolin-manifest.journal";

// An input file as it stood when it was read.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970
};

// The stamp of the file Path (links followed); nothing when it cannot be read as a file.
[[nodiscard]] std::optional<FileStamp> StampOf(const std::string& path);

struct ManifestEntry {
  FileStamp input;
  std::string options;  // the options' fingerprint
  std::string result;   // the result's path, relative to the output folder
};

class ResumeManifest {
 public:
  // The manifest of Folder (with or without a trailing '/'): the manifest file, then its journal.
  // Missing files are an empty record; lines that are torn, damaged or of another version are
  // skipped. Never throws for a file that cannot be read: that is an empty record.
  static ResumeManifest Load(std::string folder);

  ~ResumeManifest();
  ResumeManifest(ResumeManifest&& other) noexcept;
  ResumeManifest& operator=(ResumeManifest&&) = delete;
  ResumeManifest(const ResumeManifest&) = delete;
  ResumeManifest& operator=(const ResumeManifest&) = delete;

  // The result recorded for Input (a ManifestKey) when the input's stamp and the options are
  // those recorded and the result is a regular file no older than the input; else nothing.
  [[nodiscard]] std::optional<std::string> UnchangedResult(const std::string& input,
                                                           const FileStamp& stamp,
                                                           std::string_view options) const;

  // Records results (each keyed by its input's ManifestKey), appended to the journal in one
  // write and synced. Throws std::system_error.
  void Record(std::span<const std::pair<std::string, ManifestEntry>> entries);

  // Replaces the manifest with the whole record and removes the journal. Throws
  // std::system_error; then the old manifest and the journal still hold the record.
  void Compact();

  [[nodiscard]] std::size_t Size() const { return entries_.size(); }

 private:
  explicit ResumeManifest(std::string folder) : folder_(std::move(folder)) {}
  void ReadFile(const std::string& path);

  std::string folder_;  // with its trailing '/'
  std::unordered_map<std::string, ManifestEntry> entries_;
  int journal_ = -1;  // open for appending once the first group is recorded
};

// A path as the record keys it: absolute and lexically normal.
[[nodiscard]] std::string ManifestKey(const std::string& path);

}  // namespace karvolin
