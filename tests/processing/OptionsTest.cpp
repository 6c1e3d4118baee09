/*
 * Pins down the default processing options, the tokens spelled from the flags, the rules by which
 * one flag forces another, and the totals kept for dropped files. Where a rule has several cases a
 * table holds them, and a loop runs each row on fresh values, so nothing carries over between
 * rows. ApplyLockRules changes the flags it is given and returns the locks, so the order of calls
 * matters in that test.
 */
#include <gtest/gtest.h>

#include "processing/run/ProcessingOptions.h"
#include "processing/run/SharedState.h"

namespace karvolin {
namespace {

TEST(ProcessingOptions, FreshStartDefaults) {
  const ProcessingOptions options;
  EXPECT_EQ(options.mode, OutputMode::Merge);
  EXPECT_EQ(options.naming, NamingRule::FirstLine);
  EXPECT_TRUE(options.flags.deleteLineSpaces);
  EXPECT_FALSE(options.flags.blankLine);
  EXPECT_TRUE(options.flags.indent);
  EXPECT_FALSE(options.flags.keepTitle);
  EXPECT_TRUE(options.flags.deleteLinks);
  EXPECT_TRUE(options.flags.smartParagraphs);
  EXPECT_TRUE(options.flags.deleteUseless);
  EXPECT_FALSE(options.flags.deleteAllSpaces);
  EXPECT_EQ(options.minParagraphBytes, 40);
  EXPECT_EQ(OptionTokens(options.flags), "[DelLnSP][Link]");
  // Indentation is on by default and requires line-start deletion, so turning off only the default
  // of deleteLineSpaces would fail here.
  EXPECT_TRUE(SatisfiesLockRules(options.flags));
}

struct TokenCase {
  bool delLnSp;
  bool link;
  bool delAllSp;
  const char* expected;
};

TEST(ProcessingOptions, OptionTokensInFixedOrder) {
  const TokenCase cases[] = {
      {false, false, false, ""},
      {true, false, false, "[DelLnSP]"},
      {false, true, false, "[Link]"},
      {false, false, true, "[DelAllSP]"},
      {true, true, false, "[DelLnSP][Link]"},
      {true, false, true, "[DelLnSP][DelAllSP]"},
      {false, true, true, "[Link][DelAllSP]"},
      {true, true, true, "[DelLnSP][Link][DelAllSP]"},
  };
  for (const TokenCase& testCase : cases) {
    ProcessingFlags flags;
    // Fresh flags start with deleteLineSpaces and deleteLinks on, so each row has to set its false
    // values too.
    flags.deleteLineSpaces = testCase.delLnSp;
    flags.deleteLinks = testCase.link;
    flags.deleteAllSpaces = testCase.delAllSp;
    // The other flags never add a token.
    flags.blankLine = true;
    flags.keepTitle = true;
    EXPECT_EQ(OptionTokens(flags), testCase.expected);
  }
}

struct LockCase {
  const char* name;
  bool segment, addLnSp, delLnSp;   // before
  bool afterAddLnSp, afterDelLnSp;  // after
  // In the rows, indentation is locked whenever segment is on, and line-start deletion whenever
  // indentation ends up on.
  bool addLocked, delLocked;
  bool satisfied;  // before already kept the rules
};

TEST(ProcessingOptions, LockRules) {
  // The rules chain: segment forces indentation, and indentation forces line-start deletion. The
  // second row starts at true, false, false and must end with all three on, so the second rule has
  // to see what the first one changed.
  const LockCase cases[] = {
      {"defaults", false, true, true, true, true, false, true, true},
      {"segment turns indentation and line-start deletion on", true, false, false, true, true, true,
       true, false},
      {"segment with indentation on", true, true, true, true, true, true, true, true},
      {"indentation forces line-start deletion", false, true, false, true, true, false, true,
       false},
      {"indentation off unlocks line-start deletion, which stays", false, false, true, false, true,
       false, false, true},
      {"everything off stays off", false, false, false, false, false, false, false, true},
  };
  for (const LockCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ProcessingFlags flags;
    flags.blankLine = testCase.segment;
    flags.indent = testCase.addLnSp;
    flags.deleteLineSpaces = testCase.delLnSp;
    // Asked before ApplyLockRules, which would already have corrected the flags.
    EXPECT_EQ(SatisfiesLockRules(flags), testCase.satisfied);
    const FlagLocks locks = ApplyLockRules(flags);
    EXPECT_EQ(flags.blankLine, testCase.segment);
    EXPECT_EQ(flags.indent, testCase.afterAddLnSp);
    EXPECT_EQ(flags.deleteLineSpaces, testCase.afterDelLnSp);
    EXPECT_EQ(locks.indentLocked, testCase.addLocked);
    EXPECT_EQ(locks.deleteLineSpacesLocked, testCase.delLocked);
    // Applying the rules again changes nothing.
    const ProcessingFlags once = flags;
    // The locks depend on the state of the flags, not on whether this call had to change one.
    EXPECT_EQ(ApplyLockRules(flags), locks);
    EXPECT_EQ(flags, once);
  }
}

TEST(ProcessingOptions, AnyFormattingCountsOnlyTheThreeFormattingFlags) {
  ProcessingFlags flags;
  // These three are on by default, so they are cleared first. deleteLineSpaces and deleteLinks
  // stay on, which shows that they do not count either.
  flags.deleteUseless = flags.smartParagraphs = flags.indent = false;
  flags.blankLine = flags.keepTitle = flags.deleteAllSpaces = true;
  EXPECT_FALSE(AnyFormatting(flags));
  flags.smartParagraphs = true;
  EXPECT_TRUE(AnyFormatting(flags));
}

TEST(ProcessingOptions, MinParagraphBytesIsAMultipleOfFiveFrom20To100) {
  // 0 and -20 are multiples of five but lie below the range, while 42 lies inside it but is no
  // multiple.
  const struct {
    int value;
    bool valid;
  } cases[] = {{15, false}, {19, false}, {20, true},   {25, true}, {40, true},  {42, false},
               {95, true},  {100, true}, {105, false}, {0, false}, {-20, false}};
  for (const auto& testCase : cases)
    EXPECT_EQ(IsValidMinParagraphBytes(testCase.value), testCase.valid) << testCase.value;
}

TEST(ProcessingOptions, LineEndMarksAsTheSettingsWindowListsThem) {
  const std::vector<std::string> wide = {
      "\xA1\xA3", "\xA3\xA1", "\xA3\xBF", "\xA1\xAD", "\xA1\xB1",  // 。！？…”
      "\xA3\xBA", "\xA3\xA9", "\xA1\xB9", "\xA1\xBB", "\xA1\xBF",  // ：）」』】
      "\xA1\xAA", "\xA1\xF9", "\xA3\xAA"};                         // —※＊
  EXPECT_EQ(DefaultWideMarks(), wide);
  const std::vector<std::string> narrow = {".", ")", "]", "?", "}", ";", "-",
                                           "+", "=", "*", "!", "#", ">"};
  EXPECT_EQ(DefaultNarrowMarks(), narrow);
}

struct DropCase {
  std::vector<std::int64_t> sizes;
  // Whole 128-byte records, cut off file by file: 1000 bytes hold 7, so three such files give 21,
  // where their 3000 bytes together would give 23.
  std::int32_t records;
  // Worked out from the records, not the bytes: 21 records are 2688 bytes or 2.625 KB, which
  // rounds to 3.
  std::int32_t kb;
};

TEST(SharedState, DroppedFilesCountWholeRecordsAndRoundKilobytesHalfEven) {
  const DropCase cases[] = {
      {{127}, 0, 0},
      {{128, 128, 128, 128}, 4, 0},                 // 0.5 rounds to the even 0
      {std::vector<std::int64_t>(12, 128), 12, 2},  // 1.5 rounds to 2
      {{1000, 1000, 1000}, 21, 3},                  // 2.625
  };
  for (const DropCase& testCase : cases) {
    SharedState state;
    for (std::int64_t size : testCase.sizes) state.AddFile("/web/a.htm", size);
    EXPECT_EQ(state.FileCount(), static_cast<std::int32_t>(testCase.sizes.size()));
    EXPECT_EQ(state.FileList().Count(), testCase.sizes.size());
    EXPECT_EQ(state.TotalRecords(), testCase.records);
    EXPECT_EQ(state.TotalKb(), testCase.kb);
    state.ClearFiles();
    EXPECT_EQ(state.FileCount(), 0);
    EXPECT_TRUE(state.FileList().Empty());
    EXPECT_EQ(state.TotalRecords(), 0);
    EXPECT_EQ(state.TotalKb(), 0);
  }
}

}  // namespace
}  // namespace karvolin
