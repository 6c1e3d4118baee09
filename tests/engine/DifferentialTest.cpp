// The fast engine against the naive reference, byte for byte, on seeded random and
// adversarial texts. Case counts scale with KARVOLIN_DIFF_SCALE; KARVOLIN_DIFF_SEED replays
// the one case whose seed a failure printed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/DeleteUselessInfo.h"
#include "engine/DiffSupport.h"
#include "engine/EngineImpls.h"
#include "engine/HtmlToText.h"
#include "engine/LineEdge.h"
#include "engine/MarkedRanges.h"
#include "engine/Paths.h"
#include "engine/SmartParagraphs.h"
#include "reference/ProgramMarks.h"
#include "reference/Reference.h"

namespace karvolin::testing {
namespace {

namespace ref = karvolin::reference;

// Makes the size signed, so that the tests can mix it with negative starts and limits without
// unsigned wrap-around.
BytePos Len(const std::string& s) {
  return static_cast<BytePos>(s.size());
}

// Under replay CaseSeed returns the same seed for every index, so a second case would only repeat
// the first.
int Cases(int base) {
  return ReplayingOneSeed() ? 1 : ScaledCount(base);
}

// Mostly texts of the weighted alphabet, a quarter of them woven from a few recurring tokens.
std::string Generate(Rng& r, Flavor f) {
  return r.Chance(1, 4) ? GenerateRepetitiveText(r, f) : GenerateSizedText(r, f);
}

// Reports one mismatch with everything needed to replay it.
void Report(MismatchBudget& budget, const char* function, std::uint64_t seed,
            const std::string& inputs, const ::testing::AssertionResult& result) {
  // ADD_FAILURE lets the test go on, so further cases can report until the budget is used up.
  ADD_FAILURE() << function << " differs; replay with KARVOLIN_DIFF_SEED=" << seed << "\n"
                << inputs << result.message();
  budget.Spend();
}

void CompareText(MismatchBudget& budget, const char* function, std::uint64_t seed,
                 const std::string& inputs, const std::string& fast, const std::string& reference) {
  // The result converts to false on a mismatch and carries the message that Report prints. The
  // inputs were described by the caller before the comparison, for equal results too.
  if (auto same = SameBytes(fast, reference); !same) {
    Report(budget, function, seed, inputs, same);
  }
}

void ComparePos(MismatchBudget& budget, const char* function, std::uint64_t seed,
                const std::string& inputs, BytePos fast, BytePos reference) {
  // Positions need no hex dump: the two numbers and the described inputs show the whole
  // difference.
  if (fast != reference) {
    Report(budget, function, seed, inputs,
           ::testing::AssertionFailure() << "fast " << fast << ", reference " << reference);
  }
}

using Named = std::initializer_list<std::pair<const char*, std::string>>;

// The inputs of one case: byte strings in hex, then plain values as they are.
std::string Describe(Named bytes, Named values = {}) {
  std::ostringstream out;
  // Hex cuts long strings at its default of 160 bytes, so for a long text the printed seed, not
  // this dump, reproduces the input.
  for (const auto& [Name, Value] : bytes) out << "  " << Name << ": " << Hex(Value) << "\n";
  for (const auto& [Name, Value] : values) out << "  " << Name << ": " << Value << "\n";
  return out.str();
}

TEST(DifferentialTest, FindFamily) {
  MismatchBudget budget;
  for (int i = 0; i < Cases(30000) && !budget.Exhausted(); ++i) {
    // The first argument is the test's own stream number, 1 to 9 in this file. A new test needs an
    // unused one, or it would run on the same seeds as another.
    const std::uint64_t seed = CaseSeed(1, i);
    Rng r(seed);
    const Flavor f = r.Chance(1, 4) ? Flavor::Dense : Flavor::Search;
    const std::string text = Generate(r, f);
    // An empty pattern is given on purpose now and then; otherwise the pattern is often cut from
    // the text, so that there is something to find.
    const std::string pattern = r.Chance(1, 50) ? "" : GeneratePattern(r, f, text);
    // Covers starts before the text, inside it, exactly at its end and up to 3 bytes beyond. Both
    // engines must agree on those outside as well.
    const BytePos start = r.Between(-2, Len(text) + 3);
    const std::string inputs =
        Describe({{"text", text}, {"pattern", pattern}}, {{"start", std::to_string(start)}});
    ComparePos(budget, "FindExact", seed, inputs,
               FindExact(text.data(), pattern.data(), Len(text), Len(pattern), start),
               ref::FindExact(text.data(), pattern.data(), Len(text), Len(pattern), start));
    ComparePos(budget, "FindNoCase", seed, inputs,
               FindNoCase(text.data(), pattern.data(), Len(text), Len(pattern), start),
               ref::FindNoCase(text.data(), pattern.data(), Len(text), Len(pattern), start));
    // Takes the strings themselves instead of pointers with lengths, and must match its reference
    // on the same inputs.
    ComparePos(budget, "FindNoCaseFrom", seed, inputs, FindNoCaseFrom(text, pattern, start),
               ref::FindNoCaseFrom(text, pattern, start));
  }
}

TEST(DifferentialTest, ReplaceAll) {
  MismatchBudget budget;
  for (int i = 0; i < Cases(15000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(2, i);
    Rng r(seed);
    const Flavor f = r.Chance(1, 4) ? Flavor::Dense : Flavor::Search;
    const std::string source = Generate(r, f);
    std::string find;
    std::string with;
    switch (r.Below(5)) {
      case 0:  // the collapse of double line breaks
        find = "\r\n\r\n";
        with = "\r\n";
        break;
      case 1:  // a deletion
        // The replacement stays empty, which makes this a deletion.
        find = GeneratePattern(r, f, source);
        break;
      case 2:  // a replacement longer than what it replaces, holding it
        find = GeneratePattern(r, f, source);
        // Because the new text contains the searched one, a replacement that searched its own
        // output again would find it each time and never finish.
        with = find + GenerateToken(r, f);
        break;
      // Two of the five draws land here: unrelated strings, with an empty search string now and
      // then and a replacement of zero to two tokens.
      default:
        find = r.Chance(1, 50) ? "" : GeneratePattern(r, f, source);
        with = GenerateText(r, f, static_cast<int>(r.Between(0, 2)));
        break;
    }
    const bool caseSensitive = r.Chance(1, 2);
    const std::string inputs = Describe({{"find", find}, {"with", with}, {"source", source}},
                                        {{"case-sensitive", caseSensitive ? "true" : "false"}});
    CompareText(budget, "ReplaceAll", seed, inputs, ReplaceAll(find, with, source, caseSensitive),
                ref::ReplaceAll(find, with, source, caseSensitive));
  }
}

TEST(DifferentialTest, DeleteBetween) {
  // Several pairs overlap: "<" begins most of the other start marks, and "<a" with "</a>" can
  // enclose further tags, so one text can offer many competing ranges.
  const std::vector<std::pair<std::string, std::string>> pageMarkers{
      {"<script", "</script>"},
      {"<noscript", "</noscript>"},
      {"onClick=\"", "\""},
      {"onload=\"", "\""},
      {"\"javascript:", "\""},
      {"<style", "</style>"},
      {"<form", "</form>"},
      {"<input type=\"checkbox\"", "<br>"},
      {"<select", "</select>"},
      {"<a", "</a>"},
      {"<", ">"},
  };
  // Zero is listed three times to give it 3 of the 14 chances. The negative entries check that
  // both engines treat such a limit alike.
  const std::vector<BytePos> limits{0, 0, 0, 1, 2, 3, 5, 10, 30, 200, 300, 1000, -1, -300};
  MismatchBudget budget;
  for (int i = 0; i < Cases(15000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(3, i);
    Rng r(seed);
    // Dense texts with markers cut from them: stretches kept by the limit make the end marker
    // searches restart inside runs of two-byte characters at either alignment.
    const Flavor f = r.Chance(1, 4) ? Flavor::Dense : Flavor::Markup;
    const std::string text = Generate(r, f);
    std::string startMark;
    std::string endMark;
    // The fixed pairs are used in half of the Markup texts. Dense texts get marks cut from their
    // own bytes or drawn as tokens, since page tags are rare there.
    if (f == Flavor::Markup && r.Chance(1, 2)) {
      std::tie(startMark, endMark) = r.Pick(pageMarkers);
    } else {
      startMark = r.Chance(1, 60) ? "" : GeneratePattern(r, f, text);
      endMark = r.Chance(1, 60) ? "" : GeneratePattern(r, f, text);
    }
    // One case in five takes any limit from 0 to 60, which reaches the lengths between the listed
    // ones.
    const BytePos maxLen = r.Chance(1, 5) ? r.Between(0, 60) : r.Pick(limits);
    const std::string inputs =
        Describe({{"start mark", startMark}, {"end mark", endMark}, {"text", text}},
                 {{"limit", std::to_string(maxLen)}});
    CompareText(budget, "DeleteBetween", seed, inputs,
                DeleteBetween(startMark, endMark, text, maxLen),
                ref::DeleteBetween(startMark, endMark, text, maxLen));
  }
}

TEST(DifferentialTest, TrimLineEdge) {
  const std::vector<std::string>& edges = ref::ProgramLineEdgeStrings();
  MismatchBudget budget;
  for (int i = 0; i < Cases(15000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(4, i);
    Rng r(seed);
    const Flavor f = r.Chance(1, 5) ? Flavor::Dense : Flavor::CleanUp;
    const std::string text = Generate(r, f);
    std::string str;
    // Half of the cases use the program's own edge strings, a quarter any token, and the last
    // quarter a pattern that often occurs in the text.
    switch (r.Below(4)) {
      case 0:
      case 1:
        str = r.Pick(edges);
        break;
      case 2:
        str = GenerateToken(r, f);
        break;
      default:
        str = r.Chance(1, 30) ? "" : GeneratePattern(r, f, text);
        break;
    }
    // Nearly all cases use modes 0 and 1. One in 40 draws from -1 to 3, so that the engines are
    // also compared on values outside that pair.
    const int mode =
        r.Chance(1, 40) ? static_cast<int>(r.Between(-1, 3)) : static_cast<int>(r.Below(2));
    const std::string inputs =
        Describe({{"str", str}, {"text", text}}, {{"mode", std::to_string(mode)}});
    CompareText(budget, "TrimLineEdge", seed, inputs, TrimLineEdge(str, text, mode),
                ref::TrimLineEdge(str, text, mode));
  }
}

TEST(DifferentialTest, ExtractDirPart) {
  MismatchBudget budget;
  for (int i = 0; i < Cases(3000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(5, i);
    Rng r(seed);
    std::string path;
    const auto parts = r.Between(0, 5);
    for (long long p = 0; p < parts; ++p) {
      // A part may have no tokens, so paths with doubled or trailing slashes come up, and zero
      // parts give the empty path. After a part ending in a lone lead byte, the slash becomes the
      // second byte of a character in the walk.
      if (r.Chance(2, 3)) path += '/';
      path += GenerateText(r, Flavor::Search, static_cast<int>(r.Between(0, 3)));
    }
    CompareText(budget, "ExtractDirPart", seed, Describe({{"path", path}}), ExtractDirPart(path),
                ref::ExtractDirPart(path));
  }
}

TEST(DifferentialTest, HtmlToText) {
  // Each text runs with every option string, so a difference that depends on the options shows on
  // otherwise equal input.
  const std::vector<std::string> options{"", "[Link]", "[DelLnSP][Link]"};
  MismatchBudget budget;
  // The budget is looked at between texts only. One text can report up to six mismatches here, two
  // for each option string, and so take the count below zero.
  for (int i = 0; i < Cases(4000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(6, i);
    Rng r(seed);
    const std::string text = GenerateSizedText(r, Flavor::Markup);
    for (const std::string& tokens : options) {
      const std::string inputs = Describe({{"text", text}, {"options", tokens}});
      // Computed once, because both forms of the fast function are held to the same bytes.
      const std::string expected = ref::HtmlToText(text, tokens);
      CompareText(budget, "HtmlToText", seed, inputs, HtmlToText(text, tokens), expected);
      // The form that takes the page's buffer over works in it: the same bytes must come out.
      CompareText(budget, "HtmlToText (buffer taken over)", seed, inputs,
                  HtmlToText(std::string(text), tokens), expected);
    }
  }
}

TEST(DifferentialTest, DeleteUselessInfo) {
  // The list has each deletion token alone and both together, and one string with [Link], a token
  // that HtmlToText is also given.
  const std::vector<std::string> options{"", "[DelLnSP]", "[DelAllSP]", "[DelLnSP][DelAllSP]",
                                         "[DelLnSP][Link]"};
  MismatchBudget budget;
  for (int i = 0; i < Cases(3000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(7, i);
    Rng r(seed);
    const std::string text = GenerateSizedText(r, Flavor::CleanUp);
    for (const std::string& tokens : options) {
      const std::string inputs = Describe({{"text", text}, {"options", tokens}});
      CompareText(budget, "DeleteUselessInfo", seed, inputs, DeleteUselessInfo(text, tokens),
                  ref::DeleteUselessInfo(text, tokens));
    }
  }
}

// A list of marks whose entries are often of the wrong length, and sometimes line-break bytes.
std::vector<std::string> RandomMarks(Rng& r) {
  std::vector<std::string> marks;
  // Zero entries are possible, and nothing prevents duplicates.
  const auto n = r.Between(0, 5);
  for (long long i = 0; i < n; ++i) {
    switch (r.Below(4)) {
      case 0:
        marks.push_back(std::string(1, static_cast<char>(r.Between(0x21, 0x7E))));
        break;
      case 1:
        // Cutting by bytes gives one-byte entries from one-byte tokens, and a piece of a longer
        // token may end in the middle of a character.
        marks.push_back(GenerateToken(r, Flavor::Paragraphs).substr(0, 2));
        break;
      case 2:  // entries that can only match the first bytes of a text that opens with a break
        switch (r.Below(3)) {
          case 0:
            marks.push_back("\r");
            break;
          case 1:
            marks.push_back("\r\n");
            break;
          default:
            // If the first byte is a lead byte, the CR becomes its second byte in the walk, so the
            // entry looks like one two-byte character.
            marks.push_back(GenerateToken(r, Flavor::Paragraphs).substr(0, 1) + "\r");
            break;
        }
        break;
      default:
        // Up to three bytes: longer than one two-byte character.
        marks.push_back(GenerateToken(r, Flavor::Paragraphs).substr(0, 3));
        break;
    }
  }
  return marks;
}

TEST(DifferentialTest, SmartParagraphs) {
  MismatchBudget budget;
  for (int i = 0; i < Cases(10000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(8, i);
    Rng r(seed);
    const std::string text = Generate(r, r.Chance(1, 5) ? Flavor::Dense : Flavor::Paragraphs);
    std::vector<std::string> wide;
    std::vector<std::string> narrow;
    switch (r.Below(4)) {
      case 0:
      case 1:
        wide = ProgramWideMarks();
        narrow = ProgramNarrowMarks();
        break;
      case 2:  // empty lists: no length rule without wide marks
        // Each list is left empty with a chance of one half, independently of the other, so both
        // are empty in about a quarter of these cases.
        if (r.Chance(1, 2)) wide = ProgramWideMarks();
        if (r.Chance(1, 2)) narrow = ProgramNarrowMarks();
        break;
      default:
        wide = RandomMarks(r);
        narrow = RandomMarks(r);
        break;
    }
    int min = static_cast<int>(r.Between(0, 100));
    // Replaces the first draw in one case of eight, to put more weight on minimums of 1, zero and
    // below.
    if (r.Chance(1, 8)) min = static_cast<int>(r.Between(-5, 1));
    // Marks may hold CR or broken characters, so they go into the report as hex, each in brackets,
    // wide ones before the slash and narrow ones after it.
    std::ostringstream markList;
    for (const auto& m : wide) markList << '[' << Hex(m) << ']';
    markList << " / ";
    for (const auto& m : narrow) markList << '[' << Hex(m) << ']';
    const std::string inputs =
        Describe({{"text", text}}, {{"marks", markList.str()}, {"minimum", std::to_string(min)}});
    CompareText(budget, "SmartParagraphs", seed, inputs, SmartParagraphs(text, wide, narrow, min),
                ref::SmartParagraphs(text, wide, narrow, min));
  }
}

// The conversions one after the other, as the formatting pass chains them.
TEST(DifferentialTest, Pipeline) {
  MismatchBudget budget;
  for (int i = 0; i < Cases(2000) && !budget.Exhausted(); ++i) {
    const std::uint64_t seed = CaseSeed(9, i);
    Rng r(seed);
    const std::string page = GenerateSizedText(r, Flavor::Markup);
    // The same option string goes to the first two steps on both sides.
    const std::string tokens = r.Chance(1, 2) ? "[DelLnSP][Link]" : "[DelAllSP]";
    const std::string inputs = Describe({{"page", page}, {"options", tokens}});
    // The calls run from the inside out, and each engine works on its own earlier output. A
    // difference in an early step therefore travels on, or is evened out by a later one, and the
    // report names the whole chain rather than a step.
    const std::string fast =
        SmartParagraphs(DeleteUselessInfo(HtmlToText(page, tokens), tokens), ProgramWideMarks(),
                        ProgramNarrowMarks(), ProgramMinParagraphBytes);
    // Marks and minimum come from the same sources as in the fast chain, so the two sides differ
    // in their algorithms alone.
    const std::string reference =
        ref::SmartParagraphs(ref::DeleteUselessInfo(ref::HtmlToText(page, tokens), tokens),
                             ProgramWideMarks(), ProgramNarrowMarks(), ProgramMinParagraphBytes);
    CompareText(budget, "HtmlToText+DeleteUselessInfo+SmartParagraphs", seed, inputs, fast,
                reference);
  }
}

}  // namespace
}  // namespace karvolin::testing
