/*
 * Turns the command line into a filled CliOptions or a single message telling what is wrong with
 * it, and supplies the help text and the default number of jobs. Parsing first looks for the help
 * and version requests, then reads the arguments from left to right, and only then checks how the
 * options combine and settles the output mode, because options may come in any order. Two tables
 * of member pointers serve the on/off options, and the help text takes its flag lines and their
 * defaults from the first of them. FILE names are collected here, not opened.
 */
#include "cli/CliOptions.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <thread>
#include <utility>

#include "processing/text/Encoding.h"

namespace karvolin::cli {
namespace {

// A flag of the custom-processing window and its long option.
struct FlagOption {
  // Without the leading dashes and without \"no-\": the parser strips both before it compares, so
  // a name that itself began with \"no-\" would never match.
  std::string_view name;
  // A pointer to member, so that one table entry serves both the defaults shown in the help and
  // the options being parsed.
  bool ProcessingFlags::*flag;
  // Shown after the name, with the default in brackets appended by UsageText; the text itself must
  // not state the default.
  std::string_view help;
};

// Help texts wrap at column 79; a continuation line starts under the text.
constexpr FlagOption FlagOptions[] = {
    {"delete-line-spaces", &ProcessingFlags::deleteLineSpaces,
     "delete tabs and spaces at line starts (clean-up)"},
    {"blank-line", &ProcessingFlags::blankLine, "a blank line between paragraphs (needs --indent)"},
    {"indent", &ProcessingFlags::indent,
     "indent paragraphs by two ideographic spaces\n"
     "                        (needs --delete-line-spaces)"},
    {"keep-title", &ProcessingFlags::keepTitle, "put a web page's title on the first line"},
    {"delete-links", &ProcessingFlags::deleteLinks, "delete links with their text"},
    {"smart-paragraphs", &ProcessingFlags::smartParagraphs,
     "join hard-wrapped lines into paragraphs"},
    {"delete-useless", &ProcessingFlags::deleteUseless, "remove useless information"},
    {"delete-all-spaces", &ProcessingFlags::deleteAllSpaces,
     "delete every space, tab and ideographic space\n"
     "                        (clean-up)"},
};

// An on/off option of the run outside the window's flags, with its --no- form.
struct SwitchOption {
  // Compared in the same way as a FlagOption name. The parser searches both tables to their ends,
  // so a name in both would set both members.
  std::string_view name;
  // Points into ProcessingOptions itself, not into its flags member, which is why these options
  // need a table of their own.
  bool ProcessingOptions::*option;
};

// No help text is kept here: UsageText spells out these options and their defaults by hand, so a
// new entry or a changed default needs an edit there too.
constexpr SwitchOption SwitchOptions[] = {
    {"main-content", &ProcessingOptions::mainContent},
    {"repair-paragraphs", &ProcessingOptions::repairParagraphs},
    {"delete-ad-lines", &ProcessingOptions::deleteAdLines},
    {"chapters", &ProcessingOptions::findChapters},
};

// A text shorter than the prefix is no special case: substr clamps the length, and the shorter
// piece then compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Accepts a decimal number only if it fills the whole text. A leading minus is read, so callers
// check the range themselves; a plus sign, a space or a value too large for int gives nullopt.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [End, Error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer catches trailing characters: for \"12x\" from_chars succeeds with 12 but stops
  // at the x.
  if (Error != std::errc() || End != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// A size in bytes: digits, then K, M or G (binary multiples) or nothing; at least 1.
std::optional<std::int64_t> ParseSize(std::string_view text) {
  // Stays 1 unless a suffix is recognised, which also tells the code below whether there is a
  // character to strip.
  std::int64_t unit = 1;
  if (!text.empty()) {
    const char last = text.back();
    if (last == 'K' || last == 'k') unit = std::int64_t{1} << 10;
    if (last == 'M' || last == 'm') unit = std::int64_t{1} << 20;
    if (last == 'G' || last == 'g') unit = std::int64_t{1} << 30;
    // Only a recognised suffix is cut off. \"4K\" leaves \"4\", while \"4KB\" keeps all its
    // letters and fails as a number below; a bare \"K\" leaves nothing and fails too.
    if (unit > 1) text.remove_suffix(1);
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Dividing the limit instead of multiplying the value keeps the test itself from overflowing.
  // With G the largest number accepted is 8589934591; 8589934592G would be 2^63, one more than
  // int64_t holds.
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 1 ||
      value > INT64_MAX / unit) {
    return std::nullopt;
  }
  // \"4K\" comes out as 4 * 1024 = 4096. The product fits, since the test above bounded the value
  // by the unit.
  return value * unit;
}

}  // namespace

// The result is at least 1 on each path, the same lower bound that --jobs enforces.
int DefaultJobs() {
  // The processors this process may use, which a container or taskset may make fewer than
  // the machine has.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Process id 0 asks about the calling thread. The call can fail, for instance where the kernel's
  // CPU mask is larger than cpu_set_t; the count of the standard library is used then.
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
  // hardware_concurrency may return 0 when the number is not known, hence the lower bound of 1.
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

// Joins fixed text with lines made from FlagOptions. Values read from the defaults object follow
// the struct when it changes; defaults written inside the literals have to be changed by hand.
std::string UsageText() {
  const ProcessingOptions defaults;
  std::string text =
      "Usage: karvolin-cli [options] FILE...\n"
      "       karvolin-cli --edit [options] < TEXT\n"
      "Turns saved Simplified-Chinese web pages and text files (GBK, GB18030, UTF-8,\n"
      "UTF-16, Big5) into typeset plain text.\n"
      "\n"
      "Output:\n"
      "  (default)             merge: every result, followed by two line breaks, goes\n"
      "                        to standard output\n"
      "  -o, --output=FILE     write the merged (or edited) result to FILE instead\n"
      "  --batch               save each result as a file of its own beside its input\n"
      "                        and print its name; a file it would replace is kept\n"
      "                        as NAME.old\n"
      "  --edit                process standard input as the editor's text\n"
      "                        (name \"无标题\")\n"
      "  --output-dir=DIR      save each result under DIR instead of beside its input\n"
      "                        (implies --batch): a file of a folder given with -r at\n"
      "                        its place in that tree, any other at the top; DIR\n"
      "                        inside the tree is not read as input\n"
      "  --output-format=FORM  text, or epub: an EPUB 3 e-book, one per input with\n"
      "                        --batch, else one book of every input, each input a\n"
      "                        chapter or split at its chapter headings (implies\n"
      "                        --chapters) [text]\n"
      "  --title=TEXT          the book's title [the page title or the first line]\n"
      "  --author=TEXT         the book's author [the byline found by --main-content]\n"
      "  --skip-unchanged      with --output-dir: leave out inputs whose result there\n"
      "                        is newer and was made with the same options, as a\n"
      "                        record kept in DIR tells; ends with a line \"N\n"
      "                        converted, M skipped, K failed\"\n"
      "  --name-from=RULE      how --batch names a result: file (the input name with\n"
      "                        .txt), title (the page title) or line (the first line)\n"
      "                        [line]\n"
      "  -r, --recursive       a FILE that is a folder stands for every page and text\n"
      "                        of its tree (.htm .html .php .cgi .asp view* .txt), in\n"
      "                        natural order (p9 before p10); hidden files and .old\n"
      "                        backups are left out, links to folders not followed\n"
      "  --list-chapters       write each result's chapter headings instead of its\n"
      "                        text, a line each: number, line in the result, title\n"
      "                        (implies --chapters; not with --batch)\n"
      "\n"
      "Processing (each has a --no- form):\n"
      "  --main-content        only the article or the forum thread of a web page, not\n"
      "                        the page around it (a page without one is converted\n"
      "                        whole) [off]\n"
      "  --repair-paragraphs   join lines cut by a fixed-width wrap, read from the\n"
      "                        text's line lengths and indents, in place of\n"
      "                        --smart-paragraphs [off]\n"
      "  --delete-ad-lines     delete lines that novel sites inject (\"本章未完…\", a\n"
      "                        site's address, even with spaces or full-width dots)\n"
      "                        [off]\n"
      "  --ad-phrase=TEXT      with --delete-ad-lines, also delete every line holding\n"
      "                        TEXT (may be given again)\n"
      "  --chapters            find chapter headings (第…章/回/卷, 序章, 番外,\n"
      "                        Chapter N, a run of 001 or 一、): each stays a line\n"
      "                        of its own, unindented, after a blank line; the log\n"
      "                        lists them [off]\n";
  // The order of the table is the order of the lines in the help.
  for (const FlagOption& option : FlagOptions) {
    std::string line = "  --" + std::string(option.name);
    // Pads the name so that the help text starts at column 24, where the continuation lines in the
    // table start too. The longest name, delete-line-spaces, takes 22 characters with its indent
    // and dashes; resize would cut off a line longer than 24.
    line.resize(24, ' ');
    // The member is read from the default options through the table's pointer. The parentheses
    // around the conditional are needed because + binds tighter than ?:.
    line += std::string(option.help) + " [" + (defaults.flags.*option.flag ? "on" : "off") + "]\n";
    text += line;
  }
  text +=
      "  --min-length=N        minimum paragraph length of --smart-paragraphs in bytes:\n"
      "                        a multiple of 5 from 20 to 100 [" +
      std::to_string(defaults.minParagraphBytes) +
      "]\n"
      "\n"
      "Character sets:\n"
      "  --input-encoding=NAME how files (and --edit's standard input) are read: auto,\n"
      "                        gbk, gb18030, utf-8, utf-16, big5 or any iconv name;\n"
      "                        auto detects each file (BOM, <meta> of a web page,\n"
      "                        UTF-8, uchardet, else GBK) [auto]\n"
      "  --output-encoding=CHARSET\n"
      "                        gb18030 or utf-8, for every result written [gb18030]\n"
      "  --line-ends=ENDS      crlf or lf, for every result written [crlf]\n"
      "\n"
      "Chinese script:\n"
      "  --convert=CONFIG      convert between Traditional and Simplified Chinese with\n"
      "                        OpenCC as each file is read: t2s, tw2sp (Taiwan, with\n"
      "                        its phrases), hk2s, s2t, s2twp, s2hk; auto converts\n"
      "                        Traditional text with tw2sp and leaves other text;\n"
      "                        none [none]\n"
      "  --quotes=STYLE        turn quote marks into corner (\u300C\u300D \u300E\u300F) or curly\n"
      "                        (\u201C\u201D \u2018\u2019) ones, outer and inner by nesting;\n"
      "                        none leaves them [none]\n"
      "\n"
      "Other:\n"
      "  -j, --jobs=N          convert up to N files at once (N >= 1); names, saving,\n"
      "                        the log and the output keep the input order, so the\n"
      "                        result is the same for every N [the number of\n"
      "                        processors]\n"
      "  --log                 write the run's log to standard error (UTF-8)\n"
      "  --jsonl               stream mode: read one JSON object per line from standard\n"
      "                        input, {\"id\": ID, \"path\": FILE} or {\"id\": ID,\n"
      "                        \"content\": BASE64, \"name\": \"x.htm\"}, and write per line,\n"
      "                        in input order, {\"id\", \"title\", \"text\", \"charset\"}\n"
      "                        or {\"id\", \"error\"} (the stream goes on); with -j N\n"
      "  --max-input-size=SIZE with --jsonl, a larger document (bytes, or with K, M,\n"
      "                        G) is an error record [no limit]\n"
      "  -0, --print0          end each saved name of --batch with NUL instead of a\n"
      "                        line break (for xargs -0)\n"
      "  --help                show this help\n"
      "  --version             show the version\n"
      "\n"
      "Exit status: 0 success; 1 the run ended on a file that could not be read or\n"
      "saved; 2 bad usage (nothing read or written).\n";
  return text;
}

// Returns the options with an empty message, or no options and a message for the user; the first
// error found ends the parse. When an option with a value is repeated the last one wins, except
// --ad-phrase, which collects.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  CliOptions options;
  // Kept apart from the options until the end, because --output-dir also switches batch on and the
  // two must be checked against each other before a mode is chosen.
  bool batch = false;
  bool edit = false;
  bool bookDetails = false;  // --title or --author given
  bool optionsEnded = false;

  // --help and --version win over everything else on the line, errors included.
  for (const std::string& arg : args) {
    // What follows \"--\" is a file name, so \"-- --help\" does not ask for help.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") options.help = true;
    if (arg == "--version") options.version = true;
  }
  // Returned before any other option is read: files is still empty and the mode is the default
  // one, so a caller has to look at help and version first.
  if (options.help || options.version) return {options, {}};

  // An index rather than a range loop, because takeValue moves it on when an option's value is the
  // next argument.
  for (std::size_t index = 0; index < args.size(); ++index) {
    const std::string& arg = args[index];
    // A lone \"-\" counts as a FILE, and so does an empty argument, which is refused after the
    // loop. Once \"--\" has been seen, names that begin with a dash arrive here as well.
    if (optionsEnded || arg == "-" || !StartsWith(arg, "-")) {
      options.files.push_back(arg);
      continue;
    }
    // Only the first \"--\" is dropped; a second one is taken as a file name by the test above.
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // An option's value: after '=' or in the next argument.
    std::string_view name = arg;
    std::optional<std::string> value;
    // Splits at the first '=', so \"--title=a=b\" has the value \"a=b\". Short options are not
    // split: \"-o=x\" names the file \"=x\".
    if (const std::size_t eq = arg.find('='); StartsWith(arg, "--") && eq != std::string::npos) {
      name = std::string_view(arg).substr(0, eq);
      value = arg.substr(eq + 1);
    }
    // Call it at most once per option, since it may consume an argument. The next argument is
    // taken whatever it looks like, so \"-o --batch\" writes to a file named \"--batch\". An empty
    // value after '=' is still a value and does not reach for the next argument.
    auto takeValue = [&](std::string_view option) -> std::optional<std::string> {
      if (value) return value;
      if (index + 1 < args.size()) return args[++index];
      (void)option;
      return std::nullopt;
    };
    // Guards the options that take no value. Given one, as in \"--batch=1\", they match no branch
    // and end as an unknown option.
    auto noValue = [&]() { return !value.has_value(); };

    if (name == "-o" || name == "--output" || (StartsWith(arg, "-o") && !StartsWith(arg, "--"))) {
      // The attached form: \"-oout.txt\" gives \"out.txt\". A bare \"-o\" has size 2 and takes the
      // next argument, as --output without '=' does.
      if (arg.size() > 2 && !StartsWith(arg, "--")) {
        options.output = arg.substr(2);
      } else {
        options.output = takeValue(name);
        if (!options.output || options.output->empty()) {
          return {std::nullopt, std::string(name) + " needs a file name"};
        }
      }
      continue;
    }
    if (name == "-j" || name == "--jobs" || (StartsWith(arg, "-j") && !StartsWith(arg, "--"))) {
      const std::optional<std::string> text = arg.size() > 2 && !StartsWith(arg, "--")
                                                  ? std::optional<std::string>(arg.substr(2))
                                                  : takeValue(name);
      const std::optional<int> number = text ? ParseInt(*text) : std::nullopt;
      // \"-j0\" and \"-j-2\" parse as numbers and are refused here; a missing value is refused too
      // and shown as ''.
      if (!number || *number < 1) {
        // For an attached value such as \"-j4x\" the name is the whole argument, so the message
        // uses the bare \"-j\" instead.
        const std::string shown = StartsWith(arg, "--") ? std::string(name) : "-j";
        return {std::nullopt,
                shown + " takes a number of jobs of at least 1, not '" + text.value_or("") + "'"};
      }
      options.jobs = *number;
      continue;
    }
    if (name == "--batch" && noValue()) {
      batch = true;
      continue;
    }
    if (name == "--edit" && noValue()) {
      edit = true;
      continue;
    }
    if (name == "--ad-phrase") {
      const std::optional<std::string> phrase = takeValue(name);
      std::optional<std::string> gbk = phrase ? Utf8ToGb18030(*phrase) : std::nullopt;
      // An empty phrase is refused because every line holds the empty text, and the option deletes
      // each line that holds its phrase.
      if (!gbk || gbk->empty()) {
        return {std::nullopt,
                "--ad-phrase takes a phrase of UTF-8 text, not '" + phrase.value_or("") + "'"};
      }
      options.processing.adPhrases.push_back(std::move(*gbk));
      continue;
    }
    if (name == "--output-format") {
      const std::optional<std::string> form = takeValue(name);
      // A missing value compares unequal to both words, so it reaches the error branch without a
      // test of its own.
      if (form == "text") {
        options.processing.resultForm = ResultForm::Text;
      } else if (form == "epub") {
        options.processing.resultForm = ResultForm::Epub;
      } else {
        return {std::nullopt,
                "--output-format takes text or epub, not '" + form.value_or("") + "'"};
      }
      continue;
    }
    if (name == "--title" || name == "--author") {
      const std::optional<std::string> text = takeValue(name);
      std::optional<std::string> gbk = text ? Utf8ToGb18030(*text) : std::nullopt;
      // Unlike --ad-phrase, an empty text is accepted here.
      if (!gbk) {
        return {std::nullopt,
                std::string(name) + " takes UTF-8 text, not '" + text.value_or("") + "'"};
      }
      (name == "--title" ? options.processing.book.title : options.processing.book.author) =
          std::move(*gbk);
      // Whether these options fit the output format is checked after the loop, as --output-format
      // may come later on the line.
      bookDetails = true;
      continue;
    }
    if (name == "--output-dir") {
      options.outputDir = takeValue(name);
      if (!options.outputDir || options.outputDir->empty()) {
        return {std::nullopt, "--output-dir needs a folder name"};
      }
      continue;
    }
    if (name == "--jsonl" && noValue()) {
      options.jsonl = true;
      continue;
    }
    if (name == "--max-input-size") {
      const std::optional<std::string> text = takeValue(name);
      const std::optional<std::int64_t> size = text ? ParseSize(*text) : std::nullopt;
      if (!size) {
        return {std::nullopt, "--max-input-size takes a size in bytes (with K, M or G), not '" +
                                  text.value_or("") + "'"};
      }
      options.maxInputSize = *size;
      continue;
    }
    if (name == "--skip-unchanged" && noValue()) {
      options.skipUnchanged = true;
      continue;
    }
    // The short form is compared as a whole argument, so short options cannot be bundled: \"-r0\"
    // is an unknown option.
    if ((name == "--recursive" && noValue()) || arg == "-r") {
      options.recursive = true;
      continue;
    }
    if (name == "--list-chapters" && noValue()) {
      options.listChapters = true;
      continue;
    }
    if (name == "--log" && noValue()) {
      options.log = true;
      continue;
    }
    if ((name == "--print0" && noValue()) || arg == "-0") {
      options.print0 = true;
      continue;
    }
    if (name == "--name-from") {
      const std::optional<std::string> rule = takeValue(name);
      if (rule == "file") {
        options.processing.naming = NamingRule::InputName;
      } else if (rule == "title") {
        options.processing.naming = NamingRule::Title;
      } else if (rule == "line") {
        options.processing.naming = NamingRule::FirstLine;
      } else {
        return {std::nullopt,
                "--name-from takes file, title or line, not '" + rule.value_or("") + "'"};
      }
      continue;
    }
    if (name == "--input-encoding") {
      const std::optional<std::string> charset = takeValue(name);
      std::optional<InputCharsetChoice> choice;
      if (charset) choice = ParseInputCharset(*charset);
      // A missing value and a name that ParseInputCharset does not accept share this message.
      if (!choice) {
        return {std::nullopt,
                "--input-encoding: iconv knows no charset '" + charset.value_or("") + "'"};
      }
      options.processing.inputCharset = std::move(*choice);
      continue;
    }
    if (name == "--output-encoding") {
      const std::optional<std::string> charset = takeValue(name);
      const std::optional<OutputCharset> parsed =
          charset ? ParseOutputCharset(*charset) : std::nullopt;
      if (!parsed) {
        return {std::nullopt,
                "--output-encoding takes gb18030 or utf-8, not '" + charset.value_or("") + "'"};
      }
      options.processing.output.charset = *parsed;
      continue;
    }
    if (name == "--line-ends") {
      const std::optional<std::string> ends = takeValue(name);
      const std::optional<LineEnds> parsed = ends ? ParseLineEnds(*ends) : std::nullopt;
      if (!parsed) {
        return {std::nullopt, "--line-ends takes crlf or lf, not '" + ends.value_or("") + "'"};
      }
      options.processing.output.lineEnds = *parsed;
      continue;
    }
    if (name == "--convert") {
      const std::optional<std::string> config = takeValue(name);
      const std::optional<ScriptConversion> parsed =
          config ? ParseScriptConversion(*config) : std::nullopt;
      if (!parsed) {
        return {std::nullopt, "--convert takes one of " + ScriptConversionNames(", ") + ", not '" +
                                  config.value_or("") + "'"};
      }
      options.processing.scriptConversion = *parsed;
      continue;
    }
    if (name == "--quotes") {
      const std::optional<std::string> style = takeValue(name);
      const std::optional<QuoteStyle> parsed = style ? ParseQuoteStyle(*style) : std::nullopt;
      if (!parsed) {
        return {std::nullopt,
                "--quotes takes corner, curly or none, not '" + style.value_or("") + "'"};
      }
      options.processing.quotes = *parsed;
      continue;
    }
    if (name == "--min-length") {
      const std::optional<std::string> text = takeValue(name);
      const std::optional<int> number = text ? ParseInt(*text) : std::nullopt;
      if (!number || !IsValidMinParagraphBytes(*number)) {
        return {std::nullopt, "--min-length takes a multiple of 5 from 20 to 100, not '" +
                                  text.value_or("") + "'"};
      }
      options.processing.minParagraphBytes = *number;
      continue;
    }
    bool known = false;
    // What is left can only be a table option or an error; a short option goes straight to the
    // error.
    if (noValue() && StartsWith(name, "--")) {
      std::string_view flag = name.substr(2);
      // \"--no-indent\" becomes \"indent\" with turnOff set. The prefix is taken off once, so
      // \"--no-no-indent\" finds no entry.
      const bool turnOff = StartsWith(flag, "no-");
      if (turnOff) flag.remove_prefix(3);
      for (const FlagOption& option : FlagOptions) {
        if (option.name == flag) {
          // Written at once, so of \"--indent --no-indent\" the later one holds.
          options.processing.flags.*option.flag = !turnOff;
          known = true;
        }
      }
      for (const SwitchOption& option : SwitchOptions) {
        if (option.name == flag) {
          options.processing.*option.option = !turnOff;
          known = true;
        }
      }
    }
    if (!known) return {std::nullopt, "unknown option '" + arg + "'"};
  }

  const ProcessingFlags& flags = options.processing.flags;
  // Tested on the final flags, so the order on the line does not matter and a flag left at its
  // default counts like one that was given.
  if (!SatisfiesLockRules(flags)) {
    // Name the rule that fails; the blank-line rule comes first, as the rules apply.
    if (flags.blankLine && !flags.indent) return {std::nullopt, "--blank-line needs --indent"};
    // Any other failure of SatisfiesLockRules gets this message, so a rule added there needs a
    // case of its own above.
    return {std::nullopt, "--indent needs --delete-line-spaces (add --no-indent to turn it off)"};
  }
  if (options.maxInputSize && !options.jsonl) {
    return {std::nullopt, "--max-input-size caps the documents of --jsonl: it needs --jsonl"};
  }
  if (options.jsonl) {
    if (batch || edit || options.output || options.outputDir || options.recursive ||
        options.listChapters || options.print0 || options.skipUnchanged ||
        options.processing.resultForm != ResultForm::Text) {
      return {std::nullopt,
              "--jsonl reads records and writes results as JSON lines: not with --batch, "
              "--edit, -o, --output-dir, -r, --list-chapters, --print0, --skip-unchanged or "
              "--output-format=epub"};
    }
    if (!options.files.empty())
      return {std::nullopt, "--jsonl reads standard input and takes no FILE"};
    // Leaves before the mode is chosen and before the test for missing input files, which a stream
    // run would fail. The mode keeps its default, so callers have to go by jsonl.
    return {options, {}};
  }
  if (options.skipUnchanged && !options.outputDir) {
    return {std::nullopt, "--skip-unchanged needs --output-dir, where its record of results is"};
  }
  if (options.outputDir) {
    // Tested before batch is switched on; otherwise the later checks would complain about --batch,
    // which the user may not have typed.
    if (edit || options.output || options.listChapters) {
      return {std::nullopt,
              "--output-dir saves a file per input: not with --edit, -o or --list-chapters"};
    }
    batch = true;
  }
  if (batch && edit) return {std::nullopt, "--batch and --edit exclude each other"};
  if (batch && options.listChapters) {
    return {std::nullopt,
            "--list-chapters writes one list, not a file per input: not with --batch"};
  }
  // Set after the loop, so it overrides a --no-chapters anywhere on the line.
  if (options.listChapters) options.processing.findChapters = true;
  if (options.processing.resultForm == ResultForm::Epub) {
    if (options.listChapters) {
      return {std::nullopt,
              "--list-chapters writes a list, not a book: not with --output-format=epub"};
    }
    // A book's table of contents is made of the headings found.
    options.processing.findChapters = true;
  } else if (bookDetails) {
    return {std::nullopt, "--title and --author name a book: they need --output-format=epub"};
  }
  // A run with --output-dir cannot fail here: its clash with -o was reported above.
  if (batch && options.output) {
    return {std::nullopt, "-o cannot be used with --batch: each result is saved beside its input"};
  }
  if (edit && !options.files.empty()) {
    return {std::nullopt, "--edit reads standard input and takes no FILE"};
  }
  if (!edit && options.files.empty()) return {std::nullopt, "no input files"};
  // A run skips an empty entry without a word; from a script it is a mistake, not a file.
  for (const std::string& file : options.files) {
    if (file.empty()) return {std::nullopt, "an empty FILE name"};
  }
  // At most one of batch and edit is set by now, so the order of the two tests does not matter;
  // with neither, the results are merged.
  options.processing.mode = batch ? OutputMode::Batch : edit ? OutputMode::Edit : OutputMode::Merge;
  return {options, {}};
}

}  // namespace karvolin::cli
