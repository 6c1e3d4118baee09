/*
 * Turns a stream of JSON records into a stream of JSON results, one line for each record.
 * ConvertJsonLines gathers a batch of lines through LineReader, has OrderedAhead run
 * ConvertJsonRecord on those within the length cap, and writes the results in index order before
 * it reads the next batch. ConvertJsonRecord takes the document's bytes from a file or from
 * DecodeBase64, converts them and builds the result with AppendJsonString. A bad record becomes an
 * error line and the stream goes on, while failed output ends it.
 */
#include "cli/JsonLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>
#include <vector>

#include "processing/run/Document.h"
#include "processing/run/OrderedAhead.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/PosixFileSystem.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"

namespace karvolin::cli {
namespace {

using Json = nlohmann::ordered_json;

// Reads the input a line at a time. A line longer than Cap (when set) is not kept: only that it
// was too long is told, so one huge record cannot take the memory.
class LineReader {
 public:
  // Read fills a buffer as read() does: the bytes it got, 0 at the end, or -1 with errno.
  using Source = std::function<std::int64_t(char*, std::size_t)>;
  LineReader(Source read, std::optional<std::size_t> cap) : read_(std::move(read)), cap_(cap) {}

  struct Line {
    std::string text;
    // When this is set, text is empty, so test it before taking the line for a blank one.
    bool tooLong = false;
  };
  // The next line without its line break; nothing at the end of the input. Throws
  // std::system_error when the input cannot be read.
  std::optional<Line> Next() {
    Line line;
    while (true) {
      // A line may span several fills: each pass takes what the buffer holds up to a line break,
      // and the loop ends only at a break or the end of the input.
      if (at_ == size_) {
        if (ended_) break;
        Fill();
        continue;
      }
      const char* start = buffer_.data() + at_;
      const auto* newline = static_cast<const char*>(std::memchr(start, '\n', size_ - at_));
      const std::size_t length =
          newline != nullptr ? static_cast<std::size_t>(newline - start) : size_ - at_;
      if (!line.tooLong) {
        if (cap_ && line.text.size() + length > *cap_) {
          line.tooLong = true;
          // Swapping with a new string gives the memory back, which clear() need not do. The rest
          // of the line is still read and dropped, so the next call starts at a record's
          // beginning.
          std::string().swap(line.text);
        } else {
          line.text.append(start, length);
        }
      }
      at_ += length;
      if (newline != nullptr) {
        ++at_;
        return line;
      }
    }
    // A last line without a line break is a record all the same.
    if (line.text.empty() && !line.tooLong) return std::nullopt;
    return line;
  }

 private:
  void Fill() {
    // The buffer is marked empty before the read, so after the end or a throw no old bytes are
    // taken for new ones.
    at_ = 0;
    size_ = 0;
    while (true) {
      const std::int64_t got = read_(buffer_.data(), buffer_.size());
      // A read interrupted by a signal has taken nothing and is tried again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::system_error(errno, std::generic_category(), "standard input");
      if (got == 0) {
        ended_ = true;
        return;
      }
      size_ = static_cast<std::size_t>(got);
      return;
    }
  }

  Source read_;
  std::optional<std::size_t> cap_;
  std::array<char, 1 << 16> buffer_{};
  // The unread bytes are buffer_[at_, size_); equal values mean that a fill is due.
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};

std::string ErrorLine(const Json& id, const std::string& message) {
  Json result;
  result["id"] = id;
  result["error"] = message;
  // With the replace handler, bytes that are not UTF-8 come out as U+FFFD; the default handler
  // would throw.
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string SizeText(std::int64_t bytes) {
  return std::to_string(bytes) + " bytes";
}

// Records read at once: enough to keep every job busy, few enough that only a few are in hand.
constexpr std::int64_t BatchBytes = std::int64_t{32} << 20;

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  // Built at compile time and indexed by the unsigned byte. Whatever is outside the alphabet maps
  // to -1, so spaces, line breaks and a '=' left inside the text make the decoding fail.
  static constexpr auto Values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    const std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t k = 0; k < alphabet.size(); ++k) {
      values[static_cast<unsigned char>(alphabet[k])] = static_cast<std::int8_t>(k);
    }
    return values;
  }();
  // Padding completes the last group of four; without it the group is short.
  if (text.size() % 4 == 0 && text.ends_with('=')) text.remove_suffix(text.ends_with("==") ? 2 : 1);
  // One character left over carries 6 bits, too few for a byte. Two left over give one byte and
  // three give two.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::int8_t value = Values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      bytes += static_cast<char>((bits >> 16) & 0xFF);
      bytes += static_cast<char>((bits >> 8) & 0xFF);
      bytes += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // A short last group has spare low bits, which the shifts drop. "TQ" is 19 and 16, so bits is
  // 1232, and shifted right by 4 it is 77, 'M'. "TWE" leaves 18 bits, of which the top 16 are
  // "Ma".
  if (count == 2) {
    bytes += static_cast<char>((bits >> 4) & 0xFF);
  } else if (count == 3) {
    bytes += static_cast<char>((bits >> 10) & 0xFF);
    bytes += static_cast<char>((bits >> 2) & 0xFF);
  }
  return bytes;
}

