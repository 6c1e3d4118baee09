// The reference's own 1-based string primitives, so that its steps read as the algorithms do.
// Kept apart from the product's primitives on purpose: the reference must not lean on the code
// it checks.
#pragma once

#include <string>
#include <string_view>

#include "FReplace.h"

namespace karvolin::reference::detail {

inline BytePos Length(std::string_view S) {
  return static_cast<BytePos>(S.size());
}

// The byte at 1-based position P. REQUIRES: 1 <= P <= Length(S).
inline unsigned char ByteAt(std::string_view S, BytePos P) {
  return static_cast<unsigned char>(S[static_cast<std::size_t>(P - 1)]);
}

// Up to Count bytes from Index on; an Index below 1 counts as 1 and Count is not reduced.
inline std::string Copy(std::string_view S, BytePos Index, BytePos Count) {
  if (Index < 1) Index = 1;
  std::string out;
  for (BytePos i = Index; i <= Length(S) && i < Index + Count; ++i) {
    out += static_cast<char>(ByteAt(S, i));
  }
  return out;
}

// Removes Count bytes from Index on; nothing for an Index outside S or a Count below 1.
inline void Delete(std::string& S, BytePos Index, BytePos Count) {
  if (Index < 1 || Index > Length(S) || Count < 1) return;
  if (Count > Length(S) - Index + 1) Count = Length(S) - Index + 1;
  S.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

// Plain, case-sensitive byte search blind to two-byte characters; 0 when either is empty.
inline BytePos Pos(std::string_view Sub, std::string_view S) {
  if (Sub.empty() || S.empty()) return 0;
  for (BytePos p = 1; p + Length(Sub) - 1 <= Length(S); ++p) {
    if (S.substr(static_cast<std::size_t>(p - 1), Sub.size()) == Sub) return p;
  }
  return 0;
}

}  // namespace karvolin::reference::detail
