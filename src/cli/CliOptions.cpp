#include "CliOptions.h"

#include <charconv>
#include <string_view>

namespace karvolin::cli {
namespace {

// A flag of the custom-processing window and its long option.
struct FlagOption {
  std::string_view Name;
  bool ProcessingFlags::*Flag;
  std::string_view Help;
};

// Help texts wrap at column 79; a continuation line starts under the text.
constexpr FlagOption FlagOptions[] = {
    {"delete-line-spaces", &ProcessingFlags::CheckBoxDelLnSP,
     "delete tabs and spaces at line starts (clean-up)"},
    {"blank-line", &ProcessingFlags::CheckBoxSegment,
     "a blank line between paragraphs (needs --indent)"},
    {"indent", &ProcessingFlags::CheckBoxAddLnSP,
     "indent paragraphs by two ideographic spaces\n"
     "                        (needs --delete-line-spaces)"},
    {"keep-title", &ProcessingFlags::CheckBoxTitle, "put a web page's title on the first line"},
    {"delete-links", &ProcessingFlags::CheckBoxLink, "delete links with their text"},
    {"smart-paragraphs", &ProcessingFlags::CheckBoxChap, "join hard-wrapped lines into paragraphs"},
    {"delete-useless", &ProcessingFlags::CheckBoxDelX, "remove useless information"},
    {"delete-all-spaces", &ProcessingFlags::CheckBoxDelAllSP,
     "delete every space, tab and ideographic space\n"
     "                        (clean-up)"},
};

bool StartsWith(std::string_view Text, std::string_view Prefix) {
  return Text.substr(0, Prefix.size()) == Prefix;
}

std::optional<int> ParseInt(std::string_view Text) {
  int Value = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Error != std::errc() || End != Text.data() + Text.size() || Text.empty()) return std::nullopt;
  return Value;
}

}  // namespace

std::string UsageText() {
  const ProcessingOptions Defaults;
  std::string Text =
      "Usage: karvolin-cli [options] FILE...\n"
      "       karvolin-cli --edit [options] < TEXT\n"
      "Turns saved Simplified-Chinese web pages and text files (GBK) into typeset\n"
      "plain text.\n"
      "\n"
      "Output:\n"
      "  (default)             merge: every result, followed by two line breaks, goes\n"
      "                        to standard output (GBK bytes)\n"
      "  -o, --output=FILE     write the merged (or edited) result to FILE instead\n"
      "  --batch               save each result as a file of its own beside its input\n"
      "                        and print its name; a file it would replace is kept\n"
      "                        as NAME.old\n"
      "  --edit                process standard input as the editor's text\n"
      "                        (name \"无标题\")\n"
      "  --name-from=RULE      how --batch names a result: file (the input name with\n"
      "                        .txt), title (the page title) or line (the first line)\n"
      "                        [line]\n"
      "\n"
      "Processing (each has a --no- form):\n";
  for (const FlagOption& Option : FlagOptions) {
    std::string Line = "  --" + std::string(Option.Name);
    Line.resize(24, ' ');
    Line += std::string(Option.Help) + " [" + (Defaults.Flags.*Option.Flag ? "on" : "off") + "]\n";
    Text += Line;
  }
  Text +=
      "  --min-length=N        minimum paragraph length of --smart-paragraphs in bytes:\n"
      "                        a multiple of 5 from 20 to 100 [" +
      std::to_string(Defaults.MinParagraphBytes) +
      "]\n"
      "\n"
      "Other:\n"
      "  --log                 write the run's log to standard error (UTF-8)\n"
      "  --help                show this help\n"
      "  --version             show the version\n"
      "\n"
      "Exit status: 0 success; 1 the run ended on a file that could not be read or\n"
      "saved; 2 bad usage (nothing read or written).\n";
  return Text;
}

