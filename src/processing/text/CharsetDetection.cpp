// Detection of a file's charset: DetectCharset of Charset.h and the tests it is made of.
#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "processing/text/Ascii.h"
#include "processing/text/Charset.h"
#include "processing/text/Gb18030.h"
#include "processing/text/Iconv.h"
#include "processing/text/MetaPrescan.h"
#include "processing/text/Utf8.h"

namespace karvolin {
namespace {

// uchardet decides on a sample: its answer settles within a few kilobytes of Chinese text,
// and a whole large file would cost a second slow pass.
constexpr std::size_t UchardetSample = std::size_t{256} * 1024;

// A UTF-8 text below this many multi-byte sequences that is also valid GBK stays GBK: one
// GBK character is valid UTF-8 by chance 15 % of the time, two 2.5 %, four practically never.
constexpr std::size_t Utf8EvidenceSequences = 4;

// Damaged UTF-8, measured on the shared corpus. Cutting a file inside a character or adding a
// stray byte makes 1 to 4 bad sequences, a spliced GBK line about 50 in thousands of valid
// ones (at most 1 bad for 25 valid). Real GBK is never that clean: over 14 MB of GBK pages and
// novels, no stretch with at most 2 bad sequences holds more than 9 valid ones, every stretch
// of 16 sequences has at least 0.45 bad for each valid one, and every whole file 3.
constexpr std::size_t Utf8BadAllowance = 2;     // a text cut at both ends
constexpr std::size_t Utf8DamagedMinimum = 16;  // valid sequences needed beside bad ones
constexpr std::size_t Utf8DamagedFraction = 8;  // at most one bad sequence for 8 valid

// UTF-16 without a BOM needs NULs in at least this many units, and in one unit of this many.
constexpr std::size_t Utf16MinimumNuls = 2;
constexpr std::size_t Utf16NulShare = 64;

// Every byte of 0x80 or above starts a two- or four-byte GB18030 character. Looser than
// iconv's GBK on purpose: user-defined codes are common in real GBK texts.
bool IsValidGbk(std::string_view bytes) {
  return std::ranges::all_of(Gb18030Characters(bytes),
                             [](const Gb18030Char& character) { return character.whole; });
}

// Whether undeclared bytes are UTF-8: valid with enough evidence that they are not GBK, or
// valid but for a few bad sequences among many valid ones.
bool ContentIsUtf8(std::string_view bytes, const Utf8Census& census, ShortText shortText) {
  if (census.bad == 0) {
    if (census.multiByte == 0) return false;
    return census.multiByte >= Utf8EvidenceSequences || shortText == ShortText::AsUtf8 ||
           !IsValidGbk(bytes);
  }
  return census.multiByte >= Utf8DamagedMinimum &&
         census.bad <= std::max(Utf8BadAllowance, census.multiByte / Utf8DamagedFraction);
}

// The census of Bytes, or of enough of them to know that ContentIsUtf8 answers no: taken in
// steps that end before an ASCII byte (no sequence is cut there, so the steps' counts add up to
// the whole's), and stopped once the bad sequences are more than any rest could make allowable.
// GBK pages, most of those read, stop a third of the way.
Utf8Census CensusUntilNotUtf8(std::string_view bytes) {
  constexpr std::size_t Step = 8192;
  Utf8Census census;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = std::min(bytes.size(), at + Step);
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) ++end;
    const Utf8Census step = CountUtf8(bytes.substr(at, end - at));
    census.multiByte += step.multiByte;
    census.bad += step.bad;
    at = end;
    // A byte of the rest adds at most half a valid sequence.
    const std::size_t mostValid = census.multiByte + (bytes.size() - at) / 2;
    if (census.bad > std::max(Utf8BadAllowance, mostValid / Utf8DamagedFraction)) break;
  }
  return census;
}

// Whether bytes are overwhelmingly not in the charset a page declares: more bad sequences than
// valid ones. Every GBK file of the corpus has at least 3 bad UTF-8 sequences for each valid
// one; damaged UTF-8, even a small page with a spliced GBK paragraph, at most 0.6.
bool Overwhelms(std::size_t bad, std::size_t valid) {
  return bad > std::max(Utf8BadAllowance, valid);
}

// Whether iconv reads every byte as the charset, without keeping what it converts.
bool IsValidIn(std::string_view bytes, const char* charsetName) {
  Iconv cd("UTF-16LE", charsetName);
  if (!cd.IsOpen()) return false;
  std::array<char, 16384> scratch{};
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  while (true) {
    char* out = scratch.data();
    std::size_t outLeft = scratch.size();
    if (cd.Step(&in, &inLeft, &out, &outLeft) != IconvFailed) {
      return true;
    }
    if (errno != E2BIG) return false;
  }
}

// uchardet's answer, kept only when it is one the program reads and the bytes bear it out.
std::string UchardetCharset(std::string_view bytes) {
  const std::string_view sample = bytes.substr(0, UchardetSample);
  uchardet_t detector = uchardet_new();
  std::string answer;
  if (uchardet_handle_data(detector, sample.data(), sample.size()) == 0) {
    uchardet_data_end(detector);
    answer = AsciiUpper(uchardet_get_charset(detector));
  }
  uchardet_delete(detector);
  if (answer == "GB18030" || answer == "GB2312" || answer == "GBK") return "GBK";
  if (answer == "UTF-16LE" || answer == "UTF-16BE") return answer;
  // A Big5 guess on bytes that are not Big5 would turn a GBK file into replacement characters.
  if (answer == "BIG5" && IsValidIn(bytes, "BIG5")) return answer;
  // UTF-8 is not taken either: valid UTF-8 was decided before uchardet was asked.
  return {};
}

