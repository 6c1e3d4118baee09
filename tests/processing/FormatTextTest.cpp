#include <gtest/gtest.h>

#include "FormatText.h"

namespace karvolin {
namespace {

const std::string Sep = "\xA1\xA3\r\n";  // 。 CR LF
const std::string Wide = "\xB0\xA1";     // 啊

std::string Repeat(const std::string& Unit, std::size_t Count) {
  std::string Out;
  Out.reserve(Unit.size() * Count);
  for (std::size_t I = 0; I < Count; ++I) Out += Unit;
  return Out;
}

struct ChunkCase {
  const char* Name;
  std::string Text;
  std::vector<std::size_t> Lengths;
};

std::vector<ChunkCase> ChunkCases() {
  const std::string A51200(51200, 'a');
  // One one-byte character, then two-byte characters: byte 51201 is a second byte.
  const std::string Odd = "a" + Repeat(Wide, 25601);  // 51203 bytes
  return {
      {"empty text", "", {0}},
      {"exactly the threshold", A51200, {51200}},
      {"longer, no separator", A51200 + "bbbb", {51204}},
      {"separator at byte 51201 ends the first chunk", A51200 + Sep + "tail", {51204, 4}},
      {"separator at byte 51200 is no boundary",
       std::string(51199, 'a') + Sep + std::string(100, 'b'),
       {51303}},
      {"separator at byte 51200, the next one is",
       std::string(51199, 'a') + Sep + "bb" + Sep + "cc",
       {51209, 2}},
      {"separator ending the text ends the last chunk", A51200 + Sep, {51204}},
      {"a single byte after the last separator is a chunk", A51200 + Sep + "z", {51204, 1}},
      {"the walk from 51201 steps over the first separator behind it",
       Odd + Sep + Wide + Sep + Wide,
       {51203 + 4 + 2 + 4, 2}},
      {"three chunks", A51200 + Sep + A51200 + Sep + "x", {51204, 51204, 1}},
  };
}

TEST(FormatText, ChunksAtSentenceEndsPastTheThreshold) {
  for (const ChunkCase& Case : ChunkCases()) {
    SCOPED_TRACE(Case.Name);
    const std::vector<std::string_view> Chunks = CutIntoChunks(Case.Text);
    std::vector<std::size_t> Lengths;
    std::string Joined;
    for (std::string_view Chunk : Chunks) {
      Lengths.push_back(Chunk.size());
      Joined += Chunk;
    }
    EXPECT_EQ(Lengths, Case.Lengths);
    EXPECT_EQ(Joined, Case.Text);
  }
}

TEST(FormatText, ThreeProgressStepsPerChunkWhateverTheFlags) {
  const ProcessingFlags Off = [] {
    ProcessingFlags F;
    F.CheckBoxDelX = F.CheckBoxChap = F.CheckBoxAddLnSP = false;
    return F;
  }();
  for (const ChunkCase& Case : ChunkCases()) {
    SCOPED_TRACE(Case.Name);
    int Steps = 0;
    const std::string Result = FormatText(Case.Text, Off, "", DefaultWideMarks(),
                                          DefaultNarrowMarks(), 40, [&Steps] { ++Steps; });
    EXPECT_EQ(Steps, 3 * static_cast<int>(Case.Lengths.size()));
    EXPECT_EQ(Result, Case.Text);  // with all three stages off nothing changes
  }
}

struct IndentCase {
  const char* Name;
  bool AddLnSP;
  bool Segment;
  std::string Text;
  std::string Expected;
};

TEST(FormatText, IndentationFollowsEveryLineBreak) {
  const std::string Ind = "\xA1\xA1\xA1\xA1";  // 　　
  const IndentCase Cases[] = {
      {"plain", true, false, "one\r\ntwo\r\n", "one\r\n" + Ind + "two\r\n" + Ind},
      {"with blank lines", true, true, "one\r\ntwo", "one\r\n\r\n" + Ind + "two"},
      {"blank lines need indentation", false, true, "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"a lone LF is no line break", true, false, "one\ntwo", "one\ntwo"},
      {"first line gets none", true, false, "only", "only"},
  };
  for (const IndentCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ProcessingFlags Flags;
    Flags.CheckBoxDelX = Flags.CheckBoxChap = false;
    Flags.CheckBoxAddLnSP = Case.AddLnSP;
    Flags.CheckBoxSegment = Case.Segment;
    int Steps = 0;
    EXPECT_EQ(FormatText(Case.Text, Flags, "", DefaultWideMarks(), DefaultNarrowMarks(), 40,
                         [&Steps] { ++Steps; }),
              Case.Expected);
    EXPECT_EQ(Steps, 3);
  }
}

TEST(FormatText, IndentationRunsAcrossChunkBoundaries) {
  ProcessingFlags Flags;
  Flags.CheckBoxDelX = Flags.CheckBoxChap = false;
  const std::string Text = std::string(51200, 'a') + Sep + "next";
  const std::string Result =
      FormatText(Text, Flags, "", DefaultWideMarks(), DefaultNarrowMarks(), 40, [] {});
  EXPECT_EQ(Result, std::string(51200, 'a') + "\xA1\xA3\r\n\xA1\xA1\xA1\xA1next");
}

}  // namespace
}  // namespace karvolin
