// The clean-up stage: its ten steps, one after the other.
#include "PascalStrings.h"
#include "Reference.h"

namespace karvolin::reference {

using detail::Copy;
using detail::Delete;
using detail::Pos;

std::string DeleteUselessInfo(std::string_view Text, std::string_view OptionTokens) {
  const std::string CrLf = "\r\n";
  const std::string Space = " ";
  const std::string Tab = "\t";
  const std::string IdeographicSpace = "\xA1\xA1";  // 　
  const bool DelAllSP = Pos("[DelAllSP]", OptionTokens) != 0;
  const bool DelLnSP = Pos("[DelLnSP]", OptionTokens) != 0;

  std::string S = ReplaceAll(CrLf + CrLf, CrLf, Text, false);  // 1
  S = ReplaceAll("\xA1\x40", "", S, false);                    // 2: Big5 ideographic space
  S = TrimLineEdge("\xD7\xAA\xD7\xD4", S, 0);                  // 3: 转自
  S = TrimLineEdge("\xD7\xF7\xD5\xDF\xA3\xBA", S, 1);          // 4: 作者：
  S = TrimLineEdge("|", S, 1);                                 // 5
  S = TrimLineEdge(">>", S, 1);                                // 6
  if (DelAllSP) {                                              // 7
    S = ReplaceAll(Tab, "", S, false);
    S = ReplaceAll(Space, "", S, false);
    S = ReplaceAll(IdeographicSpace, "", S, false);
  } else {
    S = TrimLineEdge(Space, S, 1);
    S = TrimLineEdge(IdeographicSpace, S, 1);
    if (DelLnSP) {
      S = ReplaceAll(Tab, "", S, false);
      S = TrimLineEdge(Space, S, 0);
      S = TrimLineEdge(IdeographicSpace, S, 0);
    }
  }
  while (Copy(S, 1, 2) == CrLf) Delete(S, 1, 2);     // 8
  if (Copy(S, 1, 2) == "\xA1\xA4") Delete(S, 1, 2);  // 9: ·
  return ReplaceAll(CrLf + CrLf, CrLf, S, false);    // 10
}

}  // namespace karvolin::reference
