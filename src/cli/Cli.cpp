#include "Cli.h"

#include "Encoding.h"
#include "Numbers.h"
#include "Run.h"
#include "SharedState.h"
#include "TerminalLog.h"

namespace karvolin::cli {
namespace {

// The editor of a run without windows: it holds the text and nothing else.
class TextEditor final : public EditorPort {
 public:
  std::string Content;
  [[nodiscard]] std::string Text() const override { return Content; }
  void SetText(std::string NewText) override { Content = std::move(NewText); }
  void RichEdit_FIX() override {}
  void SetStatusPanel1(std::string_view) override {}
};

std::string ReadAll(std::istream& In) {
  std::string Bytes;
  char Buffer[65536];
  while (In.read(Buffer, sizeof Buffer) || In.gcount() > 0) {
    Bytes.append(Buffer, static_cast<std::size_t>(In.gcount()));
  }
  return Bytes;
}

ExitStatus UsageError(std::ostream& Err, const std::string& Message) {
  Err << ProgramName << ": " << Message << "\nTry '" << ProgramName
      << " --help' for more information.\n";
  return ExitStatus::Usage;
}

// Built by appending: GCC 12 at -O3 sees a false overlap in a chain of string additions here.
std::string NotUtf8(std::string_view Name) {
  std::string Message = "'";
  Message.append(Name);
  Message.append("' is not a UTF-8 name");
  return Message;
}

}  // namespace

ExitStatus RunCli(const std::vector<std::string>& Args, std::istream& In, std::ostream& Out,
                  std::ostream& Err, FileSystemPort& Files, const Terminal& Term) {
  const ParseResult Parsed = ParseCommandLine(Args);
  if (!Parsed.Options) return UsageError(Err, Parsed.Error);
  const CliOptions& Options = *Parsed.Options;
  if (Options.Help) {
    Out << UsageText();
    return ExitStatus::Success;
  }
  if (Options.Version) {
    Out << ProgramName << ' ' << ProgramVersion << '\n';
    return ExitStatus::Success;
  }

  // Inside, paths are GB18030 bytes; a name that is no UTF-8 text cannot be carried. Every
  // name is checked before the first file is touched.
  std::vector<std::string> Paths;
  for (const std::string& File : Options.Files) {
    std::optional<std::string> Path = Utf8ToGb18030(File);
    if (!Path) return UsageError(Err, NotUtf8(File));
    Paths.push_back(std::move(*Path));
  }
  std::optional<std::string> OutputPath;
  if (Options.Output) {
    OutputPath = Utf8ToGb18030(*Options.Output);
    if (!OutputPath) return UsageError(Err, NotUtf8(*Options.Output));
  }
  SharedState State;
  for (std::string& Path : Paths) {
    // As a drop counts a file; one that cannot be measured fails when the run reads it.
    std::int64_t Size = 0;
    try {
      Size = Files.FileSize(Path);
    } catch (const FileError&) {
    }
    State.AddFile(std::move(Path), Size);
  }

  TextEditor Editor;
  if (Options.Processing.Mode == OutputMode::Edit) {
    Editor.Content = ReadAll(In);
    State.TotalKB = static_cast<std::int32_t>(
        RoundHalfEven(static_cast<double>(Editor.Content.size()) / 1024.0));
  }

  TerminalLog Log(Err, Options.Log, Term.ErrIsTerminal, Term.ProgressDelay);
  const RunOutcome Outcome = NStartRunClick(State, Options.Processing, Log, Editor, Files);
  Log.Finish();

  for (const SavedResult& Saved : Outcome.Saved) {
    Out << Gb18030ToUtf8Lossy(Saved.Name) << '\n';
  }
  Out.flush();
  if (!Outcome.Completed) {
    Err << ProgramName << ": " << Outcome.ErrorMessage << '\n';
    return ExitStatus::RunFailed;
  }
  if (Options.Processing.Mode == OutputMode::Batch) return ExitStatus::Success;

  if (OutputPath) {
    try {
      Files.SaveFile(*OutputPath, Editor.Content);
    } catch (const FileError& Error) {
      Err << ProgramName << ": " << Error.Message() << '\n';
      return ExitStatus::RunFailed;
    }
  } else {
    Out.write(Editor.Content.data(), static_cast<std::streamsize>(Editor.Content.size()));
    Out.flush();
    if (!Out) {
      Err << ProgramName << ": cannot write to standard output\n";
      return ExitStatus::RunFailed;
    }
  }
  return ExitStatus::Success;
}

}  // namespace karvolin::cli
