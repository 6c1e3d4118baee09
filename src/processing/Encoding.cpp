/*
 * Converts text between UTF-8 and GBK or GB18030 through iconv, and measures single GB18030
 * characters by their byte pattern. The strict conversions give a result only when the whole input
 * converts, while the lossy one tries that first and goes character by character only after it
 * fails. Descriptors are kept per thread and reused, so each conversion starts by resetting its
 * descriptor.
 */
#include "Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace karvolin {
namespace {

// One iconv descriptor per direction and thread; opening one costs more than most conversions.
class Converter {
 public:
  Converter(const char* To, const char* From) : cd_(iconv_open(To, From)) {
    // iconv_open reports failure as (iconv_t)-1.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
      std::fprintf(stderr, "karvolin: iconv cannot convert %s to %s\n", From, To);
      std::abort();
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts In whole; nothing when a sequence is invalid or incomplete.
  std::optional<std::string> Convert(std::string_view In) {
    // Puts the descriptor back in its initial state, since an earlier conversion that failed may
    // have left it midway.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string Out;
    // Two bytes out per byte in leaves room for the widest growth, such as a two-byte UTF-8
    // character taking four in GB18030.
    Out.resize(In.size() * 2 + 16);
    char* InPtr = const_cast<char*>(In.data());
    std::size_t InLeft = In.size();
    std::size_t Done = 0;
    while (true) {
      char* OutPtr = Out.data() + Done;
      std::size_t OutLeft = Out.size() - Done;
      const std::size_t Result = iconv(cd_, &InPtr, &InLeft, &OutPtr, &OutLeft);
      Done = Out.size() - OutLeft;
      if (Result != static_cast<std::size_t>(-1)) {
        // Input is used up, but iconv may still hold output back; this call writes it after the
        // Done bytes.
        char* FlushPtr = Out.data() + Done;
        std::size_t FlushLeft = Out.size() - Done;
        if (iconv(cd_, nullptr, nullptr, &FlushPtr, &FlushLeft) == static_cast<std::size_t>(-1)) {
          return std::nullopt;
        }
        Out.resize(Out.size() - FlushLeft);
        return Out;
      }
      if (errno != E2BIG) return std::nullopt;
      // iconv has moved InPtr and InLeft past what it converted, so the next round carries on at
      // Done instead of starting over.
      Out.resize(Out.size() * 2);
    }
  }

 private:
  iconv_t cd_;
};

Converter& Utf8ToGbkConverter() {
  thread_local Converter C("GBK", "UTF-8");
  return C;
}
Converter& Gb18030ToUtf8Converter() {
  thread_local Converter C("UTF-8", "GB18030");
  return C;
}
Converter& Utf8ToGb18030Converter() {
  thread_local Converter C("GB18030", "UTF-8");
  return C;
}

bool InRange(unsigned char B, unsigned char Low, unsigned char High) {
  return B >= Low && B <= High;
}

}  // namespace

std::string GbkText(std::string_view Utf8) {
  std::optional<std::string> Result = Utf8ToGbkConverter().Convert(Utf8);
  if (!Result) {
    std::fprintf(stderr, "karvolin: a fixed text is not GBK: %.*s\n", static_cast<int>(Utf8.size()),
                 Utf8.data());
    std::abort();
  }
  return *Result;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view Bytes) {
  return Gb18030ToUtf8Converter().Convert(Bytes);
}

std::optional<std::string> Utf8ToGb18030(std::string_view Utf8) {
  return Utf8ToGb18030Converter().Convert(Utf8);
}

// Bytes must not be empty. Only the byte ranges are checked, so a sequence with a length here can
// still fail to convert.
std::size_t Gb18030CharLength(std::string_view Bytes) {
  const auto B0 = static_cast<unsigned char>(Bytes[0]);
  if (B0 < 0x80) return 1;
  if (!InRange(B0, 0x81, 0xFE) || Bytes.size() < 2) return 0;
  const auto B1 = static_cast<unsigned char>(Bytes[1]);
  if (InRange(B1, 0x40, 0x7E) || InRange(B1, 0x80, 0xFE)) return 2;
  if (InRange(B1, 0x30, 0x39) && Bytes.size() >= 4 &&
      InRange(static_cast<unsigned char>(Bytes[2]), 0x81, 0xFE) &&
      InRange(static_cast<unsigned char>(Bytes[3]), 0x30, 0x39)) {
    return 4;
  }
  return 0;
}

std::string Gb18030ToUtf8Lossy(std::string_view Bytes) {
  if (std::optional<std::string> Whole = Gb18030ToUtf8(Bytes)) return *Whole;
  // Character by character: only the invalid bytes pay for the slow path.
  std::string Out;
  Out.reserve(Bytes.size() * 3 / 2);
  std::size_t I = 0;
  while (I < Bytes.size()) {
    std::size_t Len = Gb18030CharLength(Bytes.substr(I));
    std::optional<std::string> Char;
    if (Len != 0) Char = Gb18030ToUtf8(Bytes.substr(I, Len));
    if (Char) {
      Out += *Char;
    } else {
      Out += "\xEF\xBF\xBD";  // U+FFFD
      // Stepping one byte lets the next be read afresh: in 81 20, 81 becomes U+FFFD and 20 stays a
      // space.
      Len = 1;
    }
    I += Len;
  }
  return Out;
}

}  // namespace karvolin
