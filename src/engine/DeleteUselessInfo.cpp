/*
 * Strips reposting marks, stray bars and unwanted spacing from a text by running removals and
 * line-edge trims in a fixed order over one working string, with a scratch string shared between
 * steps. Option tokens decide how far spaces and tabs are removed.
 */
#include "engine/DeleteUselessInfo.h"
#include "engine/Strings.h"
#include "engine/internal/CharWalk.h"
#include "engine/internal/LineEdge.h"

namespace karvolin {

namespace {
constexpr std::string_view Big5Space = "\xA1\x40";               // Big5's ideographic space
constexpr std::string_view Repost = "\xD7\xAA\xD7\xD4";          // 转自
constexpr std::string_view Author = "\xD7\xF7\xD5\xDF\xA3\xBA";  // 作者：
constexpr std::string_view IdeographicSpace = "\xA1\xA1";        // 　
constexpr std::string_view MiddleDot = "\xA1\xA4";               // ·
}  // namespace

std::string DeleteUselessInfo(std::string_view input, std::string_view optionTokens) {
  std::string text;
  std::string scratch;
  if (!walk::CollapseInto(input, text)) text.assign(input);

  auto remove = [&](std::string_view what) {
    walk::Apply(text, scratch, [what](std::string_view s, std::string& out) {
      return walk::ReplaceInto(s, what, "", false, out);
    });
  };
  auto trim = [&](std::string_view what, int mode) {
    walk::TrimLineEdgeIn(what, mode, text, scratch);
  };

  remove(Big5Space);
  trim(Repost, 0);
  trim(Author, 1);
  trim("|", 1);
  trim(">>", 1);
  // Tested first, so it wins when both tokens are given.
  if (Pos("[DelAllSP]", optionTokens) > 0) {
    remove("\t");
    remove(" ");
    remove(IdeographicSpace);
  } else {
    trim(" ", 1);
    trim(IdeographicSpace, 1);
    if (Pos("[DelLnSP]", optionTokens) > 0) {
      // Tabs go from inside the lines too, while inner spaces stay.
      remove("\t");
      trim(" ", 0);
      trim(IdeographicSpace, 0);
    }
  }

  // Lead counts bytes and grows only after a full two-byte match, so it cannot pass the end:
  // "\r\n\r\n·\r\nA" gives 4, then 6 with the dot, leaving "\r\nA".
  std::size_t lead = 0;
  while (text.compare(lead, 2, "\r\n") == 0) lead += 2;
  // The dot goes once, after the leading breaks and with none removed after it.
  if (text.compare(lead, 2, MiddleDot) == 0) lead += 2;
  text.erase(0, lead);

  walk::Apply(text, scratch, walk::CollapseInto);
  return text;
}

}  // namespace karvolin
