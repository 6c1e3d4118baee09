// Traditional and Simplified Chinese on fuzzed bytes: the conversion equals a naive reference
// that gives OpenCC every run of whole characters between the bytes it must not see, whole (the
// program cuts the text further, at the ASCII no phrase holds); the census counts no more than
// the Han characters; quote marks change only themselves, and either style read after the other
// is the same as read at once.
#include <fuzzer/FuzzedDataProvider.h>
#include <opencc/SimpleConverter.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "processing/run/ChineseScript.h"
#include "processing/text/Encoding.h"
#include "processing/text/Gb18030.h"

namespace {

using karvolin::fuzzing::Check;

// Every run of characters that iconv reads, given to OpenCC whole; every other byte kept.
std::string Reference(std::string_view Text, const opencc::SimpleConverter& Converter) {
  std::string Out;
  std::string Run;
  const auto Flush = [&] {
    if (!Run.empty()) Out += karvolin::Utf8ToGb18030(Converter.Convert(Run)).value();
    Run.clear();
  };
  for (const karvolin::Gb18030Char C : karvolin::Gb18030Characters(Text)) {
    const std::optional<std::string> Utf8 = C.whole && C.bytes != std::string_view("\0", 1)
                                                ? karvolin::Gb18030ToUtf8(C.bytes)
                                                : std::nullopt;
    if (Utf8) {
      Run += *Utf8;
    } else {
      Flush();
      Out += C.bytes;
    }
  }
  Flush();
  return Out;
}

const opencc::SimpleConverter& Converter(karvolin::ScriptConversion Conversion) {
  static const std::unique_ptr<opencc::SimpleConverter> Converters[] = {
      std::make_unique<opencc::SimpleConverter>(karvolin::OpenCcDataFolder() + "/t2s.json"),
      std::make_unique<opencc::SimpleConverter>(karvolin::OpenCcDataFolder() + "/s2twp.json"),
  };
  return *Converters[Conversion == karvolin::ScriptConversion::T2s ? 0 : 1];
}

bool IsQuoteMark(std::string_view Text, std::size_t I) {
  static constexpr std::string_view Trails = "\xB0\xB1\xAE\xAF\xB8\xB9\xBA\xBB";
  return I > 0 && Text[I - 1] == '\xA1' && Trails.find(Text[I]) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  const bool Simplified = In.ConsumeBool();
  const std::string Text = In.ConsumeRemainingBytesAsString();

  const karvolin::ScriptConversion Conversion =
      Simplified ? karvolin::ScriptConversion::S2twp : karvolin::ScriptConversion::T2s;
  const std::string Converted = karvolin::ConvertScript(Text, Conversion, 1);
  Check(Converted == Reference(Text, Converter(Conversion)),
        "the conversion is OpenCC's on each run of whole characters", Text);

  const karvolin::ScriptCensus Census = karvolin::CountScripts(Text);
  Check(Census.traditionalOnly + Census.simplifiedOnly <= Census.han,
        "the census counts within the Han characters", Text);

  std::string Corner = Text;
  (void)karvolin::ConvertQuotes(Corner, karvolin::QuoteStyle::Corner);
  std::string Curly = Text;
  (void)karvolin::ConvertQuotes(Curly, karvolin::QuoteStyle::Curly);
  Check(Corner.size() == Text.size() && Curly.size() == Text.size(),
        "quote marks keep the text's length", Text);
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Corner[I] != Text[I]) {
      Check(IsQuoteMark(Text, I) && IsQuoteMark(Corner, I), "only quote marks change", Text);
    }
  }
  std::string CornerAgain = Curly;
  (void)karvolin::ConvertQuotes(CornerAgain, karvolin::QuoteStyle::Corner);
  Check(CornerAgain == Corner, "corner after curly is corner at once", Text);
  std::string CurlyAgain = Corner;
  (void)karvolin::ConvertQuotes(CurlyAgain, karvolin::QuoteStyle::Curly);
  Check(CurlyAgain == Curly, "curly after corner is curly at once", Text);
  return 0;
}
