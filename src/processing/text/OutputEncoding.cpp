#include "processing/text/OutputEncoding.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/Numbers.h"
#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/Gb18030.h"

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

namespace {

// The UTF-8 bytes of every two-byte GB18030 sequence, by lead and trail byte; 0 for one the
// conversion cannot read. Made once, in one conversion of them all.
const std::array<std::uint8_t, 65536>& TwoByteUtf8Sizes() {
  static const std::array<std::uint8_t, 65536> Sizes = [] {
    std::array<std::uint8_t, 65536> sizes{};
    std::string all;
    all.reserve(std::size_t{126} * 192 * 3);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        all += static_cast<char>(lead);
        all += static_cast<char>(trail);
        all += '\n';
      }
    }
    const std::string utf8 = Gb18030ToUtf8Lossy(all);
    std::size_t start = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const std::size_t end = utf8.find('\n', start);
        const bool valid =
            utf8.substr(start, end - start).find("\xEF\xBF\xBD") == std::string::npos;
        sizes[lead << 8U | trail] = valid ? static_cast<std::uint8_t>(end - start) : 0;
        start = end + 1;
      }
    }
    return sizes;
  }();
  return Sizes;
}

}  // namespace

std::size_t EncodedSize(std::string_view text, const OutputFormat& format) {
  std::size_t lineBreaks = 0;
  if (format.lineEnds == LineEnds::Lf) {
    for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
         at = text.find("\r\n", at + 2)) {
      ++lineBreaks;
    }
  }
  if (format.charset == OutputCharset::Gb18030) return text.size() - lineBreaks;
  const std::array<std::uint8_t, 65536>& twoByte = TwoByteUtf8Sizes();
  std::size_t size = 0;
  for (const Gb18030Char character : Gb18030Characters(text)) {
    const std::string_view bytes = character.bytes;
    std::size_t replaced = 0;
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) {
      ++size;
    } else if (bytes.size() == 2) {
      const unsigned code = static_cast<unsigned>(static_cast<unsigned char>(bytes[0])) << 8U |
                            static_cast<unsigned char>(bytes[1]);
      size += twoByte[code];
      if (twoByte[code] == 0) replaced = 1;
    } else if (bytes.size() == 4) {
      // Four-byte characters are rare: each is converted.
      size += Gb18030ToUtf8Lossy(bytes, &replaced).size();
    } else {
      replaced = 1;
    }
    // Where a byte forms no character, what the conversion makes of the bytes after it depends
    // on them: the text is converted as it will be written.
    if (replaced > 0) return EncodeOutput(std::string(text), format).bytes.size();
  }
  return size - lineBreaks;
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
