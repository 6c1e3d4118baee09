// The list of input files of a run, with their count and size as a front end shows them.
// Paths are GB18030 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/LineList.h"

namespace karvolin {

class SharedState {
 public:
  // A dropped file: appends Path, counts it and adds its whole 128-byte records.
  void AddFile(std::string path, std::int64_t sizeBytes);
  // The same for a list that holds each file once: a file already listed is left out (false),
  // by its path or by sameFileKey, which a front end may give to name the file whatever its
  // spelling (a link, "..", another mount point); an empty key names none.
  bool AddFileOnce(std::string path, std::int64_t sizeBytes, const std::string& sameFileKey);
  // Empties the list and zeroes the counters.
  void ClearFiles();
  // The Open command counts the opened text's size (in KB, rounded half even) rather than the
  // file's records, which stay as they are.
  void CountOpenedText(std::int64_t textBytes);

  // The input files, one full path per entry, in the order they were added.
  [[nodiscard]] const LineList& FileList() const { return fileList_; }
  [[nodiscard]] std::int32_t FileCount() const { return fileCount_; }
  // Sum of the listed files' sizes in whole records of 128 bytes.
  [[nodiscard]] std::int32_t TotalRecords() const { return totalRecords_; }
  // Size of the listed files in kilobytes: TotalRecords / 8, rounded half even.
  [[nodiscard]] std::int32_t TotalKb() const { return totalKb_; }

 private:
  LineList fileList_;
  // Each listed path's hash with its place in the list, so that a path is held once however
  // long the list grows; a match is confirmed against the list.
  std::unordered_multimap<std::size_t, std::size_t> pathPlaces_;
  std::unordered_set<std::string> listedKeys_;
  std::int32_t fileCount_ = 0;
  std::int32_t totalRecords_ = 0;
  std::int32_t totalKb_ = 0;
};

}  // namespace karvolin
