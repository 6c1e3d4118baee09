#include "engine/Paths.h"

namespace karvolin {

std::string ExtractDirPart(std::string_view path) {
  if (path.empty()) return {};
  // Bytewise on purpose: GB18030 trail bytes are never 0x2F, so no character hides a '/'.
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path.substr(0, 1)
                                                     : path.substr(0, slash + 1));
}

std::string FolderPart(std::string_view path) {
  // ExtractDirPart keeps the first byte of a path without a folder; a bare name such as
  // page.htm lies in the current folder, whose part is empty.
  if (path.find('/') == std::string_view::npos) return {};
  return ExtractDirPart(path);
}

}  // namespace karvolin
