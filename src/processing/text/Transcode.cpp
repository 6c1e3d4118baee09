#include "processing/text/Transcode.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "processing/text/Ascii.h"
#include "processing/text/Iconv.h"

namespace karvolin {
namespace {

// One character's code in the other charset, up to four bytes; length 0 when iconv gives none.
struct Code {
  std::array<char, 4> bytes{};
  std::uint8_t length = 0;
};

// The characters a block holds, in the source charset (an empty string for a code that is not
// a character), and their codes.
template <std::size_t Size>
using Sources = std::array<std::string, Size>;
template <std::size_t Size>
using Block = std::array<Code, Size>;

// The length of the character that starts Bytes, in a valid conversion's output.
using LengthOf = std::size_t (*)(std::string_view bytes);

std::size_t Gb18030Length(std::string_view bytes) {
  if (static_cast<unsigned char>(bytes[0]) < 0x80) return 1;
  if (bytes.size() >= 2 && bytes[1] >= '0' && bytes[1] <= '9') return 4;
  return 2;
}

std::size_t Utf8Length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  return lead < 0xF0 ? 3 : 4;
}

// The codes of a block's characters as iconv converts them: all in one call, split by the
// output's own character lengths; one at a time when a character does not convert.
template <std::size_t Size>
Block<Size> MakeBlock(const Sources<Size>& sources, const char* to, const char* from,
                      LengthOf lengthOf) {
  Block<Size> block{};
  Iconv iconv(to, from);
  if (!iconv.IsOpen()) return block;  // no codes: every text goes to iconv, which refuses it
  std::string all;
  for (const std::string& source : sources) all += source;
  if (const std::optional<std::string> converted = iconv.Convert(all)) {
    const std::string_view out = *converted;
    std::size_t at = 0;
    bool split = true;
    for (std::size_t i = 0; i < Size && split; ++i) {
      if (sources[i].empty()) continue;
      const std::size_t length = at < out.size() ? lengthOf(out.substr(at)) : 0;
      split = length > 0 && at + length <= out.size();
      if (!split) break;
      std::memcpy(block[i].bytes.data(), out.data() + at, length);
      block[i].length = static_cast<std::uint8_t>(length);
      at += length;
    }
    if (split && at == out.size()) return block;
  }
  block = {};
  for (std::size_t i = 0; i < Size; ++i) {
    if (sources[i].empty()) continue;
    const std::optional<std::string> one = iconv.Convert(sources[i]);
    if (!one || one->empty() || one->size() > 4) continue;
    std::memcpy(block[i].bytes.data(), one->data(), one->size());
    block[i].length = static_cast<std::uint8_t>(one->size());
  }
  return block;
}

// Blocks made on first use and kept for the life of the process. Threads that race to make the
// same block each make it; the first kept is used by all.
template <std::size_t Size, std::size_t Count>
class LazyBlocks {
 public:
  template <typename Make>
  const Block<Size>& Get(std::size_t index, Make make) {
    const Block<Size>* block = blocks_[index].load(std::memory_order_acquire);
    if (block != nullptr) return *block;
    auto made = std::make_unique<const Block<Size>>(make(index));
    const Block<Size>* expected = nullptr;
    if (blocks_[index].compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) {
      return *made.release();
    }
    return *expected;
  }

 private:
  std::array<std::atomic<const Block<Size>*>, Count> blocks_{};
};

// GB18030 codes of the BMP, 256 code points a block.
const Block<256>& Gb18030Block(std::size_t high) {
  static LazyBlocks<256, 256> blocks;
  return blocks.Get(high, [](std::size_t index) {
    Sources<256> sources;
    for (std::size_t low = 0; low < 256; ++low) {
      const std::size_t point = index << 8U | low;
      if (point >= 0xD800 && point <= 0xDFFF) continue;  // surrogates are no characters
      std::string& utf8 = sources[low];
      if (point < 0x80) {
        utf8 += static_cast<char>(point);
      } else if (point < 0x800) {
        utf8 += static_cast<char>(0xC0 | point >> 6U);
        utf8 += static_cast<char>(0x80 | (point & 0x3FU));
      } else {
        utf8 += static_cast<char>(0xE0 | point >> 12U);
        utf8 += static_cast<char>(0x80 | (point >> 6U & 0x3FU));
        utf8 += static_cast<char>(0x80 | (point & 0x3FU));
      }
    }
    return MakeBlock(sources, "GB18030", "UTF-8", Gb18030Length);
  });
}

// UTF-8 of the two-byte GB18030 codes, a lead byte (0x81 to 0xFE) a block, by trail byte
// from 0x40.
constexpr std::size_t Trails = 0xFF - 0x40;
const Block<Trails>& Utf8Block(unsigned lead) {
  static LazyBlocks<Trails, 0x7E> blocks;
  return blocks.Get(lead - 0x81, [](std::size_t index) {
    Sources<Trails> sources;
    for (std::size_t trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      sources[trail - 0x40] = {static_cast<char>(0x81 + index), static_cast<char>(trail)};
    }
    return MakeBlock(sources, "UTF-8", "GB18030", Utf8Length);
  });
}

// Output grown as characters are added, each up to four bytes.
class Output {
 public:
  explicit Output(std::size_t expected) { text_.resize(expected + 16); }
  void Reserve(std::size_t more) {
    if (text_.size() - size_ < more) text_.resize(text_.size() + text_.size() / 2 + more);
  }
  // REQUIRES: Reserve(Length) before.
  void Add(const char* bytes, std::size_t length) {
    std::memcpy(text_.data() + size_, bytes, length);
    size_ += length;
  }
  void Add(const Code& code) {
    Reserve(4);
    std::memcpy(text_.data() + size_, code.bytes.data(), 4);
    size_ += code.length;
  }
  std::string Take() {
    text_.resize(size_);
    return std::move(text_);
  }

