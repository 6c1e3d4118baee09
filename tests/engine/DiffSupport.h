// Seeded generators of adversarial GBK byte texts and the reporting of mismatches between
// the fast engine and the reference.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karvolin::testing {

// SplitMix64: tiny, and the same sequence on every platform, so a printed seed reproduces.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // Uniform in [0, N); N must be at least 1.
  std::uint64_t Below(std::uint64_t n) { return Next() % n; }
  // Uniform in [Lo, Hi].
  long long Between(long long lo, long long hi);
  // True with probability Num / Den.
  bool Chance(std::uint64_t num, std::uint64_t den) { return Below(den) < num; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(items.size()))];
  }

 private:
  std::uint64_t state_;
};

// What a generated text is rich in; every flavour still draws from the whole alphabet.
// Dense: mostly bytes of 0x80 or above with a few ASCII bytes, where alignment is everything.
enum class Flavor { Search, Markup, CleanUp, Paragraphs, Dense };

// A text of about Tokens tokens drawn from the weighted alphabet of Flavor.
std::string GenerateText(Rng& r, Flavor f, int tokens);

// A text of a size chosen for differential runs: mostly short, now and then a few hundred
// tokens, and rarely more than 51200 bytes.
std::string GenerateSizedText(Rng& r, Flavor f);

// A text woven from two to four tokens of the alphabet, each used many times, so that markers
// recur, overlap and meet each other at both alignments of the character walk.
std::string GenerateRepetitiveText(Rng& r, Flavor f);

// A short pattern: one to three tokens of the alphabet, or a piece of Text.
std::string GeneratePattern(Rng& r, Flavor f, std::string_view text);

// A single token of the alphabet (used for markers and line-edge strings).
std::string GenerateToken(Rng& r, Flavor f);

// Bytes as hex pairs, cut after Max bytes with a note of the full length.
std::string Hex(std::string_view bytes, std::size_t max = 160);

// KARVOLIN_DIFF_SCALE, a positive number, 1 when unset or unreadable.
double DiffScale();

// Number of cases: Base scaled by KARVOLIN_DIFF_SCALE, at least 1.
int ScaledCount(int base);

// The seed of case Index of the stream Stream. KARVOLIN_DIFF_SEED, when set, replaces every
// case's seed, to replay one failing case.
std::uint64_t CaseSeed(std::uint64_t stream, int index);
bool ReplayingOneSeed();

// Success when Fast equals Reference; otherwise a message with the first differing offset
// and both results around it.
::testing::AssertionResult SameBytes(std::string_view fast, std::string_view reference);

// Stops a differential loop after a few reported mismatches, so one fault does not flood
// the log.
class MismatchBudget {
 public:
  bool Exhausted() const { return left_ <= 0; }
  void Spend() { --left_; }

 private:
  int left_ = 8;
};

}  // namespace karvolin::testing
