// Shared by the fuzz targets: the input cap and the check that aborts on a difference
// between the fast engine and the reference, printing what is needed to see it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/FReplace.h"

namespace karvolin::fuzzing {

// Longer inputs find nothing new and make the quadratic reference slow.
inline constexpr std::size_t kMaxInput = 4096;

inline void PrintHex(const char* Name, std::string_view Bytes) {
  std::fprintf(stderr, "  %s (%zu bytes):", Name, Bytes.size());
  for (std::size_t i = 0; i < Bytes.size() && i < 512; ++i) {
    std::fprintf(stderr, " %02X", static_cast<unsigned>(static_cast<unsigned char>(Bytes[i])));
  }
  std::fprintf(stderr, "%s\n", Bytes.size() > 512 ? " ..." : "");
}

inline void Mismatch(const char* What) {
  std::fprintf(stderr, "fast engine and reference differ: %s\n", What);
  std::abort();
}

inline void CheckSame(const char* What, std::string_view Fast, std::string_view Reference) {
  if (Fast == Reference) return;
  std::size_t at = 0;
  while (at < Fast.size() && at < Reference.size() && Fast[at] == Reference[at]) ++at;
  std::fprintf(stderr, "first difference at offset %zu\n", at);
  PrintHex("fast", Fast);
  PrintHex("reference", Reference);
  Mismatch(What);
}

inline void CheckSame(const char* What, BytePos Fast, BytePos Reference) {
  if (Fast == Reference) return;
  std::fprintf(stderr, "fast %td, reference %td\n", Fast, Reference);
  Mismatch(What);
}

}  // namespace karvolin::fuzzing
