#include "engine/internal/CharWalk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace karvolin::walk {

namespace {

// How often a byte tends to occur in pages and texts; the scanner probes the rarest byte
// of a pattern after its first, so that frequent bytes like '<' alone do not stop it.
int Commonness(unsigned char b) {
  if (b == ' ' || b == '<' || b == '>' || b == '"' || b == '=' || b == '/') return 3;
  if (b >= 0x80) return 2;  // Chinese text is mostly bytes of this range
  if (b == '\r' || b == '\n') return 1;
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return 2;
  return 0;
}

void FilterFor(unsigned char b, bool fold, unsigned char& mask, unsigned char& value) {
  // For a letter, (b & 0xDF) picks out exactly its two cases: bit 7 stays in the compare.
  const unsigned char f = Fold(b);
  if (fold && f >= 'A' && f <= 'Z') {
    mask = 0xDF;
    value = f;
  } else {
    mask = 0xFF;
    value = b;
  }
}

}  // namespace

Needle::Needle(std::string_view pattern, bool fold) : pat_(pattern), fold_(fold) {
  if (pat_.empty()) return;
  const auto* p = reinterpret_cast<const unsigned char*>(pat_.data());
  FilterFor(p[0], fold_, filter_.mask0, filter_.value0);
  filter_.probe = pat_.size() - 1;
  for (std::size_t i = pat_.size() - 1; i >= 1; --i) {
    if (Commonness(p[i]) < Commonness(p[filter_.probe])) filter_.probe = i;
  }
  FilterFor(p[filter_.probe], fold_, filter_.maskP, filter_.valueP);
}

bool Needle::MatchesAt(const unsigned char* t) const {
  const auto* p = reinterpret_cast<const unsigned char*>(pat_.data());
  const std::size_t m = pat_.size();
  if (!fold_) return std::memcmp(t, p, m) == 0;
  for (std::size_t i = 0; i < m; ++i) {
    if (Fold(t[i]) != Fold(p[i])) return false;
  }
  return true;
}

namespace {

std::size_t NextRawScalar(const unsigned char* t, const Needle& needle, std::size_t i,
                          std::size_t limit) {
  const Needle::Filter& f = needle.CandidateFilter();
  for (; i < limit; ++i) {
    if ((t[i] & f.mask0) == f.value0 && (t[i + f.probe] & f.maskP) == f.valueP &&
        needle.MatchesAt(t + i)) {
      return i;
    }
  }
  return Npos;
}

#if defined(__x86_64__) && !defined(KARVOLIN_NO_AVX2)
// Loads stay inside the text: a candidate c < limit has c + probe < n. NextRawSse2 repeats
// this loop at 16 bytes on purpose: each width has its own intrinsics and target attribute.
__attribute__((target("avx2"))) std::size_t NextRawAvx2(const unsigned char* t,
                                                        const Needle& needle, std::size_t i,
                                                        std::size_t limit) {
  const Needle::Filter& f = needle.CandidateFilter();
  const std::size_t probe = f.probe;
  const __m256i m0 = _mm256_set1_epi8(static_cast<char>(f.mask0));
  const __m256i v0 = _mm256_set1_epi8(static_cast<char>(f.value0));
  const __m256i mp = _mm256_set1_epi8(static_cast<char>(f.maskP));
  const __m256i vp = _mm256_set1_epi8(static_cast<char>(f.valueP));
  for (; i + 32 <= limit; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + probe));
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(a, m0), v0),
                                         _mm256_cmpeq_epi8(_mm256_and_si256(b, mp), vp));
    auto bits = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    while (bits != 0) {
      const std::size_t c = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (needle.MatchesAt(t + c)) return c;
      bits &= bits - 1;
    }
  }
  return NextRawScalar(t, needle, i, limit);
}

// Static initialisers may run before the CPU model is read, hence the explicit init.
const bool HaveAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
#endif

bool PassesFilter(const unsigned char* t, std::size_t c, const Needle& needle) {
  const Needle::Filter& f = needle.CandidateFilter();
  return (t[c] & f.mask0) == f.value0 && (t[c + f.probe] & f.maskP) == f.valueP;
}

