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

const std::string kIdeographicSpace = "\xA1\xA1";        // 　
const std::string kAuthor = "\xD7\xF7\xD5\xDF\xA3\xBA";  // 作者：
const std::string kRepost = "\xD7\xAA\xD7\xD4";          // 转自
const std::string kBig5Space = "\xA1\x40";               // Big5's ideographic space
const std::string kChinese = "\xD6\xD0";                 // 中
const std::string kFullStop = "\xA1\xA3";                // 。

// The break tokens and lone lead bytes every alphabet shares.
std::vector<std::string> With(std::vector<std::string> Tokens, bool AllLeads = true) {
  for (const char* t : {"\r\n", "\r", "\n", "\xFF"}) Tokens.emplace_back(t);
  if (AllLeads) {
    Tokens.emplace_back("\x80");
    Tokens.emplace_back("\x81");
  }
  return Tokens;
}

// The line-edge and clean-up alphabet: the edge strings themselves, 中, a one-byte character,
// lone lead bytes and the three kinds of break (17 tokens).
const std::vector<std::string>& CleanUpTokens() {
  static const std::vector<std::string> Tokens =
      With({kIdeographicSpace, " ", "|", ">>", kAuthor, kRepost, kBig5Space, "\t", kChinese, "$"});
  return Tokens;
}

// The bound of a test: Full, or the shorter Scaled when the differential runs are scaled down
// (the sanitizer build, where the Release build has already tried every text up to Full).
int Bound(int Full, int Scaled) {
  return DiffScale() < 1.0 ? Scaled : Full;
}

// Calls Visit on every concatenation of 0 to MaxTokens tokens; returns how many there were.
template <typename VisitFn>
std::uint64_t ForEachSequence(const std::vector<std::string>& Tokens, int MaxTokens,
                              VisitFn&& Visit) {
  std::uint64_t Count = 0;
  std::vector<std::size_t> Digits;
  std::string Text;
  for (int Length = 0; Length <= MaxTokens; ++Length) {
    Digits.assign(static_cast<std::size_t>(Length), 0);
    while (true) {
      Text.clear();
      for (std::size_t d : Digits) Text += Tokens[d];
      Visit(Text);
      ++Count;
      std::size_t k = 0;
      while (k < Digits.size() && ++Digits[k] == Tokens.size()) Digits[k++] = 0;
      if (k == Digits.size()) break;
    }
  }
  return Count;
}

// Keeps the first few mismatches of a test, with the inputs in hex.
class Mismatches {
 public:
  void Check(const std::string& What, const std::string& Text, const std::string& Fast,
             const std::string& Reference) {
    ++calls_;
    if (Budget_.Exhausted()) return;
    if (auto Same = SameBytes(Fast, Reference); !Same) {
      ADD_FAILURE() << What << "\n  text: " << Hex(Text) << "\n" << Same.message();
      Budget_.Spend();
    }
  }
  std::uint64_t Calls() const { return calls_; }

 private:
  MismatchBudget Budget_;
  std::uint64_t calls_ = 0;
};

void Record(std::uint64_t Texts, std::uint64_t Calls) {
  ::testing::Test::RecordProperty("texts", std::to_string(Texts));
  ::testing::Test::RecordProperty("comparisons", std::to_string(Calls));
  std::printf("  %llu texts, %llu comparisons\n", static_cast<unsigned long long>(Texts),
              static_cast<unsigned long long>(Calls));
}

// Both modes of every edge string the clean-up trims, on every text of up to 5 tokens of the
// clean-up alphabet (17^5 texts of the longest length).
TEST(ExhaustiveTest, TrimLineEdgeOverTheCleanUpAlphabet) {
  const std::vector<std::string>& Edges = ref::ProgramLineEdgeStrings();
  Mismatches M;
  const auto Texts = ForEachSequence(CleanUpTokens(), Bound(5, 3), [&](const std::string& Text) {
    for (const std::string& Str : Edges) {
      for (int Mode : {0, 1}) {
        M.Check("TrimLineEdge str " + Hex(Str) + " mode " + std::to_string(Mode), Text,
                TrimLineEdge(Str, Text, Mode), ref::TrimLineEdge(Str, Text, Mode));
      }
    }
  });
  Record(Texts, M.Calls());
}

// Longer texts over a narrower alphabet per edge string: one and two copies of it, 中, "$", a
// lone lead byte and CR LF, up to 7 tokens. That holds several lines of repeated copies, where
// the line-end restarts once met stale state: "　" x 4, CR LF, "$中　　", CR LF is 7 tokens.
TEST(ExhaustiveTest, TrimLineEdgeOnRepeatedCopies) {
  Mismatches M;
  std::uint64_t Texts = 0;
  for (const std::string& Str : ref::ProgramLineEdgeStrings()) {
    const std::vector<std::string> Tokens{Str, Str + Str, kChinese, "$", "\r\n", "\xFF"};
    Texts += ForEachSequence(Tokens, Bound(7, 5), [&](const std::string& Text) {
      for (int Mode : {0, 1}) {
        M.Check("TrimLineEdge str " + Hex(Str) + " mode " + std::to_string(Mode), Text,
                TrimLineEdge(Str, Text, Mode), ref::TrimLineEdge(Str, Text, Mode));
      }
    });
  }
  Record(Texts, M.Calls());
}

