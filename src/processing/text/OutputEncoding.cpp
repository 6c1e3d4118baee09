#include "processing/text/OutputEncoding.h"

#include <cstdint>
#include <utility>

#include "engine/Numbers.h"
#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"

namespace karvolin {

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
    encoded.bytes = Gb18030ToUtf8Lossy(text, &encoded.replaced);
  } else {
    encoded.bytes = std::move(text);
  }
  return encoded;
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

}  // namespace karvolin
