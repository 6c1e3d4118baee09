// One owned glibc iconv conversion, the only place the program opens one, and the one loop
// that converts past what it cannot read.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace karvolin {

class Iconv {
 public:
  // Opens the conversion from charset `from` to charset `to` (iconv names); see IsOpen(). Throws
  // std::bad_alloc when the memory to open it is lacking, which is no answer about the charsets.
  Iconv(const char* to, const char* from);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // False when iconv cannot convert between the two charsets.
  [[nodiscard]] bool IsOpen() const;
  // Why the conversion could not be opened (an errno value), 0 when it is open.
  [[nodiscard]] int OpenError() const { return openError_; }

  // One call of iconv(3), with its result and errno: converts from *in on, advancing *in and
  // *out and lowering the counts. The input is never written (iconv's signature predates const).
  // REQUIRES: IsOpen().
  std::size_t Step(const char** in, std::size_t* inLeft, char** out, std::size_t* outLeft);
  // Writes what a stateful charset still holds back, as iconv(3) with no input does.
  std::size_t Flush(char** out, std::size_t* outLeft);

  // Converts In whole, from the initial state; nothing when a sequence is invalid or
  // incomplete, or when the conversion is not open.
  [[nodiscard]] std::optional<std::string> Convert(std::string_view in);

 private:
  iconv_t cd_;
  int openError_ = 0;
};

// iconv(3)'s failure value.
inline constexpr std::size_t IconvFailed = static_cast<std::size_t>(-1);

// A conversion that went on past what it could not read.
struct ReplacedText {
  std::string text;
  std::size_t replaced = 0;  // invalid or incomplete sequences that became the replacement
};

// Converts In from charset From to charset To (iconv names) in one pass, whatever In holds:
// each invalid or incomplete sequence becomes Replacement (bytes in To) and is counted. One
// replacement stands for the longest valid start of a bad UTF-8 sequence, for a bad UTF-16 or
// UTF-32 unit, or for a single byte in any other charset (the next byte may start a character,
// as after a lone GB18030 lead byte). When iconv cannot convert between the two, In comes back
// unchanged with nothing counted.
[[nodiscard]] ReplacedText ConvertWithReplacement(std::string_view in, const char* from,
                                                  const char* to, std::string_view replacement);

}  // namespace karvolin