// From block i on (blocks of 32 positions, advancing i), the first block in which some
// position passes the filter of one of the first `count` needles, as a bit mask of those
// positions; 0 with i at the first block past blockLimit when none does.
// REQUIRES: blockLimit <= Last(k) for each needle, so every load stays in the text.
std::uint32_t NextCombinedScalar(const unsigned char* t, std::size_t& i, std::size_t blockLimit,
                                 const Needle* needles, std::size_t count) {
  for (; i + 32 <= blockLimit; i += 32) {
    std::uint32_t bits = 0;
    for (std::size_t j = 0; j < 32; ++j) {
      for (std::size_t k = 0; k < count; ++k) {
        if (PassesFilter(t, i + j, needles[k])) {
          bits |= std::uint32_t{1} << j;
          break;
        }
      }
    }
    if (bits != 0) return bits;
  }
  return 0;
}

#if defined(__x86_64__) && !defined(KARVOLIN_NO_AVX2)
constexpr std::size_t MaxCombined = 16;

__attribute__((target("avx2"))) std::uint32_t NextCombinedAvx2(const unsigned char* t,
                                                               std::size_t& i,
                                                               std::size_t blockLimit,
                                                               const Needle* needles,
                                                               std::size_t count) {
  if (count > MaxCombined) return NextCombinedScalar(t, i, blockLimit, needles, count);
  __m256i m0[MaxCombined], v0[MaxCombined], mp[MaxCombined], vp[MaxCombined];
  std::size_t probe[MaxCombined];
  for (std::size_t k = 0; k < count; ++k) {
    const Needle::Filter& f = needles[k].CandidateFilter();
    m0[k] = _mm256_set1_epi8(static_cast<char>(f.mask0));
    v0[k] = _mm256_set1_epi8(static_cast<char>(f.value0));
    mp[k] = _mm256_set1_epi8(static_cast<char>(f.maskP));
    vp[k] = _mm256_set1_epi8(static_cast<char>(f.valueP));
    probe[k] = f.probe;
  }
  for (; i + 32 <= blockLimit; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
    __m256i hit = _mm256_setzero_si256();
    for (std::size_t k = 0; k < count; ++k) {
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i + probe[k]));
      hit = _mm256_or_si256(hit,
                            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_and_si256(a, m0[k]), v0[k]),
                                             _mm256_cmpeq_epi8(_mm256_and_si256(b, mp[k]), vp[k])));
    }
    const auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
    if (bits != 0) return bits;
  }
  return 0;
}
#endif

#if defined(__SSE2__)
// NextRawAvx2's loop at 16 bytes, for machines without AVX2 (its own intrinsics on purpose).
std::size_t NextRawSse2(const unsigned char* t, const Needle& needle, std::size_t i,
                        std::size_t limit) {
  const Needle::Filter& f = needle.CandidateFilter();
  const std::size_t probe = f.probe;
  const __m128i m0 = _mm_set1_epi8(static_cast<char>(f.mask0));
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(f.value0));
  const __m128i mp = _mm_set1_epi8(static_cast<char>(f.maskP));
  const __m128i vp = _mm_set1_epi8(static_cast<char>(f.valueP));
  for (; i + 16 <= limit; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + probe));
    const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(a, m0), v0),
                                      _mm_cmpeq_epi8(_mm_and_si128(b, mp), vp));
    auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
    while (bits != 0) {
      const std::size_t c = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (needle.MatchesAt(t + c)) return c;
      bits &= bits - 1;
    }
  }
  return NextRawScalar(t, needle, i, limit);
}
#endif

}  // namespace

std::size_t NextRaw(const unsigned char* t, const Needle& needle, std::size_t from,
                    std::size_t limit) {
  if (from >= limit) return Npos;
  if (needle.Size() == 1 && needle.CandidateFilter().mask0 == 0xFF) {
    const void* hit = std::memchr(t + from, needle.CandidateFilter().value0, limit - from);
    return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - t) : Npos;
  }
#if defined(__x86_64__) && !defined(KARVOLIN_NO_AVX2)
  if (HaveAvx2) return NextRawAvx2(t, needle, from, limit);
#endif
#if defined(__SSE2__)
  return NextRawSse2(t, needle, from, limit);
#else
  return NextRawScalar(t, needle, from, limit);
#endif
}