RecordResult ConvertJsonRecord(std::string_view recordText, const ProcessingOptions& options,
                               std::optional<std::int64_t> maxInputSize, std::string_view base) {
  const Json none;
  const auto failure = [](const Json& id, const std::string& message) {
    return RecordResult{ErrorLine(id, message), true};
  };
  // The false argument turns parse errors into a discarded value instead of an exception.
  Json record = Json::parse(recordText, nullptr, false);
  if (record.is_discarded()) return failure(none, "the record is not JSON");
  if (!record.is_object()) return failure(none, "the record is not a JSON object");
  // The id is copied before the other fields are checked, so later failures can carry it, and it
  // outlives the record cleared below. A missing id comes back as null.
  const Json id = record.contains("id") ? record["id"] : none;
  const std::optional<std::int64_t> cap = maxInputSize;
  const auto tooLarge = [&](std::int64_t size) {
    return failure(id, "the document has " + SizeText(size) + ", more than --max-input-size (" +
                           SizeText(*cap) + ")");
  };

  std::string bytes;
  std::string name;
  // When a record has both fields, "path" wins and "content" is not looked at.
  if (record.contains("path")) {
    if (!record["path"].is_string()) return failure(id, "\"path\" is not a string");
    auto systemPath = record["path"].get<std::string>();
    if (!base.empty() && !systemPath.empty() && systemPath.front() != '/') {
      systemPath.insert(0, std::string(base) + (base.back() == '/' ? "" : "/"));
    }
    // The size is asked first so that a file over the cap is not read at all. A failing stat is
    // passed over here, leaving the read to report the error.
    if (cap) {
      struct stat info {};
      if (::stat(systemPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > *cap) {
        return tooLarge(static_cast<std::int64_t>(info.st_size));
      }
    }
    name = PathFromSystem(systemPath);
    try {
      PosixFileSystem files;
      bytes = files.ReadFile(name);
    } catch (const FileError& error) {
      return failure(id, error.Message());
    }
    // Checked again on the bytes really read: the file may have grown since, or be no regular
    // file, whose size was not tested.
    if (cap && static_cast<std::int64_t>(bytes.size()) > *cap) {
      return tooLarge(static_cast<std::int64_t>(bytes.size()));
    }
  } else if (record.contains("content")) {
    if (!record["content"].is_string()) return failure(id, "\"content\" is not a string");
    std::optional<std::string> decoded =
        DecodeBase64(record["content"].get_ref<const std::string&>());
    if (!decoded) return failure(id, "\"content\" is not base64");
    if (cap && static_cast<std::int64_t>(decoded->size()) > *cap) {
      return tooLarge(static_cast<std::int64_t>(decoded->size()));
    }
    bytes = std::move(*decoded);
    name = "page.htm";
    if (record.contains("name")) {
      if (!record["name"].is_string()) return failure(id, "\"name\" is not a string");
      name = PathFromSystem(record["name"].get<std::string>());
    }
  } else {
    return failure(id, "the record has neither \"path\" nor \"content\"");
  }
  record = Json();  // the content is not needed any more

  ConvertedDocument document = ConvertDocument(std::move(bytes), name, options);
  if (document.error) return failure(id, *document.error);
  // Every string below is UTF-8 by its making (the lossy conversion, the charset's name).
  const std::string text = options.output.charset == OutputCharset::Utf8
                               ? std::move(document.output)
                               : Gb18030ToUtf8Lossy(document.output);
  RecordResult result;
  std::string& line = result.line;
  // Room for the text, a sixteenth more for escapes, and the other fields, to spare regrowth; a
  // longer line still fits by growing.
  line.reserve(text.size() + text.size() / 16 + 256);
  line.append("{\"id\":").append(id.dump(-1, ' ', false, Json::error_handler_t::replace));
  line.append(",\"title\":");
  AppendJsonString(line, Gb18030ToUtf8Lossy(document.title));
  line.append(",\"text\":");
  AppendJsonString(line, text);
  line.append(",\"charset\":");
  AppendJsonString(line, document.charset);
  line.push_back('}');
  return result;
}

namespace {

// Whether any of eight bytes is below 0x20, a '"' or a '\': the test for a byte below N (N at
// most 0x80) and for a zero byte, which tell whether any byte is so, exactly.
bool NeedsEscape(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr std::uint64_t Highs = 0x8080808080808080ULL;
  // The subtraction sets a byte's high bit when it borrows, and ~x drops bytes that had it set
  // already. A borrow can also mark the byte above a true match, so the result tells whether there
  // is a match, not where. The XOR turns the sought character into zero, which is the one value
  // below 1.
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - Ones * n) & ~x & Highs; };
  return (below(word, 0x20) | below(word ^ (Ones * '"'), 1) | below(word ^ (Ones * '\\'), 1)) != 0;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out.push_back('"');
  std::size_t from = 0;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    // Eight bytes without escapes are skipped at once. Otherwise, and for the last seven bytes, a
    // single byte is examined and the test is tried again from the next one.
    if (utf8.size() - at >= 8 && !NeedsEscape(utf8.data() + at)) {
      at += 7;  // and one more by the loop
      continue;
    }
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    // Unescaped bytes are copied in runs: from marks the first one not yet written, and each
    // escape first writes the run before it. For a"b that is a, then the escape, then b after the
    // loop.
    out.append(utf8.substr(from, at - from));
    from = at + 1;
    switch (byte) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default: {
        constexpr std::string_view Hex = "0123456789abcdef";
        out.append("\\u00");
        out.push_back(Hex[byte >> 4U]);
        out.push_back(Hex[byte & 0xFU]);
      }
    }
  }
  out.append(utf8.substr(from));
  out.push_back('"');
}

