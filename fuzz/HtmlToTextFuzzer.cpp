// HtmlToText: fast engine against the reference, with each option string the run builds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCompare.h"
#include "engine/HtmlToText.h"
#include "reference/Reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  static const char* const kOptions[] = {"", "[Link]", "[DelLnSP][Link]", "[DelLnSP][link]"};
  const std::string Options = kOptions[In.ConsumeIntegralInRange<int>(0, 3)];
  const std::string Text = In.ConsumeRemainingBytesAsString();
  const std::string Expected = karvolin::reference::HtmlToText(Text, Options);
  karvolin::fuzzing::CheckSame("HtmlToText", karvolin::HtmlToText(Text, Options), Expected);
  // The form that works in the page's own buffer.
  karvolin::fuzzing::CheckSame("HtmlToText (buffer taken over)",
                               karvolin::HtmlToText(std::string(Text), Options), Expected);
  return 0;
}
