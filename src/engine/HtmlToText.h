// A saved web page's bytes to plain text.
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// Hosts and banner text inside two of the page markers. Our own values: the markers keep
// their shape, and pages carrying them are rare enough that any fixed value serves.
inline constexpr std::string_view AdServerHost = "ads.example.com";
inline constexpr std::string_view SearchBannerHost = "img.example.com";
inline constexpr std::string_view SearchBannerAlt = "\xCB\xD1\xCB\xF7";  // 搜索

// Converts the bytes of a saved web page to plain text. Reads only "[Link]" of OptionTokens.
[[nodiscard]] std::string HtmlToText(std::string_view input, std::string_view optionTokens);
// The same bytes; the page's own buffer becomes the working space, so that a large page is held
// twice at most instead of three times.
[[nodiscard]] std::string HtmlToText(std::string&& input, std::string_view optionTokens);

}  // namespace karvolin
