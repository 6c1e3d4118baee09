#include "cli/Cli.h"

#include "cli/TerminalLog.h"
#include "engine/Numbers.h"
#include "processing/Encoding.h"
#include "processing/Run.h"
#include "processing/SharedState.h"

namespace karvolin::cli {
namespace {

// The editor of a run without windows: it holds the text and nothing else.
class TextEditor final : public EditorPort {
 public:
  std::string content;
  [[nodiscard]] std::string Text() const override { return content; }
  void SetText(std::string newText) override { content = std::move(newText); }
  void ResetEditorFont() override {}
  void SetStatusText(std::string_view) override {}
};

std::string ReadAll(std::istream& in) {
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

ExitStatus UsageError(std::ostream& err, const std::string& message) {
  err << ProgramName << ": " << message << "\nTry '" << ProgramName
      << " --help' for more information.\n";
  return ExitStatus::Usage;
}

// Built by appending: GCC 12 at -O3 sees a false overlap in a chain of string additions here.
std::string NotUtf8(std::string_view name) {
  std::string message = "'";
  message.append(name);
  message.append("' is not a UTF-8 name");
  return message;
}

}  // namespace

ExitStatus RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err, FileSystemPort& files, const Terminal& term) {
  const ParseResult parsed = ParseCommandLine(args);
  if (!parsed.options) return UsageError(err, parsed.error);
  const CliOptions& options = *parsed.options;
  if (options.help) {
    out << UsageText();
    return ExitStatus::Success;
  }
  if (options.version) {
    out << ProgramName << ' ' << ProgramVersion << '\n';
    return ExitStatus::Success;
  }

  // Inside, paths are GB18030 bytes; a name that is no UTF-8 text cannot be carried. Every
  // name is checked before the first file is touched.
  std::vector<std::string> paths;
  for (const std::string& file : options.files) {
    std::optional<std::string> path = Utf8ToGb18030(file);
    if (!path) return UsageError(err, NotUtf8(file));
    paths.push_back(std::move(*path));
  }
  std::optional<std::string> outputPath;
  if (options.output) {
    outputPath = Utf8ToGb18030(*options.output);
    if (!outputPath) return UsageError(err, NotUtf8(*options.output));
  }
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

  TextEditor editor;
  if (options.processing.mode == OutputMode::Edit) {
    editor.content = ReadAll(in);
    state.totalKb = static_cast<std::int32_t>(
        KilobytesRounded(static_cast<std::int64_t>(editor.content.size())));
  }

  TerminalLog log(err, options.log, term.errIsTerminal, term.progressDelay);
  const RunOutcome outcome = RunConversion(state, options.processing, log, editor, files);
  log.Finish();

  for (const SavedResult& saved : outcome.saved) {
    out << Gb18030ToUtf8Lossy(saved.name) << '\n';
  }
  out.flush();
  if (!outcome.completed) {
    err << ProgramName << ": " << outcome.errorMessage << '\n';
    return ExitStatus::RunFailed;
  }
  if (options.processing.mode == OutputMode::Batch) return ExitStatus::Success;

  if (outputPath) {
    try {
      files.SaveFile(*outputPath, editor.content);
    } catch (const FileError& error) {
      err << ProgramName << ": " << error.Message() << '\n';
      return ExitStatus::RunFailed;
    }
  } else {
    out.write(editor.content.data(), static_cast<std::streamsize>(editor.content.size()));
    out.flush();
    if (!out) {
      err << ProgramName << ": cannot write to standard output\n";
      return ExitStatus::RunFailed;
    }
  }
  return ExitStatus::Success;
}

}  // namespace karvolin::cli
