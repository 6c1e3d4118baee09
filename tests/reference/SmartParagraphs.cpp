// Smart paragraphs: one decision per line break, deleting joined breaks in place.
#include "PascalStrings.h"
#include "Reference.h"

namespace karvolin::reference {

using detail::Copy;
using detail::Delete;

namespace {

bool AnyEquals(const std::vector<std::string>& Marks, const std::string& Bytes) {
  for (const std::string& Mark : Marks) {
    if (Mark == Bytes) return true;
  }
  return false;
}

}  // namespace

std::string SmartParagraphs(std::string_view Text, const std::vector<std::string>& WideMarks,
                            const std::vector<std::string>& NarrowMarks, int MinParagraphBytes) {
  const std::string CrLf = "\r\n";
  std::string S = ReplaceAll(CrLf + CrLf, CrLf, Text, false);
  BytePos q = 1;
  for (BytePos b = FindNoCaseFrom(S, CrLf, q); b != 0; b = FindNoCaseFrom(S, CrLf, q)) {
    const BytePos L = b - q;
    bool Stays = false;
    // Copy clamps an index below 1 to 1 without shortening the count, so near the start
    // these compare the first bytes of S.
    if (!WideMarks.empty()) {
      Stays = AnyEquals(WideMarks, Copy(S, b - 2, 2)) || L < MinParagraphBytes;
    }
    if (!Stays) Stays = AnyEquals(NarrowMarks, Copy(S, b - 1, 1));
    if (Stays) {
      q = b + 2;
    } else {
      Delete(S, b, 2);
      q = b;  // the join point: the next line's own first byte
    }
  }
  return ReplaceAll(CrLf + CrLf, CrLf, S, false);
}

}  // namespace karvolin::reference
