/*
 * Keeps the file list and its counters in step as files are added or cleared.
 */
#include "processing/SharedState.h"

#include <utility>

#include "engine/Numbers.h"

namespace karvolin {

void SharedState::AddFile(std::string path, std::int64_t sizeBytes) {
  fileList.Add(std::move(path));
  ++fileCount;
  // The remainder is dropped file by file: 300 bytes add 2 records.
  totalRecords += static_cast<std::int32_t>(sizeBytes / 128);
  totalKb = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(totalRecords) / 8.0));
}

void SharedState::ClearFiles() {
  fileList.Clear();
  fileCount = 0;
  totalRecords = 0;
  totalKb = 0;
}

}  // namespace karvolin
