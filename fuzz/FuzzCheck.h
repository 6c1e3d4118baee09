// Shared by the processing-layer targets: a property that must hold for every input, and an
// abort that prints what is needed to see why it did not.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzCompare.h"

namespace karvolin::fuzzing {

// Names are read up to here: four times the system's limit for one name is room enough for
// every cut, and long texts spend the time in iconv calls per character.
inline constexpr std::size_t kMaxName = 1024;

[[noreturn]] inline void Violated(const char* What) {
  std::fprintf(stderr, "property violated: %s\n", What);
  std::abort();
}

inline void Check(bool Holds, const char* What) {
  if (!Holds) Violated(What);
}

// As Check, with the bytes the property is about.
inline void Check(bool Holds, const char* What, std::string_view Bytes) {
  if (Holds) return;
  PrintHex("bytes", Bytes);
  Violated(What);
}

// The bytes of Text but those of spaces, tabs, line breaks and ideographic spaces (every 0xA1:
// a line that ends in a lone lead byte makes a character with the next one once joined, so the
// characters of a damaged text are not the same before and after, its bytes are). What the long-
// text rules that only join lines and move white space must keep, in order.
inline std::string Visible(std::string_view Text) {
  std::string Out;
  for (const char C : Text) {
    if (C != ' ' && C != '\t' && C != '\r' && C != '\n' && C != '\xA1') Out += C;
  }
  return Out;
}

}  // namespace karvolin::fuzzing
