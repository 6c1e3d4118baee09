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
  explicit Rng(std::uint64_t Seed) : state_(Seed) {}
  std::uint64_t Next();
  // Uniform in [0, N); N must be at least 1.
  std::uint64_t Below(std::uint64_t N) { return Next() % N; }
  // Uniform in [Lo, Hi].
  long long Between(long long Lo, long long Hi);
  // True with probability Num / Den.
  bool Chance(std::uint64_t Num, std::uint64_t Den) { return Below(Den) < Num; }
  template <typename T>
  const T& Pick(const std::vector<T>& Items) {
    return Items[static_cast<std::size_t>(Below(Items.size()))];
  }

 private:
  std::uint64_t state_;
};

// What a generated text is rich in; every flavour still draws from the whole alphabet.
// Dense: mostly bytes of 0x80 or above with a few ASCII bytes, where alignment is everything.
enum class Flavor { Search, Markup, CleanUp, Paragraphs, Dense };

// A text of about Tokens tokens drawn from the weighted alphabet of Flavor.
std::string GenerateText(Rng& R, Flavor F, int Tokens);

// A text of a size chosen for differential runs: mostly short, now and then a few hundred
// tokens, and rarely more than 51200 bytes.
std::string GenerateSizedText(Rng& R, Flavor F);

// A text woven from two to four tokens of the alphabet, each used many times, so that markers
// recur, overlap and meet each other at both alignments of the character walk.
std::string GenerateRepetitiveText(Rng& R, Flavor F);

// A short pattern: one to three tokens of the alphabet, or a piece of Text.
std::string GeneratePattern(Rng& R, Flavor F, std::string_view Text);

// A single token of the alphabet (used for markers and line-edge strings).
std::string GenerateToken(Rng& R, Flavor F);

// Bytes as hex pairs, cut after Max bytes with a note of the full length.
std::string Hex(std::string_view Bytes, std::size_t Max = 160);

// KARVOLIN_DIFF_SCALE, a positive number, 1 when unset or unreadable.
double DiffScale();

// Number of cases: Base scaled by KARVOLIN_DIFF_SCALE, at least 1.
int ScaledCount(int Base);

// The seed of case Index of the stream Stream. KARVOLIN_DIFF_SEED, when set, replaces every
// case's seed, to replay one failing case.
std::uint64_t CaseSeed(std::uint64_t Stream, int Index);
bool ReplayingOneSeed();

// Success when Fast equals Reference; otherwise a message with the first differing offset
// and both results around it.
::testing::AssertionResult SameBytes(std::string_view Fast, std::string_view Reference);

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