bool IsBlankRecord(std::string_view line) {
  // The line break is already gone, but input with CR LF breaks leaves a '\r', which counts as
  // blank here.
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool ConvertJsonLines(std::istream& in, bool standardInput, std::ostream& out, std::ostream& err,
                      const CliOptions& options) {
  // A base64 record is a third larger than its document, and its JSON a little more.
  std::optional<std::size_t> lineCap;
  if (options.maxInputSize) {
    // Base64 makes 4 characters of 3 bytes; the 64 KiB on top cover rounding and the other fields.
    // A maximum of 3,000,000 allows a line of 4,065,536 bytes. The exact test on the document is
    // made in ConvertJsonRecord.
    lineCap = static_cast<std::size_t>(*options.maxInputSize) / 3 * 4 + (std::size_t{64} << 10);
  }
  // Standard input through its descriptor, so a record is converted as soon as its line came.
  LineReader::Source source = [](char* buffer, std::size_t size) -> std::int64_t {
    return ::read(STDIN_FILENO, buffer, size);
  };
  if (!standardInput) {
    source = [&in](char* buffer, std::size_t size) -> std::int64_t {
      in.read(buffer, static_cast<std::streamsize>(size));
      if (in.bad()) {
        // LineReader expects errno with -1, and a stream does not promise to set it. A short read
        // at the end is not bad(): its bytes are returned, and the next call gets 0.
        errno = EIO;
        return -1;
      }
      return in.gcount();
    };
  }
  LineReader reader(std::move(source), lineCap);
  const int jobs = std::max(options.jobs, 1);
  const std::int32_t batchItems = std::max(8, 4 * jobs);
  bool ended = false;
  while (!ended) {
    std::vector<LineReader::Line> batch;
    std::int64_t batchBytes = 0;
    try {
      // The byte limit is tested before a line is read, so the last line may carry the batch past
      // it. Lines that were too long add nothing to the sum.
      while (static_cast<std::int32_t>(batch.size()) < batchItems && batchBytes < BatchBytes) {
        std::optional<LineReader::Line> line = reader.Next();
        if (!line) {
          ended = true;
          break;
        }
        // A blank line (a stream's last line break doubled) is no record.
        if (!line->tooLong && IsBlankRecord(line->text)) continue;
        batchBytes += static_cast<std::int64_t>(line->text.size());
        batch.push_back(std::move(*line));
      }
    } catch (const std::system_error& error) {
      err << ProgramName << ": cannot read " << error.what() << '\n';
      // The records gathered before the failure are still converted and written below.
      ended = true;
    }
    if (batch.empty()) break;
    const auto count = static_cast<std::int32_t>(batch.size());
    OrderedAhead<std::string> ahead(
        jobs, count, {count, std::int64_t{64} << 20},
        [&](std::int32_t i, std::string& result) {
          // Moved out so that the text is freed once its record is done, not with the whole batch.
          // This relies on each index being produced no more than once.
          LineReader::Line line = std::move(batch[static_cast<std::size_t>(i)]);
          // Running out of memory costs this one record, which is answered with a null id.
          try {
            result =
                line.tooLong
                    ? ErrorLine(Json(),
                                "the record is longer than --max-input-size "
                                "allows")
                    : ConvertJsonRecord(line.text, options.processing, options.maxInputSize).line;
          } catch (const std::bad_alloc&) {
            result = ErrorLine(Json(), std::string("cannot convert: ") + std::strerror(ENOMEM));
          }
        },
        [](const std::string& result) { return static_cast<std::int64_t>(result.size()); });
    for (std::int32_t i = 0; i < count; ++i) {
      auto done = ahead.TakeProducing(i);
      if (done.failure) {
        out << ErrorLine(Json(), "cannot convert the record") << '\n';
      } else {
        out << done.result << '\n';
      }
    }
    // Flushed and checked once per batch, so a closed output stops the run before more input is
    // read.
    out.flush();
    if (!out) {
      err << ProgramName << ": cannot write to standard output\n";
      return false;
    }
  }
  return true;
}

}  // namespace karvolin::cli
