// SmartParagraphs: fast engine against the reference, with the program's lists or with lists
// drawn from the input (entries of any length, empty lists), and minimums around 0..100.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCompare.h"
#include "engine/SmartParagraphs.h"
#include "reference/ProgramMarks.h"
#include "reference/Reference.h"

namespace {

std::vector<std::string> DrawMarks(FuzzedDataProvider& In) {
  std::vector<std::string> Marks;
  const int Count = In.ConsumeIntegralInRange<int>(0, 4);
  for (int i = 0; i < Count; ++i) Marks.push_back(In.ConsumeRandomLengthString(3));
  return Marks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  std::vector<std::string> Wide;
  std::vector<std::string> Narrow;
  if (In.ConsumeBool()) {
    Wide = karvolin::reference::ProgramWideMarks();
    Narrow = karvolin::reference::ProgramNarrowMarks();
  } else {
    Wide = DrawMarks(In);
    Narrow = DrawMarks(In);
  }
  const int Min = In.ConsumeIntegralInRange<int>(-5, 105);
  const std::string Text = In.ConsumeRemainingBytesAsString();
  karvolin::fuzzing::CheckSame("SmartParagraphs",
                               karvolin::SmartParagraphs(Text, Wide, Narrow, Min),
                               karvolin::reference::SmartParagraphs(Text, Wide, Narrow, Min));
  return 0;
}
