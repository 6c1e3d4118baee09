// ReplaceAll and the searches under it: fast engine against the reference, with patterns,
// replacements, case flags and start positions (also below 1 and past the end) from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCompare.h"
#include "reference/Reference.h"

// Cuts one input into pattern, replacement, flag, start and text, then compares the three searches
// and the replacement in turn; the first difference aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  namespace ref = karvolin::reference;
  using karvolin::BytePos;
  using karvolin::fuzzing::CheckSame;
  FuzzedDataProvider In(Data, Size);
  // Taken from the front, up to 8 characters; a backslash before any other byte ends the string
  // early, so "ab\ncd" as raw characters gives "ab" and leaves "cd". Either string may be empty.
  const std::string Find = In.ConsumeRandomLengthString(8);
  const std::string With = In.ConsumeRandomLengthString(8);
  const bool CaseSensitive = In.ConsumeBool();
  // The text has at most 4096 bytes, so 4100 is past the end of even the longest.
  const BytePos Start = In.ConsumeIntegralInRange<BytePos>(-3, 4100);
  const std::string Text = In.ConsumeRemainingBytesAsString();
  const auto TL = static_cast<BytePos>(Text.size());
  const auto FL = static_cast<BytePos>(Find.size());

  CheckSame("FindNoCaseFrom", karvolin::FindNoCaseFrom(Text, Find, Start),
            ref::FindNoCaseFrom(Text, Find, Start));
  CheckSame("FindExact", karvolin::FindExact(Text.data(), Find.data(), TL, FL, Start),
            ref::FindExact(Text.data(), Find.data(), TL, FL, Start));
  CheckSame("FindNoCase", karvolin::FindNoCase(Text.data(), Find.data(), TL, FL, Start),
            ref::FindNoCase(Text.data(), Find.data(), TL, FL, Start));
  // Comes last, so that a differing search is reported under its own name first.
  CheckSame("ReplaceAll", karvolin::ReplaceAll(Find, With, Text, CaseSensitive),
            ref::ReplaceAll(Find, With, Text, CaseSensitive));
  return 0;
}
