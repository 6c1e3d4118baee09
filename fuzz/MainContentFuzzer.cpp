// MainContent: main-content extraction of a fuzzed page comes back (no crash, no exhausted stack)
// with a text the program can hold: valid GB18030, one non-empty line per CR LF, no more kept
// than the page shows, and the same answer every time.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "processing/extract/MainContent.h"
#include "processing/text/Encoding.h"

namespace {

using karvolin::fuzzing::Check;

bool LinesAreWhole(const std::string& Text) {
  std::size_t Start = 0;
  while (Start < Text.size()) {
    const std::size_t End = Text.find("\r\n", Start);
    if (End == std::string::npos || End == Start) return false;
    if (Text.find_first_of("\r\n", Start) != End) return false;
    Start = End + 2;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  const std::string Page(reinterpret_cast<const char*>(Data), Size);
  const karvolin::MainContent Content = karvolin::ExtractMainContent(Page);
  Check(Content.keptCharacters <= Content.pageCharacters, "no more kept than the page shows", Page);
  if (Content.found) {
    Check(!Content.text.empty(), "found content is not empty", Page);
    Check(LinesAreWhole(Content.text), "every line is whole and ends in CR LF", Page);
    Check(karvolin::Gb18030ToUtf8(Content.text).has_value(), "the text is valid GB18030", Page);
  } else {
    Check(Content.text.empty(), "no content, no text", Page);
  }
  Check(karvolin::Gb18030ToUtf8(Content.author).has_value() &&
            karvolin::Gb18030ToUtf8(Content.date).has_value(),
        "the byline is valid GB18030", Page);
  const karvolin::MainContent Again = karvolin::ExtractMainContent(Page);
  Check(Again.text == Content.text && Again.author == Content.author && Again.date == Content.date,
        "the same page gives the same content", Page);
  return 0;
}
