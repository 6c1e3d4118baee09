#include <gtest/gtest.h>

#include "processing/FormatText.h"

namespace karvolin {
namespace {

const std::string Sep = "\xA1\xA3\r\n";  // 。 CR LF
const std::string Wide = "\xB0\xA1";     // 啊

std::string Repeat(const std::string& unit, std::size_t count) {
  std::string out;
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

struct ChunkCase {
  const char* name;
  std::string text;
  std::vector<std::size_t> lengths;
};

std::vector<ChunkCase> ChunkCases() {
  const std::string a51200(51200, 'a');
  // One one-byte character, then two-byte characters: byte 51201 is a second byte.
  const std::string odd = "a" + Repeat(Wide, 25601);  // 51203 bytes
  return {
      {"empty text", "", {0}},
      {"exactly the threshold", a51200, {51200}},
      {"longer, no separator", a51200 + "bbbb", {51204}},
      {"separator at byte 51201 ends the first chunk", a51200 + Sep + "tail", {51204, 4}},
      {"separator at byte 51200 is no boundary",
       std::string(51199, 'a') + Sep + std::string(100, 'b'),
       {51303}},
      {"separator at byte 51200, the next one is",
       std::string(51199, 'a') + Sep + "bb" + Sep + "cc",
       {51209, 2}},
      {"separator ending the text ends the last chunk", a51200 + Sep, {51204}},
      {"a single byte after the last separator is a chunk", a51200 + Sep + "z", {51204, 1}},
      {"the walk from 51201 steps over the first separator behind it",
       odd + Sep + Wide + Sep + Wide,
       {51203 + 4 + 2 + 4, 2}},
      {"three chunks", a51200 + Sep + a51200 + Sep + "x", {51204, 51204, 1}},
  };
}

TEST(FormatText, ChunksAtSentenceEndsPastTheThreshold) {
  for (const ChunkCase& testCase : ChunkCases()) {
    SCOPED_TRACE(testCase.name);
    const std::vector<std::string_view> chunks = CutIntoChunks(testCase.text);
    std::vector<std::size_t> lengths;
    std::string joined;
    for (std::string_view chunk : chunks) {
      lengths.push_back(chunk.size());
      joined += chunk;
    }
    EXPECT_EQ(lengths, testCase.lengths);
    EXPECT_EQ(joined, testCase.text);
  }
}

TEST(FormatText, ThreeProgressStepsPerChunkWhateverTheFlags) {
  const ProcessingFlags off = [] {
    ProcessingFlags f;
    f.deleteUseless = f.smartParagraphs = f.indent = false;
    return f;
  }();
  for (const ChunkCase& testCase : ChunkCases()) {
    SCOPED_TRACE(testCase.name);
    int steps = 0;
    const std::string result = FormatText(testCase.text, off, "", DefaultWideMarks(),
                                          DefaultNarrowMarks(), 40, [&steps] { ++steps; });
    EXPECT_EQ(steps, 3 * static_cast<int>(testCase.lengths.size()));
    EXPECT_EQ(result, testCase.text);  // with all three stages off nothing changes
  }
}

struct IndentCase {
  const char* name;
  bool addLnSp;
  bool segment;
  std::string text;
  std::string expected;
};

TEST(FormatText, IndentationFollowsEveryLineBreak) {
  const std::string ind = "\xA1\xA1\xA1\xA1";  // 　　
  const IndentCase cases[] = {
      {"plain", true, false, "one\r\ntwo\r\n", "one\r\n" + ind + "two\r\n" + ind},
      {"with blank lines", true, true, "one\r\ntwo", "one\r\n\r\n" + ind + "two"},
      {"blank lines need indentation", false, true, "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"a lone LF is no line break", true, false, "one\ntwo", "one\ntwo"},
      {"first line gets none", true, false, "only", "only"},
  };
  for (const IndentCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ProcessingFlags flags;
    flags.deleteUseless = flags.smartParagraphs = false;
    flags.indent = testCase.addLnSp;
    flags.blankLine = testCase.segment;
    int steps = 0;
    EXPECT_EQ(FormatText(testCase.text, flags, "", DefaultWideMarks(), DefaultNarrowMarks(), 40,
                         [&steps] { ++steps; }),
              testCase.expected);
    EXPECT_EQ(steps, 3);
  }
}

TEST(FormatText, IndentationRunsAcrossChunkBoundaries) {
  ProcessingFlags flags;
  flags.deleteUseless = flags.smartParagraphs = false;
  const std::string text = std::string(51200, 'a') + Sep + "next";
  const std::string result =
      FormatText(text, flags, "", DefaultWideMarks(), DefaultNarrowMarks(), 40, [] {});
  EXPECT_EQ(result, std::string(51200, 'a') + "\xA1\xA3\r\n\xA1\xA1\xA1\xA1next");
}

}  // namespace
}  // namespace karvolin
