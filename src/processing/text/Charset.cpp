/*
 * Turns a file's bytes into GB18030 text and words the outcome for the log and the status bar.
 * DecodeText takes the charset from the user's choice or from DetectCharset, moves GBK-family
 * bytes through and hands the rest to ConvertToGb18030. ParseInputCharset prepares the user's
 * choice and puts its name in upper case, which the exact comparisons here rely on.
 */
#include "processing/text/Charset.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/Numbers.h"
#include "processing/text/Ascii.h"
#include "processing/text/Encoding.h"
#include "processing/text/Iconv.h"
#include "processing/text/Utf8.h"

namespace karvolin {
namespace {

// U+FFFD in GB18030.
constexpr std::string_view ReplacementGb18030 = "\x84\x31\xA4\x37";

// A name that is not listed here goes through iconv, so its invalid bytes become U+FFFD instead of
// being kept.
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
  // Only the shown spelling changes; name itself stays in upper case for the comparisons and for
  // iconv.
  std::string shown = name == "BIG5" ? "Big5" : name == "BIG5-HKSCS" ? "Big5-HKSCS" : name;
  for (const SourceMark& entry : Marks) {
    if (entry.source == source) return shown + std::string(entry.mark);
  }
  return shown;
}

std::optional<InputCharsetChoice> ParseInputCharset(std::string_view name) {
  if (EqualsNoCase(name, "auto")) return InputCharsetChoice{};
  // iconv's "//TRANSLIT" and "//IGNORE" suffixes are no charsets.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  // An empty name was refused above because InputCharsetChoice would take it as a request to
  // detect.
  std::string upper = AsciiUpper(name);
  if (upper == "UTF8") upper = "UTF-8";
  // Opened only to learn whether iconv can convert from this name to GB18030, the direction
  // ConvertToGb18030 needs later.
  const Iconv probe("GB18030", upper.c_str());
  if (!probe.IsOpen()) return std::nullopt;
  return InputCharsetChoice{std::move(upper)};
}

DecodedText ConvertToGb18030(std::string_view bytes, const Charset& charset) {
  DecodedText decoded;
  decoded.charset = charset;
  // The clamp keeps substr from throwing when bomLength exceeds the input; nothing is left to
  // convert then.
  ReplacedText converted =
      ConvertWithReplacement(bytes.substr(std::min(charset.bomLength, bytes.size())),
                             charset.name.c_str(), "GB18030", ReplacementGb18030);
  decoded.text = std::move(converted.text);
  decoded.replaced = converted.replaced;
  return decoded;
}

DecodedText DecodeText(std::string bytes, bool webPage, const InputCharsetChoice& choice,
                       ShortText shortText) {
  // Taken before bytes can be moved from; it includes any byte-order mark.
  const std::size_t bytesRead = bytes.size();
  Charset charset;
  if (choice.Detects()) {
    charset = DetectCharset(bytes, webPage, shortText);
  } else {
    charset.name = choice.name;
    charset.source = CharsetSource::UserChoice;
    // A BOM of the charset named is not part of the text. (Plain "UTF-16" reads its own BOM.)
    if (IsUtf8Name(choice.name) && bytes.starts_with("\xEF\xBB\xBF")) charset.bomLength = 3;
    // For example, FF FE 41 00 gets bomLength 2, so only 41 00 is converted, giving "A".
    if (choice.name == "UTF-16LE" && bytes.starts_with("\xFF\xFE")) charset.bomLength = 2;
    if (choice.name == "UTF-16BE" && bytes.starts_with("\xFE\xFF")) charset.bomLength = 2;
  }
  if (charset.PassesThrough()) {
    DecodedText decoded;
    decoded.text = std::move(bytes);
    decoded.charset = std::move(charset);
    decoded.bytesRead = bytesRead;
    return decoded;
  }
  DecodedText decoded = ConvertToGb18030(bytes, charset);
  decoded.bytesRead = bytesRead;
  return decoded;
}

std::string CharsetLogLine(const Charset& charset, std::size_t replaced, OutputCharset output) {
  const bool utf8 = output == OutputCharset::Utf8;
  // A UTF-8 result is reported even for GBK input, as "编码：GBK（默认）→ UTF-8".
  if (charset.PassesThrough() && !utf8) return {};
  std::string line = GbkText("编码：" + charset.Describe() + (utf8 ? "→ UTF-8" : "→ GB18030"));
  if (replaced > 0) {
    line +=
        Format(GbkText("，%d 个无效序列已替换为 U+FFFD"), {static_cast<std::int64_t>(replaced)});
  }
  return line;
}

// Both searches respect letter case and match anywhere, so "page.xhtml" counts by its name and a
// plain text that mentions "html" counts by its bytes.
bool IsWebPage(std::string_view fileName, std::string_view bytes) {
  return fileName.find("htm") != std::string_view::npos ||
         bytes.find("html") != std::string_view::npos;
}

// Unlike the log line, this stays in UTF-8 and is never empty, so a file that passed through shows
// its charset too.
std::string CharsetStatusText(const Charset& charset, std::size_t replaced) {
  std::string shown = "编码：" + charset.Describe();
  if (replaced > 0) {
    shown += "，";
    shown += std::to_string(replaced);
    shown += " 处 U+FFFD";
  }
  return shown;
}

}  // namespace karvolin
