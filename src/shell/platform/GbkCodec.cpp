#include "shell/platform/GbkCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "processing/text/Iconv.h"

namespace karvolin::platform {
namespace {

constexpr unsigned char LeadFirst = 0x81;
constexpr unsigned char LeadLast = 0xFE;
constexpr unsigned char TrailFirst = 0x40;
constexpr unsigned char TrailLast = 0xFE;
// 0xFE - 0x40 + 1 = 191 slots for each lead byte; the one for 0x7F is counted but stays 0.
constexpr std::size_t TrailCount = TrailLast - TrailFirst + 1;
// NUL takes the base itself, U+F700, and the bytes from 0x80 up take U+F780 to U+F7FF, so the two
// cannot collide.
constexpr char32_t NulStandIn = RawByteBase;

// A code point that the text widget would not give back as it was given: its document turns
// these into line breaks or spaces, or uses them as markers of its own.
bool WidgetAltersCodePoint(char32_t c) {
  return c == 0x00A0 || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC ||
         (c >= 0xD800 && c <= 0xDFFF);
}

bool IsRawByteStandIn(char32_t c) {
  return c == NulStandIn || (c >= RawByteBase + 0x80 && c <= RawByteBase + 0xFF);
}

// The unsigned bytes keep values from 0x80 up from being sign-extended into the higher bits: 2D 4E
// 00 00 gives U+4E2D.
char32_t ReadUtf32Le(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<char32_t>(u[0]) | (static_cast<char32_t>(u[1]) << 8) |
         (static_cast<char32_t>(u[2]) << 16) | (static_cast<char32_t>(u[3]) << 24);
}

void WriteUtf32Le(char32_t c, char* p) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<char>((c >> (8 * k)) & 0xFF);
}

// The two-byte characters, built once from the system's GB18030 converter. A pair is kept
// only when it decodes to one code point that encodes back to the same pair, so the table is
// a bijection and the display round trip cannot depend on a converter's quirks.
class Tables {
 public:
  Tables() : toGb_("GB18030", "UTF-32LE"), fromGb_("UTF-32LE", "GB18030") {
    pairs_.fill(0);
    // One entry for each BMP code point. 0 can mean "no pair" because a real pair starts with at
    // least 0x81.
    reverse_.assign(0x10000, 0);
    for (unsigned lead = LeadFirst; lead <= LeadLast; ++lead) {
      for (unsigned trail = TrailFirst; trail <= TrailLast; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t c = 0;
        if (!DecodeOne(pair, 2, c)) continue;
        std::string back;
        // For example D6 D0 decodes to U+4E2D, which must encode to D6 D0 again before either
        // table takes it.
        if (!EncodeOne(c, back) || back != std::string_view(pair, 2)) continue;
        pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = c;
        if (c < 0x10000) reverse_[c] = static_cast<std::uint16_t>((lead << 8) | trail);
      }
    }
  }

  static std::size_t Index(unsigned char lead, unsigned char trail) {
    // Lead 0x81 with trail 0x40 is slot 0; 0x82 with 0x41 is 191 + 1 = 192. Both bytes must be in
    // range.
    return static_cast<std::size_t>(lead - LeadFirst) * TrailCount + (trail - TrailFirst);
  }

  // The character of a two-byte sequence, or 0 when the pair is no usable character.
  [[nodiscard]] char32_t Pair(unsigned char lead, unsigned char trail) const {
    // Decode passes whatever bytes stand next to each other, so the range is checked before Index,
    // where a smaller byte would wrap to a huge slot.
    if (lead < LeadFirst || lead > LeadLast || trail < TrailFirst || trail > TrailLast) {
      return 0;
    }
    return pairs_[Index(lead, trail)];
  }

  // The two-byte sequence of a BMP character, or 0.
  [[nodiscard]] std::uint16_t Reverse(char32_t c) const {
    return c < 0x10000 ? reverse_[c] : std::uint16_t{0};
  }

  // Decodes exactly Len bytes into one code point the widget keeps unchanged.
  bool DecodeOne(const char* bytes, std::size_t len, char32_t& c) {
    const std::optional<std::string> out = fromGb_.Convert(std::string_view(bytes, len));
    // Four bytes of UTF-32 are exactly one code point; input that yields two or more is refused.
    // The code point is written even when the check after it fails, so callers may use it only
    // after true.
    if (!out || out->size() != 4) return false;
    c = ReadUtf32Le(out->data());
    return !WidgetAltersCodePoint(c) && !IsRawByteStandIn(c);
  }

  bool EncodeOne(char32_t c, std::string& encoded) {
    char in[4];
    WriteUtf32Le(c, in);
    std::optional<std::string> out = toGb_.Convert(std::string_view(in, 4));
    if (!out || out->empty()) return false;
    encoded = std::move(*out);
    return true;
  }

