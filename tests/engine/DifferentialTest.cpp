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

BytePos Len(const std::string& s) {
  return static_cast<BytePos>(s.size());
}

int Cases(int Base) {
  return ReplayingOneSeed() ? 1 : ScaledCount(Base);
}

// Mostly texts of the weighted alphabet, a quarter of them woven from a few recurring tokens.
std::string Generate(Rng& R, Flavor F) {
  return R.Chance(1, 4) ? GenerateRepetitiveText(R, F) : GenerateSizedText(R, F);
}

// Reports one mismatch with everything needed to replay it.
void Report(MismatchBudget& Budget, const char* Function, std::uint64_t Seed,
            const std::string& Inputs, const ::testing::AssertionResult& Result) {
  ADD_FAILURE() << Function << " differs; replay with KARVOLIN_DIFF_SEED=" << Seed << "\n"
                << Inputs << Result.message();
  Budget.Spend();
}

void CompareText(MismatchBudget& Budget, const char* Function, std::uint64_t Seed,
                 const std::string& Inputs, const std::string& Fast, const std::string& Reference) {
  if (auto Same = SameBytes(Fast, Reference); !Same) {
    Report(Budget, Function, Seed, Inputs, Same);
  }
}

void ComparePos(MismatchBudget& Budget, const char* Function, std::uint64_t Seed,
                const std::string& Inputs, BytePos Fast, BytePos Reference) {
  if (Fast != Reference) {
    Report(Budget, Function, Seed, Inputs,
           ::testing::AssertionFailure() << "fast " << Fast << ", reference " << Reference);
  }
}

using Named = std::initializer_list<std::pair<const char*, std::string>>;

// The inputs of one case: byte strings in hex, then plain values as they are.
std::string Describe(Named Bytes, Named Values = {}) {
  std::ostringstream out;
  for (const auto& [Name, Value] : Bytes) out << "  " << Name << ": " << Hex(Value) << "\n";
  for (const auto& [Name, Value] : Values) out << "  " << Name << ": " << Value << "\n";
  return out.str();
}

