// Smart paragraphs: one decision per line break, deleting joined breaks in place.
#include "reference/PascalStrings.h"
#include "reference/Reference.h"

namespace karvolin::reference {

using detail::Copy;
using detail::Delete;

namespace {

bool AnyEquals(const std::vector<std::string>& marks, const std::string& bytes) {
  for (const std::string& mark : marks) {
    if (mark == bytes) return true;
  }
  return false;
}

}  // namespace

std::string SmartParagraphs(std::string_view text, const std::vector<std::string>& wideMarks,
                            const std::vector<std::string>& narrowMarks, int minParagraphBytes) {
  const std::string crLf = "\r\n";
  std::string s = ReplaceAll(crLf + crLf, crLf, text, false);
  BytePos q = 1;
  for (BytePos b = FindNoCaseFrom(s, crLf, q); b != 0; b = FindNoCaseFrom(s, crLf, q)) {
    const BytePos l = b - q;
    bool stays = false;
    // Copy clamps an index below 1 to 1 without shortening the count, so near the start
    // these compare the first bytes of S.
    if (!wideMarks.empty()) {
      stays = AnyEquals(wideMarks, Copy(s, b - 2, 2)) || l < minParagraphBytes;
    }
    if (!stays) stays = AnyEquals(narrowMarks, Copy(s, b - 1, 1));
    if (stays) {
      q = b + 2;
    } else {
      Delete(s, b, 2);
      q = b;  // the join point: the next line's own first byte
    }
  }
  return ReplaceAll(crLf + crLf, crLf, s, false);
}

}  // namespace karvolin::reference
