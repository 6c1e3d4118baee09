/*
 * Checks how a long GBK text is cut into chunks at sentence ends and how the formatting pass runs
 * over those chunks. One table of texts with expected chunk lengths serves both the cutting test
 * and the progress test, which wants three steps per chunk even with the stages off. Later tests
 * cover indentation after CR LF, then compare runs on one to eight threads with a sequential loop
 * over the same chunks. The last test throws from the progress callback and counts the steps made
 * until then.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "engine/DeleteUselessInfo.h"
#include "engine/FReplace.h"
#include "engine/HtmlToText.h"
#include "engine/SmartParagraphs.h"
#include "processing/run/FormatText.h"
#include "processing/text/LineListText.h"

namespace karvolin {
namespace {

// Four bytes in all, which the expected lengths count in: 51200 + 4 = 51204.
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
  // Expected chunk sizes in bytes, in order. They add up to the size of the text, because the
  // joined chunks must give it back.
  std::vector<std::size_t> lengths;
};

// In the row built on odd, index 51200 holds A1, the second byte of a character. Read in pairs
// from there, the bytes are A1 B0, A1 A1, then A3, so the first A1 A3 is not seen as a character.
// The next separator ends the chunk at 51203 + 4 + 2 + 4 = 51213 bytes and leaves 2.
std::vector<ChunkCase> ChunkCases() {
  const std::string a51200(51200, 'a');
  // One one-byte character, then two-byte characters: byte 51201 is a second byte.
  const std::string odd = "a" + Repeat(Wide, 25601);  // 51203 bytes
  // The search for a separator starts at index 51200. One that starts at index 51199 is missed, so
  // that text stays a single chunk of 51199 + 4 + 100 = 51303 bytes. With another separator after
  // "bb" the chunk ends there, at 51199 + 4 + 2 + 4 = 51209.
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
    // The chunks are views, so the text must outlive them; the table stays alive until the loop
    // ends.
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
    // The empty text counts too: its one chunk of length 0 makes three steps, and the row of three
    // chunks makes nine.
    EXPECT_EQ(steps, 3 * static_cast<int>(testCase.lengths.size()));
    EXPECT_EQ(result, testCase.text);  // with all three stages off nothing changes
  }
}

// addLnSp goes to the indent flag and segment to the blankLine flag.
struct IndentCase {
  const char* name;
  bool addLnSp;
  bool segment;
  std::string text;
  std::string expected;
};

TEST(FormatText, IndentationFollowsEveryLineBreak) {
  const std::string ind = "\xA1\xA1\xA1\xA1";  // 　　
  // The spaces go behind a CR LF rather than in front of a line. So the first line stays bare, and
  // a final CR LF is followed by four bytes of spaces with no line after them.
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
  // The CR LF belongs to the first chunk, so the spaces are added at the end of that chunk's
  // output and land before the second chunk's "next".
  EXPECT_EQ(result, std::string(51200, 'a') + "\xA1\xA3\r\n\xA1\xA1\xA1\xA1next");
}

// The corpus texts and pages as the run hands them to the formatting pass, each as long as the
// file makes it: the novels are several megabytes, so they are cut into many chunks.
std::vector<std::pair<std::string, std::string>> CorpusFormattingInputs() {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const char* folder : {"text", "gbk-html"}) {
    const fs::path dir = fs::path(KARVOLIN_SHARED_DIR) / "corpus" / folder;
    // A missing corpus folder adds no input, so the test then runs on the generated text alone.
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(dir)) paths.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting keeps the joined pages, and so their chunk
    // ends, the same from run to run.
    std::sort(paths.begin(), paths.end());
    std::string pages;  // all pages as one text, so that they too make several chunks
    for (const fs::path& path : paths) {
      std::ifstream in(path, std::ios::binary);
      // LineListText ends each line with CR LF. Without it a file with lone LFs would hold no
      // separator and stay one chunk, however long.
      const std::string text = LineListText(
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
      if (std::string(folder) == "text") {
        inputs.emplace_back(path.filename().string(), text);
      } else {
        pages += HtmlToText(text, "[DelLnSP][Link]");
      }
    }
    if (!pages.empty()) inputs.emplace_back("every page", pages);
  }
  return inputs;
}

// The formatting pass by its definition: each chunk through the stages, one after the other.
std::string FormattedChunkByChunk(std::string_view text, const ProcessingFlags& flags,
                                  std::string_view tokens) {
  std::string out;
  // The stages must get one chunk at a time here as well: on the whole text, a match or paragraph
  // reaching over a chunk's end could come out differently.
  for (const std::string_view piece : CutIntoChunks(text)) {
    std::string chunk(piece);
    if (flags.deleteUseless) chunk = DeleteUselessInfo(chunk, tokens);
    if (flags.smartParagraphs)
      chunk = SmartParagraphs(chunk, DefaultWideMarks(), DefaultNarrowMarks(), 40);
    // Indentation comes last so that SmartParagraphs sees the lines without the added spaces.
    if (flags.indent)
      chunk = ReplaceAll("\r\n", flags.blankLine ? IndentSpaced : IndentPlain, chunk, true);
    out += chunk;
  }
  return out;
}

TEST(FormatText, ChunksOnSeveralThreadsGiveTheSameBytesAndStepsInOrder) {
  std::vector<std::pair<std::string, std::string>> inputs = CorpusFormattingInputs();
  // Without the corpus: a generated text of many chunks, with lines to join and to indent.
  std::string generated;
  for (int i = 0; generated.size() < 8 * ChunkThreshold; ++i) {
    if (i % 7 == 0) {
      // In 83 7C the second byte equals the vertical bar that follows it as a character of its
      // own.
      generated += "\xA1\xA1 line \x83\x7C|\r\n\r\n";
    } else {
      generated.append(Wide).append(Wide).append(Sep);
    }
  }
  inputs.emplace_back("generated", generated);
  ProcessingFlags defaults;
  ProcessingFlags blankLines;
  blankLines.blankLine = true;
  ProcessingFlags cleanUpOnly;
  cleanUpOnly.smartParagraphs = cleanUpOnly.indent = false;
  const std::pair<const char*, ProcessingFlags> flagCases[] = {
      {"defaults", defaults}, {"blank lines", blankLines}, {"clean-up only", cleanUpOnly}};
  const std::thread::id caller = std::this_thread::get_id();

  for (const auto& [name, text] : inputs) {
    const std::size_t chunkCount = CutIntoChunks(text).size();
    for (const auto& [flagName, flags] : flagCases) {
      const std::string tokens = OptionTokens(flags);
      const std::string expected = FormattedChunkByChunk(text, flags, tokens);
      for (const unsigned threads : {1U, 2U, 3U, 8U}) {
        SCOPED_TRACE(name + ", " + flagName + ", threads " + std::to_string(threads));
        std::size_t steps = 0;
        bool otherThread = false;
        const std::string result = FormatText(
            text, flags, tokens, DefaultWideMarks(), DefaultNarrowMarks(), 40,
            [&] {
              // Plain variables are enough only while the callback stays on the calling thread,
              // which is what otherThread checks; once set, it stays set.
              ++steps;
              otherThread = otherThread || std::this_thread::get_id() != caller;
            },
            threads);
        // EXPECT_EQ would print both texts on a failure, and they can be megabytes long.
        EXPECT_TRUE(result == expected) << "the result differs from the chunk-by-chunk one";
        EXPECT_EQ(steps, 3 * chunkCount);
        EXPECT_FALSE(otherThread) << "a progress step came from a helper thread";
      }
    }
  }
}

// A step that fails ends the pass with its failure at once, wherever it comes and however many
// threads there are; the helpers still running are waited for, not left behind.
TEST(FormatText, AFailingProgressStepEndsThePass) {
  std::string text;
  while (text.size() < 6 * ChunkThreshold) text.append(Wide).append(Wide).append(Sep);
  // Each row is 8 bytes. At a threshold of 51200 the first five chunks end after 51208 bytes each,
  // and the sixth takes the other 307200 - 5 * 51208 = 51160: 6 chunks, 18 steps.
  const int stepCount = 3 * static_cast<int>(CutIntoChunks(text).size());
  const ProcessingFlags flags;
  const std::string tokens = OptionTokens(flags);
  for (const unsigned threads : {1U, 2U, 3U, 8U}) {
    // First step, last step of chunk one, first step of chunk two, the middle and the very last
    // step.
    for (const int failingStep : {1, 3, 4, stepCount / 2, stepCount}) {
      SCOPED_TRACE(testing::Message() << "threads " << threads << ", step " << failingStep);
      int steps = 0;
      const auto step = [&] {
        if (++steps == failingStep) throw std::runtime_error("step failed");
      };
      EXPECT_THROW((void)FormatText(text, flags, tokens, DefaultWideMarks(), DefaultNarrowMarks(),
                                    40, step, threads),
                   std::runtime_error);
      // An unchanged count shows that no step was made after the throw.
      EXPECT_EQ(steps, failingStep);
    }
  }
}

}  // namespace
}  // namespace karvolin
