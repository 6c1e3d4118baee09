// The values the windows share: the file list with its counters, the file being processed,
// the last page title, the text being processed and the naming index.
//
// Desktop program: the application owns one SharedState and hands it by reference to the
// windows and to the run; nothing here is global. The drop window adds files with AddFile
// and clears them with ClearFiles; every string is GB18030/GBK bytes, paths included.
#pragma once

#include <cstdint>
#include <string>

#include "engine/LineList.h"

namespace karvolin {

struct SharedState {
  // The input files, one full path per entry, in the order they were added.
  LineList fileList;
  // Number of entries of FileList.
  std::int32_t fileCount = 0;
  // Sum of the listed files' sizes in whole records of 128 bytes.
  std::int32_t totalRecords = 0;
  // Size of the listed files in kilobytes: TotalRecords / 8 after a drop, rounded half even.
  std::int32_t totalKb = 0;
  // The path of the file being processed; the output name after output naming.
  std::string currentFileName;
  // The title of the web page processed last.
  std::string pageTitle;
  // The text being processed, as lines.
  LineList workList;
  // The entry whose folder the Save command's name uses; no operation changes it.
  std::int32_t currentFileIndex = 0;

  // A dropped file: appends Path, counts it and adds its whole 128-byte records.
  void AddFile(std::string path, std::int64_t sizeBytes);
  // Empties the list and zeroes the three counters; the other values stay.
  void ClearFiles();
};

}  // namespace karvolin
