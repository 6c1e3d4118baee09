#include "processing/text/Charset.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/Numbers.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/Iconv.h"

namespace karvolin {
namespace {

// GB18030 and UTF-8 spellings of U+FFFD.
constexpr std::string_view ReplacementGb18030 = "\x84\x31\xA4\x37";
constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

// The prescan reads this much of a page, as browsers do.
constexpr std::size_t PrescanLength = 1024;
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

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && EqualsNoCase(text.substr(at, prefix.size()), prefix);
}

bool IsHtmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

// The length of the UTF-8 sequence at p, or when it is invalid, of its longest valid start
// (at least 1) with *valid false: one U+FFFD then stands for that whole start.
std::size_t Utf8Step(const unsigned char* p, std::size_t left, bool* valid) {
  const unsigned char lead = p[0];
  *valid = true;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    *valid = false;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= left || !InRange(p[i], i == 1 ? low : 0x80, i == 1 ? high : 0xBF)) {
      *valid = false;
      return i;
    }
  }
  return length;
}

// Every byte of 0x80 or above starts a two- or four-byte GB18030 character. Looser than
// iconv's GBK on purpose: user-defined codes are common in real GBK texts.
bool IsValidGbk(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = Gb18030CharLength(bytes.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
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

// --- The prescan of a page for a <meta> charset, after the HTML standard's algorithm. ---

struct Attribute {
  std::string name;
  std::string value;
};

class Prescan {
 public:
  explicit Prescan(std::string_view head) : text_(head) {}

  // The raw label of the first <meta> that declares one; empty when none does.
  std::string Label() {
    while (pos_ < text_.size()) {
      if (text_.compare(pos_, 4, "<!--") == 0) {
        // "<!-->" closes itself: the "-->" may share the comment's dashes.
        const std::size_t end = text_.find("-->", pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 3;
      } else if (StartsWithNoCase(text_, pos_, "<meta") && pos_ + 5 < text_.size() &&
                 (IsHtmlSpace(text_[pos_ + 5]) || text_[pos_ + 5] == '/')) {
        pos_ += 6;
        std::string label;
        if (MetaLabel(&label)) return label;
      } else if (text_[pos_] == '<' && pos_ + 1 < text_.size() &&
                 (IsAsciiLetter(text_[pos_ + 1]) ||
                  (text_[pos_ + 1] == '/' && pos_ + 2 < text_.size() &&
                   IsAsciiLetter(text_[pos_ + 2])))) {
        SkipTag();
      } else if (text_[pos_] == '<' && pos_ + 1 < text_.size() &&
                 (text_[pos_ + 1] == '!' || text_[pos_ + 1] == '/' || text_[pos_ + 1] == '?')) {
        const std::size_t end = text_.find('>', pos_ + 2);
        if (end == std::string_view::npos) return {};
        pos_ = end + 1;
      } else {
        ++pos_;
      }
    }
    return {};
  }

 private:
  // Reads the attributes of a <meta> tag; true with *label when it declares a charset.
  bool MetaLabel(std::string* label) {
    std::vector<std::string> seen;
    bool gotPragma = false;
    enum class Pragma { Unset, Needed, NotNeeded } needPragma = Pragma::Unset;
    std::string charset;
    bool haveCharset = false;
    Attribute attribute;
    while (NextAttribute(&attribute)) {
      if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end()) continue;
      seen.push_back(attribute.name);
      if (attribute.name == "http-equiv") {
        if (EqualsNoCase(attribute.value, "content-type")) gotPragma = true;
      } else if (attribute.name == "content") {
        std::string fromContent;
        if (!haveCharset && CharsetFromContent(attribute.value, &fromContent)) {
          charset = std::move(fromContent);
          haveCharset = true;
          needPragma = Pragma::Needed;
        }
      } else if (attribute.name == "charset") {
        charset = attribute.value;
        haveCharset = true;
        needPragma = Pragma::NotNeeded;
      }
    }
    if (needPragma == Pragma::Unset || (needPragma == Pragma::Needed && !gotPragma)) return false;
    if (!haveCharset) return false;
    *label = std::move(charset);
    return true;
  }

  void SkipTag() {
    while (pos_ < text_.size() && !IsHtmlSpace(text_[pos_]) && text_[pos_] != '>') ++pos_;
    Attribute ignored;
    while (NextAttribute(&ignored)) {
    }
  }

  // The HTML standard's "get an attribute"; false at the end of the tag (pos_ after its ">").
  bool NextAttribute(Attribute* attribute) {
    attribute->name.clear();
    attribute->value.clear();
    while (pos_ < text_.size() && (IsHtmlSpace(text_[pos_]) || text_[pos_] == '/')) ++pos_;
    if (pos_ >= text_.size()) return false;
    if (text_[pos_] == '>') {
      ++pos_;
      return false;
    }
    // The name. An attribute cut off by the end of the prescanned bytes does not count.
    while (true) {
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_];
      if (c == '=' && !attribute->name.empty()) {
        ++pos_;
        break;
      }
      if (IsHtmlSpace(c)) {
        SkipSpaces();
        if (pos_ >= text_.size()) return false;
        if (text_[pos_] != '=') return true;
        ++pos_;
        break;
      }
      if (c == '/' || c == '>') return true;
      attribute->name += AsciiLower(c);
      ++pos_;
    }
    // The value.
    SkipSpaces();
    if (pos_ >= text_.size()) return false;
    const char first = text_[pos_];
    if (first == '"' || first == '\'') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != first)
        attribute->value += AsciiLower(text_[pos_++]);
      if (pos_ >= text_.size()) return false;
      ++pos_;
      return true;
    }
    if (first == '>') return true;
    while (pos_ < text_.size() && !IsHtmlSpace(text_[pos_]) && text_[pos_] != '>') {
      attribute->value += AsciiLower(text_[pos_++]);
    }
    return pos_ < text_.size();
  }

  void SkipSpaces() {
    while (pos_ < text_.size() && IsHtmlSpace(text_[pos_])) ++pos_;
  }

  // The charset inside a content attribute: "text/html; charset=gbk".
  static bool CharsetFromContent(std::string_view content, std::string* charset) {
    std::size_t at = 0;
    while (true) {
      std::size_t found = std::string_view::npos;
      for (std::size_t i = at; i + 7 <= content.size(); ++i) {
        if (StartsWithNoCase(content, i, "charset")) {
          found = i;
          break;
        }
      }
      if (found == std::string_view::npos) return false;
      at = found + 7;
      while (at < content.size() && IsHtmlSpace(content[at])) ++at;
      if (at < content.size() && content[at] == '=') break;
    }
    ++at;
    while (at < content.size() && IsHtmlSpace(content[at])) ++at;
    if (at >= content.size()) return false;
    const char first = content[at];
    if (first == '"' || first == '\'') {
      const std::size_t close = content.find(first, at + 1);
      if (close == std::string_view::npos) return false;
      *charset = std::string(content.substr(at + 1, close - at - 1));
      return true;
    }
    std::size_t end = at;
    while (end < content.size() && !IsHtmlSpace(content[end]) && content[end] != ';') ++end;
    *charset = std::string(content.substr(at, end - at));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The labels of the Chinese and Unicode encodings in the Encoding Standard's table.
std::string CharsetOfLabel(std::string_view label) {
  while (!label.empty() && IsHtmlSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsHtmlSpace(label.back())) label.remove_suffix(1);
  struct Entry {
    std::string_view label;
    std::string_view charset;
  };
  static constexpr Entry Table[] = {
      {"chinese", "GBK"},
      {"csgb2312", "GBK"},
      {"csiso58gb231280", "GBK"},
      {"gb2312", "GBK"},
      {"gb_2312", "GBK"},
      {"gb_2312-80", "GBK"},
      {"gbk", "GBK"},
      {"iso-ir-58", "GBK"},
      {"x-gbk", "GBK"},
      {"gb18030", "GB18030"},
      {"unicode-1-1-utf-8", "UTF-8"},
      {"unicode11utf8", "UTF-8"},
      {"unicode20utf8", "UTF-8"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"x-unicode20utf8", "UTF-8"},
      {"big5", "BIG5"},
      {"big5-hkscs", "BIG5-HKSCS"},
      {"cn-big5", "BIG5"},
      {"csbig5", "BIG5"},
      {"x-x-big5", "BIG5"},
      // A page that the prescan could read as single bytes is not UTF-16: browsers take such
      // a declaration as UTF-8.
      {"csunicode", "UTF-8"},
      {"iso-10646-ucs-2", "UTF-8"},
      {"ucs-2", "UTF-8"},
      {"unicode", "UTF-8"},
      {"unicodefeff", "UTF-8"},
      {"utf-16", "UTF-8"},
      {"utf-16le", "UTF-8"},
      {"unicodefffe", "UTF-8"},
      {"utf-16be", "UTF-8"},
  };
  for (const Entry& entry : Table) {
    if (EqualsNoCase(label, entry.label)) return std::string(entry.charset);
  }
  return {};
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

bool IsUtf8Name(std::string_view name) {
  return name == "UTF-8" || name == "UTF8";
}

// How many bytes one replacement stands for when iconv stops at an invalid sequence.
std::size_t InvalidLength(const unsigned char* p, std::size_t left, std::string_view charset) {
  if (IsUtf8Name(charset)) {
    bool valid = true;
    return Utf8Step(p, left, &valid);
  }
  std::size_t unit = 1;
  if (charset.substr(0, 6) == "UTF-16" || charset.substr(0, 5) == "UCS-2") unit = 2;
  if (charset.substr(0, 6) == "UTF-32" || charset.substr(0, 5) == "UCS-4") unit = 4;
  return std::min(unit, left);
}

struct IconvResult {
  std::string text;
  std::size_t replaced = 0;
};

// One pass of iconv over in; what it cannot read becomes the replacement, counted.
IconvResult ConvertWithReplacement(std::string_view in, const char* from, const char* to,
                                   std::string_view replacement,
                                   std::size_t (*invalidLength)(const unsigned char*, std::size_t,
                                                                std::string_view)) {
  Iconv cd(to, from);
  IconvResult result;
  if (!cd.IsOpen()) {
    // Only names iconv accepted reach here; a system without the converter loses nothing.
    result.text = std::string(in);
    return result;
  }
  std::string& out = result.text;
  // Most texts shrink or keep their size; growth is by half when they do not.
  out.resize(in.size() + in.size() / 8 + 64);
  const char* inPtr = in.data();
  std::size_t inLeft = in.size();
  std::size_t done = 0;
  const auto grow = [&out, &done](std::size_t atLeast) {
    out.resize(std::max(out.size() + out.size() / 2, done + atLeast));
  };
  bool flushing = false;
  while (true) {
    char* outPtr = out.data() + done;
    std::size_t outLeft = out.size() - done;
    const std::size_t status =
        flushing ? cd.Flush(&outPtr, &outLeft) : cd.Step(&inPtr, &inLeft, &outPtr, &outLeft);
    done = out.size() - outLeft;
    if (status != IconvFailed) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    if (errno == E2BIG) {
      grow(64);
      continue;
    }
    // A stateless converter cannot fail to flush; nothing is left to replace if it does.
    if (flushing || inLeft == 0) break;
    // EILSEQ, or EINVAL for an incomplete sequence at the end. glibc also says EINVAL for an
    // end that could never complete ("\xED\xA0", a surrogate): each bad start is one U+FFFD.
    if (out.size() - done < replacement.size()) grow(replacement.size());
    std::memcpy(out.data() + done, replacement.data(), replacement.size());
    done += replacement.size();
    ++result.replaced;
    const std::size_t skip =
        invalidLength(reinterpret_cast<const unsigned char*>(inPtr), inLeft, from);
    inPtr += skip;
    inLeft -= skip;
  }
  out.resize(done);
  return result;
}

std::size_t Gb18030InvalidLength(const unsigned char*, std::size_t, std::string_view) {
  // The next byte may begin a valid character (a lone lead byte before ASCII).
  return 1;
}

// Characters beyond ASCII and bad sequences of bytes read as the charset, counted on the way
// to UTF-32 (one bad sequence gives one U+FFFD).
Utf8Census CensusIn(std::string_view bytes, const char* charsetName) {
  static constexpr std::string_view ReplacementUtf32("\xFD\xFF\0\0", 4);
  const IconvResult converted =
      ConvertWithReplacement(bytes, charsetName, "UTF-32LE", ReplacementUtf32, InvalidLength);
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

bool IsPassThroughName(std::string_view name) {
  return name == "GBK" || name == "GB18030" || name == "GB2312" || name == "EUC-CN" ||
         name == "CP936" || name == "CHINESE";
}

}  // namespace

bool Charset::PassesThrough() const {
  return IsPassThroughName(name);
}

std::string Charset::Describe() const {
  struct SourceMark {
    CharsetSource source;
    std::string_view mark;
  };
  static constexpr SourceMark Marks[] = {
      {CharsetSource::Bom, "（BOM）"},         {CharsetSource::Meta, "（meta）"},
      {CharsetSource::Content, "（内容）"},    {CharsetSource::Uchardet, "（uchardet）"},
      {CharsetSource::UserChoice, "（指定）"}, {CharsetSource::Default, "（默认）"},
  };
  std::string shown = name == "BIG5" ? "Big5" : name == "BIG5-HKSCS" ? "Big5-HKSCS" : name;
  for (const SourceMark& entry : Marks) {
    if (entry.source == source) return shown + std::string(entry.mark);
  }
  return shown;
}

namespace {

// Walks the multi-byte sequences of Bytes, ASCII eight bytes at a time (pages are mostly
// markup); Visit(valid) returns false to stop.
template <typename Visit>
void ForEachMultiByte(std::string_view bytes, Visit visit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    bool valid = true;
    i += Utf8Step(p + i, size - i, &valid);
    if (!visit(valid)) return;
  }
}

}  // namespace

Utf8Check CheckUtf8(std::string_view bytes) {
  Utf8Check check;
  ForEachMultiByte(bytes, [&check](bool valid) {
    if (!valid) {
      check.valid = false;
      return false;
    }
    ++check.multiByteSequences;
    return true;
  });
  return check;
}

Utf8Census CountUtf8(std::string_view bytes) {
  Utf8Census census;
  ForEachMultiByte(bytes, [&census](bool valid) {
    ++(valid ? census.multiByte : census.bad);
    return true;
  });
  return census;
}

std::optional<InputCharsetChoice> ParseInputCharset(std::string_view name) {
  if (EqualsNoCase(name, "auto")) return InputCharsetChoice{};
  // iconv's "//TRANSLIT" and "//IGNORE" suffixes are no charsets.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::string upper = AsciiUpper(name);
  if (upper == "UTF8") upper = "UTF-8";
  const Iconv probe("GB18030", upper.c_str());
  if (!probe.IsOpen()) return std::nullopt;
  return InputCharsetChoice{std::move(upper)};
}

std::string DeclaredCharset(std::string_view bytes) {
  Prescan prescan(bytes.substr(0, PrescanLength));
  return CharsetOfLabel(prescan.Label());
}

Charset DetectCharset(std::string_view bytes, bool webPage, ShortText shortText) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {"UTF-8", CharsetSource::Bom, 3};
  if (bytes.substr(0, 2) == "\xFF\xFE") return {"UTF-16LE", CharsetSource::Bom, 2};
  if (bytes.substr(0, 2) == "\xFE\xFF") return {"UTF-16BE", CharsetSource::Bom, 2};
  // One count serves both the declaration's check and the content's.
  const Utf8Census census = CountUtf8(bytes);
  if (webPage) {
    std::string declared = DeclaredCharset(bytes);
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

DecodedText ConvertToGb18030(std::string_view bytes, const Charset& charset) {
  DecodedText decoded;
  decoded.charset = charset;
  IconvResult converted =
      ConvertWithReplacement(bytes.substr(std::min(charset.bomLength, bytes.size())),
                             charset.name.c_str(), "GB18030", ReplacementGb18030, InvalidLength);
  decoded.text = std::move(converted.text);
  decoded.replaced = converted.replaced;
  return decoded;
}

DecodedText DecodeText(std::string bytes, bool webPage, const InputCharsetChoice& choice,
                       ShortText shortText) {
  Charset charset;
  if (choice.Detects()) {
    charset = DetectCharset(bytes, webPage, shortText);
  } else {
    charset.name = choice.name;
    charset.source = CharsetSource::UserChoice;
    // A BOM of the charset named is not part of the text. (Plain "UTF-16" reads its own BOM.)
    if (IsUtf8Name(choice.name) && bytes.starts_with("\xEF\xBB\xBF")) charset.bomLength = 3;
    if (choice.name == "UTF-16LE" && bytes.starts_with("\xFF\xFE")) charset.bomLength = 2;
    if (choice.name == "UTF-16BE" && bytes.starts_with("\xFE\xFF")) charset.bomLength = 2;
  }
  if (charset.PassesThrough()) {
    DecodedText decoded;
    decoded.text = std::move(bytes);
    decoded.charset = std::move(charset);
    return decoded;
  }
  return ConvertToGb18030(bytes, charset);
}

std::string CharsetLogLine(const Charset& charset, std::size_t replaced) {
  if (charset.PassesThrough()) return {};
  std::string line = GbkText("编码：" + charset.Describe() + "→ GB18030");
  if (replaced > 0) {
    line +=
        Format(GbkText("，%d 个无效序列已替换为 U+FFFD"), {static_cast<std::int64_t>(replaced)});
  }
  return line;
}

std::string OutputReplacedLogLine(std::size_t replaced) {
  if (replaced == 0) return {};
  return Format(GbkText("输出为 UTF-8：%d 个无效字节已替换为 U+FFFD"),
                {static_cast<std::int64_t>(replaced)});
}

std::string OutputReplacedWarning(std::optional<std::string_view> outputPath,
                                  std::size_t replaced) {
  // Built by appending: GCC 12 at -O3 sees a false overlap in a chain of string additions.
  std::string warning = "standard output";
  if (outputPath) {
    warning = "\"";
    warning += ShownPath(*outputPath);
    warning += '"';
  }
  warning += ": U+FFFD written for ";
  warning += std::to_string(replaced);
  warning += " byte(s) that form no character";
  return warning;
}

bool IsWebPage(std::string_view fileName, std::string_view bytes) {
  return fileName.find("htm") != std::string_view::npos ||
         bytes.find("html") != std::string_view::npos;
}

std::optional<OutputCharset> ParseOutputCharset(std::string_view name) {
  if (EqualsNoCase(name, "gb18030")) return OutputCharset::Gb18030;
  if (EqualsNoCase(name, "utf-8") || EqualsNoCase(name, "utf8")) return OutputCharset::Utf8;
  return std::nullopt;
}

std::optional<LineEnds> ParseLineEnds(std::string_view name) {
  if (EqualsNoCase(name, "crlf")) return LineEnds::CrLf;
  if (EqualsNoCase(name, "lf")) return LineEnds::Lf;
  return std::nullopt;
}

EncodedText EncodeOutput(std::string text, const OutputFormat& format) {
  EncodedText encoded;
  if (format.lineEnds == LineEnds::Lf) {
    // In place, one pass: no trail byte of GB18030 or UTF-8 is a CR or an LF.
    std::size_t write = 0;
    for (std::size_t read = 0; read < text.size(); ++read) {
      if (text[read] == '\r' && read + 1 < text.size() && text[read + 1] == '\n') continue;
      text[write++] = text[read];
    }
    text.resize(write);
  }
  if (format.charset == OutputCharset::Utf8) {
    IconvResult converted =
        ConvertWithReplacement(text, "GB18030", "UTF-8", ReplacementUtf8, Gb18030InvalidLength);
    encoded.bytes = std::move(converted.text);
    encoded.replaced = converted.replaced;
  } else {
    encoded.bytes = std::move(text);
  }
  return encoded;
}

}  // namespace karvolin
