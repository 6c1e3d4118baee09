// DeleteBetween: fast engine against the reference, with the page conversion's marker pairs
// and limits or with markers and limits drawn from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "FuzzCompare.h"
#include "engine/MarkedRanges.h"
#include "reference/Reference.h"

// The flags and numbers are taken from the end of the data and strings from its front, so with a
// listed pair the text starts at the input's first byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  static const std::pair<const char*, const char*> kPairs[] = {{"<script", "</script>"},
                                                               {"onClick=\"", "\""},
                                                               {"\"javascript:", "\""},
                                                               {"<form", "</form>"},
                                                               {"<input type=\"checkbox\"", "<br>"},
                                                               {"<a", "</a>"},
                                                               {"<", ">"}};
  std::string StartMark;
  std::string EndMark;
  if (In.ConsumeBool()) {
    // The range is inclusive, hence the minus 1: seven pairs give indexes 0 to 6.
    const auto& Pair = kPairs[In.ConsumeIntegralInRange<std::size_t>(0, std::size(kPairs) - 1)];
    StartMark = Pair.first;
    EndMark = Pair.second;
  } else {
    // Up to 8 bytes each; either marker may come out empty, and both may be the same.
    StartMark = In.ConsumeRandomLengthString(8);
    EndMark = In.ConsumeRandomLengthString(8);
  }
  static const karvolin::BytePos kLimits[] = {0, 200, 300, 1000};
  // The drawn range takes in negative limits and zero besides small positive ones, so that the two
  // implementations must agree on those too.
  const karvolin::BytePos MaxLen =
      In.ConsumeBool() ? kLimits[In.ConsumeIntegralInRange<std::size_t>(0, std::size(kLimits) - 1)]
                       : In.ConsumeIntegralInRange<karvolin::BytePos>(-3, 64);
  // Has to come last, since it uses up all the data that is left.
  const std::string Text = In.ConsumeRemainingBytesAsString();
  // The reference defines the expected result: both get the same four arguments, and their outputs
  // are compared.
  karvolin::fuzzing::CheckSame(
      "DeleteBetween", karvolin::DeleteBetween(StartMark, EndMark, Text, MaxLen),
      karvolin::reference::DeleteBetween(StartMark, EndMark, Text, MaxLen));
  return 0;
}
