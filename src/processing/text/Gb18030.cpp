/*
 * Measures a character by its byte ranges alone, so a length of 2 or 4 does not promise that it
 * converts.
 */
#include "processing/text/Gb18030.h"

#include "processing/text/Ascii.h"

namespace karvolin {

std::size_t Gb18030CharLength(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return 1;
  if (!InRange(b0, 0x81, 0xFE) || bytes.size() < 2) return 0;
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  if (InRange(b1, 0x40, 0x7E) || InRange(b1, 0x80, 0xFE)) return 2;
  // A digit as second byte calls for four bytes: FD 30 81 30 gives 4, FD 30 81 gives 0.
  if (InRange(b1, 0x30, 0x39) && bytes.size() >= 4 &&
      InRange(static_cast<unsigned char>(bytes[2]), 0x81, 0xFE) &&
      InRange(static_cast<unsigned char>(bytes[3]), 0x30, 0x39)) {
    return 4;
  }
  return 0;
}

}  // namespace karvolin
