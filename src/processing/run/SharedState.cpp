/*
 * Keeps the file list, its counters and a hash index of paths in step, so a duplicate is refused
 * before it is counted.
 */
#include "processing/run/SharedState.h"

#include <functional>
#include <utility>

#include "engine/Numbers.h"

namespace karvolin {

void SharedState::AddFile(std::string path, std::int64_t sizeBytes) {
  // Needs the path before it is moved away, and Count() before it grows past the new entry.
  pathPlaces_.emplace(std::hash<std::string>{}(path), fileList_.Count());
  fileList_.Add(std::move(path));
  ++fileCount_;
  totalRecords_ += static_cast<std::int32_t>(sizeBytes / 128);
  // Rounds the running sum: 20 records give 2.5, so 2 KB.
  totalKb_ = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(totalRecords_) / 8.0));
}

bool SharedState::AddFileOnce(std::string path, std::int64_t sizeBytes,
                              const std::string& sameFileKey) {
  const auto [first, last] = pathPlaces_.equal_range(std::hash<std::string>{}(path));
  for (auto place = first; place != last; ++place) {
    if (fileList_[place->second] == path) return false;
  }
  // The insert both tests and records the key.
  if (!sameFileKey.empty() && !listedKeys_.insert(sameFileKey).second) return false;
  AddFile(std::move(path), sizeBytes);
  return true;
}

void SharedState::ClearFiles() {
  fileList_.Clear();
  pathPlaces_.clear();
  listedKeys_.clear();
  fileCount_ = 0;
  totalRecords_ = 0;
  totalKb_ = 0;
}

void SharedState::CountOpenedText(std::int64_t textBytes) {
  totalKb_ = static_cast<std::int32_t>(KilobytesRounded(textBytes));
}

}  // namespace karvolin
