// MetaPrescan: the <meta> charset prescan of a page's fuzzed bytes reads the first 1024 bytes
// and nothing after them, and names one of the charsets the program reads, or nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "processing/text/Charset.h"
#include "processing/text/MetaPrescan.h"

namespace {

using karvolin::fuzzing::Check;

constexpr std::size_t kPrescanLength = 1024;

bool IsKnownAnswer(std::string_view name) {
  return name.empty() || name == "GBK" || name == "GB18030" || name == "UTF-8" || name == "BIG5" ||
         name == "BIG5-HKSCS";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  const std::string Declared = karvolin::DeclaredCharset(Bytes);
  Check(IsKnownAnswer(Declared), "the prescan names a charset the program reads", Bytes);
  Check(Declared == karvolin::DeclaredCharset(Bytes), "the prescan is stable", Bytes);

  const std::string Head = Bytes.substr(0, kPrescanLength);
  Check(karvolin::DeclaredCharset(Head) == Declared, "the bytes after 1024 change nothing", Bytes);
  if (Bytes.size() >= kPrescanLength) {
    // A declaration just past the limit, and every byte past it changed.
    Check(karvolin::DeclaredCharset(Head + "<meta charset=\"big5\">") == Declared,
          "a declaration after 1024 bytes is not read", Bytes);
    std::string Changed = Bytes;
    for (std::size_t i = kPrescanLength; i < Changed.size(); ++i) {
      Changed[i] = static_cast<char>(~static_cast<unsigned char>(Changed[i]));
    }
    Check(karvolin::DeclaredCharset(Changed) == Declared, "the bytes after 1024 change nothing",
          Bytes);
  }

  // Detection takes the declaration whenever nothing contradicts it, and ASCII contradicts none.
  const karvolin::Charset Detected = karvolin::DetectCharset(Bytes, true);
  if (Detected.source == karvolin::CharsetSource::Meta) {
    Check(Detected.name == Declared, "detection takes the declared charset", Bytes);
  }
  bool Ascii = true;
  for (const char c : Bytes) Ascii = Ascii && static_cast<unsigned char>(c) < 0x80;
  if (Ascii && !Declared.empty()) {
    Check(Detected.source == karvolin::CharsetSource::Meta && Detected.name == Declared,
          "an ASCII page's declaration is taken", Bytes);
  }
  return 0;
}
