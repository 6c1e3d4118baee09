/*
 * Decodes a file or bytes in hand along one path: LoadText reads, then leaves the rest to
 * LoadBytes.
 */
#include "processing/run/LoadText.h"

#include <string>
#include <utility>

namespace karvolin {

DecodedText LoadText(FileSystemPort& files, std::string_view path, const InputCharsetChoice& choice,
                     ReadTime when) {
  std::string bytes = when == ReadTime::Ahead ? files.ReadFileAhead(path) : files.ReadFile(path);
  return LoadBytes(std::move(bytes), path, choice);
}

DecodedText LoadBytes(std::string bytes, std::string_view name, const InputCharsetChoice& choice,
                      ShortText shortText) {
  // Decided before the call below, since the move there would leave no bytes to look at.
  const bool webPage = IsWebPage(name, bytes);
  return DecodeText(std::move(bytes), webPage, choice, shortText);
}

}  // namespace karvolin