ParseResult ParseCommandLine(const std::vector<std::string>& Args) {
  CliOptions Options;
  bool Batch = false;
  bool Edit = false;
  bool OptionsEnded = false;

  // --help and --version win over everything else on the line, errors included.
  for (const std::string& Arg : Args) {
    if (Arg == "--") break;
    if (Arg == "--help" || Arg == "-h") Options.Help = true;
    if (Arg == "--version") Options.Version = true;
  }
  if (Options.Help || Options.Version) return {Options, {}};

  for (std::size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (OptionsEnded || Arg == "-" || !StartsWith(Arg, "-")) {
      Options.Files.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    // An option's value: after '=' or in the next argument.
    std::string_view Name = Arg;
    std::optional<std::string> Value;
    if (const std::size_t Eq = Arg.find('='); StartsWith(Arg, "--") && Eq != std::string::npos) {
      Name = std::string_view(Arg).substr(0, Eq);
      Value = Arg.substr(Eq + 1);
    }
    auto TakeValue = [&](std::string_view Option) -> std::optional<std::string> {
      if (Value) return Value;
      if (I + 1 < Args.size()) return Args[++I];
      (void)Option;
      return std::nullopt;
    };
    auto NoValue = [&]() { return !Value.has_value(); };

    if (Name == "-o" || Name == "--output" || (StartsWith(Arg, "-o") && !StartsWith(Arg, "--"))) {
      if (Arg.size() > 2 && !StartsWith(Arg, "--")) {
        Options.Output = Arg.substr(2);
      } else {
        Options.Output = TakeValue(Name);
        if (!Options.Output || Options.Output->empty()) {
          return {std::nullopt, std::string(Name) + " needs a file name"};
        }
      }
      continue;
    }
    if (Name == "--batch" && NoValue()) {
      Batch = true;
      continue;
    }
    if (Name == "--edit" && NoValue()) {
      Edit = true;
      continue;
    }
    if (Name == "--log" && NoValue()) {
      Options.Log = true;
      continue;
    }
    if (Name == "--name-from") {
      const std::optional<std::string> Rule = TakeValue(Name);
      if (Rule == "file") {
        Options.Processing.Naming = NamingRule::InputName;
      } else if (Rule == "title") {
        Options.Processing.Naming = NamingRule::Title;
      } else if (Rule == "line") {
        Options.Processing.Naming = NamingRule::FirstLine;
      } else {
        return {std::nullopt,
                "--name-from takes file, title or line, not '" + Rule.value_or("") + "'"};
      }
      continue;
    }
    if (Name == "--min-length") {
      const std::optional<std::string> Text = TakeValue(Name);
      const std::optional<int> Number = Text ? ParseInt(*Text) : std::nullopt;
      if (!Number || !IsValidMinParagraphBytes(*Number)) {
        return {std::nullopt, "--min-length takes a multiple of 5 from 20 to 100, not '" +
                                  Text.value_or("") + "'"};
      }
      Options.Processing.MinParagraphBytes = *Number;
      continue;
    }
    bool Known = false;
    if (NoValue() && StartsWith(Name, "--")) {
      std::string_view Flag = Name.substr(2);
      const bool TurnOff = StartsWith(Flag, "no-");
      if (TurnOff) Flag.remove_prefix(3);
      for (const FlagOption& Option : FlagOptions) {
        if (Option.Name == Flag) {
          Options.Processing.Flags.*Option.Flag = !TurnOff;
          Known = true;
        }
      }
    }
    if (!Known) return {std::nullopt, "unknown option '" + Arg + "'"};
  }

  const ProcessingFlags& Flags = Options.Processing.Flags;
  if (Flags.CheckBoxSegment && !Flags.CheckBoxAddLnSP) {
    return {std::nullopt, "--blank-line needs --indent"};
  }
  if (Flags.CheckBoxAddLnSP && !Flags.CheckBoxDelLnSP) {
    return {std::nullopt, "--indent needs --delete-line-spaces (add --no-indent to turn it off)"};
  }
  if (Batch && Edit) return {std::nullopt, "--batch and --edit exclude each other"};
  if (Batch && Options.Output) {
    return {std::nullopt, "-o cannot be used with --batch: each result is saved beside its input"};
  }
  if (Edit && !Options.Files.empty()) {
    return {std::nullopt, "--edit reads standard input and takes no FILE"};
  }
  if (!Edit && Options.Files.empty()) return {std::nullopt, "no input files"};
  // A run skips an empty entry without a word; from a script it is a mistake, not a file.
  for (const std::string& File : Options.Files) {
    if (File.empty()) return {std::nullopt, "an empty FILE name"};
  }
  Options.Processing.Mode = Batch ? OutputMode::Batch : Edit ? OutputMode::Edit : OutputMode::Merge;
  return {Options, {}};
}

}  // namespace karvolin::cli