std::size_t LastLowByte(const unsigned char* t, std::size_t lo, std::size_t hi) {
  std::size_t i = hi;
  // Most candidates follow ASCII directly; test that byte before setting up word loads.
  while (i > lo && (i & 7) != 0) {
    if (t[i - 1] < 0x80) return i - 1;
    --i;
  }
  while (i >= lo + 8) {
    std::uint64_t w;
    std::memcpy(&w, t + i - 8, 8);
    const std::uint64_t low = ~w & 0x8080808080808080ULL;
    if (low != 0) {
      // The highest set bit marks the last low byte of the word (little endian).
      return i - 8 + static_cast<std::size_t>(63 - __builtin_clzll(low)) / 8;
    }
    i -= 8;
  }
  while (i > lo) {
    if (t[i - 1] < 0x80) return i - 1;
    --i;
  }
  return Npos;
}

std::size_t FirstLowByte(const unsigned char* t, std::size_t n, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, t + i, 8);
    const std::uint64_t low = ~w & 0x8080808080808080ULL;
    if (low != 0) return i + static_cast<std::size_t>(__builtin_ctzll(low)) / 8;
  }
  for (; i < n; ++i) {
    if (t[i] < 0x80) return i;
  }
  return Npos;
}

std::size_t Find(std::string_view text, const Needle& needle, std::size_t start,
                 std::size_t limit) {
  const std::size_t n = text.size();
  const std::size_t m = needle.Size();
  if (m == 0 || m > n || start > n - m) return Npos;
  const std::size_t last = limit < n - m + 1 ? limit : n - m + 1;
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t landed = start;  // a position the walk is known to land on
  while (landed < last) {
    const std::size_t c = NextRaw(t, needle, landed, last);
    if (c == Npos) return Npos;
    if (LandsOn(RunStart(t, landed, c), c)) return c;
    landed = c + 1;  // c is a second byte: the walk steps from c - 1 over it
  }
  return Npos;
}

std::size_t FirstOfList(std::string_view text, const Needle* needles, std::size_t count,
                        std::size_t& which) {
  const std::size_t n = text.size();
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  auto last = [&](std::size_t k) { return needles[k].Size() > n ? 0 : n - needles[k].Size() + 1; };
  std::size_t found = Npos;
  which = Npos;
  std::size_t active = count;  // needles [0, active) may still win
  std::size_t landed = 0;
  std::size_t i = 0;
  while (active > 0) {
    std::size_t blockLimit = Npos;
    std::size_t scanLimit = 0;
    for (std::size_t k = 0; k < active; ++k) {
      blockLimit = std::min(blockLimit, last(k));
      scanLimit = std::max(scanLimit, last(k));
    }
    std::uint32_t bits = 0;
    std::size_t step = 32;
    if (i + 32 <= blockLimit) {
#if defined(__x86_64__) && !defined(KARVOLIN_NO_AVX2)
      bits = HaveAvx2 ? NextCombinedAvx2(t, i, blockLimit, needles, active)
                      : NextCombinedScalar(t, i, blockLimit, needles, active);
#else
      bits = NextCombinedScalar(t, i, blockLimit, needles, active);
#endif
      if (bits == 0) continue;  // i now stands past the last whole block
    } else if (i < scanLimit) {
      bits = 1;  // near the end every position is looked at on its own
      step = 1;
    } else {
      break;
    }
    for (; bits != 0 && active > 0; bits &= bits - 1) {
      const std::size_t c = i + static_cast<std::size_t>(__builtin_ctz(bits));
      for (std::size_t k = 0; k < active; ++k) {
        if (c >= last(k) || !PassesFilter(t, c, needles[k]) || !needles[k].MatchesAt(t + c)) {
          continue;
        }
        // The highest-priority needle standing at c; the walk decides whether any may.
        if (!LandsOn(RunStart(t, landed, c), c)) {
          landed = c + 1;
        } else {
          landed = c;
          found = c;
          which = k;
          active = k;  // only needles listed before it can still win
        }
        break;
      }
    }
    i += step;
  }
  return found;
}

bool ReplaceInto(std::string_view source, std::string_view find, std::string_view with,
                 bool caseSensitive, std::string& out) {
  if (find.empty()) return false;
  // A deletion always compares exactly.
  const Needle needle(find, !(caseSensitive || with.empty()));
  std::size_t match = Find(source, needle, 0);
  if (match == Npos) return false;
  out.reserve(out.size() + source.size());
  std::size_t from = 0;
  while (match != Npos) {
    out.append(source.substr(from, match - from));
    out.append(with);
    from = match + find.size();
    match = Find(source, needle, from);
  }
  out.append(source.substr(from));
  return true;
}

bool CollapseInto(std::string_view text, std::string& out) {
  return ReplaceInto(text, "\r\n\r\n", "\r\n", false, out);
}

}  // namespace karvolin::walk
