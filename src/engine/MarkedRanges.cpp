#include "engine/internal/MarkedRanges.h"

#include "engine/MarkedRanges.h"
#include "engine/internal/CharWalk.h"

namespace karvolin {
namespace walk {

namespace {

// Searches of the end marker from rising start points. A stretch that is too long stays and
// the next search starts one byte after its start marker, so the same far end marker would be
// searched for again and again. Two walks agree from the byte after the first byte below 0x80
// that both pass, so the last answer still holds beyond that point.
class EndFinder {
 public:
  EndFinder(std::string_view text, std::string_view mark) : text_(text), needle_(mark, true) {}

  std::size_t From(std::size_t q) {
    if (valid_ && q >= query_ && (answer_ == Npos || q <= answer_)) {
      const auto* t = reinterpret_cast<const unsigned char*>(text_.data());
      const std::size_t low = FirstLowByte(t, text_.size(), q);
      const std::size_t syncLimit = low == Npos ? Npos : low + 1;
      // Before the walks agree, only this walk's own landings can differ.
      const std::size_t early = Find(text_, needle_, q, syncLimit);
      if (early != Npos) return Remember(q, early);
      if (low == Npos) return Remember(q, Npos);
      if (answer_ == Npos || answer_ >= syncLimit) return Remember(q, answer_);
      return Remember(q, Find(text_, needle_, syncLimit));
    }
    return Remember(q, Find(text_, needle_, q));
  }

 private:
  std::size_t Remember(std::size_t q, std::size_t answer) {
    valid_ = true;
    query_ = q;
    answer_ = answer;
    return answer;
  }

  std::string_view text_;
  Needle needle_;
  bool valid_ = false;
  std::size_t query_ = 0;
  std::size_t answer_ = Npos;
};

}  // namespace

bool DeleteBetweenInto(std::string_view startMark, std::string_view endMark, std::string_view text,
                       BytePos maxLen, std::string& out) {
  if (startMark.empty() || endMark.empty() || maxLen < 0) return false;
  const Needle start(startMark, true);
  EndFinder ends(text, endMark);
  const auto limit = static_cast<std::size_t>(maxLen);
  bool changed = false;
  std::size_t kept = 0;  // first byte of the text not yet copied
  std::size_t pos = 0;   // where the next start-marker search begins
  while (true) {
    const std::size_t s = Find(text, start, pos);
    if (s == Npos) break;
    const std::size_t e = ends.From(s + startMark.size());
    if (e == Npos) {
      // The marker stays; the walk goes on one byte after its first.
      pos = s + 1;
      continue;
    }
    const std::size_t stretch = e + endMark.size() - s;
    if (limit == 0 || stretch < limit) {
      if (!changed) out.reserve(out.size() + text.size());
      changed = true;
      out.append(text.substr(kept, s - kept));
      kept = e + endMark.size();
      pos = kept;
    } else {
      pos = s + 1;
    }
  }
  if (changed) out.append(text.substr(kept));
  return changed;
}

}  // namespace walk

std::string DeleteBetween(std::string_view startMark, std::string_view endMark,
                          std::string_view text, BytePos maxLen) {
  std::string out;
  if (!walk::DeleteBetweenInto(startMark, endMark, text, maxLen, out)) return std::string(text);
  return out;
}

}  // namespace karvolin
