// Output naming (OutputName) and the batch save that keeps every file it would replace.
//
// Desktop program: the Save command proposes OutputName(...) (GB18030) in its save dialog, from
// the last run's item and title, the editor's first line and the folder of the list's first
// entry. The batch save is used by the run only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "processing/Ports.h"
#include "processing/ProcessingOptions.h"

namespace karvolin {

inline constexpr std::string_view TextExtension = ".txt";
inline constexpr std::string_view BackupSuffix = ".old";
inline constexpr std::string_view FallbackPrefix = "OUT-";
// The file system's limit for one name, in bytes of its own encoding (UTF-8).
inline constexpr std::size_t NameLimitBytes = 255;
// Room kept in every output name for the suffixes a save may add (" (12)", ".old.123"), and in a
// title or first-line name for ".txt" as well.
inline constexpr std::size_t NameReserveBytes = 20;

// What an output name is made from. Each rule reads its own part; nothing else is consulted.
struct NameSource {
  // The input-name rule: the input's path (the edit-mode name "无标题", or for the Save command
  // the last item of the last run).
  std::string_view inputPath;
  // The title rule: the page title.
  std::string_view pageTitle;
  // The first-line rule: the result's first line in a batch, the editor's for the Save command.
  std::string_view firstLine;
  // The folder, with its trailing '/', that a title or first-line name goes in; may be empty.
  std::string_view folder;
  // Numbers the fallback name "OUT-<itemIndex + 1>.txt".
  std::int32_t itemIndex = 0;
  // A batch keeps the fallback name in Folder, beside its input; the Save command proposes it
  // bare.
  bool fallbackInFolder = false;
};

// The output name under Rule. Cannot fail: every source gives a name, at worst the fallback.
[[nodiscard]] std::string OutputName(NamingRule rule, const NameSource& source);

// Line 0 of Text as a line list would hold it: up to the first CR or LF, and never past a NUL.
[[nodiscard]] std::string_view FirstLineOf(std::string_view text);

// One saved result: its name and, when a file stood there, the name it was kept under.
struct SavedResult {
  std::string name;
  std::string backup;
  // Bytes that form no character and became U+FFFD in UTF-8 output.
  std::size_t replaced = 0;
};

// The batch save of one run. Nothing is lost: a file or link of the output name is kept as
// NAME.old (or the first free NAME.old.1, NAME.old.2, ...) as the result takes its name, and a
// result never replaces an earlier result of the same batch, never takes the name of an input
// that the batch has still to read, and passes over a folder, device or FIFO of its name (it
// becomes "STEM (2).txt", "STEM (3).txt", ...).
class BatchSave {
 public:
  // Inputs: the run's input files in order, so that no result takes the name of one still to
  // be read.
  BatchSave(FileSystemPort& files, std::span<const std::string> inputs)
      : files_(files), inputs_(inputs) {}

  // Saves Result, the item ItemIndex of the inputs, under Name (or the first free numbered
  // form of it), keeping any file of that name, in the output format. The bytes written are
  // Result as a line list would hold it (CR LF after every line). Throws FileError when a
  // backup or the save fails; then nothing has been replaced. Stage, MakeDurable, Claim and
  // SyncClaimed one after the other.
  SavedResult Save(std::string result, std::string_view name, std::int32_t itemIndex,
                   const OutputFormat& format);

  // A result written to its folder, waiting for its group to become durable.
  struct Staged {
    std::string name;
    std::int32_t itemIndex = 0;
    std::size_t replaced = 0;
    std::unique_ptr<StagedSave> file;  // none when it could not be written
    int error = 0;                     // why not (errno)
  };
  // The steps of a group: every result staged (never fails: a failure is told by Claim), the
  // group made durable at once, each result claimed in input order, the names made durable.
  // Stage keeps no state of the batch, so worker threads may stage results side by side.
  [[nodiscard]] Staged Stage(std::string result, std::string_view name, std::int32_t itemIndex,
                             const OutputFormat& format) const;
  void MakeDurable(std::span<Staged* const> group);
  [[nodiscard]] SavedResult Claim(Staged& staged);
  void SyncClaimed(std::span<Staged* const> group);

 private:
  FileSystemPort& files_;
  std::span<const std::string> inputs_;
  std::set<std::string> taken_;
  // The files this batch saved, by FileIdentity.
  std::set<std::string> savedIdentities_;
  // Each input file (by FileIdentity) with the last item that reads it, built at
  // the first save.
  std::map<std::string, std::int32_t> lastUse_;
  bool inputsIndexed_ = false;
};

}  // namespace karvolin
