/*
 * Chooses the message language from the environment by how the locale name begins.
 */
#include "app/Locale.h"

#include <cstdlib>

namespace karvolin {

bool IsChineseLocale(std::string_view name) {
  return name.starts_with("zh_") || name == "zh" || name.starts_with("zh.");
}

bool MessagesInChinese() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);  // NOLINT(concurrency-mt-unsafe): read at start
    // An empty value counts as unset, but LC_ALL=C decides: false, even with LANG=zh_CN.
    if (value != nullptr && *value != '\0') return IsChineseLocale(value);
  }
  return false;
}

}  // namespace karvolin
