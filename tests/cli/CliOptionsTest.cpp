/*
 * Checks how a list of arguments becomes either a set of options or one error message, and that
 * the help text agrees with it. Most tests are tables run through a loop: refused command lines
 * are compared with their exact message, accepted ones through the fields they should have set.
 * The arguments come without a program name, and file names such as a.htm are mere text that no
 * test creates. The tests share no state, so each can run alone. A changed default has to be
 * followed both in the test of the defaults and in that of the help.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/CliOptions.h"

namespace karvolin::cli {
namespace {

using Args = std::vector<std::string>;

// One command line and the complete message it must give. The text is compared as a whole, so
// rewording a message means changing it here too.
struct RefusedCase {
  Args arguments;
  std::string error;
};

TEST(CliOptions, RefusedCommandLines) {
  // Some cases fix which rule speaks first or how an argument is read. "--min-length=" has no file
  // either, yet the bad value is reported. "--convert" and "-j" take the next argument as their
  // value even when it is a file name, so 'a.htm' appears in the message.
  // "--no-delete-line-spaces" fails alone because indentation is on by default. "4O" ends in a
  // letter, 99999999999 is beyond a 32-bit int, and the title "\xB0\xA1" is not UTF-8, as no
  // character there begins with 0xB0.
  const RefusedCase cases[] = {
      {{"--frob", "a.htm"}, "unknown option '--frob'"},
      {{"-x", "a.htm"}, "unknown option '-x'"},
      {{"--batch=yes", "a.htm"}, "unknown option '--batch=yes'"},
      {{"--no-log", "a.htm"}, "unknown option '--no-log'"},
      {{"--blank-line", "--no-indent", "a.htm"}, "--blank-line needs --indent"},
      {{"--no-delete-line-spaces", "a.htm"},
       "--indent needs --delete-line-spaces (add --no-indent to turn it off)"},
      {{"--min-length=42", "a.htm"}, "--min-length takes a multiple of 5 from 20 to 100, not '42'"},
      {{"--min-length=15", "a.htm"}, "--min-length takes a multiple of 5 from 20 to 100, not '15'"},
      {{"--min-length=105", "a.htm"},
       "--min-length takes a multiple of 5 from 20 to 100, not '105'"},
      {{"--min-length=4O", "a.htm"}, "--min-length takes a multiple of 5 from 20 to 100, not '4O'"},
      {{"--min-length="}, "--min-length takes a multiple of 5 from 20 to 100, not ''"},
      {{"--name-from=path", "a.htm"}, "--name-from takes file, title or line, not 'path'"},
      {{"--convert=t2tw", "a.htm"},
       "--convert takes one of none, auto, t2s, tw2sp, hk2s, s2t, s2twp, s2hk, not 't2tw'"},
      {{"--convert", "a.htm"},
       "--convert takes one of none, auto, t2s, tw2sp, hk2s, s2t, s2twp, s2hk, not 'a.htm'"},
      {{"--quotes=straight", "a.htm"}, "--quotes takes corner, curly or none, not 'straight'"},
      {{"--output-dir=", "a.htm"}, "--output-dir needs a folder name"},
      {{"--output-format=pdf", "a.htm"}, "--output-format takes text or epub, not 'pdf'"},
      {{"--jsonl", "a.htm"}, "--jsonl reads standard input and takes no FILE"},
      {{"--jsonl", "--batch"},
       "--jsonl reads records and writes results as JSON lines: not with --batch, --edit, -o, "
       "--output-dir, -r, --list-chapters, --print0, --skip-unchanged or --output-format=epub"},
      {{"--max-input-size=1M", "a.htm"},
       "--max-input-size caps the documents of --jsonl: it needs --jsonl"},
      {{"--jsonl", "--max-input-size=0"},
       "--max-input-size takes a size in bytes (with K, M or G), not '0'"},
      {{"--jsonl", "--max-input-size=1T"},
       "--max-input-size takes a size in bytes (with K, M or G), not '1T'"},
      {{"--skip-unchanged", "a.htm"},
       "--skip-unchanged needs --output-dir, where its record of results is"},
      {{"--title=t", "a.htm"}, "--title and --author name a book: they need --output-format=epub"},
      {{"--output-format=epub", "--title=\xB0\xA1", "a.htm"},
       "--title takes UTF-8 text, not '\xB0\xA1'"},
      {{"--output-format=epub", "--list-chapters", "a.htm"},
       "--list-chapters writes a list, not a book: not with --output-format=epub"},
      {{"--output-dir=o", "-o", "x.txt", "a.htm"},
       "--output-dir saves a file per input: not with --edit, -o or --list-chapters"},
      {{"--output-dir=o", "--edit"},
       "--output-dir saves a file per input: not with --edit, -o or --list-chapters"},
      {{"--batch", "--edit"}, "--batch and --edit exclude each other"},
      {{"--batch", "-o", "out.txt", "a.htm"},
       "-o cannot be used with --batch: each result is saved beside its input"},
      {{"--edit", "a.htm"}, "--edit reads standard input and takes no FILE"},
      {{}, "no input files"},
      {{"--log"}, "no input files"},
      {{"a.htm", "-o"}, "-o needs a file name"},
      {{"a.htm", ""}, "an empty FILE name"},
      {{"--batch", "--", ""}, "an empty FILE name"},
      {{"-j", "0", "a.htm"}, "-j takes a number of jobs of at least 1, not '0'"},
      {{"-j-1", "a.htm"}, "-j takes a number of jobs of at least 1, not '-1'"},
      {{"-j", "a.htm"}, "-j takes a number of jobs of at least 1, not 'a.htm'"},
      {{"--jobs=two", "a.htm"}, "--jobs takes a number of jobs of at least 1, not 'two'"},
      {{"--jobs=", "a.htm"}, "--jobs takes a number of jobs of at least 1, not ''"},
      {{"a.htm", "--jobs"}, "--jobs takes a number of jobs of at least 1, not ''"},
      {{"--jobs=99999999999", "a.htm"},
       "--jobs takes a number of jobs of at least 1, not '99999999999'"},
  };
  for (const RefusedCase& testCase : cases) {
    const ParseResult result = ParseCommandLine(testCase.arguments);
    // A refused line gives no options at all, even when the rest of its arguments are good.
    EXPECT_FALSE(result.options.has_value());
    EXPECT_EQ(result.error, testCase.error);
  }
}

TEST(CliOptions, DefaultsAreTheCustomProcessingWindows) {
  // One file name and nothing else, so each value checked below is a default.
  const ParseResult result = ParseCommandLine({"a.htm"});
  ASSERT_TRUE(result.options);
  const ProcessingOptions defaults;
  // The flags are compared as a whole with those of a default-constructed ProcessingOptions; the
  // checks after it name their values outright, so a change of those defaults shows here.
  EXPECT_EQ(result.options->processing.flags, defaults.flags);
  EXPECT_EQ(result.options->processing.mode, OutputMode::Merge);
  EXPECT_EQ(result.options->processing.naming, NamingRule::FirstLine);
  // Keeps the rule for --min-length itself: a multiple of 5 from 20 to 100.
  EXPECT_EQ(result.options->processing.minParagraphBytes, 40);
  EXPECT_FALSE(result.options->processing.mainContent);
  EXPECT_FALSE(result.options->processing.repairParagraphs);
  EXPECT_EQ(result.options->files, Args{"a.htm"});
  // Unset, not an empty name: without -o no output file has been chosen.
  EXPECT_FALSE(result.options->output);
  EXPECT_FALSE(result.options->log);
  EXPECT_EQ(result.options->jobs, DefaultJobs());
  // The default has to meet the rule that -j applies to a given number, at least 1.
  EXPECT_GE(DefaultJobs(), 1);
}

// The pointer to member says which flag an option sets, so one loop can check them all. A new flag
// needs two rows, one for each form.
struct FlagCase {
  const char* option;
  bool ProcessingFlags::*flag;
  bool value;
};

TEST(CliOptions, EachFlagAndItsNoForm) {
  // "--blank-line" passes here without "--indent" because indentation is on by default; the
  // refused lines show it failing next to "--no-indent".
  const FlagCase cases[] = {
      {"--no-delete-line-spaces", &ProcessingFlags::deleteLineSpaces, false},
      {"--delete-line-spaces", &ProcessingFlags::deleteLineSpaces, true},
      {"--blank-line", &ProcessingFlags::blankLine, true},
      {"--no-blank-line", &ProcessingFlags::blankLine, false},
      {"--no-indent", &ProcessingFlags::indent, false},
      {"--indent", &ProcessingFlags::indent, true},
      {"--keep-title", &ProcessingFlags::keepTitle, true},
      {"--no-keep-title", &ProcessingFlags::keepTitle, false},
      {"--no-delete-links", &ProcessingFlags::deleteLinks, false},
      {"--delete-links", &ProcessingFlags::deleteLinks, true},
      {"--no-smart-paragraphs", &ProcessingFlags::smartParagraphs, false},
      {"--smart-paragraphs", &ProcessingFlags::smartParagraphs, true},
      {"--no-delete-useless", &ProcessingFlags::deleteUseless, false},
      {"--delete-useless", &ProcessingFlags::deleteUseless, true},
      {"--delete-all-spaces", &ProcessingFlags::deleteAllSpaces, true},
      {"--no-delete-all-spaces", &ProcessingFlags::deleteAllSpaces, false},
  };
  for (const FlagCase& testCase : cases) {
    // Names the option in a failure. The ASSERT below leaves the whole test, so the rows after a
    // refused one are not run.
    SCOPED_TRACE(testCase.option);
    // Turning line-start deletion off keeps the lock rules only without indentation.
    const bool needsNoIndent = testCase.flag == &ProcessingFlags::deleteLineSpaces;
    const ParseResult result = needsNoIndent
                                   ? ParseCommandLine({"--no-indent", testCase.option, "a.htm"})
                                   : ParseCommandLine({testCase.option, "a.htm"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(result.options->processing.flags.*testCase.flag, testCase.value);
  }
}

TEST(CliOptions, ValuesInEveryForm) {
  // Values given as separate arguments. After "--" nothing is an option any more, so "--odd.htm"
  // is taken as a file and the files keep their order.
  const ParseResult result = ParseCommandLine(
      {"--batch", "--name-from", "title", "--min-length", "25", "--log", "--", "--odd.htm", "b"});
  ASSERT_TRUE(result.options) << result.error;
  EXPECT_EQ(result.options->processing.mode, OutputMode::Batch);
  EXPECT_EQ(result.options->processing.naming, NamingRule::Title);
  EXPECT_EQ(result.options->processing.minParagraphBytes, 25);
  EXPECT_TRUE(result.options->log);
  EXPECT_EQ(result.options->files, (Args{"--odd.htm", "b"}));

  // Four spellings of one option: apart, joined to the short name, with '=', and after the file.
  // The last shows that options may follow file names.
  for (const Args& output : {Args{"-o", "out.txt", "a"}, Args{"-oout.txt", "a"},
                             Args{"--output=out.txt", "a"}, Args{"a", "--output", "out.txt"}}) {
    const ParseResult r = ParseCommandLine(output);
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->output, "out.txt");
    EXPECT_EQ(r.options->files, Args{"a"});
  }
  // "--edit" is accepted without a file, as it reads standard input. 100 is the upper end of the
  // range and still allowed, while the refused lines include 105.
  const ParseResult edit = ParseCommandLine({"--edit", "--name-from=file", "--min-length=100"});
  ASSERT_TRUE(edit.options) << edit.error;
  EXPECT_EQ(edit.options->processing.mode, OutputMode::Edit);
  EXPECT_EQ(edit.options->processing.naming, NamingRule::InputName);
  EXPECT_EQ(edit.options->processing.minParagraphBytes, 100);
  // The number of jobs can be written in the same ways as the output file.
  for (const Args& jobs :
       {Args{"-j", "3", "a"}, Args{"-j3", "a"}, Args{"--jobs=3", "a"}, Args{"a", "--jobs", "3"}}) {
    const ParseResult r = ParseCommandLine(jobs);
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->jobs, 3);
    EXPECT_EQ(r.options->files, Args{"a"});
  }
  // The last of two contrary flags wins.
  const ParseResult last = ParseCommandLine({"--keep-title", "--no-keep-title", "a"});
  ASSERT_TRUE(last.options);
  EXPECT_FALSE(last.options->processing.flags.keepTitle);
  // The on/off options outside the flags: the last of two contrary ones wins.
  const struct {
    Args args;
    bool ProcessingOptions::*option;
    bool value;
  } switches[] = {
      {{"--main-content", "a"}, &ProcessingOptions::mainContent, true},
      {{"--main-content", "--no-main-content", "a"}, &ProcessingOptions::mainContent, false},
      {{"--repair-paragraphs", "a"}, &ProcessingOptions::repairParagraphs, true},
      {{"--repair-paragraphs", "--no-repair-paragraphs", "a"},
       &ProcessingOptions::repairParagraphs,
       false},
      {{"--delete-ad-lines", "a"}, &ProcessingOptions::deleteAdLines, true},
      {{"--chapters", "a"}, &ProcessingOptions::findChapters, true},
      {{"--chapters", "--no-chapters", "a"}, &ProcessingOptions::findChapters, false},
      // The list needs the headings found.
      {{"--list-chapters", "--no-chapters", "a"}, &ProcessingOptions::findChapters, true},
  };
  for (const auto& testCase : switches) {
    const ParseResult r = ParseCommandLine(testCase.args);
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->processing.*testCase.option, testCase.value);
  }
  // A switch takes no value, so one with "=yes" is refused instead of being read as on.
  EXPECT_FALSE(ParseCommandLine({"--main-content=yes", "a"}).options);
  EXPECT_TRUE(ParseCommandLine({"--list-chapters", "a"}).options->listChapters);
  // A list of chapters and a batch run exclude each other.
  EXPECT_FALSE(ParseCommandLine({"--list-chapters", "--batch", "a"}).options);
  // The option may be repeated, in either form, and the phrases add up in the order given, unlike
  // the switches above, where the last one wins.
  const ParseResult ads =
      ParseCommandLine({"--delete-ad-lines", "--ad-phrase=书屋", "--ad-phrase", "ab", "a"});
  ASSERT_TRUE(ads.options) << ads.error;
  EXPECT_TRUE(ads.options->processing.deleteAdLines);
  // Phrases arrive as UTF-8 and are kept as GBK: the six bytes of 书屋 become the four bytes CA E9
  // CE DD, while ASCII such as "ab" stays the same.
  EXPECT_EQ(ads.options->processing.adPhrases,
            (std::vector<std::string>{"\xCA\xE9\xCE\xDD", "ab"}));  // 书屋 in GBK
  // An empty phrase is refused.
  EXPECT_FALSE(ParseCommandLine({"--ad-phrase=", "a"}).options);
  // The byte 0xFF occurs in no UTF-8 text, so this phrase cannot be converted and the line is
  // refused.
  EXPECT_FALSE(ParseCommandLine({"--ad-phrase=\xFF", "a"}).options);
}

TEST(CliOptions, HelpAndVersionWinOverBadOptions) {
  // The unknown option comes first, so parsing must not settle on its error before "--help"
  // further on has been seen.
  EXPECT_TRUE(ParseCommandLine({"--frob", "--help"}).options->help);
  // Asking for the version needs no input file, where other lines without one give "no input
  // files".
  EXPECT_TRUE(ParseCommandLine({"--version"}).options->version);
}

TEST(CliOptions, HelpShowsEachOptionWithItsDefault) {
  const std::string help = UsageText();
  // Options that take a value are looked for together with its placeholder, and those with a short
  // name with both names, so the layout of the help counts too.
  for (const char* line : {"--delete-line-spaces",
                           "--blank-line",
                           "--indent",
                           "--keep-title",
                           "--delete-links",
                           "--smart-paragraphs",
                           "--delete-useless",
                           "--delete-all-spaces",
                           "--min-length=N",
                           "--name-from=RULE",
                           "--batch",
                           "--edit",
                           "--log",
                           "-o, --output=FILE",
                           "-j, --jobs=N",
                           "--main-content",
                           "--repair-paragraphs",
                           "--delete-ad-lines",
                           "--ad-phrase=TEXT",
                           "--chapters",
                           "--list-chapters"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  // The brackets hold the default. The needs shown before them are the ones the parser enforces in
  // its refusals.
  EXPECT_NE(help.find("(needs --indent) [off]"), std::string::npos);
  EXPECT_NE(help.find("(needs --delete-line-spaces) [on]"), std::string::npos);
  // The same defaults as in the parser's test: 40 bytes for --min-length, and "line", the word for
  // naming by the first line.
  EXPECT_NE(help.find("[40]"), std::string::npos);
  EXPECT_NE(help.find("[line]"), std::string::npos);
  // Fits a terminal of 80 columns (every character of the help is one column wide).
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes, whose top two bits are
    // 10. A three-byte character thus counts once, by its first byte.
    const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    // A line of exactly 80 columns still fits; getline has already taken off the newline.
    EXPECT_LE(columns, 80) << line;
  }
}

}  // namespace
}  // namespace karvolin::cli
