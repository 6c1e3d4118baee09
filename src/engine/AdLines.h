// Lines that web-novel sites inject into chapters: "本章未完，请点击下一页继续阅读",
// "天才一秒记住本站地址", a site's address with spaces or full-width dots to dodge filters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace karvolin {

// Deletes from Text (GBK/GB18030, lines ended by CR LF) every line that is an injected ad: a
// short line holding one of the common phrases or a site's address (read through inserted spaces,
// full-width letters and dots written as "。", "．" or "点"), or any of the user's Phrases (GBK,
// matched anywhere in a line). Nothing but whole such lines is deleted. Removed, when given, is
// set to the number of lines deleted. Linear.
[[nodiscard]] std::string DeleteAdLines(std::string_view text,
                                        const std::vector<std::string>& phrases,
                                        std::size_t* removed = nullptr);

}  // namespace karvolin
