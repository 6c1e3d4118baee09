// The user's ad phrases as the settings window and the settings file give them: typed text,
// kept as GBK bytes, once each. The run deletes every line holding one, so a blank phrase,
// which would take every line with a space, never joins.
#pragma once

#include <QStringView>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace karvolin {

// Adds Typed (display text, without the white space around it) to the end of Phrases as GBK
// bytes, unless Phrases already holds it. Gives where Phrases holds it now, or nothing, and
// adds nothing, when nothing is left of it.
std::optional<std::size_t> AddAdPhrase(std::vector<std::string>& phrases, QStringView typed);

}  // namespace karvolin
