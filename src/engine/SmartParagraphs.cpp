#include "engine/SmartParagraphs.h"
#include "engine/internal/CharWalk.h"

namespace karvolin {

std::string SmartParagraphs(std::string_view text, const std::vector<std::string>& wideMarks,
                            const std::vector<std::string>& narrowMarks, int minParagraphBytes) {
  std::string collapsed;
  const std::string_view s =
      walk::CollapseInto(text, collapsed) ? std::string_view(collapsed) : text;
  const walk::Needle lineBreak("\r\n", true);

  // The working text is out followed by s[i..]; a joined break is simply not copied, so the
  // next line's search starts at the join point as it would after deleting the break.
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  auto at = [&](std::size_t v) -> char {
    return v < out.size() ? out[v] : s[i + (v - out.size())];
  };

  for (std::size_t c = walk::Find(s, lineBreak, i); c != walk::Npos;
       c = walk::Find(s, lineBreak, i)) {
    const std::size_t lineLength = c - i;
    out.append(s.substr(i, lineLength));
    i = c;
    const std::size_t b = out.size();  // the break's position in the working text
    // Fewer bytes than compared may precede an early break: the comparison then starts at the
    // text's first byte, as copying from a position below the start does.
    const std::size_t wideAt = b >= 2 ? b - 2 : 0;
    const std::size_t narrowAt = b >= 1 ? b - 1 : 0;
    bool stays = false;
    if (!wideMarks.empty()) {
      stays = minParagraphBytes > 0 && lineLength < static_cast<std::size_t>(minParagraphBytes);
      for (const auto& mark : wideMarks) {
        if (stays) break;
        stays = mark.size() == 2 && mark[0] == at(wideAt) && mark[1] == at(wideAt + 1);
      }
    }
    for (const auto& mark : narrowMarks) {
      if (stays) break;
      stays = mark.size() == 1 && mark[0] == at(narrowAt);
    }
    if (stays) out.append("\r\n");
    i += 2;
  }
  out.append(s.substr(i));
  std::string().swap(collapsed);  // keeps the peak at three texts: input, out and result

  std::string result;
  if (!walk::CollapseInto(out, result)) return out;
  return result;
}

}  // namespace karvolin
