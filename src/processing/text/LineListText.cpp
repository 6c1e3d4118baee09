#include "processing/text/LineListText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace karvolin {
namespace {

// Line ends that loading turns into CR LF, so each grows by one byte: every CR that no LF
// follows and every LF that no CR precedes. Counted as all line-end bytes less the two of
// each CR LF, sixteen bytes a step.
std::size_t LoneBreaks(std::string_view bytes) {
  const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t ends = 0;
  std::size_t pairs = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
    const __m128i isCr = _mm_cmpeq_epi8(here, cr);
    const auto crOrLf =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isCr, _mm_cmpeq_epi8(here, lf))));
    if (crOrLf == 0) continue;
    const auto crLf =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(isCr, _mm_cmpeq_epi8(next, lf))));
    ends += static_cast<std::size_t>(__builtin_popcount(crOrLf));
    pairs += static_cast<std::size_t>(__builtin_popcount(crLf));
  }
#endif
  for (; i < n; ++i) {
    ends += static_cast<std::size_t>(t[i] == '\r' || t[i] == '\n');
    pairs += static_cast<std::size_t>(t[i] == '\r' && i + 1 < n && t[i + 1] == '\n');
  }
  return ends - 2 * pairs;
}

// The last CR or LF before `end`, found by memrchr for each and kept: a byte that does not
// occur is not searched for again.
class LastBreakFinder {
 public:
  explicit LastBreakFinder(const char* text) : text_(text) {}
  // Index of the last CR or LF in [0, end), or -1.
  std::ptrdiff_t Before(std::size_t end) {
    if (cr_ >= static_cast<std::ptrdiff_t>(end)) cr_ = Last('\r', end);
    if (lf_ >= static_cast<std::ptrdiff_t>(end)) lf_ = Last('\n', end);
    return std::max(cr_, lf_);
  }

 private:
  std::ptrdiff_t Last(char c, std::size_t end) const {
    const void* hit = ::memrchr(text_, c, end);
    return hit != nullptr ? static_cast<const char*>(hit) - text_ : -1;
  }
  const char* text_;
  std::ptrdiff_t cr_ = PTRDIFF_MAX;
  std::ptrdiff_t lf_ = PTRDIFF_MAX;
};

}  // namespace

std::string LineListText(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32 + 2);
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // The next CR and the next LF, each found by memchr: find_first_of tests every byte
  // against both.
  auto next = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
  };
  const char* cr = next(begin, '\r');
  const char* lf = next(begin, '\n');
  const char* i = begin;
  while (i < end) {
    const char* lineBreak = std::min(cr, lf);
    text.append(i, static_cast<std::size_t>(lineBreak - i));
    text += "\r\n";
    if (lineBreak == end) break;
    i = lineBreak + 1;
    if (*lineBreak == '\r' && i < end && *i == '\n') ++i;
    if (cr < i) cr = next(i, '\r');
    if (lf < i) lf = next(i, '\n');
  }
  return text;
}

void MakeLineListText(std::string& text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  const std::size_t n = text.size();
  const bool needsEnd = n > 0 && text[n - 1] != '\r' && text[n - 1] != '\n';
  const std::size_t size = n + LoneBreaks(text) + (needsEnd ? 2 : 0);
  if (size > text.capacity()) {
    // Growing the buffer would double it; a new one of the exact size costs less.
    text = LineListText(text);
    return;
  }
  if (size == n + 2 * static_cast<std::size_t>(needsEnd)) {
    if (needsEnd) text += "\r\n";
    return;
  }
  // From the back: every byte moves right by the lone breaks before it, so nothing is
  // overwritten before it has been moved.
  text.resize(size);
  char* const d = text.data();
  std::size_t w = size;  // bytes from w on are in place
  if (needsEnd) {
    d[--w] = '\n';
    d[--w] = '\r';
  }
  LastBreakFinder breaks(d);
  std::size_t i = n;  // bytes before i are still to be moved
  while (i > 0) {
    const std::ptrdiff_t at = breaks.Before(i);
    const std::size_t from = at < 0 ? 0 : static_cast<std::size_t>(at) + 1;
    w -= i - from;
    std::memmove(d + w, d + from, i - from);
    if (at < 0) break;
    // A CR here has no LF after it: a CR LF is taken whole at its LF.
    i = static_cast<std::size_t>(at);
    if (d[i] == '\n' && i > 0 && d[i - 1] == '\r') --i;
    d[--w] = '\n';
    d[--w] = '\r';
  }
}

}  // namespace karvolin