TEST(DifferentialTest, FindFamily) {
  MismatchBudget Budget;
  for (int i = 0; i < Cases(30000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(1, i);
    Rng R(Seed);
    const Flavor F = R.Chance(1, 4) ? Flavor::Dense : Flavor::Search;
    const std::string Text = Generate(R, F);
    const std::string Pattern = R.Chance(1, 50) ? "" : GeneratePattern(R, F, Text);
    const BytePos Start = R.Between(-2, Len(Text) + 3);
    const std::string Inputs =
        Describe({{"text", Text}, {"pattern", Pattern}}, {{"start", std::to_string(Start)}});
    ComparePos(Budget, "FindExact", Seed, Inputs,
               FindExact(Text.data(), Pattern.data(), Len(Text), Len(Pattern), Start),
               ref::FindExact(Text.data(), Pattern.data(), Len(Text), Len(Pattern), Start));
    ComparePos(Budget, "FindNoCase", Seed, Inputs,
               FindNoCase(Text.data(), Pattern.data(), Len(Text), Len(Pattern), Start),
               ref::FindNoCase(Text.data(), Pattern.data(), Len(Text), Len(Pattern), Start));
    ComparePos(Budget, "FindNoCaseFrom", Seed, Inputs, FindNoCaseFrom(Text, Pattern, Start),
               ref::FindNoCaseFrom(Text, Pattern, Start));
  }
}

TEST(DifferentialTest, ReplaceAll) {
  MismatchBudget Budget;
  for (int i = 0; i < Cases(15000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(2, i);
    Rng R(Seed);
    const Flavor F = R.Chance(1, 4) ? Flavor::Dense : Flavor::Search;
    const std::string Source = Generate(R, F);
    std::string Find;
    std::string With;
    switch (R.Below(5)) {
      case 0:  // the collapse of double line breaks
        Find = "\r\n\r\n";
        With = "\r\n";
        break;
      case 1:  // a deletion
        Find = GeneratePattern(R, F, Source);
        break;
      case 2:  // a replacement longer than what it replaces, holding it
        Find = GeneratePattern(R, F, Source);
        With = Find + GenerateToken(R, F);
        break;
      default:
        Find = R.Chance(1, 50) ? "" : GeneratePattern(R, F, Source);
        With = GenerateText(R, F, static_cast<int>(R.Between(0, 2)));
        break;
    }
    const bool CaseSensitive = R.Chance(1, 2);
    const std::string Inputs = Describe({{"find", Find}, {"with", With}, {"source", Source}},
                                        {{"case-sensitive", CaseSensitive ? "true" : "false"}});
    CompareText(Budget, "ReplaceAll", Seed, Inputs, ReplaceAll(Find, With, Source, CaseSensitive),
                ref::ReplaceAll(Find, With, Source, CaseSensitive));
  }
}

TEST(DifferentialTest, DeleteBetween) {
  const std::vector<std::pair<std::string, std::string>> PageMarkers{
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
  const std::vector<BytePos> Limits{0, 0, 0, 1, 2, 3, 5, 10, 30, 200, 300, 1000, -1, -300};
  MismatchBudget Budget;
  for (int i = 0; i < Cases(15000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(3, i);
    Rng R(Seed);
    // Dense texts with markers cut from them: stretches kept by the limit make the end marker
    // searches restart inside runs of two-byte characters at either alignment.
    const Flavor F = R.Chance(1, 4) ? Flavor::Dense : Flavor::Markup;
    const std::string Text = Generate(R, F);
    std::string StartMark;
    std::string EndMark;
    if (F == Flavor::Markup && R.Chance(1, 2)) {
      std::tie(StartMark, EndMark) = R.Pick(PageMarkers);
    } else {
      StartMark = R.Chance(1, 60) ? "" : GeneratePattern(R, F, Text);
      EndMark = R.Chance(1, 60) ? "" : GeneratePattern(R, F, Text);
    }
    const BytePos MaxLen = R.Chance(1, 5) ? R.Between(0, 60) : R.Pick(Limits);
    const std::string Inputs =
        Describe({{"start mark", StartMark}, {"end mark", EndMark}, {"text", Text}},
                 {{"limit", std::to_string(MaxLen)}});
    CompareText(Budget, "DeleteBetween", Seed, Inputs,
                DeleteBetween(StartMark, EndMark, Text, MaxLen),
                ref::DeleteBetween(StartMark, EndMark, Text, MaxLen));
  }
}

TEST(DifferentialTest, TrimLineEdge) {
  const std::vector<std::string>& Edges = ref::ProgramLineEdgeStrings();
  MismatchBudget Budget;
  for (int i = 0; i < Cases(15000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(4, i);
    Rng R(Seed);
    const Flavor F = R.Chance(1, 5) ? Flavor::Dense : Flavor::CleanUp;
    const std::string Text = Generate(R, F);
    std::string Str;
    switch (R.Below(4)) {
      case 0:
      case 1:
        Str = R.Pick(Edges);
        break;
      case 2:
        Str = GenerateToken(R, F);
        break;
      default:
        Str = R.Chance(1, 30) ? "" : GeneratePattern(R, F, Text);
        break;
    }
    const int Mode =
        R.Chance(1, 40) ? static_cast<int>(R.Between(-1, 3)) : static_cast<int>(R.Below(2));
    const std::string Inputs =
        Describe({{"str", Str}, {"text", Text}}, {{"mode", std::to_string(Mode)}});
    CompareText(Budget, "TrimLineEdge", Seed, Inputs, TrimLineEdge(Str, Text, Mode),
                ref::TrimLineEdge(Str, Text, Mode));
  }
}

TEST(DifferentialTest, ExtractDirPart) {
  MismatchBudget Budget;
  for (int i = 0; i < Cases(3000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(5, i);
    Rng R(Seed);
    std::string Path;
    const auto Parts = R.Between(0, 5);
    for (long long p = 0; p < Parts; ++p) {
      if (R.Chance(2, 3)) Path += '/';
      Path += GenerateText(R, Flavor::Search, static_cast<int>(R.Between(0, 3)));
    }
    CompareText(Budget, "ExtractDirPart", Seed, Describe({{"path", Path}}), ExtractDirPart(Path),
                ref::ExtractDirPart(Path));
  }
}

TEST(DifferentialTest, HtmlToText) {
  const std::vector<std::string> Options{"", "[Link]", "[DelLnSP][Link]"};
  MismatchBudget Budget;
  for (int i = 0; i < Cases(4000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(6, i);
    Rng R(Seed);
    const std::string Text = GenerateSizedText(R, Flavor::Markup);
    for (const std::string& Tokens : Options) {
      const std::string Inputs = Describe({{"text", Text}, {"options", Tokens}});
      const std::string Expected = ref::HtmlToText(Text, Tokens);
      CompareText(Budget, "HtmlToText", Seed, Inputs, HtmlToText(Text, Tokens), Expected);
      // The form that takes the page's buffer over works in it: the same bytes must come out.
      CompareText(Budget, "HtmlToText (buffer taken over)", Seed, Inputs,
                  HtmlToText(std::string(Text), Tokens), Expected);
    }
  }
}

TEST(DifferentialTest, DeleteUselessInfo) {
  const std::vector<std::string> Options{"", "[DelLnSP]", "[DelAllSP]", "[DelLnSP][DelAllSP]",
                                         "[DelLnSP][Link]"};
  MismatchBudget Budget;
  for (int i = 0; i < Cases(3000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(7, i);
    Rng R(Seed);
    const std::string Text = GenerateSizedText(R, Flavor::CleanUp);
    for (const std::string& Tokens : Options) {
      const std::string Inputs = Describe({{"text", Text}, {"options", Tokens}});
      CompareText(Budget, "DeleteUselessInfo", Seed, Inputs, DeleteUselessInfo(Text, Tokens),
                  ref::DeleteUselessInfo(Text, Tokens));
    }
  }
}

// A list of marks whose entries are often of the wrong length, and sometimes line-break bytes.
std::vector<std::string> RandomMarks(Rng& R) {
  std::vector<std::string> Marks;
  const auto n = R.Between(0, 5);
  for (long long i = 0; i < n; ++i) {
    switch (R.Below(4)) {
      case 0:
        Marks.push_back(std::string(1, static_cast<char>(R.Between(0x21, 0x7E))));
        break;
      case 1:
        Marks.push_back(GenerateToken(R, Flavor::Paragraphs).substr(0, 2));
        break;
      case 2:  // entries that can only match the first bytes of a text that opens with a break
        switch (R.Below(3)) {
          case 0:
            Marks.push_back("\r");
            break;
          case 1:
            Marks.push_back("\r\n");
            break;
          default:
            Marks.push_back(GenerateToken(R, Flavor::Paragraphs).substr(0, 1) + "\r");
            break;
        }
        break;
      default:
        Marks.push_back(GenerateToken(R, Flavor::Paragraphs).substr(0, 3));
        break;
    }
  }
  return Marks;
}

TEST(DifferentialTest, SmartParagraphs) {
  MismatchBudget Budget;
  for (int i = 0; i < Cases(10000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(8, i);
    Rng R(Seed);
    const std::string Text = Generate(R, R.Chance(1, 5) ? Flavor::Dense : Flavor::Paragraphs);
    std::vector<std::string> Wide;
    std::vector<std::string> Narrow;
    switch (R.Below(4)) {
      case 0:
      case 1:
        Wide = ProgramWideMarks();
        Narrow = ProgramNarrowMarks();
        break;
      case 2:  // empty lists: no length rule without wide marks
        if (R.Chance(1, 2)) Wide = ProgramWideMarks();
        if (R.Chance(1, 2)) Narrow = ProgramNarrowMarks();
        break;
      default:
        Wide = RandomMarks(R);
        Narrow = RandomMarks(R);
        break;
    }
    int Min = static_cast<int>(R.Between(0, 100));
    if (R.Chance(1, 8)) Min = static_cast<int>(R.Between(-5, 1));
    std::ostringstream MarkList;
    for (const auto& m : Wide) MarkList << '[' << Hex(m) << ']';
    MarkList << " / ";
    for (const auto& m : Narrow) MarkList << '[' << Hex(m) << ']';
    const std::string Inputs =
        Describe({{"text", Text}}, {{"marks", MarkList.str()}, {"minimum", std::to_string(Min)}});
    CompareText(Budget, "SmartParagraphs", Seed, Inputs, SmartParagraphs(Text, Wide, Narrow, Min),
                ref::SmartParagraphs(Text, Wide, Narrow, Min));
  }
}

// The conversions one after the other, as the formatting pass chains them.
TEST(DifferentialTest, Pipeline) {
  MismatchBudget Budget;
  for (int i = 0; i < Cases(2000) && !Budget.Exhausted(); ++i) {
    const std::uint64_t Seed = CaseSeed(9, i);
    Rng R(Seed);
    const std::string Page = GenerateSizedText(R, Flavor::Markup);
    const std::string Tokens = R.Chance(1, 2) ? "[DelLnSP][Link]" : "[DelAllSP]";
    const std::string Inputs = Describe({{"page", Page}, {"options", Tokens}});
    const std::string Fast =
        SmartParagraphs(DeleteUselessInfo(HtmlToText(Page, Tokens), Tokens), ProgramWideMarks(),
                        ProgramNarrowMarks(), kProgramMinParagraphBytes);
    const std::string Reference =
        ref::SmartParagraphs(ref::DeleteUselessInfo(ref::HtmlToText(Page, Tokens), Tokens),
                             ProgramWideMarks(), ProgramNarrowMarks(), kProgramMinParagraphBytes);
    CompareText(Budget, "HtmlToText+DeleteUselessInfo+SmartParagraphs", Seed, Inputs, Fast,
                Reference);
  }
}

}  // namespace
}  // namespace karvolin::testing
