// 64-bit FNV-1a: a fast, stable hash for fingerprints and checksums kept in files (not for
// security). The same bytes give the same value on every machine and in every version.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace karvolin {

inline constexpr std::uint64_t Fnv1aStart = 0xCBF29CE484222325ULL;

// The hash of Bytes, continued from Hash (Fnv1aStart for a new one).
[[nodiscard]] inline std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = Fnv1aStart) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// Value as 16 lower-case hexadecimal digits.
[[nodiscard]] inline std::string Hex16(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

}  // namespace karvolin