// The clean-up under each mix of its option tokens, on every text of up to 5 tokens of the
// clean-up alphabet.
TEST(ExhaustiveTest, DeleteUselessInfoOverTheCleanUpAlphabet) {
  const std::vector<std::string> Options{"", "[DelLnSP]", "[DelAllSP]", "[DelLnSP][DelAllSP]"};
  Mismatches M;
  const auto Texts = ForEachSequence(CleanUpTokens(), Bound(5, 3), [&](const std::string& Text) {
    for (const std::string& Tokens : Options) {
      M.Check("DeleteUselessInfo options " + Tokens, Text, DeleteUselessInfo(Text, Tokens),
              ref::DeleteUselessInfo(Text, Tokens));
    }
  });
  Record(Texts, M.Calls());
}

// Each deletion ReplaceAll makes for the clean-up, on every text of up to 4 tokens of the
// clean-up alphabet.
TEST(ExhaustiveTest, ReplaceAllDeletingOverTheCleanUpAlphabet) {
  const std::vector<std::string> Finds{kIdeographicSpace, " ", "\t", kBig5Space, "|", ">>", "\r\n"};
  Mismatches M;
  const auto Texts = ForEachSequence(CleanUpTokens(), Bound(4, 3), [&](const std::string& Text) {
    for (const std::string& Find : Finds) {
      for (bool CaseSensitive : {false, true}) {
        M.Check("ReplaceAll deleting " + Hex(Find), Text, ReplaceAll(Find, "", Text, CaseSensitive),
                ref::ReplaceAll(Find, "", Text, CaseSensitive));
      }
    }
  });
  Record(Texts, M.Calls());
}

// Marker pairs with their own pieces among the tokens, so that markers overlap, nest, and hide
// in second bytes; limits around the lengths these texts reach, none, and negative.
TEST(ExhaustiveTest, DeleteBetweenWithItsMarkers) {
  struct Markers {
    std::string Start;
    std::string End;
    std::vector<std::string> Tokens;
  };
  const std::vector<Markers> Pairs{
      {"<", ">", With({"<", ">", "x", kChinese})},
      {"<a", "</a>", With({"<a", "</a>", "<", "a", kChinese}, false)},
      {"|", "|", With({"|", "\x83|", "x", kChinese}, false)},  // 億 (83 7C) holds a "|"
  };
  const std::vector<BytePos> Limits{0, 2, 3, 4, 5, 7, 10, -1};
  Mismatches M;
  std::uint64_t Texts = 0;
  for (const Markers& P : Pairs) {
    Texts += ForEachSequence(P.Tokens, Bound(5, 4), [&](const std::string& Text) {
      for (BytePos Limit : Limits) {
        M.Check("DeleteBetween " + Hex(P.Start) + " .. " + Hex(P.End) + " limit " +
                    std::to_string(Limit),
                Text, DeleteBetween(P.Start, P.End, Text, Limit),
                ref::DeleteBetween(P.Start, P.End, Text, Limit));
      }
    });
  }
  Record(Texts, M.Calls());
}

// The program's marks, a wide mark split by the walk, and the breaks, with the minimum length
// off, short and the program's own; also with no wide marks (no length rule then).
TEST(ExhaustiveTest, SmartParagraphsWithMarksAndBreaks) {
  const std::vector<std::string> Tokens = With({kFullStop, ".", kChinese, "a", "\xA1"}, false);
  const std::vector<std::string> NoMarks;
  struct Setting {
    const std::vector<std::string>* Wide;
    const std::vector<std::string>* Narrow;
    int Min;
  };
  const std::vector<Setting> Settings{
      {&ProgramWideMarks(), &ProgramNarrowMarks(), 0},
      {&ProgramWideMarks(), &ProgramNarrowMarks(), 3},
      {&ProgramWideMarks(), &ProgramNarrowMarks(), kProgramMinParagraphBytes},
      {&NoMarks, &ProgramNarrowMarks(), 3},
  };
  Mismatches M;
  const auto Texts = ForEachSequence(Tokens, Bound(6, 4), [&](const std::string& Text) {
    for (const Setting& S : Settings) {
      M.Check("SmartParagraphs minimum " + std::to_string(S.Min) +
                  (S.Wide->empty() ? " without wide marks" : ""),
              Text, SmartParagraphs(Text, *S.Wide, *S.Narrow, S.Min),
              ref::SmartParagraphs(Text, *S.Wide, *S.Narrow, S.Min));
    }
  });
  Record(Texts, M.Calls());
}

}  // namespace
}  // namespace karvolin::testing
