#include "Strings.h"

namespace karvolin {

namespace {
BytePos Len(std::string_view s) {
  return static_cast<BytePos>(s.size());
}
std::size_t Idx(BytePos p) {
  return static_cast<std::size_t>(p);
}
}  // namespace

std::string Copy(std::string_view S, BytePos Index, BytePos Count) {
  if (Index < 1) Index = 1;
  if (S.empty() || Index > Len(S) || Count <= 0) return {};
  const BytePos avail = Len(S) - Index + 1;
  return std::string(S.substr(Idx(Index - 1), Idx(Count < avail ? Count : avail)));
}

void Delete(std::string& S, BytePos Index, BytePos Count) {
  const BytePos n = static_cast<BytePos>(S.size());
  if (n == 0 || Index < 1 || Index > n || Count <= 0) return;
  const BytePos avail = n - Index + 1;
  S.erase(Idx(Index - 1), Idx(Count < avail ? Count : avail));
}

void Insert(std::string_view Sub, std::string& S, BytePos Index) {
  if (Sub.empty()) return;
  const BytePos n = static_cast<BytePos>(S.size());
  if (Index < 1) Index = 1;
  if (Index > n) Index = n + 1;
  S.insert(Idx(Index - 1), Sub);
}

BytePos Pos(std::string_view Sub, std::string_view S) {
  if (Sub.empty() || S.empty()) return 0;
  const auto at = S.find(Sub);
  return at == std::string_view::npos ? 0 : static_cast<BytePos>(at) + 1;
}

}  // namespace karvolin
