// SystemPath: names between the system's bytes and the program's form. Every byte string comes
// back byte for byte, the program's form holds only whole characters and escapes, and names
// are shown as valid UTF-8. DropDeceivingCharacters on the same bytes as program text leaves
// nothing it would drop.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/Gb18030.h"
#include "processing/text/Utf8.h"

namespace {

using karvolin::fuzzing::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  const std::string System(reinterpret_cast<const char*>(Data),
                           std::min(Size, karvolin::fuzzing::kMaxName));

  // NUL included: no name on the system holds one, but a NUL is one more ASCII character to the
  // conversion and comes back as it went.
  const std::string Path = karvolin::PathFromSystem(System);
  const std::optional<std::string> Back = karvolin::SystemFromPath(Path);
  Check(Back.has_value() && *Back == System, "system bytes come back byte for byte", System);
  for (const karvolin::Gb18030Char Character : karvolin::Gb18030Characters(Path)) {
    Check(Character.whole, "the program's form holds whole characters", System);
  }
  // Valid UTF-8 is plain text in the program, with nothing escaped, unless it holds a character
  // GB18030 lacks: glibc has no code for a few private-use ones (U+E78D, U+E817, ...).
  const bool Plain =
      karvolin::CheckUtf8(System).valid && karvolin::Utf8ToGb18030(System).has_value();
  Check(!Plain || karvolin::Gb18030ToUtf8(Path) == System, "UTF-8 names are plain text", System);
  const std::string Shown = karvolin::ShownPath(Path);
  Check(karvolin::CheckUtf8(Shown).valid, "a shown name is valid UTF-8", System);
  Check(!Plain || Shown == System, "a UTF-8 name shows as itself", System);

  // The same bytes as the program's text, stray bytes and all.
  const std::string Kept = karvolin::DropDeceivingCharacters(System);
  Check(karvolin::DropDeceivingCharacters(Kept) == Kept, "nothing deceiving is left", System);
  static_cast<void>(karvolin::IsBlank(System));
  return 0;
}
