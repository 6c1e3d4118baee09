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

#include "cli/TerminalLog.h"
#include "engine/Numbers.h"
#include "processing/run/Books.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/LoadText.h"
#include "processing/run/Run.h"
#include "processing/run/RunObserver.h"
#include "processing/run/SharedState.h"
#include "processing/storage/FolderTree.h"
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
  // A saved name could not be written to standard output.
  [[nodiscard]] bool NamesLost() const { return namesLost_; }

 private:
  TerminalLog& log_;
  std::ostream& out_;
  std::ostream& err_;
  const char nameEnd_;
  bool namesLost_ = false;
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

  // File names are bytes: a name that is no UTF-8 text (a GBK name from a Windows disk) is a
  // file like any other, carried inside in the program's escaped form.
  std::vector<std::string> paths;
  // With --output-dir, each input's folder under it (the system's bytes, with a trailing '/').
  std::vector<std::string> outputFolders;
  const auto outputFolder = [&](std::string_view relativeFolder) {
    std::string folder = *options.outputDir;
    if (folder.back() != '/') folder += '/';
    folder += relativeFolder;
    return folder;
  };
  bool foldersFailed = false;
  for (const std::string& file : options.files) {
    struct stat status {};
    if (!options.recursive || ::stat(file.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      paths.push_back(PathFromSystem(file));
      if (options.outputDir) outputFolders.push_back(outputFolder(""));
      continue;
    }
    FolderListing listing = ListFolderTree(file, options.outputDir.value_or(""));
    for (const auto& [folder, error] : listing.unreadable) {
      err << ProgramName << ": cannot read folder \"" << folder << "\": " << std::strerror(error)
          << '\n';
      foldersFailed = true;
    }
    if (listing.files.empty()) {
      err << ProgramName << ": warning: no page or text in folder \"" << file << "\"\n";
    }
    for (const std::string& found : listing.files) {
      paths.push_back(PathFromSystem(found));
      if (options.outputDir) outputFolders.push_back(outputFolder(FolderInTree(listing, found)));
    }
  }
  // The folders results go in are made first; the input tree is never written.
  std::vector<std::string> outputFolderPaths;
  outputFolderPaths.reserve(outputFolders.size());
  for (std::size_t k = 0; k < outputFolders.size(); ++k) {
    if (k == 0 || outputFolders[k] != outputFolders[k - 1]) {
      std::error_code error;
      std::filesystem::create_directories(outputFolders[k], error);
      if (error) {
        err << ProgramName << ": cannot make folder \"" << outputFolders[k]
            << "\": " << error.message() << '\n';
        return ExitStatus::RunFailed;
      }
    }
    outputFolderPaths.push_back(PathFromSystem(outputFolders[k]));
  }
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
  input.outputFolders = outputFolderPaths;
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
  RunResult outcome = RunConversion(input, options.processing, log, files);
  std::string().swap(editText);  // the result holds what is still needed
  terminalLog.Finish();

  // Each file that failed was left out and the run went on; the status tells of them.
  for (const RunFailure& failure : outcome.failures) {
    err << ProgramName << ": "
        << (term.chineseMessages ? FailureTextChinese(failure) : failure.message) << '\n';
  }
  const ExitStatus status =
      outcome.completed && !foldersFailed ? ExitStatus::Success : ExitStatus::RunFailed;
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
