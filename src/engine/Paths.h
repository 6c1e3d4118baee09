// The folder part of a path ('/' separates folders).
#pragma once

#include <string>
#include <string_view>

namespace karvolin {

// The folder part of Path through its last '/', its first byte alone when it has none.
[[nodiscard]] std::string ExtractDirPart(std::string_view path);

// The folder part of Path through its last '/'; empty when Path has no '/' (a bare name lies
// in the current folder). Every layer takes a path's folder from here.
[[nodiscard]] std::string FolderPart(std::string_view path);

}  // namespace karvolin
