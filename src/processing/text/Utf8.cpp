#include "processing/text/Utf8.h"

#include <cstdint>
#include <cstring>

#include "processing/text/Ascii.h"

namespace karvolin {

// Defined first: the walks below inline it.
Utf8Sequence DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
    value = lead & 0x1FU;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    value = lead & 0x0FU;
    if (lead == 0xE0) low = 0xA0;   // overlong below
    if (lead == 0xED) high = 0x9F;  // surrogates above
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    value = lead & 0x07U;
    if (lead == 0xF0) low = 0x90;   // overlong below
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
  } else {
    return {1, false, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {i, false, 0};
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!InRange(b, i == 1 ? low : 0x80, i == 1 ? high : 0xBF)) return {i, false, 0};
    value = (value << 6U) | (b & 0x3FU);
  }
  return {length, true, value};
}

namespace {

// Walks the multi-byte sequences of Bytes, ASCII eight bytes at a time (pages are mostly
// markup); Visit(valid) returns false to stop.
template <typename Visit>
void ForEachMultiByte(std::string_view bytes, Visit visit) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (size - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    // Chinese in UTF-8, most of what is not ASCII, without the general decoder: a lead byte
    // other than E0 (overlong below A0) and ED (surrogates above 9F) takes any two trail bytes.
    if (size - i >= 3 && p[i] >= 0xE1 && p[i] <= 0xEF && p[i] != 0xED &&
        (p[i + 1] & 0xC0U) == 0x80 && (p[i + 2] & 0xC0U) == 0x80) {
      i += 3;
      if (!visit(true)) return;
      continue;
    }
    // A byte that starts no sequence, as most GBK lead bytes: one bad byte.
    if (p[i] <= 0xC1 || p[i] >= 0xF5) {
      ++i;
      if (!visit(false)) return;
      continue;
    }
    const Utf8Sequence sequence = DecodeUtf8(bytes.substr(i));
    i += sequence.length;
    if (!visit(sequence.valid)) return;
  }
}

}  // namespace

bool IsUtf8Name(std::string_view name) {
  return name == "UTF-8" || name == "UTF8";
}

Utf8Check CheckUtf8(std::string_view bytes) {
  Utf8Check check;
  ForEachMultiByte(bytes, [&check](bool valid) {
    if (!valid) {
      check.valid = false;
      return false;
    }
    ++check.multiByteSequences;
    return true;
  });
  return check;
}

Utf8Census CountUtf8(std::string_view bytes) {
  Utf8Census census;
  ForEachMultiByte(bytes, [&census](bool valid) {
    ++(valid ? census.multiByte : census.bad);
    return true;
  });
  return census;
}

}  // namespace karvolin
