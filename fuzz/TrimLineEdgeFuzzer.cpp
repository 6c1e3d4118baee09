// TrimLineEdge: fast engine against the reference, with the clean-up's strings or strings
// drawn from the input, in both modes (and now and then another mode).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "FuzzCompare.h"
#include "engine/LineEdge.h"
#include "reference/ProgramMarks.h"
#include "reference/Reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  const std::vector<std::string>& Edges = karvolin::reference::ProgramLineEdgeStrings();
  const std::string Str = In.ConsumeBool()
                              ? Edges[In.ConsumeIntegralInRange<std::size_t>(0, Edges.size() - 1)]
                              : In.ConsumeRandomLengthString(6);
  const int Mode = In.ConsumeIntegralInRange<int>(-1, 2);
  const std::string Text = In.ConsumeRemainingBytesAsString();
  karvolin::fuzzing::CheckSame("TrimLineEdge", karvolin::TrimLineEdge(Str, Text, Mode),
                               karvolin::reference::TrimLineEdge(Str, Text, Mode));
  return 0;
}
