// The names of temporary files while a save writes them, listed where a signal handler can
// find and remove them.
#pragma once

#include <string>

namespace karvolin {

// A random name ".karvolin-XXXXXX" for a temporary file.
[[nodiscard]] std::string RandomTempName();

// A temporary name in a folder, listed for the signal handler while it exists. The destructor
// removes the name unless Forget() said a rename has consumed it.
class TempName {
 public:
  TempName(int folderFd, std::string name);
  ~TempName();
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  // The name no longer belongs to us (a rename consumed it, or it was never created).
  void Forget();

 private:
  void Unlist();

  int folderFd_;
  std::string name_;
  int slot_ = -1;
  bool present_ = true;
};

// Removes every temporary file that a save has named and not yet renamed. Safe in a signal
// handler. Files made with O_TMPFILE have no name until their final one and need nothing.
void RemoveTemporaryFilesNow() noexcept;

}  // namespace karvolin