// Characters beyond ASCII and bad sequences of bytes read as the charset, counted on the way
// to UTF-32 (one bad sequence gives one U+FFFD).
Utf8Census CensusIn(std::string_view bytes, const char* charsetName) {
  static constexpr std::string_view ReplacementUtf32("\xFD\xFF\0\0", 4);
  const ReplacedText converted =
      ConvertWithReplacement(bytes, charsetName, "UTF-32LE", ReplacementUtf32);
  Utf8Census census;
  census.bad = converted.replaced;
  for (std::size_t i = 0; i + 4 <= converted.text.size(); i += 4) {
    std::uint32_t codePoint = 0;
    std::memcpy(&codePoint, converted.text.data() + i, 4);
    if (codePoint >= 0x80) ++census.multiByte;
  }
  census.multiByte -= std::min(census.multiByte, census.bad);
  return census;
}

// Whether the bytes contradict a declared charset. A declaration is evidence of its own: only
// bytes overwhelmingly in another charset, or plainly UTF-8, overrule it.
bool Contradicts(std::string_view bytes, std::string_view charset, const Utf8Census& census,
                 ShortText shortText) {
  if (charset == "UTF-8") return Overwhelms(census.bad, census.multiByte);
  if (ContentIsUtf8(bytes, census, shortText)) return true;
  if (charset == "BIG5" || charset == "BIG5-HKSCS") {
    const Utf8Census inCharset = CensusIn(bytes, std::string(charset).c_str());
    return Overwhelms(inCharset.bad, inCharset.multiByte);
  }
  return false;
}

// UTF-16 without a byte-order mark, by its NUL bytes: a text file in any other charset has
// none, while UTF-16 has one in every unit below U+0100 (ASCII) on the side of its high byte,
// and on the other side only in the rarer units U+xx00 (一 is U+4E00). Nothing when the NULs
// are too few or not mostly on one side, or when the units read are not text (binary data).
std::optional<std::string> Utf16ByNuls(std::string_view bytes) {
  if (bytes.find('\0') == std::string_view::npos) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  std::size_t evenNuls = 0;
  std::size_t oddNuls = 0;
  for (std::size_t i = 0; i < units; ++i) {
    evenNuls += static_cast<std::size_t>(p[2 * i] == 0);
    oddNuls += static_cast<std::size_t>(p[2 * i + 1] == 0);
  }
  const bool littleEndian = oddNuls > evenNuls;
  const std::size_t side = std::max(evenNuls, oddNuls);
  // Chinese text has at least a line break in every few dozen characters: 1 unit in 64.
  if (side < Utf16MinimumNuls || side == std::min(evenNuls, oddNuls) ||
      side * Utf16NulShare < units) {
    return std::nullopt;
  }
  bool highSurrogateBefore = false;
  for (std::size_t i = 0; i < units; ++i) {
    const unsigned first = p[2 * i];
    const unsigned second = p[2 * i + 1];
    const unsigned unit = littleEndian ? first | (second << 8U) : (first << 8U) | second;
    const bool control =
        unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r' && unit != '\f';
    const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    // U+FFFE is a byte-order mark read the wrong way round.
    if (control || unit == 0xFFFE || lowSurrogate != highSurrogateBefore) return std::nullopt;
    highSurrogateBefore = unit >= 0xD800 && unit <= 0xDBFF;
  }
  return std::string(littleEndian ? "UTF-16LE" : "UTF-16BE");
}

}  // namespace

Charset DetectCharset(std::string_view bytes, bool webPage, ShortText shortText) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {"UTF-8", CharsetSource::Bom, 3};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {"UTF-16LE", CharsetSource::Bom, 2};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {"UTF-16BE", CharsetSource::Bom, 2};
  std::string declared = webPage ? DeclaredCharset(bytes) : std::string();
  // One count serves both the declaration's check and the content's; only a declaration of
  // UTF-8 needs it whole (every other use asks whether the content is UTF-8).
  const Utf8Census census = declared == "UTF-8" ? CountUtf8(bytes) : CensusUntilNotUtf8(bytes);
  if (webPage) {
    if (!declared.empty() && !Contradicts(bytes, declared, census, shortText)) {
      return {std::move(declared), CharsetSource::Meta, 0};
    }
  }
  if (std::optional<std::string> utf16 = Utf16ByNuls(bytes)) {
    return {std::move(*utf16), CharsetSource::Content, 0};
  }
  if (ContentIsUtf8(bytes, census, shortText)) return {"UTF-8", CharsetSource::Content, 0};
  // Valid UTF-8 that is not taken as such is settled here: pure ASCII is GBK as much as
  // anything, and so is a short text valid in both.
  if (census.bad == 0) return {"GBK", CharsetSource::Default, 0};
  std::string guessed = UchardetCharset(bytes);
  if (!guessed.empty()) return {std::move(guessed), CharsetSource::Uchardet, 0};
  return {"GBK", CharsetSource::Default, 0};
}

}  // namespace karvolin
