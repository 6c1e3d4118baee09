// A file, or bytes read already, as the program's text: read, its charset chosen (the user's,
// or detected) and converted to GB18030. The run, the CLI's standard input and the editor all
// load text through here, so that they read every file alike and describe its charset alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "processing/storage/FileSystemPort.h"
#include "processing/text/Charset.h"

namespace karvolin {

// How a file is read: in its turn, or by a worker ahead of its turn (a FIFO or a device is then
// left to its turn, see FileSystemPort::ReadFileAhead).
enum class ReadTime { InTurn, Ahead };

// Reads Path through Files and decodes it under Choice. Throws FileError when it cannot be read,
// NotReadAhead for a file left to its turn, std::bad_alloc when it does not fit in memory.
[[nodiscard]] DecodedText LoadText(FileSystemPort& files, std::string_view path,
                                   const InputCharsetChoice& choice,
                                   ReadTime when = ReadTime::InTurn);

// Decodes Bytes read already (standard input) as the file Name would be: as a web page's when
// IsWebPage says so for Name and Bytes.
[[nodiscard]] DecodedText LoadBytes(std::string bytes, std::string_view name,
                                    const InputCharsetChoice& choice,
                                    ShortText shortText = ShortText::AsGbk);

}  // namespace karvolin
