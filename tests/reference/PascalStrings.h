// The reference's own 1-based string primitives, so that its steps read as the algorithms do.
// Kept apart from the product's primitives on purpose: the reference must not lean on the code
// it checks.
#pragma once

#include <string>
#include <string_view>

#include "engine/FReplace.h"

namespace karvolin::reference::detail {

inline BytePos Length(std::string_view s) {
  return static_cast<BytePos>(s.size());
}

// The byte at 1-based position P. REQUIRES: 1 <= P <= Length(S).
inline unsigned char ByteAt(std::string_view s, BytePos p) {
  return static_cast<unsigned char>(s[static_cast<std::size_t>(p - 1)]);
}

// Up to Count bytes from Index on; an Index below 1 counts as 1 and Count is not reduced.
inline std::string Copy(std::string_view s, BytePos index, BytePos count) {
  if (index < 1) index = 1;
  std::string out;
  for (BytePos i = index; i <= Length(s) && i < index + count; ++i) {
    out += static_cast<char>(ByteAt(s, i));
  }
  return out;
}

// Removes Count bytes from Index on; nothing for an Index outside S or a Count below 1.
inline void Delete(std::string& s, BytePos index, BytePos count) {
  if (index < 1 || index > Length(s) || count < 1) return;
  if (count > Length(s) - index + 1) count = Length(s) - index + 1;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

// Plain, case-sensitive byte search blind to two-byte characters; 0 when either is empty.
inline BytePos Pos(std::string_view sub, std::string_view s) {
  if (sub.empty() || s.empty()) return 0;
  for (BytePos p = 1; p + Length(sub) - 1 <= Length(s); ++p) {
    if (s.substr(static_cast<std::size_t>(p - 1), sub.size()) == sub) return p;
  }
  return 0;
}

}  // namespace karvolin::reference::detail
