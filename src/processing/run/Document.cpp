/*
 * Converts one in-memory document by giving the run a file system that holds just that document.
 * ConvertDocument moves the bytes into OneDocument, lists the same name as the run's sole input
 * and calls RunConversion in merge mode, while Quiet discards the progress calls. The joined text
 * that comes back is then encoded into the output bytes. The file system, the observer and the
 * options copy are locals of the call, so calls share none of them.
 */
#include "processing/run/Document.h"

#include <cerrno>
#include <utility>

#include "processing/run/Run.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin {
namespace {

// A file system of one file, read once: the document. Nothing is ever saved in a merge.
class OneDocument final : public FileSystemPort {
 public:
  OneDocument(std::string bytes, std::string_view name) : bytes_(std::move(bytes)), name_(name) {}
  std::string ReadFile(std::string_view path) override {
    if (path != name_) throw FileError(FileError::Action::Read, std::string(path), ENOENT);
    // Moved out, not copied: the content can be read once, and FileSize has a meaning only before
    // that.
    return std::move(bytes_);
  }
  void SaveFile(std::string_view path, std::string_view /*bytes*/) override {
    throw FileError(FileError::Action::Save, std::string(path), EROFS);
  }
  std::unique_ptr<StagedSave> StageSave(std::string_view path, std::string /*bytes*/) override {
    throw FileError(FileError::Action::Save, std::string(path), EROFS);
  }
  // StageSave throws, so there is never a staged save to flush.
  void MakeDurable(std::span<StagedSave* const> /*staged*/) override {}
  KeepingSave ClaimStaged(StagedSave& /*staged*/, std::string_view path) override {
    throw FileError(FileError::Action::Save, std::string(path), EROFS);
  }
  void SyncClaimed(std::span<StagedSave* const> /*staged*/) override {}
  std::optional<std::string> FileIdentity(std::string_view path) override {
    if (path != name_) return std::nullopt;
    return std::string(name_);
  }
  bool FileExists(std::string_view path) override { return path == name_; }
  std::int64_t FileSize(std::string_view path) override {
    if (path != name_) throw FileError(FileError::Action::Measure, std::string(path), ENOENT);
    return static_cast<std::int64_t>(bytes_.size());
  }

 private:
  std::string bytes_;
  std::string name_;
};

// A run that shows nothing as it goes: everything it tells comes back in its result.
class Quiet final : public RunObserver {
 public:
  void Show() override {}
  void AddLine(std::string_view /*line*/) override {}
  void SetProgressMax(std::int32_t /*max*/) override {}
  void SetProgressPosition(std::int32_t /*position*/) override {}
  void StepProgress() override {}
};

}  // namespace

ConvertedDocument ConvertDocument(std::string bytes, std::string_view name,
                                  const ProcessingOptions& options) {
  ProcessingOptions merge = options;
  merge.mode = OutputMode::Merge;
  const std::string path(name);
  // Taken before the move below, which leaves the parameter's content unspecified.
  const std::int64_t size = static_cast<std::int64_t>(bytes.size());
  OneDocument files(std::move(bytes), path);
  RunInput input;
  const std::string list[] = {path};
  input.files = list;
  // Whole kilobytes, rounded down: 5000 bytes give 4, and fewer than 1024 give 0. The cap keeps a
  // huge size from overflowing the 32-bit field.
  input.totalKb = static_cast<std::int32_t>(std::min<std::int64_t>(size / 1024, INT32_MAX));
  input.jobs = 1;
  Quiet quiet;
  RunResult run = RunConversion(input, merge, quiet, files);
  ConvertedDocument document;
  // Moved before the check, so a failed run hands back its log too.
  document.log = std::move(run.log);
  // Past this check the text can be dereferenced and parts has a front element.
  if (!run.completed || !run.text || run.parts.empty()) {
    document.error = run.errorMessage.empty() ? "cannot convert" : run.errorMessage;
    return document;
  }
  document.title = std::move(run.parts.front().pageTitle);
  document.charset = std::move(run.parts.front().charset);
  document.bytesRemoved = run.totalDeleted;
  EncodedText encoded = EncodeOutput(std::move(*run.text), options.output);
  document.output = std::move(encoded.bytes);
  document.replaced = encoded.replaced;
  return document;
}

}  // namespace karvolin
