// The clean-up stage: its ten steps, one after the other.
#include "reference/PascalStrings.h"
#include "reference/Reference.h"

namespace karvolin::reference {

using detail::Copy;
using detail::Delete;
using detail::Pos;

// Works on GBK bytes, so the escaped literals match only text in that encoding, not UTF-8. Each
// step takes the previous one's result in s.
std::string DeleteUselessInfo(std::string_view text, std::string_view optionTokens) {
  const std::string crLf = "\r\n";
  const std::string space = " ";
  const std::string tab = "\t";
  const std::string ideographicSpace = "\xA1\xA1";  // 　
  // Pos counts from 1 and gives 0 for no match, so a token counts wherever it stands in
  // optionTokens.
  const bool delAllSp = Pos("[DelAllSP]", optionTokens) != 0;
  const bool delLnSp = Pos("[DelLnSP]", optionTokens) != 0;

  std::string s = ReplaceAll(crLf + crLf, crLf, text, false);  // 1
  s = ReplaceAll("\xA1\x40", "", s, false);                    // 2: Big5 ideographic space
  s = TrimLineEdge("\xD7\xAA\xD7\xD4", s, 0);                  // 3: 转自
  s = TrimLineEdge("\xD7\xF7\xD5\xDF\xA3\xBA", s, 1);          // 4: 作者：
  s = TrimLineEdge("|", s, 1);                                 // 5
  s = TrimLineEdge(">>", s, 1);                                // 6
  // [DelAllSP] wins: with it set, delLnSp is never consulted.
  if (delAllSp) {                                              // 7
    s = ReplaceAll(tab, "", s, false);
    s = ReplaceAll(space, "", s, false);
    s = ReplaceAll(ideographicSpace, "", s, false);
  } else {
    s = TrimLineEdge(space, s, 1);
    s = TrimLineEdge(ideographicSpace, s, 1);
    if (delLnSp) {
      // Tabs go from the whole text, before the trims below, so spaces they shielded can be
      // reached.
      s = ReplaceAll(tab, "", s, false);
      s = TrimLineEdge(space, s, 0);
      s = TrimLineEdge(ideographicSpace, s, 0);
    }
  }
  while (Copy(s, 1, 2) == crLf) Delete(s, 1, 2);     // 8
  if (Copy(s, 1, 2) == "\xA1\xA4") Delete(s, 1, 2);  // 9: ·
  // Repeats step 1 because step 7 can empty a line: "a\r\n \r\nb" becomes "a\r\n\r\nb", then
  // "a\r\nb" here.
  return ReplaceAll(crLf + crLf, crLf, s, false);    // 10
}

}  // namespace karvolin::reference
