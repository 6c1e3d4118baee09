#include "processing/run/LoadText.h"

#include <string>
#include <utility>

namespace karvolin {

LoadedText LoadText(FileSystemPort& files, std::string_view path, const InputCharsetChoice& choice,
                    ReadTime when) {
  std::string bytes = when == ReadTime::Ahead ? files.ReadFileAhead(path) : files.ReadFile(path);
  return LoadBytes(std::move(bytes), path, choice);
}

LoadedText LoadBytes(std::string bytes, std::string_view name, const InputCharsetChoice& choice,
                     ShortText shortText) {
  LoadedText loaded;
  loaded.webPage = IsWebPage(name, bytes);
  DecodedText decoded = DecodeText(std::move(bytes), loaded.webPage, choice, shortText);
  loaded.text = std::move(decoded.text);
  loaded.charset = std::move(decoded.charset);
  loaded.replaced = decoded.replaced;
  return loaded;
}

}  // namespace karvolin
