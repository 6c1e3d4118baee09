/*
 * Strict conversions between UTF-8 and the program's bytes try the lookup tables first and turn to
 * iconv when those give nothing, so iconv has the last word on a refusal. Each thread reuses its
 * own descriptors, opened at first use. The lossy conversion goes through ConvertWithReplacement
 * instead.
 */
#include "processing/text/Encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "processing/text/Iconv.h"
#include "processing/text/Transcode.h"
#include "processing/text/Utf8.h"

namespace karvolin {
namespace {

// One iconv descriptor per direction and thread; opening one costs more than most conversions.
// The three are glibc's own: a system without them cannot run the program at all.
Iconv& Opened(Iconv& converter, const char* to, const char* from) {
  // Lack of memory does not end here: the Iconv constructor throws std::bad_alloc for it.
  if (!converter.IsOpen()) {
    std::fprintf(stderr, "karvolin: iconv cannot convert %s to %s: %s\n", from, to,
                 std::strerror(converter.OpenError()));
    std::abort();
  }
  return converter;
}

Iconv& Utf8ToGbkConverter() {
  // Reuse is sound even after a failed conversion, since Convert resets the descriptor before it
  // starts.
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

}  // namespace

std::string GbkText(std::string_view utf8) {
  std::optional<std::string> result = Utf8ToGbkConverter().Convert(utf8);
  if (!result) {
    // The view need not end in a null byte, so its length is passed as the precision, which must
    // be an int.
    std::fprintf(stderr, "karvolin: a fixed text is not GBK: %.*s\n", static_cast<int>(utf8.size()),
                 utf8.data());
    std::abort();
  }
  return *result;
}

std::optional<std::string> Gb18030ToUtf8(std::string_view bytes) {
  if (std::optional<std::string> converted = TableGb18030ToUtf8(bytes)) return converted;
  return Gb18030ToUtf8Converter().Convert(bytes);
}

std::optional<std::string> Utf8ToGb18030(std::string_view utf8) {
  if (std::optional<std::string> converted = TableUtf8ToGb18030(utf8)) return converted;
  return Utf8ToGb18030Converter().Convert(utf8);
}

std::string Gb18030ToUtf8Lossy(std::string_view bytes, std::size_t* replaced) {
  ReplacedText converted = ConvertWithReplacement(bytes, "GB18030", "UTF-8", Utf8Replacement);
  if (replaced != nullptr) *replaced = converted.replaced;
  // A member of a local is not moved implicitly; without std::move the text would be copied.
  return std::move(converted.text);
}

}  // namespace karvolin
