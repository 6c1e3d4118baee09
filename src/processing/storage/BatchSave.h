// The batch save: each result saved as a file of its own, keeping every file it would replace.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "processing/storage/FileSystemPort.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin {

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
  // Stage for a result that is bytes as they are to be written (an e-book).
  [[nodiscard]] Staged StageBytes(std::string bytes, std::string_view name,
                                  std::int32_t itemIndex) const;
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
