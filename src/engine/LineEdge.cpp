#include "engine/internal/LineEdge.h"

#include "engine/LineEdge.h"
#include "engine/internal/CharWalk.h"

namespace karvolin {
namespace walk {

namespace {

bool EqualFolded(const unsigned char* a, std::string_view b) {
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (Fold(a[i]) != Fold(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Line starts: every CR LF that the walk meets loses the copies of str right behind it.
// The search restarts at the same CR LF after each removal, and the walk then steps over
// CR and LF, so it goes on at the first byte that stayed.
bool TrimStartsInto(std::string_view s, std::string_view str, std::string& out) {
  std::string pattern = "\r\n";
  pattern += str;
  const Needle needle(pattern, true);
  const auto* t = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t b = Find(s, needle, 0);
  if (b == Npos) return false;
  out.reserve(out.size() + s.size());
  std::size_t kept = 0;
  while (b != Npos) {
    out.append(s.substr(kept, b + 2 - kept));
    std::size_t j = b + 2;
    while (j + str.size() <= s.size() && EqualFolded(t + j, str)) j += str.size();
    kept = j;
    b = Find(s, needle, j);
  }
  out.append(s.substr(kept));
  return true;
}

// Where the run of bytes of 0x80 or above that ends before a position begins: a position is
// a character start when an even number of them precede it. Restarts at one line end step back
// through the same run again and again, so the last answer is kept. A removal changes every
// byte from its position on, so Removed() cuts what is known back to that position.
class RunStarts {
 public:
  void Removed(std::size_t at) {
    if (knownUpTo_ <= at) return;
    knownUpTo_ = at;
    // [runStart_, at) is still all high and the byte before runStart_ unchanged, unless the
    // run itself began after the removal point.
    if (runStart_ > at) runStart_ = knownUpTo_ = 0;
  }

  std::size_t Before(const char* held, std::size_t v) {
    const auto* t = reinterpret_cast<const unsigned char*>(held);
    if (v <= knownUpTo_ && v > runStart_) return runStart_;
    const std::size_t lo = v > knownUpTo_ ? knownUpTo_ : 0;
    const std::size_t low = LastLowByte(t, lo, v);
    if (low != Npos) {
      runStart_ = low + 1;
    } else if (lo == 0) {
      runStart_ = 0;
    }  // else: all of [knownUpTo_, v) is high, so the run still starts at runStart_
    knownUpTo_ = v;
    return runStart_;
  }

 private:
  std::size_t runStart_ = 0;   // the run holding the bytes just below knownUpTo_ starts here
  std::size_t knownUpTo_ = 0;  // bytes in [runStart_, knownUpTo_) are all 0x80 or above
};

// Line ends: each removal restarts the search Length(str) bytes before the removed copy, so a
// copy repeated at the line end goes too. The text before the restart point is settled, so
// `out` holds it and the restart walks back into its tail only.
bool TrimEndsInto(std::string_view s, std::string_view str, std::string& out) {
  std::string pattern(str);
  pattern += "\r\n";
  const Needle needle(pattern, true);
  const std::size_t m = pattern.size();
  const auto* t = reinterpret_cast<const unsigned char*>(s.data());

  std::size_t first = Find(s, needle, 0);
  if (first == Npos) return false;
  const std::size_t base = out.size();  // out may already hold a prefix of the caller's
  out.reserve(base + s.size());
  std::size_t i = 0;  // bytes of s before i are in out
  // The working text is out[base..] followed by s[i..]; positions below are relative to base.
  auto at = [&](std::size_t v) -> unsigned char {
    const std::size_t held = out.size() - base;
    return v < held ? static_cast<unsigned char>(out[base + v]) : t[i + (v - held)];
  };
  auto matchesAt = [&](std::size_t v) {
    for (std::size_t k = 0; k < m; ++k) {
      if (Fold(at(v + k)) != Fold(static_cast<unsigned char>(pattern[k]))) return false;
    }
    return true;
  };

  RunStarts runStart;
  std::size_t b = first;  // match position in the working text
  while (true) {
    // Make the working text up to the end of the copy of str physical in out, then drop it.
    std::size_t held = out.size() - base;
    if (b + str.size() > held) {
      const std::size_t take = b + str.size() - held;
      out.append(s.substr(i, take));
      i += take;
    }
    out.erase(base + b, str.size());
    runStart.Removed(b);
    held = out.size() - base;
    const std::size_t total = held + (s.size() - i);

    // Walk from the restart point through the held tail, then hand over to the scanner.
    // The restart goes back Length(str) bytes, to the start of the character found there:
    // taken as a character start, a second byte could go too (億 is 83 7C, and "|" follows).
    std::size_t v = b >= str.size() ? b - str.size() : 0;
    if (v > 0 && !LandsOn(runStart.Before(out.data() + base, v), v)) --v;
    std::size_t next = Npos;
    while (v < held) {
      if (v + m <= total && matchesAt(v)) {
        next = v;
        break;
      }
      v += CharWidth(at(v));
    }
    if (next == Npos) {
      const std::size_t found = Find(s, needle, i + (v - held));
      if (found == Npos) break;
      next = held + (found - i);
    }
    b = next;
  }
  out.append(s.substr(i));
  return true;
}

}  // namespace

void TrimLineEdgeIn(std::string_view str, int mode, std::string& text, std::string& scratch) {
  Apply(text, scratch, CollapseInto);
  if (str.empty() || (mode != 0 && mode != 1)) return;
  Apply(text, scratch, [&](std::string_view s, std::string& out) {
    return mode == 0 ? TrimStartsInto(s, str, out) : TrimEndsInto(s, str, out);
  });
}

}  // namespace walk

std::string TrimLineEdge(std::string_view str, std::string_view text, int mode) {
  std::string trimmed(text);
  std::string scratch;
  walk::TrimLineEdgeIn(str, mode, trimmed, scratch);
  return trimmed;
}

}  // namespace karvolin
