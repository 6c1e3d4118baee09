// The fast engine against the naive reference on every sequence of tokens up to a fixed length.
// Alignment faults of the character walk show up on short texts once all of them are tried:
// random samples missed a line of ideographic spaces followed by a line ending in two.
//
// Each alphabet holds the tokens that matter to the function under test: its own strings and
// markers, a Chinese character, a one-byte character, lone lead bytes, and the three kinds of
// line break. The bounds below keep the whole file at about 20 s per engine build in Release;
// with KARVOLIN_DIFF_SCALE below 1 (the sanitizer build) shorter bounds keep it near 10 s.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/DiffSupport.h"
#include "engine/EngineImpls.h"
#include "engine/LineEdge.h"
#include "reference/ProgramMarks.h"
#include "reference/Reference.h"

namespace karvolin::testing {
namespace {

namespace ref = karvolin::reference;

const std::string IdeographicSpace = "\xA1\xA1";        // 　
const std::string Author = "\xD7\xF7\xD5\xDF\xA3\xBA";  // 作者：
const std::string Repost = "\xD7\xAA\xD7\xD4";          // 转自
const std::string Big5Space = "\xA1\x40";               // Big5's ideographic space
const std::string Chinese = "\xD6\xD0";                 // 中
const std::string FullStop = "\xA1\xA3";                // 。

// The break tokens and lone lead bytes every alphabet shares.
std::vector<std::string> With(std::vector<std::string> tokens, bool allLeads = true) {
  for (const char* t : {"\r\n", "\r", "\n", "\xFF"}) tokens.emplace_back(t);
  if (allLeads) {
    tokens.emplace_back("\x80");
    tokens.emplace_back("\x81");
  }
  return tokens;
}

// The line-edge and clean-up alphabet: the edge strings themselves, 中, a one-byte character,
// lone lead bytes and the three kinds of break (17 tokens).
const std::vector<std::string>& CleanUpTokens() {
  static const std::vector<std::string> Tokens =
      With({IdeographicSpace, " ", "|", ">>", Author, Repost, Big5Space, "\t", Chinese, "$"});
  return Tokens;
}

// The bound of a test: Full, or the shorter Scaled when the differential runs are scaled down
// (the sanitizer build, where the Release build has already tried every text up to Full).
int Bound(int full, int scaled) {
  return DiffScale() < 1.0 ? scaled : full;
}

// Calls Visit on every concatenation of 0 to MaxTokens tokens; returns how many there were.
template <typename VisitFn>
std::uint64_t ForEachSequence(const std::vector<std::string>& tokens, int maxTokens,
                              VisitFn&& visit) {
  std::uint64_t count = 0;
  std::vector<std::size_t> digits;
  std::string text;
  for (int length = 0; length <= maxTokens; ++length) {
    digits.assign(static_cast<std::size_t>(length), 0);
    while (true) {
      text.clear();
      for (std::size_t d : digits) text += tokens[d];
      visit(text);
      ++count;
      std::size_t k = 0;
      while (k < digits.size() && ++digits[k] == tokens.size()) digits[k++] = 0;
      if (k == digits.size()) break;
    }
  }
  return count;
}

// Keeps the first few mismatches of a test, with the inputs in hex.
class Mismatches {
 public:
  void Check(const std::string& what, const std::string& text, const std::string& fast,
             const std::string& reference) {
    ++calls_;
    if (Budget_.Exhausted()) return;
    if (auto same = SameBytes(fast, reference); !same) {
      ADD_FAILURE() << what << "\n  text: " << Hex(text) << "\n" << same.message();
      Budget_.Spend();
    }
  }
  std::uint64_t Calls() const { return calls_; }

