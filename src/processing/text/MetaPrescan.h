// The <meta> charset declaration of a web page, found the way browsers prescan a page (the
// HTML standard's prescan and the Encoding Standard's labels).
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// The charset named by the <meta> declaration in the first 1024 bytes of a page, as an iconv
// name; empty when there is none or the label is not one of the Chinese or Unicode ones
// the program reads.
[[nodiscard]] std::string DeclaredCharset(std::string_view bytes);

}  // namespace karvolin
