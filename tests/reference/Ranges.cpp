// Marked ranges, line edges and paths, with in-place deletion and literal restarts.
#include "PascalStrings.h"
#include "Reference.h"

namespace karvolin::reference {

using detail::ByteAt;
using detail::Delete;
using detail::Length;

std::string DeleteBetween(std::string_view StartMark, std::string_view EndMark,
                          std::string_view Text, BytePos MaxLen) {
  std::string S(Text);
  if (StartMark.empty() || EndMark.empty()) return S;
  BytePos pos = 1;
  for (;;) {
    const BytePos s = FindNoCaseFrom(S, StartMark, pos);
    if (s == 0) return S;
    // The end marker is looked for only after the whole start marker.
    const BytePos e = FindNoCaseFrom(S, EndMark, s + Length(StartMark));
    if (e == 0) {
      pos = s + 1;
      continue;
    }
    const BytePos L = e + Length(EndMark) - s;
    if (MaxLen == 0 || L < MaxLen) {
      Delete(S, s, L);
      pos = s;  // now the first byte after the removed stretch
    } else {
      pos = s + 1;
    }
  }
}

std::string TrimLineEdge(std::string_view Str, std::string_view Text, int Mode) {
  const std::string CrLf = "\r\n";
  std::string S = ReplaceAll(CrLf + CrLf, CrLf, Text, false);
  if (Str.empty()) return S;
  if (Mode == 0) {
    const std::string Pattern = CrLf + std::string(Str);
    for (BytePos b = FindNoCaseFrom(S, Pattern, 1); b != 0; b = FindNoCaseFrom(S, Pattern, b)) {
      Delete(S, b + 2, Length(Str));
    }
  } else if (Mode == 1) {
    const std::string Pattern = std::string(Str) + CrLf;
    BytePos b = FindNoCaseFrom(S, Pattern, 1);
    while (b != 0) {
      Delete(S, b, Length(Str));
      const BytePos Back = b - Length(Str) < 1 ? 1 : b - Length(Str);
      // Restart at the start of the character that holds Back, found by walking from the
      // first byte: a restart on a second byte could delete half of a character (億 + "|").
      BytePos Restart = 1;
      while (Restart + (ByteAt(S, Restart) >= 0x80 ? 2 : 1) <= Back) {
        Restart += ByteAt(S, Restart) >= 0x80 ? 2 : 1;
      }
      b = FindNoCaseFrom(S, Pattern, Restart);
    }
  }
  return S;
}

std::string ExtractDirPart(std::string_view Path) {
  if (Path.empty()) return {};
  BytePos Remembered = 1;
  for (BytePos i = 1; i <= Length(Path); ++i) {
    if (ByteAt(Path, i) == '/') Remembered = i;
  }
  return std::string(Path.substr(0, static_cast<std::size_t>(Remembered)));
}

}  // namespace karvolin::reference
