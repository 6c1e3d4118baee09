// Output naming (AssignOutputName) and the batch save that keeps every file it would replace.
//
// Desktop program: the Save command calls AssignOutputName(State, Options, Editor), which uses
// CurrentFileIndex, and proposes State.CurrentFileName (GB18030) in its save dialog. The batch
// save is used by the run only.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "processing/Ports.h"
#include "processing/ProcessingOptions.h"
#include "processing/SharedState.h"

namespace karvolin {

inline constexpr std::string_view TextExtension = ".txt";
inline constexpr std::string_view BackupSuffix = ".old";
inline constexpr std::string_view FallbackPrefix = "OUT-";
// The file system's limit for one name, in bytes of its own encoding (UTF-8).
inline constexpr std::size_t NameLimitBytes = 255;
// Room kept in a title or first-line name for ".txt" and the suffixes a save may add
// (" (12)", ".old.123").
inline constexpr std::size_t NameReserveBytes = 20;

// The output name for the item ItemIndex of FileList under Options.Naming, from the state as
// it stands (CurrentFileName for the input-name rule, PageTitle, entry 0 of WorkList in batch
// mode or EditorFirstLine otherwise). ItemIndex chooses the folder and numbers the fallback
// name "OUT-<ItemIndex + 1>.txt", which lies in that folder in batch mode and has no folder
// otherwise. Cannot fail.
[[nodiscard]] std::string OutputName(const SharedState& state, const ProcessingOptions& options,
                                     std::string_view editorFirstLine, std::int32_t itemIndex);

// Replaces State.CurrentFileName by OutputName(...).
void AssignOutputName(SharedState& state, const ProcessingOptions& options,
                      std::string_view editorFirstLine, std::int32_t itemIndex);

// The Save command's form: the editor's first line and CurrentFileIndex; the fallback name
// has no folder, whatever the output mode.
void AssignOutputName(SharedState& state, const ProcessingOptions& options,
                      const EditorPort& editor);

// One saved result: its name and, when a file stood there, the name it was kept under.
struct SavedResult {
  std::string name;
  std::string backup;
};

// The batch save of one run. Nothing is lost: a file of the output name is renamed to
// NAME.old (or the first free NAME.old.1, NAME.old.2, ...) before the result takes its name,
// and a result never replaces an earlier result of the same batch nor takes the name of an
// input that the batch has still to read (it becomes "STEM (2).txt", "STEM (3).txt", ...).
class BatchSave {
 public:
  explicit BatchSave(FileSystemPort& files) : files_(files) {}

  // Sets WorkList to Result, names it (AssignOutputName for ItemIndex), keeps any file of that
  // name and saves WorkList there. Throws FileError when a backup or the save fails; then
  // nothing has been replaced.
  SavedResult Save(std::string_view result, SharedState& state, const ProcessingOptions& options,
                   std::int32_t itemIndex);

 private:
  FileSystemPort& files_;
  std::set<std::string> taken_;
  // Each input path of FileList with the last item that reads it, built at the first save.
  std::map<std::string, std::int32_t> lastUse_;
  bool inputsIndexed_ = false;
};

}  // namespace karvolin
