// The string primitives with 1-based positions and byte lengths.
#pragma once

#include <string>
#include <string_view>

#include "engine/FReplace.h"

namespace karvolin {

// Up to Count bytes of S from Index on; an Index below 1 counts as 1 (Count not reduced).
[[nodiscard]] std::string Copy(std::string_view s, BytePos index, BytePos count);

// Removes Count bytes of S from Index on; nothing for an Index outside S or a Count below 1.
void Delete(std::string& s, BytePos index, BytePos count);

// Puts Sub in front of the byte at Index; below 1 inserts at the start, beyond the end appends.
void Insert(std::string_view sub, std::string& s, BytePos index);

// Plain, case-sensitive byte search blind to two-byte characters; 0 when either is empty.
[[nodiscard]] BytePos Pos(std::string_view sub, std::string_view s);

}  // namespace karvolin
