#include "processing/text/Encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "processing/text/Iconv.h"

namespace karvolin {
namespace {

// One iconv descriptor per direction and thread; opening one costs more than most conversions.
// The three are glibc's own: a system without them cannot run the program at all.
Iconv& Opened(Iconv& converter, const char* to, const char* from) {
  if (!converter.IsOpen()) {
    std::fprintf(stderr, "karvolin: iconv cannot convert %s to %s: %s\n", from, to,
                 std::strerror(converter.OpenError()));
    std::abort();
  }
  return converter;
}

Iconv& Utf8ToGbkConverter() {
  thread_local Iconv c("GBK", "UTF-8");
  return Opened(c, "GBK", "UTF-8");
}
Iconv& Gb18030ToUtf8Converter() {
  thread_local Iconv c("UTF-8", "GB18030");
  return Opened(c, "UTF-8", "GB18030");
}
Iconv& Utf8ToGb18030Converter() {
  thread_local Iconv c("GB18030", "UTF-8");
  return Opened(c, "GB18030", "UTF-8");
}

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

}  // namespace

std::string GbkText(std::string_view utf8) {
  std::optional<std::string> result = Utf8ToGbkConverter().Convert(utf8);
  if (!result) {
    std::fprintf(stderr, "karvolin: a fixed text is not GBK: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
    std::abort();
  }
  return *result;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) {
  return Gb18030ToUtf8Converter().Convert(bytes);
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8) {
  return Utf8ToGb18030Converter().Convert(utf8);
}

std::size_t Gb18030CharLength(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return 1;
  if (!InRange(b0, 0x81, 0xFE) || bytes.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (InRange(b1, 0x40, 0x7E) || InRange(b1, 0x80, 0xFE)) return 2;
  if (InRange(b1, 0x30, 0x39) && bytes.size() >= 4 &&
      InRange(static_cast<unsigned char>(bytes[2]), 0x81, 0xFE) &&
      InRange(static_cast<unsigned char>(bytes[3]), 0x30, 0x39)) {
    return 4;
  }
  return 0;
}

std::string Gb18030ToUtf8Lossy(std::string_view bytes) {
  if (std::optional<std::string> whole = Gb18030ToUtf8(bytes)) return *whole;
  // Character by character: only the invalid bytes pay for the slow path.
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t len = Gb18030CharLength(bytes.substr(i));
    std::optional<std::string> converted;
    if (len != 0) converted = Gb18030ToUtf8(bytes.substr(i, len));
    if (converted) {
      out += *converted;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD
      len = 1;
    }
    i += len;
  }
  return out;
}

}  // namespace karvolin
