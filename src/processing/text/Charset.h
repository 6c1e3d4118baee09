// Character sets of the files the program reads.
//
// Inside the program every text is GB18030 bytes. A file is read by choosing its charset
// (the user's choice, or detection) and converting it to GB18030; GBK and GB18030 files pass
// through byte for byte, invalid bytes included. How results are written is OutputEncoding.h's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "processing/text/OutputEncoding.h"

namespace karvolin {

// How a file's charset was found.
enum class CharsetSource {
  Bom,         // a byte-order mark
  Meta,        // <meta charset> or <meta http-equiv="Content-Type" content="...; charset=...">
  Content,     // the bytes are UTF-8 that cannot be GBK, or UTF-16 by their NULs
  Uchardet,    // the statistical detector
  UserChoice,  // the user named the charset
  Default,     // nothing else answered: GBK
};

struct Charset {
  // The iconv name: "GBK", "GB18030", "UTF-8", "UTF-16LE", "UTF-16BE", "BIG5", "BIG5-HKSCS",
  // or what the user named (upper case).
  std::string name = "GBK";
  CharsetSource source = CharsetSource::Default;
  // Bytes of a byte-order mark in front of the text; they are not part of the text.
  std::size_t bomLength = 0;

  // GBK and GB18030 are the program's own bytes: nothing is converted.
  [[nodiscard]] bool PassesThrough() const;
  // For the log and what a front end shows, UTF-8: "UTF-8（meta）", "Big5（uchardet）".
  [[nodiscard]] std::string Describe() const;

  friend bool operator==(const Charset&, const Charset&) = default;
};

// The user's choice for reading files: detection, or one charset for every file.
struct InputCharsetChoice {
  // Upper-case iconv name; empty means detect.
  std::string name;
  [[nodiscard]] bool Detects() const { return name.empty(); }
};

// auto, gbk, gb18030, utf-8, utf-16, big5 or any other name iconv can convert from (any
// letter case). Nothing for a name iconv does not know, so a front end can refuse it before
// reading any file.
[[nodiscard]] std::optional<InputCharsetChoice> ParseInputCharset(std::string_view name);

// How a short text that is valid UTF-8 and valid GBK alike is read: as GBK, as a file is, or
// as UTF-8, for text a user typed or pasted in UTF-8.
enum class ShortText { AsGbk, AsUtf8 };

// Detects the charset of a file's bytes (CharsetDetection.cpp); webPage says whether the run
// treats the file as a web page (only then are <meta> declarations read). In this order:
//  1. a BOM;
//  2. the <meta> declaration in the first 1024 bytes, unless the bytes overrule it: bad UTF-8
//     sequences outnumbering valid ones (and more than 2) overrule UTF-8, as do bad Big5
//     sequences Big5; UTF-8 content (step 4) overrules any other;
//  3. UTF-16 by its NULs: in 2 units or more, at least one unit in 64, mostly on one side,
//     and the units read are text;
//  4. UTF-8 content: valid, with 4 multi-byte sequences or more, or any that GBK cannot read
//     (or any at all with ShortText::AsUtf8); or at least 16 valid sequences and no more bad
//     ones than the greater of 2 and one for every 8 valid;
//  5. valid UTF-8 that step 4 did not take is GBK; otherwise uchardet, when it answers GBK,
//     GB18030, UTF-16 or Big5 (Big5 only when the bytes are strictly valid Big5);
//  6. GBK.
[[nodiscard]] Charset DetectCharset(std::string_view bytes, bool webPage,
                                    ShortText shortText = ShortText::AsGbk);

// A file's bytes as the program's text.
struct DecodedText {
  std::string text;  // GB18030
  Charset charset;
  // Invalid or incomplete sequences that became U+FFFD; always 0 when passed through.
  std::size_t replaced = 0;
  // The bytes read, as the file holds them.
  std::size_t bytesRead = 0;
};

// Chooses the charset (the user's, or detected) and converts bytes to GB18030. GBK and
// GB18030 bytes are moved through untouched.
[[nodiscard]] DecodedText DecodeText(std::string bytes, bool webPage,
                                     const InputCharsetChoice& choice,
                                     ShortText shortText = ShortText::AsGbk);

// Converts bytes in the charset named (an iconv name) to GB18030; every invalid or incomplete
// sequence becomes U+FFFD and is counted. The charset's bomLength bytes are skipped.
// REQUIRES: !charset.PassesThrough(), and iconv knows charset.name.
[[nodiscard]] DecodedText ConvertToGb18030(std::string_view bytes, const Charset& charset);

// The run's log line for a converted file, GBK bytes, e.g. "编码：UTF-8（meta）→ GB18030", naming
// the charset the result is written in; with replacements, their count follows. Empty when the
// file passed through to a GB18030 result.
[[nodiscard]] std::string CharsetLogLine(const Charset& charset, std::size_t replaced,
                                         OutputCharset output = OutputCharset::Gb18030);

// The same for a status bar, UTF-8, e.g. "编码：UTF-8（meta）" or
// "编码：Big5（uchardet），3 处 U+FFFD"; the log's is CharsetLogLine.
[[nodiscard]] std::string CharsetStatusText(const Charset& charset, std::size_t replaced);

// The run's test whether a file is a web page, on its name and bytes: "htm" in the name or
// "html" in the bytes.
[[nodiscard]] bool IsWebPage(std::string_view fileName, std::string_view bytes);

}  // namespace karvolin
