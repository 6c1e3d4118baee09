/*
 * Turns 1-based byte positions into the 0-based offsets std::string takes, clamping or rejecting
 * bad arguments first so that no offset passes the string's end.
 */
#include "engine/Strings.h"

namespace karvolin {

namespace {
BytePos Len(std::string_view s) {
  return static_cast<BytePos>(s.size());
}
std::size_t Idx(BytePos p) {
  return static_cast<std::size_t>(p);
}
}  // namespace

std::string Copy(std::string_view s, BytePos index, BytePos count) {
  if (index < 1) index = 1;
  if (s.empty() || index > Len(s) || count <= 0) return {};
  // Capping count by the bytes left avoids index + count, which could overflow: in "abcde", index
  // 4 leaves 5 - 4 + 1 = 2.
  const BytePos avail = Len(s) - index + 1;
  return std::string(s.substr(Idx(index - 1), Idx(count < avail ? count : avail)));
}

void Delete(std::string& s, BytePos index, BytePos count) {
  const BytePos n = static_cast<BytePos>(s.size());
  if (n == 0 || index < 1 || index > n || count <= 0) return;
  const BytePos avail = n - index + 1;
  s.erase(Idx(index - 1), Idx(count < avail ? count : avail));
}

void Insert(std::string_view sub, std::string& s, BytePos index) {
  if (sub.empty()) return;
  const BytePos n = static_cast<BytePos>(s.size());
  if (index < 1) index = 1;
  // With an empty s, index 1 exceeds n = 0 and becomes 1, giving offset 0.
  if (index > n) index = n + 1;
  s.insert(Idx(index - 1), sub);
}

BytePos Pos(std::string_view sub, std::string_view s) {
  if (sub.empty() || s.empty()) return 0;
  const auto at = s.find(sub);
  // The + 1 keeps 0 free to mean not found.
  return at == std::string_view::npos ? 0 : static_cast<BytePos>(at) + 1;
}

}  // namespace karvolin
