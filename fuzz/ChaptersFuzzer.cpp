// Chapter headings: on fuzzed text (a '|' makes a line break, so that lines are cheap to make),
// every heading found is a line of the text at the line and offset it names; the paragraph
// repair keeps each heading's line whole and tells where it went; and the layout around the
// headings keeps every byte but those of white space, in order, with each heading where it says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Chapters.h"
#include "engine/RepairParagraphs.h"
#include "processing/run/FormatText.h"

namespace {

using karvolin::fuzzing::Check;
using karvolin::fuzzing::Visible;

// Line Index of Text (0-based, without its break), or nothing when the text has fewer lines.
bool LineOf(std::string_view Text, std::size_t Index, std::size_t& Start, std::string_view& Line) {
  Start = 0;
  for (std::size_t K = 0; K < Index; ++K) {
    const std::size_t End = Text.find("\r\n", Start);
    if (End == std::string_view::npos) return false;
    Start = End + 2;
  }
  if (Start >= Text.size()) return false;
  const std::size_t End = Text.find("\r\n", Start);
  Line = Text.substr(Start, End == std::string_view::npos ? std::string_view::npos : End - Start);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  const bool Bars = In.ConsumeBool();
  std::string Text;
  for (const char C : In.ConsumeRemainingBytesAsString()) {
    if (Bars && C == '|') {
      Text += "\r\n";
    } else {
      Text += C;
    }
  }

  std::vector<karvolin::ChapterHeading> Headings = karvolin::FindChapterHeadings(Text);
  for (std::size_t K = 0; K < Headings.size(); ++K) {
    const karvolin::ChapterHeading& Heading = Headings[K];
    Check(K == 0 || Heading.line > Headings[K - 1].line, "headings come in order of lines", Text);
    std::size_t Start = 0;
    std::string_view Line;
    Check(LineOf(Text, Heading.line, Start, Line), "a heading is on a line of the text", Text);
    Check(Start == Heading.offset, "a heading's offset is its line's start", Text);
    Check(!Heading.title.empty() && Line.find(Heading.title) != std::string_view::npos,
          "a heading's title is its line's text", Text);
  }

  // The repair keeps a heading's line as it is, and says where.
  std::vector<karvolin::ChapterHeading> Kept = Headings;
  std::size_t Removed = 0;
  const std::string Repaired = karvolin::RepairParagraphs(Text, &Removed, nullptr, &Kept);
  Check(Kept.size() == Headings.size() || Removed > 0, "only a page leftover goes", Text);
  for (std::size_t K = 0; K < Kept.size(); ++K) {
    std::size_t After = 0;
    std::string_view Line;
    Check(LineOf(Repaired, Kept[K].line, After, Line) && After == Kept[K].offset &&
              Visible(Line) == Visible(Kept[K].title),
          "the repair keeps a heading's line whole, where it says", Text);
    if (Removed == 0) {
      std::size_t Before = 0;
      std::string_view Original;
      Check(LineOf(Text, Headings[K].line, Before, Original) && Original == Line,
            "the repair keeps a heading's line as written", Text);
    }
    Check(K == 0 || Kept[K].line > Kept[K - 1].line, "the repair keeps the headings in order",
          Text);
  }

  // Laid out with no formatting: only white space changes, and each heading is where it says.
  const std::string Laid = karvolin::LayOutChapters(
      Text, Headings, [](std::string_view Piece) { return std::string(Piece); }, "\r\n");
  Check(Visible(Laid) == Visible(Text), "the layout keeps every byte but white space", Text);
  for (const karvolin::ChapterHeading& Heading : Headings) {
    std::size_t Start = 0;
    std::string_view Line;
    Check(
        LineOf(Laid, Heading.line, Start, Line) && Start == Heading.offset && Line == Heading.title,
        "a laid-out heading is a line of its own where it says", Text);
  }
  return 0;
}
