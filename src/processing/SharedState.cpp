#include "SharedState.h"

#include <utility>

#include "Numbers.h"

namespace karvolin {

void SharedState::AddFile(std::string Path, std::int64_t SizeBytes) {
  FileList.Add(std::move(Path));
  ++FileCount;
  TotalRecords += static_cast<std::int32_t>(SizeBytes / 128);
  TotalKB = static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(TotalRecords) / 8.0));
}

void SharedState::ClearFiles() {
  FileList.Clear();
  FileCount = 0;
  TotalRecords = 0;
  TotalKB = 0;
}

}  // namespace karvolin
