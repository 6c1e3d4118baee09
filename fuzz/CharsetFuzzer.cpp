// Charset: detection, decoding to GB18030 and the output encoding of a file's fuzzed bytes, and
// the conversion tables against iconv.
// Detection gives the same answer every time and only names the program reads; GBK and
// GB18030 come out byte for byte; a conversion gives valid GB18030 and loses nothing of valid
// input; the written result is what the format asks for.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/Iconv.h"
#include "processing/text/MetaPrescan.h"
#include "processing/text/OutputEncoding.h"
#include "processing/text/Transcode.h"
#include "processing/text/Utf8.h"

namespace {

using karvolin::fuzzing::Check;

// What a run can be told to read files as: detection, the charsets detection answers, and some
// only a user names (stateful ones among them, whose end the conversion has to flush).
const char* const kChoices[] = {"auto",     "GBK",      "GB18030", "GB2312",      "UTF-8",
                                "UTF-16LE", "UTF-16BE", "UTF-16",  "BIG5",        "UTF-32",
                                "UTF-7",    "EUC-KR",   "UTF8",    "ISO-2022-CN", "SHIFT_JIS"};
constexpr unsigned kChoiceCount = sizeof kChoices / sizeof kChoices[0];

bool IsDetectedName(std::string_view name) {
  return name == "GBK" || name == "GB18030" || name == "UTF-8" || name == "UTF-16LE" ||
         name == "UTF-16BE" || name == "BIG5" || name == "BIG5-HKSCS";
}

// glibc's own verdict: the bytes read strictly as the charset, as code points. (Not as UTF-8:
// glibc copies UTF-8 to UTF-8 without looking at it.)
std::optional<std::string> StrictUtf32(std::string_view bytes, const char* charset) {
  karvolin::Iconv cd("UTF-32LE", charset);
  return cd.Convert(bytes);
}

// Every CR LF as LF, found by search rather than by the product's one-pass copy.
std::string CrLfToLf(std::string_view text) {
  std::string out;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find("\r\n", from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out += '\n';
    from = at + 2;
  }
  out.append(text.substr(from));
  return out;
}

void CheckDetection(const std::string& bytes, bool webPage, const karvolin::Charset& charset) {
  using karvolin::CharsetSource;
  Check(charset == karvolin::DetectCharset(bytes, webPage), "detection is stable", bytes);
  Check(IsDetectedName(charset.name), "detection names a charset the program reads", bytes);
  Check((charset.source == CharsetSource::Bom) == (charset.bomLength > 0) &&
            charset.bomLength <= bytes.size(),
        "only a byte-order mark has a length");
  Check(charset.source != CharsetSource::Meta ||
            (webPage && charset.name == karvolin::DeclaredCharset(bytes)),
        "a <meta> answer is the page's declaration");
  // UTF-8 without a BOM: a declaration holds unless bad sequences outnumber valid ones (and
  // are more than 2); undeclared bytes need none bad, or at least 16 valid sequences and no
  // more bad ones than the greater of 2 and one for every 8 valid.
  const karvolin::Utf8Census census = karvolin::CountUtf8(bytes);
  Check(charset.name != "UTF-8" || charset.source != CharsetSource::Meta ||
            census.bad <= std::max<std::size_t>(2, census.multiByte),
        "declared UTF-8 only within the bound", bytes);
  Check(
      charset.name != "UTF-8" || charset.source != CharsetSource::Content || census.bad == 0 ||
          (census.multiByte >= 16 && census.bad <= std::max<std::size_t>(2, census.multiByte / 8)),
      "UTF-8 from the content only within the bound", bytes);
  // A Big5 guess on bytes that are not Big5 would turn a GBK file into replacement characters;
  // only a declaration can name Big5 for bytes that are not all Big5.
  Check(charset.name != "BIG5" || charset.source == CharsetSource::Meta ||
            StrictUtf32(bytes, "BIG5").has_value(),
        "a Big5 guess only for valid Big5", bytes);
  // UTF-16 without a BOM is told by its NULs, which no other text has.
  Check(!charset.name.starts_with("UTF-16") || charset.source == CharsetSource::Bom ||
            bytes.find('\0') != std::string::npos,
        "UTF-16 without a BOM only with NULs", bytes);
}

// The code points in Utf32 as a conversion to GB18030 keeps them: glibc has no GB18030 code for a
// few private-use ones (U+E78D..U+E796 and others whose codes GB18030-2005 gave to standard
// characters), and these become U+FFFD like invalid bytes. Counts them in *unmapped.
std::string ThroughGb18030(const std::string& utf32, std::size_t* unmapped) {
  karvolin::Iconv toGb18030("GB18030", "UTF-32LE");
  *unmapped = 0;
  if (toGb18030.Convert(utf32)) return utf32;
  static const std::string Replacement("\xFD\xFF\x00\x00", 4);
  std::string kept;
  for (std::size_t i = 0; i + 4 <= utf32.size(); i += 4) {
    const std::string_view codePoint = std::string_view(utf32).substr(i, 4);
    if (toGb18030.Convert(codePoint)) {
      kept.append(codePoint);
    } else {
      kept.append(Replacement);
      ++*unmapped;
    }
  }
  return kept;
}

void CheckDecoded(const std::string& bytes, const karvolin::DecodedText& decoded) {
  if (decoded.charset.PassesThrough()) {
    Check(decoded.text == bytes && decoded.replaced == 0, "GBK and GB18030 pass byte for byte",
          bytes);
    return;
  }
  const std::optional<std::string> asUtf32 = StrictUtf32(decoded.text, "GB18030");
  Check(asUtf32.has_value() && karvolin::Gb18030ToUtf8(decoded.text).has_value(),
        "converted text is valid GB18030", decoded.text);
  const std::string_view content = std::string_view(bytes).substr(decoded.charset.bomLength);
  const std::optional<std::string> strict = StrictUtf32(content, decoded.charset.name.c_str());
  if (!strict) {
    Check(decoded.replaced > 0, "invalid bytes are replaced and counted", bytes);
    return;
  }
  std::size_t unmapped = 0;
  const std::string expected = ThroughGb18030(*strict, &unmapped);
  Check(decoded.replaced == unmapped, "valid bytes are replaced only where GB18030 lacks a code",
        bytes);
  Check(*asUtf32 == expected, "valid input converts without loss", bytes);
}

void CheckEncoded(const std::string& text, const karvolin::OutputFormat& format) {
  const karvolin::EncodedText encoded = karvolin::EncodeOutput(text, format);
  const std::string lines = format.lineEnds == karvolin::LineEnds::Lf ? CrLfToLf(text) : text;
  if (format.charset == karvolin::OutputCharset::Gb18030) {
    Check(encoded.bytes == lines && encoded.replaced == 0, "GB18030 output is the text", text);
    return;
  }
  Check(karvolin::CheckUtf8(encoded.bytes).valid, "UTF-8 output is valid UTF-8", text);
  const std::optional<std::string> utf8 = karvolin::Gb18030ToUtf8(lines);
  Check(utf8.has_value() == (encoded.replaced == 0), "replacements exactly for invalid bytes",
        text);
  Check(!utf8 || *utf8 == encoded.bytes, "valid text is written without loss", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  // The options come from the end, so that a page's own bytes are its text.
  const auto Options = In.ConsumeIntegral<std::uint16_t>();
  const bool WebPage = (Options & 1U) != 0;
  const char* const ChoiceName = kChoices[(Options >> 1U) % kChoiceCount];
  karvolin::OutputFormat Format;
  Format.charset =
      (Options & 0x100U) != 0 ? karvolin::OutputCharset::Utf8 : karvolin::OutputCharset::Gb18030;
  Format.lineEnds = (Options & 0x200U) != 0 ? karvolin::LineEnds::Lf : karvolin::LineEnds::CrLf;
  const std::string Bytes = In.ConsumeRemainingBytesAsString();

  Check(karvolin::CheckUtf8(Bytes).valid == StrictUtf32(Bytes, "UTF-8").has_value(),
        "the UTF-8 check agrees with iconv", Bytes);
  const karvolin::Utf8Census Census = karvolin::CountUtf8(Bytes);
  const karvolin::Utf8Check Valid = karvolin::CheckUtf8(Bytes);
  Check((Census.bad == 0) == Valid.valid &&
            (!Valid.valid || Census.multiByte == Valid.multiByteSequences),
        "the UTF-8 count agrees with the check", Bytes);
  const karvolin::Charset Detected = karvolin::DetectCharset(Bytes, WebPage);
  CheckDetection(Bytes, WebPage, Detected);
  // The tables convert as iconv does, and refuse exactly what iconv refuses.
  {
    karvolin::Iconv ToGb18030("GB18030", "UTF-8");
    karvolin::Iconv ToUtf8("UTF-8", "GB18030");
    Check(karvolin::TableUtf8ToGb18030(Bytes) == ToGb18030.Convert(Bytes),
          "UTF-8 to GB18030 by table is iconv's", Bytes);
    Check(karvolin::TableGb18030ToUtf8(Bytes) == ToUtf8.Convert(Bytes),
          "GB18030 to UTF-8 by table is iconv's", Bytes);
  }

  // A name this system's iconv lacks is refused before any file is read.
  const karvolin::InputCharsetChoice Choice =
      karvolin::ParseInputCharset(ChoiceName).value_or(karvolin::InputCharsetChoice{});
  const karvolin::DecodedText Decoded = karvolin::DecodeText(Bytes, WebPage, Choice);
  Check(!Choice.Detects() || Decoded.charset == Detected, "decoding uses the detected charset");
  CheckDecoded(Bytes, Decoded);
  // Each bad sequence the count finds is one U+FFFD of the conversion.
  if (Decoded.charset.name == "UTF-8" && Decoded.charset.bomLength == 0) {
    Check(Decoded.replaced == Census.bad, "the UTF-8 count is the conversion's", Bytes);
  }
  CheckEncoded(Decoded.text, Format);
  return 0;
}
