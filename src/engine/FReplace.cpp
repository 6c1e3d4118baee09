#include "FReplace.h"

#include "CharWalk.h"

namespace karvolin {

namespace {

BytePos FindIn(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
               BytePos StartPos, bool fold) {
  if (Source == nullptr || Find == nullptr || FindLen < 1 || SourceLen < 1) return 0;
  if (StartPos < 1) StartPos = 1;
  const std::string_view text(Source, static_cast<std::size_t>(SourceLen));
  const walk::Needle needle(std::string_view(Find, static_cast<std::size_t>(FindLen)), fold);
  const std::size_t at = walk::Find(text, needle, static_cast<std::size_t>(StartPos - 1));
  return at == walk::npos ? 0 : static_cast<BytePos>(at) + 1;
}

}  // namespace

BytePos FindExact(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
                  BytePos StartPos) {
  return FindIn(Source, Find, SourceLen, FindLen, StartPos, false);
}

BytePos FindNoCase(const char* Source, const char* Find, BytePos SourceLen, BytePos FindLen,
                   BytePos StartPos) {
  return FindIn(Source, Find, SourceLen, FindLen, StartPos, true);
}

BytePos FindNoCaseFrom(std::string_view Text, std::string_view Sub, BytePos Start) {
  return FindNoCase(Text.data(), Sub.data(), static_cast<BytePos>(Text.size()),
                    static_cast<BytePos>(Sub.size()), Start);
}

std::string ReplaceAll(std::string_view Find, std::string_view With, std::string_view Source,
                       bool CaseSensitive) {
  std::string out;
  if (!walk::ReplaceInto(Source, Find, With, CaseSensitive, out)) return std::string(Source);
  return out;
}

void CopyBytes(const char* Src, char* Dst, BytePos Count) {
  for (BytePos i = 0; i < Count; ++i) Dst[i] = Src[i];
}

}  // namespace karvolin
