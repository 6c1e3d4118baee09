// Which language the user's locale asks messages in.
#pragma once

#include <string_view>

namespace karvolin {

// Whether a locale name (as LC_ALL, LC_MESSAGES or LANG hold it: "zh_CN.UTF-8", "zh_TW") is
// Chinese.
[[nodiscard]] bool IsChineseLocale(std::string_view name);

// Whether the process's locale asks for messages in Chinese: the first of LC_ALL, LC_MESSAGES and
// LANG that is set decides, as for any POSIX program.
[[nodiscard]] bool MessagesInChinese();

}  // namespace karvolin
