#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "CliOptions.h"

namespace karvolin::cli {
namespace {

using Args = std::vector<std::string>;

struct RefusedCase {
  Args Arguments;
  std::string Error;
};

TEST(CliOptions, RefusedCommandLines) {
  const RefusedCase Cases[] = {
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
      {{"--batch", "--edit"}, "--batch and --edit exclude each other"},
      {{"--batch", "-o", "out.txt", "a.htm"},
       "-o cannot be used with --batch: each result is saved beside its input"},
      {{"--edit", "a.htm"}, "--edit reads standard input and takes no FILE"},
      {{}, "no input files"},
      {{"--log"}, "no input files"},
      {{"a.htm", "-o"}, "-o needs a file name"},
      {{"a.htm", ""}, "an empty FILE name"},
      {{"--batch", "--", ""}, "an empty FILE name"},
  };
  for (const RefusedCase& Case : Cases) {
    const ParseResult Result = ParseCommandLine(Case.Arguments);
    EXPECT_FALSE(Result.Options.has_value());
    EXPECT_EQ(Result.Error, Case.Error);
  }
}

TEST(CliOptions, DefaultsAreTheCustomProcessingWindows) {
  const ParseResult Result = ParseCommandLine({"a.htm"});
  ASSERT_TRUE(Result.Options);
  const ProcessingOptions Defaults;
  EXPECT_EQ(Result.Options->Processing.Flags, Defaults.Flags);
  EXPECT_EQ(Result.Options->Processing.Mode, OutputMode::Merge);
  EXPECT_EQ(Result.Options->Processing.Naming, NamingRule::FirstLine);
  EXPECT_EQ(Result.Options->Processing.MinParagraphBytes, 40);
  EXPECT_EQ(Result.Options->Files, Args{"a.htm"});
  EXPECT_FALSE(Result.Options->Output);
  EXPECT_FALSE(Result.Options->Log);
}

struct FlagCase {
  const char* Option;
  bool ProcessingFlags::*Flag;
  bool Value;
};

TEST(CliOptions, EachFlagAndItsNoForm) {
  const FlagCase Cases[] = {
      {"--no-delete-line-spaces", &ProcessingFlags::CheckBoxDelLnSP, false},
      {"--delete-line-spaces", &ProcessingFlags::CheckBoxDelLnSP, true},
      {"--blank-line", &ProcessingFlags::CheckBoxSegment, true},
      {"--no-blank-line", &ProcessingFlags::CheckBoxSegment, false},
      {"--no-indent", &ProcessingFlags::CheckBoxAddLnSP, false},
      {"--indent", &ProcessingFlags::CheckBoxAddLnSP, true},
      {"--keep-title", &ProcessingFlags::CheckBoxTitle, true},
      {"--no-keep-title", &ProcessingFlags::CheckBoxTitle, false},
      {"--no-delete-links", &ProcessingFlags::CheckBoxLink, false},
      {"--delete-links", &ProcessingFlags::CheckBoxLink, true},
      {"--no-smart-paragraphs", &ProcessingFlags::CheckBoxChap, false},
      {"--smart-paragraphs", &ProcessingFlags::CheckBoxChap, true},
      {"--no-delete-useless", &ProcessingFlags::CheckBoxDelX, false},
      {"--delete-useless", &ProcessingFlags::CheckBoxDelX, true},
      {"--delete-all-spaces", &ProcessingFlags::CheckBoxDelAllSP, true},
      {"--no-delete-all-spaces", &ProcessingFlags::CheckBoxDelAllSP, false},
  };
  for (const FlagCase& Case : Cases) {
    SCOPED_TRACE(Case.Option);
    // Turning line-start deletion off keeps the lock rules only without indentation.
    const bool NeedsNoIndent = Case.Flag == &ProcessingFlags::CheckBoxDelLnSP;
    const ParseResult Result = NeedsNoIndent
                                   ? ParseCommandLine({"--no-indent", Case.Option, "a.htm"})
                                   : ParseCommandLine({Case.Option, "a.htm"});
    ASSERT_TRUE(Result.Options) << Result.Error;
    EXPECT_EQ(Result.Options->Processing.Flags.*Case.Flag, Case.Value);
  }
}

TEST(CliOptions, ValuesInEveryForm) {
  const ParseResult Result = ParseCommandLine(
      {"--batch", "--name-from", "title", "--min-length", "25", "--log", "--", "--odd.htm", "b"});
  ASSERT_TRUE(Result.Options) << Result.Error;
  EXPECT_EQ(Result.Options->Processing.Mode, OutputMode::Batch);
  EXPECT_EQ(Result.Options->Processing.Naming, NamingRule::Title);
  EXPECT_EQ(Result.Options->Processing.MinParagraphBytes, 25);
  EXPECT_TRUE(Result.Options->Log);
  EXPECT_EQ(Result.Options->Files, (Args{"--odd.htm", "b"}));

  for (const Args& Output : {Args{"-o", "out.txt", "a"}, Args{"-oout.txt", "a"},
                             Args{"--output=out.txt", "a"}, Args{"a", "--output", "out.txt"}}) {
    const ParseResult R = ParseCommandLine(Output);
    ASSERT_TRUE(R.Options) << R.Error;
    EXPECT_EQ(R.Options->Output, "out.txt");
    EXPECT_EQ(R.Options->Files, Args{"a"});
  }
  const ParseResult Edit = ParseCommandLine({"--edit", "--name-from=file", "--min-length=100"});
  ASSERT_TRUE(Edit.Options) << Edit.Error;
  EXPECT_EQ(Edit.Options->Processing.Mode, OutputMode::Edit);
  EXPECT_EQ(Edit.Options->Processing.Naming, NamingRule::InputName);
  EXPECT_EQ(Edit.Options->Processing.MinParagraphBytes, 100);
  // The last of two contrary flags wins.
  const ParseResult Last = ParseCommandLine({"--keep-title", "--no-keep-title", "a"});
  ASSERT_TRUE(Last.Options);
  EXPECT_FALSE(Last.Options->Processing.Flags.CheckBoxTitle);
}

TEST(CliOptions, HelpAndVersionWinOverBadOptions) {
  EXPECT_TRUE(ParseCommandLine({"--frob", "--help"}).Options->Help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).Options->Version);
}

TEST(CliOptions, HelpShowsEachOptionWithItsDefault) {
  const std::string Help = UsageText();
  for (const char* Line :
       {"--delete-line-spaces", "--blank-line", "--indent", "--keep-title", "--delete-links",
        "--smart-paragraphs", "--delete-useless", "--delete-all-spaces", "--min-length=N",
        "--name-from=RULE", "--batch", "--edit", "--log", "-o, --output=FILE"}) {
    EXPECT_NE(Help.find(Line), std::string::npos) << Line;
  }
  EXPECT_NE(Help.find("(needs --indent) [off]"), std::string::npos);
  EXPECT_NE(Help.find("(needs --delete-line-spaces) [on]"), std::string::npos);
  EXPECT_NE(Help.find("[40]"), std::string::npos);
  EXPECT_NE(Help.find("[line]"), std::string::npos);
  // Fits a terminal of 80 columns (every character of the help is one column wide).
  std::istringstream Lines(Help);
  for (std::string Line; std::getline(Lines, Line);) {
    const auto Columns = std::count_if(Line.begin(), Line.end(), [](char C) {
      return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    });
    EXPECT_LE(Columns, 80) << Line;
  }
}

}  // namespace
}  // namespace karvolin::cli