 private:
  Iconv toGb_;
  Iconv fromGb_;
  std::array<char32_t, (LeadLast - LeadFirst + 1) * TrailCount> pairs_{};
  std::vector<std::uint16_t> reverse_;
};

Tables& Table() {
  // Building tries about 24,000 pairs with up to two conversions each, so it happens once, at the
  // first call.
  static Tables tables;
  return tables;
}

bool IsDigit(unsigned char b) {
  return b >= 0x30 && b <= 0x39;
}
bool IsLead(unsigned char b) {
  return b >= LeadFirst && b <= LeadLast;
}

void AppendCodePoint(QString& out, char32_t c) {
  if (c < 0x10000) {
    out.append(QChar(static_cast<char16_t>(c)));
  } else {
    // U+20000 leaves v = 0x10000, which gives the surrogates D840 and DC00.
    const char32_t v = c - 0x10000;
    out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
    out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
  }
}

QString Decode(std::string_view bytes) {
  Tables& table = Table();
  QString out;
  // No sequence yields more UTF-16 units than it has bytes, so this is enough for the whole
  // result.
  out.reserve(static_cast<qsizetype>(bytes.size()));
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' || b == '\n') {
      out.append(QChar(u'\n'));
      // CR LF is stepped over as one break, so CR LF LF gives two breaks and not three.
      i += (b == '\r' && i + 1 < n && bytes[i + 1] == '\n') ? 2u : 1u;
      continue;
    }
    if (b == 0) {
      AppendCodePoint(out, NulStandIn);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out.append(QChar(static_cast<char16_t>(b)));
      ++i;
      continue;
    }
    if (i + 1 < n) {
      // The trail byte may lie in the ASCII range (0x7C is "|"), so both bytes are consumed
      // together.
      if (const char32_t c = table.Pair(b, static_cast<unsigned char>(bytes[i + 1])); c != 0) {
        AppendCodePoint(out, c);
        i += 2;
        continue;
      }
    }
    // The second byte of a four-byte sequence is a digit, below the lowest trail 0x40, so it can
    // never have matched as a pair above.
    if (i + 3 < n && IsLead(b) && IsDigit(static_cast<unsigned char>(bytes[i + 1])) &&
        IsLead(static_cast<unsigned char>(bytes[i + 2])) &&
        IsDigit(static_cast<unsigned char>(bytes[i + 3]))) {
      char32_t c = 0;
      std::string back;
      if (table.DecodeOne(bytes.data() + i, 4, c) && table.EncodeOne(c, back) &&
          back == bytes.substr(i, 4)) {
        AppendCodePoint(out, c);
        i += 4;
        continue;
      }
    }
    // Only this byte is consumed, and the next is judged afresh: 0x81 before a line feed shows as
    // U+F781 and the line break stays.
    AppendCodePoint(out, RawByteBase + b);
    ++i;
  }
  return out;
}

// Walks Text by code point and hands the bytes of each to sink(bytes, length, index after the
// code point), which returns false to stop early.
template <typename Sink>
void Encode(QStringView text, Sink&& sink) {
  Tables& table = Table();
  const qsizetype n = text.size();
  std::string scratch;
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[i + 1].unicode());
      // The index moves onto the low surrogate, so i + 1 below is the position after the whole
      // character.
      ++i;
    } else if (QChar::isSurrogate(c)) {
      if (!sink("?", 1, i + 1)) return;
      continue;
    }
    if (c == u'\n' || c == u'\r') {
      if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
      if (!sink("\r\n", 2, i + 1)) return;
      continue;
    }
    bool go = true;
    if (IsRawByteStandIn(c)) {
      const char byte = static_cast<char>(c - RawByteBase);
      go = sink(&byte, 1, i + 1);
    } else if (c < 0x80) {
      const char byte = static_cast<char>(c);
      go = sink(&byte, 1, i + 1);
    } else if (const std::uint16_t pair = table.Reverse(c); pair != 0) {
      const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      go = sink(bytes, 2, i + 1);
    } else if (table.EncodeOne(c, scratch)) {
      go = sink(scratch.data(), scratch.size(), i + 1);
    } else {
      go = sink("?", 1, i + 1);
    }
    if (!go) return;
  }
}

}  // namespace

QString DisplayFromGbk(std::string_view bytes) {
  return Decode(bytes);
}

std::string GbkFromDisplay(QStringView text) {
  std::string out;
  // Two bytes per unit is an estimate; four-byte characters can need more, and the string then
  // grows.
  out.reserve(static_cast<std::size_t>(text.size()) * 2);
  Encode(text, [&out](const char* p, std::size_t len, qsizetype) {
    out.append(p, len);
    return true;
  });
  return out;
}

std::size_t GbkLength(QStringView text) {
  std::size_t len = 0;
  Encode(text, [&len](const char*, std::size_t chunkLen, qsizetype) {
    len += chunkLen;
    return true;
  });
  return len;
}

qsizetype DisplayIndexAtByte(QStringView text, std::size_t byte, bool roundUp) {
  // Without this, rounding up would answer position 0 with the end of the first character.
  if (byte == 0) return 0;
  std::size_t done = 0;
  qsizetype before = 0;
  qsizetype result = text.size();
  Encode(text, [&](const char*, std::size_t len, qsizetype after) {
    done += len;
    if (done == byte) {
      result = after;
      return false;
    }
    // With "a中b" (1 + 2 + 1 bytes), byte 2 falls inside 中 and gives index 1, or 2 when rounding
    // up; byte 3 is a boundary and gives 2.
    if (done > byte) {
      result = roundUp ? after : before;
      return false;
    }
    before = after;
    return true;
  });
  return result;
}

}  // namespace karvolin::platform
