#include <gtest/gtest.h>

#include "ProcessingOptions.h"
#include "SharedState.h"

namespace karvolin {
namespace {

TEST(ProcessingOptions, FreshStartDefaults) {
  const ProcessingOptions Options;
  EXPECT_EQ(Options.Mode, OutputMode::Merge);
  EXPECT_EQ(Options.Naming, NamingRule::FirstLine);
  EXPECT_TRUE(Options.Flags.CheckBoxDelLnSP);
  EXPECT_FALSE(Options.Flags.CheckBoxSegment);
  EXPECT_TRUE(Options.Flags.CheckBoxAddLnSP);
  EXPECT_FALSE(Options.Flags.CheckBoxTitle);
  EXPECT_TRUE(Options.Flags.CheckBoxLink);
  EXPECT_TRUE(Options.Flags.CheckBoxChap);
  EXPECT_TRUE(Options.Flags.CheckBoxDelX);
  EXPECT_FALSE(Options.Flags.CheckBoxDelAllSP);
  EXPECT_EQ(Options.MinParagraphBytes, 40);
  EXPECT_EQ(OptionTokens(Options.Flags), "[DelLnSP][Link]");
  EXPECT_TRUE(SatisfiesLockRules(Options.Flags));
}

struct TokenCase {
  bool DelLnSP;
  bool Link;
  bool DelAllSP;
  const char* Expected;
};

TEST(ProcessingOptions, OptionTokensInFixedOrder) {
  const TokenCase Cases[] = {
      {false, false, false, ""},
      {true, false, false, "[DelLnSP]"},
      {false, true, false, "[Link]"},
      {false, false, true, "[DelAllSP]"},
      {true, true, false, "[DelLnSP][Link]"},
      {true, false, true, "[DelLnSP][DelAllSP]"},
      {false, true, true, "[Link][DelAllSP]"},
      {true, true, true, "[DelLnSP][Link][DelAllSP]"},
  };
  for (const TokenCase& Case : Cases) {
    ProcessingFlags Flags;
    Flags.CheckBoxDelLnSP = Case.DelLnSP;
    Flags.CheckBoxLink = Case.Link;
    Flags.CheckBoxDelAllSP = Case.DelAllSP;
    // The other flags never add a token.
    Flags.CheckBoxSegment = true;
    Flags.CheckBoxTitle = true;
    EXPECT_EQ(OptionTokens(Flags), Case.Expected);
  }
}

struct LockCase {
  const char* Name;
  bool Segment, AddLnSP, DelLnSP;   // before
  bool AfterAddLnSP, AfterDelLnSP;  // after
  bool AddLocked, DelLocked;
  bool Satisfied;  // before already kept the rules
};

TEST(ProcessingOptions, LockRules) {
  const LockCase Cases[] = {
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
  for (const LockCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ProcessingFlags Flags;
    Flags.CheckBoxSegment = Case.Segment;
    Flags.CheckBoxAddLnSP = Case.AddLnSP;
    Flags.CheckBoxDelLnSP = Case.DelLnSP;
    EXPECT_EQ(SatisfiesLockRules(Flags), Case.Satisfied);
    const FlagLocks Locks = ApplyLockRules(Flags);
    EXPECT_EQ(Flags.CheckBoxSegment, Case.Segment);
    EXPECT_EQ(Flags.CheckBoxAddLnSP, Case.AfterAddLnSP);
    EXPECT_EQ(Flags.CheckBoxDelLnSP, Case.AfterDelLnSP);
    EXPECT_EQ(Locks.AddLnSPLocked, Case.AddLocked);
    EXPECT_EQ(Locks.DelLnSPLocked, Case.DelLocked);
    // Applying the rules again changes nothing.
    const ProcessingFlags Once = Flags;
    EXPECT_EQ(ApplyLockRules(Flags), Locks);
    EXPECT_EQ(Flags, Once);
  }
}

TEST(ProcessingOptions, AnyFormattingCountsOnlyTheThreeFormattingFlags) {
  ProcessingFlags Flags;
  Flags.CheckBoxDelX = Flags.CheckBoxChap = Flags.CheckBoxAddLnSP = false;
  Flags.CheckBoxSegment = Flags.CheckBoxTitle = Flags.CheckBoxDelAllSP = true;
  EXPECT_FALSE(AnyFormatting(Flags));
  Flags.CheckBoxChap = true;
  EXPECT_TRUE(AnyFormatting(Flags));
}

TEST(ProcessingOptions, MinParagraphBytesIsAMultipleOfFiveFrom20To100) {
  const struct {
    int Value;
    bool Valid;
  } Cases[] = {{15, false}, {19, false}, {20, true},   {25, true}, {40, true},  {42, false},
               {95, true},  {100, true}, {105, false}, {0, false}, {-20, false}};
  for (const auto& Case : Cases)
    EXPECT_EQ(IsValidMinParagraphBytes(Case.Value), Case.Valid) << Case.Value;
}

TEST(ProcessingOptions, LineEndMarksAsTheSettingsWindowListsThem) {
  const std::vector<std::string> Wide = {
      "\xA1\xA3", "\xA3\xA1", "\xA3\xBF", "\xA1\xAD", "\xA1\xB1",  // 。！？…”
      "\xA3\xBA", "\xA3\xA9", "\xA1\xB9", "\xA1\xBB", "\xA1\xBF",  // ：）」』】
      "\xA1\xAA", "\xA1\xF9", "\xA3\xAA"};                         // —※＊
  EXPECT_EQ(DefaultWideMarks(), Wide);
  const std::vector<std::string> Narrow = {".", ")", "]", "?", "}", ";", "-",
                                           "+", "=", "*", "!", "#", ">"};
  EXPECT_EQ(DefaultNarrowMarks(), Narrow);
}

struct DropCase {
  std::vector<std::int64_t> Sizes;
  std::int32_t Records;
  std::int32_t KB;
};

TEST(SharedState, DroppedFilesCountWholeRecordsAndRoundKilobytesHalfEven) {
  const DropCase Cases[] = {
      {{127}, 0, 0},
      {{128, 128, 128, 128}, 4, 0},                 // 0.5 rounds to the even 0
      {std::vector<std::int64_t>(12, 128), 12, 2},  // 1.5 rounds to 2
      {{1000, 1000, 1000}, 21, 3},                  // 2.625
  };
  for (const DropCase& Case : Cases) {
    SharedState State;
    for (std::int64_t Size : Case.Sizes) State.AddFile("/web/a.htm", Size);
    EXPECT_EQ(State.FileCount, static_cast<std::int32_t>(Case.Sizes.size()));
    EXPECT_EQ(State.FileList.Count(), Case.Sizes.size());
    EXPECT_EQ(State.TotalRecords, Case.Records);
    EXPECT_EQ(State.TotalKB, Case.KB);
    State.CurrentFileName = std::string(3, 'x');
    State.ClearFiles();
    EXPECT_EQ(State.FileCount, 0);
    EXPECT_TRUE(State.FileList.Empty());
    EXPECT_EQ(State.TotalRecords, 0);
    EXPECT_EQ(State.TotalKB, 0);
    EXPECT_EQ(State.CurrentFileName, "xxx");
  }
}

}  // namespace
}  // namespace karvolin
