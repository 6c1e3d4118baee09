#include "cli/Cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cli/JsonLines.h"
#include "cli/TerminalLog.h"
#include "engine/Numbers.h"
#include "processing/run/Books.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/LoadText.h"
#include "processing/run/Run.h"
#include "processing/run/RunObserver.h"
#include "processing/run/SharedState.h"
#include "processing/storage/FolderTree.h"
#include "processing/storage/ResumeManifest.h"
#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/OutputEncoding.h"

namespace karvolin::cli {
namespace {

// What went wrong while reading standard input, as a message.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string ReadAll(std::istream& in) {
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw InputError("cannot read standard input");
  return bytes;
}

// Standard input through its descriptor: a closed input (EBADF) or one that is a folder
// (EISDIR) is an error, not an empty text.
std::string ReadStandardInput() {
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw InputError(std::string("cannot read standard input: ") + std::strerror(errno));
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// An input of a resumed batch as the record keys it, and how it stood before it was read.
struct InputRecord {
  std::string key;
  std::optional<FileStamp> stamp;
};

// The run's inputs from the command line: each FILE, every page and text of a folder's tree with
// -r, and with --output-dir the folder each result goes in (made here; the input tree is never
// written). With --skip-unchanged, inputs whose results are up to date are left out and counted.
struct Inputs {
  std::vector<std::string> paths;          // the program's paths (GB18030)
  std::vector<std::string> outputFolders;  // per path, with --output-dir (GB18030, ending '/')
  std::vector<InputRecord> records;        // per path, with --skip-unchanged
  std::int32_t skipped = 0;
  bool foldersFailed = false;  // a folder of the tree could not be read (and was named)
  std::string folderError;     // an output folder could not be made: nothing may run
};

Inputs GatherInputs(const CliOptions& options, std::ostream& err, const ResumeManifest* manifest,
                    std::string_view fingerprint) {
  Inputs inputs;
  std::vector<std::string> outputFolders;  // the system's bytes, ending '/'
  const auto add = [&](const std::string& file, std::string_view relativeFolder) {
    if (manifest != nullptr) {
      InputRecord record{ManifestKey(file), StampOf(file)};
      if (record.stamp && manifest->UnchangedResult(record.key, *record.stamp, fingerprint)) {
        ++inputs.skipped;
        return;
      }
      inputs.records.push_back(std::move(record));
    }
    // File names are bytes: a name that is no UTF-8 text (a GBK name from a Windows disk) is a
    // file like any other, carried inside in the program's escaped form.
    inputs.paths.push_back(PathFromSystem(file));
    if (options.outputDir) {
      std::string folder = *options.outputDir;
      if (folder.back() != '/') folder += '/';
      folder += relativeFolder;
      outputFolders.push_back(std::move(folder));
    }
  };
  for (const std::string& file : options.files) {
    struct stat status {};
    if (!options.recursive || ::stat(file.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      add(file, "");
      continue;
    }
    FolderListing listing = ListFolderTree(file, options.outputDir.value_or(""));
    for (const auto& [folder, error] : listing.unreadable) {
      err << ProgramName << ": cannot read folder \"" << folder << "\": " << std::strerror(error)
          << '\n';
      inputs.foldersFailed = true;
    }
    if (listing.files.empty()) {
      err << ProgramName << ": warning: no page or text in folder \"" << file << "\"\n";
    }
    // Each name is let go once the run has its own form of it: a tree's list is not held twice.
    for (std::string& found : listing.files) {
      add(found, FolderInTree(listing, found));
      std::string().swap(found);
    }
  }
  // The folders results go in are made first.
  inputs.outputFolders.reserve(outputFolders.size());
  for (std::size_t k = 0; k < outputFolders.size(); ++k) {
    if (k == 0 || outputFolders[k] != outputFolders[k - 1]) {
      std::error_code error;
      std::filesystem::create_directories(outputFolders[k], error);
      if (error) {
        inputs.folderError = "cannot make folder \"" + outputFolders[k] + "\": " + error.message();
        return inputs;
      }
    }
    inputs.outputFolders.push_back(PathFromSystem(outputFolders[k]));
  }
  return inputs;
}

// Records each group of a resumed batch in the output folder's manifest as it is saved.
class ResumeRecorder {
 public:
  ResumeRecorder(ResumeManifest& manifest, const std::vector<InputRecord>& records,
                 std::string outputDir, std::string_view fingerprint)
      : manifest_(manifest),
        records_(records),
        outputDir_(std::move(outputDir)),
        fingerprint_(fingerprint) {
    if (outputDir_.back() != '/') outputDir_ += '/';
  }
  // False when the record could not be written (Error says why); the results are saved all the
  // same, and a later run converts them again.
  bool Record(std::span<const SavedItem> items) {
    std::vector<std::pair<std::string, ManifestEntry>> entries;
    entries.reserve(items.size());
    for (const SavedItem& item : items) {
      const InputRecord& record = records_[static_cast<std::size_t>(item.item)];
      if (!record.stamp) continue;
      std::string result = SystemFromPath(item.name).value_or(std::string(item.name));
      if (result.starts_with(outputDir_)) {
        result.erase(0, outputDir_.size());
      } else {
        result = ManifestKey(result);
      }
      entries.emplace_back(record.key,
                           ManifestEntry{*record.stamp, fingerprint_, std::move(result)});
    }
    try {
      manifest_.Record(entries);
    } catch (const std::system_error& error) {
      error_ = std::string("results are no longer recorded for --skip-unchanged: ") + error.what();
      return false;
    }
    return true;
  }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  ResumeManifest& manifest_;
  const std::vector<InputRecord>& records_;
  std::string outputDir_;
  std::string fingerprint_;
  std::string error_;
};

// The run's log on the terminal, plus what the command line reports as it happens: each saved
// name on standard output at once (line by line, so a run that is killed has still told what
// it saved) and warnings on standard error.
class CliLog final : public RunObserver {
 public:
  CliLog(TerminalLog& log, std::ostream& out, std::ostream& err, char nameEnd)
      : log_(log), out_(out), err_(err), nameEnd_(nameEnd) {}
  void Show() override { log_.Show(); }
  void AddLine(std::string_view line) override { log_.AddLine(line); }
  void SetProgressMax(std::int32_t max) override { log_.SetProgressMax(max); }
  void SetProgressPosition(std::int32_t position) override { log_.SetProgressPosition(position); }
  void StepProgress() override { log_.StepProgress(); }
  void ResultSaved(std::string_view name, std::string_view /*backup*/) override {
    // The name as the system holds it, so a script can use it as it is.
    const std::optional<std::string> bytes = SystemFromPath(name);
    out_ << (bytes ? *bytes : ShownPath(name)) << nameEnd_;
    out_.flush();
    if (!out_) namesLost_ = true;
  }
  void Warn(std::string_view utf8Message) override {
    err_ << ProgramName << ": warning: " << utf8Message << '\n';
  }
  void GroupSaved(std::span<const SavedItem> items) override {
    if (recorder_ != nullptr && !recorder_->Record(items)) {
      err_ << ProgramName << ": warning: " << recorder_->Error() << '\n';
      recorder_ = nullptr;
    }
  }
  void RecordIn(ResumeRecorder* recorder) { recorder_ = recorder; }
  // A saved name could not be written to standard output.
  [[nodiscard]] bool NamesLost() const { return namesLost_; }

 private:
  TerminalLog& log_;
  std::ostream& out_;
  std::ostream& err_;
  const char nameEnd_;
  bool namesLost_ = false;
  ResumeRecorder* recorder_ = nullptr;
};

// The chapter lists of --list-chapters (GB18030, CR LF): a line per heading, its number, its
// line in the result and its title, tab-separated; with several results, each list is headed
// by its input's name.
std::string ChapterListing(const std::vector<ResultChapters>& results) {
  std::string listing;
  for (const ResultChapters& result : results) {
    if (results.size() > 1) {
      if (!listing.empty()) listing += "\r\n";
      listing += "==> " + result.name + " <==\r\n";
    }
    for (std::size_t k = 0; k < result.chapters.size(); ++k) {
      listing += std::to_string(k + 1) + '\t' + std::to_string(result.chapters[k].line + 1) + '\t' +
                 result.chapters[k].title + "\r\n";
    }
  }
  return listing;
}

// Writes the merged result to the output file, or to standard output; false when that failed
// (and was said).
bool WriteResult(std::string_view bytes, const std::optional<std::string>& outputPath,
                 std::ostream& out, std::ostream& err, FileSystemPort& files) {
  if (outputPath) {
    try {
      files.SaveFile(*outputPath, bytes);
    } catch (const FileError& error) {
      err << ProgramName << ": " << error.Message() << '\n';
      return false;
    }
    return true;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) {
    err << ProgramName << ": cannot write to standard output\n";
    return false;
  }
  return true;
}

// The book of a merge: each result a part, split at the headings found in it.
std::string MergedBook(const RunResult& outcome, const ProcessingOptions& options) {
  std::vector<BookPart> parts;
  parts.reserve(outcome.parts.size());
  const std::string_view merged = *outcome.text;
  for (std::size_t k = 0; k < outcome.parts.size(); ++k) {
    const MergedPart& part = outcome.parts[k];
    std::span<const ChapterHeading> headings;
    if (k < outcome.chapters.size()) headings = outcome.chapters[k].chapters;
    parts.push_back({merged.substr(part.offset, part.length), headings, part.pageTitle, part.author,
                     part.name});
  }
  return MakeBook(parts, options.book, options.scriptConversion);
}

// When a book is dated: SOURCE_DATE_EPOCH when set (reproducible builds' convention, so the same
// input gives the same bytes), otherwise now.
std::int64_t BookDate() {
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH"); fixed != nullptr && *fixed != '\0') {
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(fixed, &end, 10);
    if (errno == 0 && *end == '\0' && seconds >= 0) return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

ExitStatus UsageError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\nTry '" << ProgramName
      << " --help' for more information.\n";
  return ExitStatus::Usage;
}

}  // namespace

ExitStatus RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err, FileSystemPort& files, const Terminal& term) {
  const ParseResult parsed = ParseCommandLine(args);
  if (!parsed.options) return UsageError(err, parsed.error);
  CliOptions options = *parsed.options;
  options.processing.book.modified = BookDate();
  if (options.help) {
    out << UsageText();
    return ExitStatus::Success;
  }
  if (options.version) {
    out << ProgramName << ' ' << ProgramVersion << '\n';
    return ExitStatus::Success;
  }

  if (options.jsonl) {
    try {
      LoadScriptConversion(options.processing.scriptConversion);
    } catch (const ScriptDataError& error) {
      err << ProgramName << ": " << error.what() << '\n';
      return ExitStatus::RunFailed;
    }
    return ConvertJsonLines(in, term.inIsStandardInput, out, err, options) ? ExitStatus::Success
                                                                           : ExitStatus::RunFailed;
  }
  // A resumed batch reads what the output folder holds before choosing its inputs.
  std::optional<ResumeManifest> manifest;
  std::string fingerprint;
  if (options.skipUnchanged) {
    manifest.emplace(ResumeManifest::Load(*options.outputDir));
    fingerprint = OptionsFingerprint(options.processing, ProgramVersion);
  }
  Inputs inputs = GatherInputs(options, err, manifest ? &*manifest : nullptr, fingerprint);
  if (!inputs.folderError.empty()) {
    err << ProgramName << ": " << inputs.folderError << '\n';
    return ExitStatus::RunFailed;
  }
  std::vector<std::string>& paths = inputs.paths;
  std::optional<std::string> outputPath;
  if (options.output) outputPath = PathFromSystem(*options.output);
  SharedState state;
  for (std::string& path : paths) {
    // As a drop counts a file; one that cannot be measured fails when the run reads it.
    std::int64_t size = 0;
    try {
      size = files.FileSize(path);
    } catch (const FileError&) {
    }
    state.AddFile(std::move(path), size);
  }

  RunInput input;
  input.files = state.FileList().Lines();
  input.outputFolders = inputs.outputFolders;
  if (manifest) input.skippedUnchanged = inputs.skipped;
  input.totalKb = state.TotalKb();
  input.jobs = options.jobs;
  std::string editText;
  if (options.processing.mode == OutputMode::Edit) {
    std::string bytes;
    try {
      bytes = term.inIsStandardInput ? ReadStandardInput() : ReadAll(in);
    } catch (const InputError& error) {
      err << ProgramName << ": " << error.what() << '\n';
      return ExitStatus::RunFailed;
    } catch (const std::bad_alloc&) {
      // As for a file too large for the memory left.
      err << ProgramName << ": cannot read standard input: " << std::strerror(ENOMEM) << '\n';
      return ExitStatus::RunFailed;
    }
    // Standard input is read as a file is: in its own charset, to GB18030.
    DecodedText loaded = LoadBytes(std::move(bytes), "", options.processing.inputCharset,
                                   term.utf8Locale ? ShortText::AsUtf8 : ShortText::AsGbk);
    editText = std::move(loaded.text);
    input.editText = editText;
    input.editTextCharset = loaded.charset;
    input.editTextReplaced = loaded.replaced;
    input.totalKb =
        static_cast<std::int32_t>(KilobytesRounded(static_cast<std::int64_t>(editText.size())));
  }

  // OpenCC's data is read before any file: a missing file stops the run before it starts.
  try {
    LoadScriptConversion(options.processing.scriptConversion);
  } catch (const ScriptDataError& error) {
    err << ProgramName << ": " << error.what() << '\n';
    return ExitStatus::RunFailed;
  }

  TerminalLog terminalLog(err, options.log, term.errIsTerminal, term.progressDelay);
  CliLog log(terminalLog, out, err, options.print0 ? '\0' : '\n');
  std::optional<ResumeRecorder> recorder;
  if (manifest) {
    recorder.emplace(*manifest, inputs.records, *options.outputDir, fingerprint);
    log.RecordIn(&*recorder);
  }
  RunResult outcome = RunConversion(input, options.processing, log, files);
  std::string().swap(editText);  // the result holds what is still needed
  terminalLog.Finish();

  // Each file that failed was left out and the run went on; the status tells of them.
  for (const RunFailure& failure : outcome.failures) {
    err << ProgramName << ": "
        << (term.chineseMessages ? FailureTextChinese(failure) : failure.message) << '\n';
  }
  const ExitStatus status =
      outcome.completed && !inputs.foldersFailed ? ExitStatus::Success : ExitStatus::RunFailed;
  if (manifest) {
    try {
      manifest->Compact();
    } catch (const std::system_error& error) {
      err << ProgramName << ": warning: the record of results could not be rewritten (the next "
          << "run reads its journal): " << error.what() << '\n';
    }
    err << ProgramName << ": " << outcome.filesDone << " converted, " << inputs.skipped
        << " skipped, " << outcome.failures.size() << " failed\n";
  }
  if (log.NamesLost()) {
    err << ProgramName << ": cannot write the saved names to standard output\n";
    return ExitStatus::RunFailed;
  }
  if (options.processing.mode == OutputMode::Batch) return status;
  // Every file failed: there is nothing to write, and an output file keeps what it holds.
  if (!outcome.text) return status;
  if (options.listChapters) outcome.text = ChapterListing(outcome.chapters);
  if (options.processing.resultForm == ResultForm::Epub) {
    std::string book;
    try {
      book = MergedBook(outcome, options.processing);
    } catch (const std::exception& error) {
      err << ProgramName << ": " << error.what() << '\n';
      return ExitStatus::RunFailed;
    }
    return WriteResult(book, outputPath, out, err, files) ? status : ExitStatus::RunFailed;
  }

  const EncodedText result = EncodeOutput(std::move(*outcome.text), options.processing.output);
  if (result.replaced > 0) {
    err << ProgramName << ": warning: " << OutputReplacedWarning(outputPath, result.replaced)
        << '\n';
  }
  return WriteResult(result.bytes, outputPath, out, err, files) ? status : ExitStatus::RunFailed;
}

}  // namespace karvolin::cli
