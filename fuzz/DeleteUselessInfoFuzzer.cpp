// DeleteUselessInfo: fast engine against the reference, under every mix of the two tokens.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCompare.h"
#include "engine/DeleteUselessInfo.h"
#include "reference/Reference.h"

// Draws three flags from the end of the input, joins the chosen tokens in a fixed order, and
// aborts if the two engines differ on the bytes that remain.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  std::string Options;
  if (In.ConsumeBool()) Options += "[DelLnSP]";
  if (In.ConsumeBool()) Options += "[Link]";
  if (In.ConsumeBool()) Options += "[DelAllSP]";
  // An empty input still runs: the provider then gives false flags and an empty text.
  const std::string Text = In.ConsumeRemainingBytesAsString();
  karvolin::fuzzing::CheckSame("DeleteUselessInfo", karvolin::DeleteUselessInfo(Text, Options),
                               karvolin::reference::DeleteUselessInfo(Text, Options));
  return 0;
}
