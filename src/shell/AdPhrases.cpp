/*
 * Turns a typed phrase into the GBK bytes it is kept as, then finds those bytes in the list or
 * appends them, giving the index either way.
 */
#include "shell/AdPhrases.h"

#include <algorithm>
#include <utility>

#include "shell/platform/GbkCodec.h"

namespace karvolin {

std::optional<std::size_t> AddAdPhrase(std::vector<std::string>& phrases, QStringView typed) {
  std::string phrase = platform::GbkFromDisplay(typed.trimmed());
  if (phrase.empty()) return std::nullopt;
  const auto held = std::ranges::find(phrases, phrase);
  if (held != phrases.end()) return static_cast<std::size_t>(held - phrases.begin());
  phrases.push_back(std::move(phrase));
  return phrases.size() - 1;
}

}  // namespace karvolin
