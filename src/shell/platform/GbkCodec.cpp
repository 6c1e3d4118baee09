#include "GbkCodec.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <vector>

namespace karvolin::platform {
namespace {

constexpr unsigned char kLeadFirst = 0x81;
constexpr unsigned char kLeadLast = 0xFE;
constexpr unsigned char kTrailFirst = 0x40;
constexpr unsigned char kTrailLast = 0xFE;
constexpr std::size_t kTrailCount = kTrailLast - kTrailFirst + 1;
constexpr char32_t kNulStandIn = RawByteBase;

// A code point that the text widget would not give back as it was given: its document turns
// these into line breaks or spaces, or uses them as markers of its own.
bool WidgetAltersCodePoint(char32_t C) {
  return C == 0x00A0 || C == 0x2028 || C == 0x2029 || C == 0xFDD0 || C == 0xFDD1 || C == 0xFFFC ||
         (C >= 0xD800 && C <= 0xDFFF);
}

bool IsRawByteStandIn(char32_t C) {
  return C == kNulStandIn || (C >= RawByteBase + 0x80 && C <= RawByteBase + 0xFF);
}

class Iconv {
 public:
  Iconv(const char* To, const char* From) : cd_(iconv_open(To, From)) {}
  ~Iconv() {
    if (Valid()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  [[nodiscard]] bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts the whole input or fails; the state is reset before each call.
  bool Convert(const char* In, std::size_t InLen, char* Out, std::size_t OutCap,
               std::size_t& OutLen) {
    if (!Valid()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(In);  // iconv's signature predates const
    char* out = Out;
    std::size_t inLeft = InLen;
    std::size_t outLeft = OutCap;
    if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
    if (iconv(cd_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) return false;
    OutLen = OutCap - outLeft;
    return inLeft == 0;
  }

 private:
  iconv_t cd_;
};

char32_t ReadUtf32Le(const char* P) {
  const auto* u = reinterpret_cast<const unsigned char*>(P);
  return static_cast<char32_t>(u[0]) | (static_cast<char32_t>(u[1]) << 8) |
         (static_cast<char32_t>(u[2]) << 16) | (static_cast<char32_t>(u[3]) << 24);
}

void WriteUtf32Le(char32_t C, char* P) {
  for (int k = 0; k < 4; ++k) P[k] = static_cast<char>((C >> (8 * k)) & 0xFF);
}

// The two-byte characters, built once from the system's GB18030 converter. A pair is kept
// only when it decodes to one code point that encodes back to the same pair, so the table is
// a bijection and the display round trip cannot depend on a converter's quirks.
class Tables {
 public:
  Tables() : toGb_("GB18030", "UTF-32LE"), fromGb_("UTF-32LE", "GB18030") {
    pairs_.fill(0);
    reverse_.assign(0x10000, 0);
    for (unsigned lead = kLeadFirst; lead <= kLeadLast; ++lead) {
      for (unsigned trail = kTrailFirst; trail <= kTrailLast; ++trail) {
        if (trail == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t c = 0;
        if (!DecodeOne(pair, 2, c)) continue;
        std::string back;
        if (!EncodeOne(c, back) || back != std::string_view(pair, 2)) continue;
        pairs_[Index(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = c;
        if (c < 0x10000) reverse_[c] = static_cast<std::uint16_t>((lead << 8) | trail);
      }
    }
  }

  static std::size_t Index(unsigned char Lead, unsigned char Trail) {
    return static_cast<std::size_t>(Lead - kLeadFirst) * kTrailCount + (Trail - kTrailFirst);
  }

  // The character of a two-byte sequence, or 0 when the pair is no usable character.
  [[nodiscard]] char32_t Pair(unsigned char Lead, unsigned char Trail) const {
    if (Lead < kLeadFirst || Lead > kLeadLast || Trail < kTrailFirst || Trail > kTrailLast) {
      return 0;
    }
    return pairs_[Index(Lead, Trail)];
  }

  // The two-byte sequence of a BMP character, or 0.
  [[nodiscard]] std::uint16_t Reverse(char32_t C) const {
    return C < 0x10000 ? reverse_[C] : std::uint16_t{0};
  }

  // Decodes exactly Len bytes into one code point the widget keeps unchanged.
  bool DecodeOne(const char* Bytes, std::size_t Len, char32_t& C) {
    char out[8];
    std::size_t outLen = 0;
    if (!fromGb_.Convert(Bytes, Len, out, sizeof out, outLen) || outLen != 4) return false;
    C = ReadUtf32Le(out);
    return !WidgetAltersCodePoint(C) && !IsRawByteStandIn(C);
  }

  bool EncodeOne(char32_t C, std::string& Out) {
    char in[4];
    WriteUtf32Le(C, in);
    char out[8];
    std::size_t outLen = 0;
    if (!toGb_.Convert(in, 4, out, sizeof out, outLen) || outLen == 0) return false;
    Out.assign(out, outLen);
    return true;
  }

 private:
  Iconv toGb_;
  Iconv fromGb_;
  std::array<char32_t, (kLeadLast - kLeadFirst + 1) * kTrailCount> pairs_{};
  std::vector<std::uint16_t> reverse_;
};

Tables& Table() {
  static Tables tables;
  return tables;
}

bool IsDigit(unsigned char B) {
  return B >= 0x30 && B <= 0x39;
}
bool IsLead(unsigned char B) {
  return B >= kLeadFirst && B <= kLeadLast;
}

void AppendCodePoint(QString& Out, char32_t C) {
  if (C < 0x10000) {
    Out.append(QChar(static_cast<char16_t>(C)));
  } else {
    const char32_t v = C - 0x10000;
    Out.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
    Out.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
  }
}

QString Decode(std::string_view Bytes, bool LineBreaks) {
  Tables& table = Table();
  QString out;
  out.reserve(static_cast<qsizetype>(Bytes.size()));
  const std::size_t n = Bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    if (LineBreaks && (b == '\r' || b == '\n')) {
      out.append(QChar(u'\n'));
      i += (b == '\r' && i + 1 < n && Bytes[i + 1] == '\n') ? 2u : 1u;
      continue;
    }
    if (b == 0) {
      AppendCodePoint(out, kNulStandIn);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out.append(QChar(static_cast<char16_t>(b)));
      ++i;
      continue;
    }
    if (i + 1 < n) {
      if (const char32_t c = table.Pair(b, static_cast<unsigned char>(Bytes[i + 1])); c != 0) {
        AppendCodePoint(out, c);
        i += 2;
        continue;
      }
    }
    if (i + 3 < n && IsLead(b) && IsDigit(static_cast<unsigned char>(Bytes[i + 1])) &&
        IsLead(static_cast<unsigned char>(Bytes[i + 2])) &&
        IsDigit(static_cast<unsigned char>(Bytes[i + 3]))) {
      char32_t c = 0;
      std::string back;
      if (table.DecodeOne(Bytes.data() + i, 4, c) && table.EncodeOne(c, back) &&
          back == Bytes.substr(i, 4)) {
        AppendCodePoint(out, c);
        i += 4;
        continue;
      }
    }
    AppendCodePoint(out, RawByteBase + b);
    ++i;
  }
  return out;
}

// Walks Text by code point and hands the bytes of each to Emit(bytes, length, index after the
// code point), which returns false to stop early. Strict (paths) gives up on an unpaired
// surrogate and knows no line-break or reserved-code-point rules.
template <typename Sink>
bool Encode(QStringView Text, bool Strict, Sink&& Emit) {
  Tables& table = Table();
  const qsizetype n = Text.size();
  std::string scratch;
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = Text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < n && Text[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(static_cast<char16_t>(c), Text[i + 1].unicode());
      ++i;
    } else if (QChar::isSurrogate(c)) {
      if (Strict) return false;
      if (!Emit("?", 1, i + 1)) return true;
      continue;
    }
    if (!Strict && (c == u'\n' || c == u'\r')) {
      if (c == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ++i;
      if (!Emit("\r\n", 2, i + 1)) return true;
      continue;
    }
    bool go = true;
    if (!Strict && IsRawByteStandIn(c)) {
      const char byte = static_cast<char>(c - RawByteBase);
      go = Emit(&byte, 1, i + 1);
    } else if (c < 0x80) {
      const char byte = static_cast<char>(c);
      go = Emit(&byte, 1, i + 1);
    } else if (const std::uint16_t pair = table.Reverse(c); pair != 0) {
      const char bytes[2] = {static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
      go = Emit(bytes, 2, i + 1);
    } else if (table.EncodeOne(c, scratch)) {
      go = Emit(scratch.data(), scratch.size(), i + 1);
    } else {
      if (Strict) return false;
      go = Emit("?", 1, i + 1);
    }
    if (!go) return true;
  }
  return true;
}

}  // namespace

QString DisplayFromGbk(std::string_view Bytes) {
  return Decode(Bytes, true);
}

std::string GbkFromDisplay(QStringView Text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(Text.size()) * 2);
  Encode(Text, false, [&out](const char* P, std::size_t Len, qsizetype) {
    out.append(P, Len);
    return true;
  });
  return out;
}

std::size_t GbkLength(QStringView Text) {
  std::size_t len = 0;
  Encode(Text, false, [&len](const char*, std::size_t Len, qsizetype) {
    len += Len;
    return true;
  });
  return len;
}

qsizetype DisplayIndexAtByte(QStringView Text, std::size_t Byte, bool RoundUp) {
  if (Byte == 0) return 0;
  std::size_t done = 0;
  qsizetype before = 0;
  qsizetype result = Text.size();
  Encode(Text, false, [&](const char*, std::size_t Len, qsizetype After) {
    done += Len;
    if (done == Byte) {
      result = After;
      return false;
    }
    if (done > Byte) {
      result = RoundUp ? After : before;
      return false;
    }
    before = After;
    return true;
  });
  return result;
}

std::string Gb18030FromPath(QStringView Path) {
  std::string out;
  const bool whole = Encode(Path, true, [&out](const char* P, std::size_t Len, qsizetype) {
    out.append(P, Len);
    return true;
  });
  if (!whole) {
    return {};
  }
  return out;
}

QString PathFromGb18030(std::string_view Bytes) {
  return Decode(Bytes, false);
}

}  // namespace karvolin::platform