 private:
  std::string text_;
  std::size_t size_ = 0;
};

// Copies the ASCII run at In[*At], eight bytes at a time while it lasts (text is mostly ASCII
// markup); false when the text ends with it.
bool CopyAscii(const unsigned char* in, std::size_t size, std::size_t* at, Output& out) {
  while (size - *at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in + *at, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
    out.Reserve(8);
    out.Add(reinterpret_cast<const char*>(in + *at), 8);
    *at += 8;
  }
  while (*at < size && in[*at] < 0x80) {
    out.Reserve(1);
    out.Add(reinterpret_cast<const char*>(in + *at), 1);
    ++*at;
  }
  return *at < size;
}

// A single character through iconv: the four-byte ones, which the tables leave out.
enum class Direction { ToGb18030, ToUtf8 };
bool AddConverted(std::string_view character, Direction direction, Output& out) {
  thread_local Iconv toGb18030("GB18030", "UTF-8");
  thread_local Iconv toUtf8("UTF-8", "GB18030");
  Iconv& iconv = direction == Direction::ToGb18030 ? toGb18030 : toUtf8;
  const std::optional<std::string> converted = iconv.Convert(character);
  if (!converted || converted->empty()) return false;
  out.Reserve(converted->size());
  out.Add(converted->data(), converted->size());
  return true;
}

}  // namespace

std::optional<std::string> TableUtf8ToGb18030(std::string_view utf8) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  // Chinese shrinks from three bytes to two; other text keeps its size.
  Output out(size);
  std::size_t at = 0;
  while (at < size) {
    if (!CopyAscii(in, size, &at, out)) break;
    const unsigned char lead = in[at];
    std::size_t point = 0;
    std::size_t length = 0;
    if (InRange(lead, 0xE0, 0xEF) && size - at >= 3) {
      const unsigned char second = in[at + 1];
      const unsigned char third = in[at + 2];
      // Not overlong (E0 needs A0 up), not a surrogate (ED needs 9F down).
      if (!InRange(second, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) ||
          !InRange(third, 0x80, 0xBF)) {
        return std::nullopt;
      }
      point = (lead & 0x0FU) << 12U | (second & 0x3FU) << 6U | (third & 0x3FU);
      length = 3;
    } else if (InRange(lead, 0xC2, 0xDF) && size - at >= 2 && InRange(in[at + 1], 0x80, 0xBF)) {
      point = (lead & 0x1FU) << 6U | (in[at + 1] & 0x3FU);
      length = 2;
    } else if (InRange(lead, 0xF0, 0xF4) && size - at >= 4 &&
               InRange(in[at + 1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) &&
               InRange(in[at + 2], 0x80, 0xBF) && InRange(in[at + 3], 0x80, 0xBF)) {
      if (!AddConverted(utf8.substr(at, 4), Direction::ToGb18030, out)) return std::nullopt;
      at += 4;
      continue;
    } else {
      return std::nullopt;
    }
    const Code& code = Gb18030Block(point >> 8U)[point & 0xFFU];
    if (code.length == 0) return std::nullopt;
    out.Add(code);
    at += length;
  }
  return out.Take();
}

std::optional<std::string> TableGb18030ToUtf8(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // Chinese grows from two bytes to three.
  Output out(size + size / 2);
  std::size_t at = 0;
  while (at < size) {
    if (!CopyAscii(in, size, &at, out)) break;
    const unsigned char lead = in[at];
    if (!InRange(lead, 0x81, 0xFE) || size - at < 2) return std::nullopt;
    const unsigned char trail = in[at + 1];
    if (InRange(trail, 0x30, 0x39)) {
      if (size - at < 4 || !AddConverted(bytes.substr(at, 4), Direction::ToUtf8, out)) {
        return std::nullopt;
      }
      at += 4;
      continue;
    }
    if (!InRange(trail, 0x40, 0xFE) || trail == 0x7F) return std::nullopt;
    const Code& code = Utf8Block(lead)[trail - 0x40];
    if (code.length == 0) return std::nullopt;
    out.Add(code);
    at += 2;
  }
  return out.Take();
}

}  // namespace karvolin
