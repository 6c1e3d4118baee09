// The fast scanner behind every search of the engine, over the walk of engine/CharacterWalk.h.
//
// Stepping byte by byte is slow, so the scanner finds candidate bytes with vector compares
// and decides afterwards whether the walk lands on a candidate (walk::LandsOn): that needs
// only the last byte below 0x80 before it, found with word loads.
//
// Internal to the engine: positions here are 0-based indexes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/CharacterWalk.h"

namespace karvolin::walk {

inline constexpr std::size_t Npos = std::string_view::npos;

// A pattern prepared for scanning: exact, or letter-folded.
class Needle {
 public:
  // Candidate filter: a match has (t[0] & mask0) == value0 and, at offset probe (the byte
  // after the first that looks rarest in pages), (t[probe] & maskP) == valueP.
  struct Filter {
    unsigned char mask0 = 0xFF, value0 = 0, maskP = 0xFF, valueP = 0;
    std::size_t probe = 0;
  };

  Needle(std::string_view pattern, bool fold);

  [[nodiscard]] std::size_t Size() const { return pat_.size(); }
  [[nodiscard]] const Filter& CandidateFilter() const { return filter_; }
  // Whether the pattern's bytes stand at t (which has at least Size() bytes).
  [[nodiscard]] bool MatchesAt(const unsigned char* t) const;

 private:
  std::string_view pat_;
  bool fold_;
  Filter filter_;
};

// First position c with from <= c < limit at which the pattern's bytes stand, ignoring the
// walk; Npos when none. REQUIRES: limit <= (length of t) - Size() + 1, Size() >= 1.
[[nodiscard]] std::size_t NextRaw(const unsigned char* t, const Needle& needle, std::size_t from,
                                  std::size_t limit);

// Index of the last byte below 0x80 in [lo, hi), or Npos.
[[nodiscard]] std::size_t LastLowByte(const unsigned char* t, std::size_t lo, std::size_t hi);

// Where the run of bytes of 0x80 or above that ends at `pos` begins, for a walk known to land
// on `landed` (<= pos): the byte after the last byte below 0x80 in [landed, pos), or landed.
[[nodiscard]] inline std::size_t RunStart(const unsigned char* t, std::size_t landed,
                                          std::size_t pos) {
  const std::size_t low = LastLowByte(t, landed, pos);
  return low == Npos ? landed : low + 1;
}

// Index of the first byte below 0x80 in [from, n), or Npos.
[[nodiscard]] std::size_t FirstLowByte(const unsigned char* t, std::size_t n, std::size_t from);

// First match that the walk starting at `start` (taken as a character start) meets, among
// positions below `limit`; Npos when none. An empty pattern finds nothing.
[[nodiscard]] std::size_t Find(std::string_view text, const Needle& needle, std::size_t start,
                               std::size_t limit = Npos);

// Of several patterns searched each from the start, the first listed that occurs at all, in one
// scan instead of one per pattern. Returns its first position (Npos when none occurs) and sets
// `which` to its index.
[[nodiscard]] std::size_t FirstOfList(std::string_view text, const Needle* needles,
                                      std::size_t count, std::size_t& which);

// ReplaceAll's pass. Appends the result to `out` and returns true, or returns false without
// touching `out` when nothing matched (the caller keeps its text and skips a copy).
bool ReplaceInto(std::string_view source, std::string_view find, std::string_view with,
                 bool caseSensitive, std::string& out);

// Collapses CR LF CR LF to CR LF in one pass (runs of n breaks become n div 2 + n mod 2).
bool CollapseInto(std::string_view text, std::string& out);

// Applies a pass that writes into a fresh string only when it changes something.
template <typename Pass>
void Apply(std::string& text, std::string& scratch, Pass&& pass) {
  scratch.clear();
  if (pass(std::string_view(text), scratch)) text.swap(scratch);
}

}  // namespace karvolin::walk
