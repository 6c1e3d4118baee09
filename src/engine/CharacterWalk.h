// The character walk over GBK text: the one step, fold and character-start test that every
// search of the program uses, the engine's and the editor's alike.
//
// GBK text is walked character by character: a byte of 0x80 or above starts a two-byte
// character whatever follows it. A plain memchr/std::string::find is wrong here: 億 is 83 7C
// and holds a "|", so a byte search would find a bar inside a character.
#pragma once

#include <cstddef>

namespace karvolin::walk {

// Width of the character that starts with byte b. Every walk steps with this.
inline constexpr std::size_t CharWidth(unsigned char b) {
  return b >= 0x80 ? 2 : 1;
}

// The letter fold: a..z to A..Z, every other byte value unchanged.
inline constexpr unsigned char Fold(unsigned char b) {
  return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 0x20) : b;
}

// Whether the walk lands on `pos`. Every walk that passes a byte below 0x80 lands on the byte
// after it and then steps over the bytes of 0x80 or above two at a time, so `runStart` is the
// byte after the last byte below 0x80 before pos, or the walk's own start when that is later.
// REQUIRES: runStart <= pos, and every byte in [runStart, pos) is 0x80 or above.
inline constexpr bool LandsOn(std::size_t runStart, std::size_t pos) {
  return ((pos - runStart) & 1) == 0;
}

}  // namespace karvolin::walk
