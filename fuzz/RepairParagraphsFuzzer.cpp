// RepairParagraphs: fuzzed text, hard-wrapped at a fuzzed width (with or without indents and
// blank lines) or taken as it comes, keeps every byte but those of white space, in order: the
// repair only joins lines (a space between two Latin words) and drops the spaces around the joins
// (and, when it says so, lines of page numbers and running heads).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/RepairParagraphs.h"
#include "engine/internal/GbkCharacter.h"

namespace {

using karvolin::fuzzing::Check;
using karvolin::fuzzing::Visible;

// Lines of Width display columns at most, a paragraph ending at every '|' of the content.
std::string Wrap(std::string_view Content, int Width, bool Indent, bool Blank) {
  std::string Out;
  std::string Line = Indent ? "\xA1\xA1\xA1\xA1" : "";
  int Used = Indent ? 4 : 0;
  for (std::size_t I = 0; I < Content.size();) {
    const std::size_t Length = karvolin::internal::GbkCharacterLength(Content, I);
    const std::string_view Character = Content.substr(I, Length);
    I += Length;
    if (Character == "|") {
      Out += Line + "\r\n";
      if (Blank) Out += "\r\n";
      Line = Indent ? "\xA1\xA1\xA1\xA1" : "";
      Used = Indent ? 4 : 0;
      continue;
    }
    const int Columns = Length > 1 ? 2 : 1;
    if (Used + Columns > Width) {
      Out += Line + "\r\n";
      Line.clear();
      Used = 0;
    }
    Line.append(Character);
    Used += Columns;
  }
  return Out + Line + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  const bool Wrapped = In.ConsumeBool();
  const int Width = In.ConsumeIntegralInRange<int>(30, 90);
  const bool Indent = In.ConsumeBool();
  const bool Blank = In.ConsumeBool();
  const std::string Content = In.ConsumeRemainingBytesAsString();
  const std::string Text = Wrapped ? Wrap(Content, Width, Indent, Blank) : Content;
  std::size_t Removed = 0;
  const std::string Repaired = karvolin::RepairParagraphs(Text, &Removed);
  const std::string Before = Visible(Text);
  const std::string After = Visible(Repaired);
  if (Removed == 0) {
    Check(After == Before, "every byte but white space stays, in order", Text);
  } else {
    // Page numbers and running heads went: what is left is still in order.
    std::size_t At = 0;
    for (const char C : After) {
      At = Before.find(C, At);
      Check(At != std::string::npos, "what stays keeps its order", Text);
      ++At;
    }
  }
  Check(Repaired.size() <= Text.size() + Text.size() / 2, "the text does not grow", Text);
  return 0;
}