 private:
  MismatchBudget Budget_;
  std::uint64_t calls_ = 0;
};

void Record(std::uint64_t texts, std::uint64_t calls) {
  ::testing::Test::RecordProperty("texts", std::to_string(texts));
  ::testing::Test::RecordProperty("comparisons", std::to_string(calls));
  std::printf("  %llu texts, %llu comparisons\n", static_cast<unsigned long long>(texts),
              static_cast<unsigned long long>(calls));
}

// Both modes of every edge string the clean-up trims, on every text of up to 5 tokens of the
// clean-up alphabet (17^5 texts of the longest length).
TEST(ExhaustiveTest, TrimLineEdgeOverTheCleanUpAlphabet) {
  const std::vector<std::string>& edges = ref::ProgramLineEdgeStrings();
  Mismatches mismatches;
  const auto texts = ForEachSequence(CleanUpTokens(), Bound(5, 3), [&](const std::string& text) {
    for (const std::string& str : edges) {
      for (int mode : {0, 1}) {
        mismatches.Check("TrimLineEdge str " + Hex(str) + " mode " + std::to_string(mode), text,
                         TrimLineEdge(str, text, mode), ref::TrimLineEdge(str, text, mode));
      }
    }
  });
  Record(texts, mismatches.Calls());
}

// Longer texts over a narrower alphabet per edge string: one and two copies of it, 中, "$", a
// lone lead byte and CR LF, up to 7 tokens. That holds several lines of repeated copies, where
// the line-end restarts once met stale state: "　" x 4, CR LF, "$中　　", CR LF is 7 tokens.
TEST(ExhaustiveTest, TrimLineEdgeOnRepeatedCopies) {
  Mismatches mismatches;
  std::uint64_t texts = 0;
  for (const std::string& str : ref::ProgramLineEdgeStrings()) {
    const std::vector<std::string> tokens{str, str + str, Chinese, "$", "\r\n", "\xFF"};
    texts += ForEachSequence(tokens, Bound(7, 5), [&](const std::string& text) {
      for (int mode : {0, 1}) {
        mismatches.Check("TrimLineEdge str " + Hex(str) + " mode " + std::to_string(mode), text,
                         TrimLineEdge(str, text, mode), ref::TrimLineEdge(str, text, mode));
      }
    });
  }
  Record(texts, mismatches.Calls());
}

// The clean-up under each mix of its option tokens, on every text of up to 5 tokens of the
// clean-up alphabet.
TEST(ExhaustiveTest, DeleteUselessInfoOverTheCleanUpAlphabet) {
  const std::vector<std::string> options{"", "[DelLnSP]", "[DelAllSP]", "[DelLnSP][DelAllSP]"};
  Mismatches mismatches;
  const auto texts = ForEachSequence(CleanUpTokens(), Bound(5, 3), [&](const std::string& text) {
    for (const std::string& tokens : options) {
      mismatches.Check("DeleteUselessInfo options " + tokens, text, DeleteUselessInfo(text, tokens),
                       ref::DeleteUselessInfo(text, tokens));
    }
  });
  Record(texts, mismatches.Calls());
}

// Each deletion ReplaceAll makes for the clean-up, on every text of up to 4 tokens of the
// clean-up alphabet.
TEST(ExhaustiveTest, ReplaceAllDeletingOverTheCleanUpAlphabet) {
  const std::vector<std::string> finds{IdeographicSpace, " ", "\t", Big5Space, "|", ">>", "\r\n"};
  Mismatches mismatches;
  const auto texts = ForEachSequence(CleanUpTokens(), Bound(4, 3), [&](const std::string& text) {
    for (const std::string& find : finds) {
      for (bool caseSensitive : {false, true}) {
        mismatches.Check("ReplaceAll deleting " + Hex(find), text,
                         ReplaceAll(find, "", text, caseSensitive),
                         ref::ReplaceAll(find, "", text, caseSensitive));
      }
    }
  });
  Record(texts, mismatches.Calls());
}

// Marker pairs with their own pieces among the tokens, so that markers overlap, nest, and hide
// in second bytes; limits around the lengths these texts reach, none, and negative.
TEST(ExhaustiveTest, DeleteBetweenWithItsMarkers) {
  struct Markers {
    std::string start;
    std::string end;
    std::vector<std::string> tokens;
  };
  const std::vector<Markers> pairs{
      {"<", ">", With({"<", ">", "x", Chinese})},
      {"<a", "</a>", With({"<a", "</a>", "<", "a", Chinese}, false)},
      {"|", "|", With({"|", "\x83|", "x", Chinese}, false)},  // 億 (83 7C) holds a "|"
  };
  const std::vector<BytePos> limits{0, 2, 3, 4, 5, 7, 10, -1};
  Mismatches mismatches;
  std::uint64_t texts = 0;
  for (const Markers& markers : pairs) {
    texts += ForEachSequence(markers.tokens, Bound(5, 4), [&](const std::string& text) {
      for (BytePos limit : limits) {
        mismatches.Check("DeleteBetween " + Hex(markers.start) + " .. " + Hex(markers.end) +
                             " limit " + std::to_string(limit),
                         text, DeleteBetween(markers.start, markers.end, text, limit),
                         ref::DeleteBetween(markers.start, markers.end, text, limit));
      }
    });
  }
  Record(texts, mismatches.Calls());
}

// The program's marks, a wide mark split by the walk, and the breaks, with the minimum length
// off, short and the program's own; also with no wide marks (no length rule then).
TEST(ExhaustiveTest, SmartParagraphsWithMarksAndBreaks) {
  const std::vector<std::string> tokens = With({FullStop, ".", Chinese, "a", "\xA1"}, false);
  const std::vector<std::string> noMarks;
  struct Setting {
    const std::vector<std::string>* wide;
    const std::vector<std::string>* narrow;
    int min;
  };
  const std::vector<Setting> settings{
      {&ProgramWideMarks(), &ProgramNarrowMarks(), 0},
      {&ProgramWideMarks(), &ProgramNarrowMarks(), 3},
      {&ProgramWideMarks(), &ProgramNarrowMarks(), ProgramMinParagraphBytes},
      {&noMarks, &ProgramNarrowMarks(), 3},
  };
  Mismatches mismatches;
  const auto texts = ForEachSequence(tokens, Bound(6, 4), [&](const std::string& text) {
    for (const Setting& s : settings) {
      mismatches.Check("SmartParagraphs minimum " + std::to_string(s.min) +
                           (s.wide->empty() ? " without wide marks" : ""),
                       text, SmartParagraphs(text, *s.wide, *s.narrow, s.min),
                       ref::SmartParagraphs(text, *s.wide, *s.narrow, s.min));
    }
  });
  Record(texts, mismatches.Calls());
}

}  // namespace
}  // namespace karvolin::testing
