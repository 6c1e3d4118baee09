// OutputName: names built from a fuzzed page title or first line under the title and first-line
// rules. Whatever the text, the name is one file in the folder given: not empty, not "." or "..",
// no '/', NUL or control character, nothing that disguises it, valid on the system, and short
// enough for every suffix a save may add.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/Numbers.h"
#include "processing/storage/Naming.h"
#include "processing/text/FileNames.h"

namespace {

using karvolin::fuzzing::Check;

// Folders in the program's form: none, ASCII, GBK (用户) and system bytes that are no UTF-8.
const std::string& Folder(unsigned which) {
  static const std::string Folders[] = {"", "out/", "/home/\xD3\xC3\xBB\xA7/",
                                        karvolin::PathFromSystem("/tmp/\xFF\xC3(/")};
  return Folders[which % 4];
}

void CheckName(const std::string& name, const karvolin::NameSource& source, const char* rule) {
  const std::string fallback = std::string(karvolin::FallbackPrefix) +
                               karvolin::Format("%d", {std::int64_t{source.itemIndex} + 1}) +
                               std::string(karvolin::TextExtension);
  std::string_view last = name;
  // A first-line name with no line to name by is the input's, beside the input.
  if (name == "/web/page.txt" && std::string_view(rule).starts_with("first-line")) return;
  if (name.starts_with(source.folder)) {
    last.remove_prefix(source.folder.size());
  } else {
    Check(!source.fallbackInFolder && name == fallback, "the name is in the folder", name);
  }
  Check(!last.starts_with("-") && !last.starts_with("."), "a name never starts with - or .", name);
  Check(!last.empty() && last != "." && last != "..", rule, name);
  Check(last.ends_with(karvolin::TextExtension), "a title or first-line name ends in .txt", name);
  const std::string_view stem = last.substr(0, last.size() - karvolin::TextExtension.size());
  Check(!karvolin::IsBlank(stem), "a name is never blank", name);
  Check(karvolin::DropDeceivingCharacters(last) == last, "nothing in a name disguises it", name);

  const std::optional<std::string> system = karvolin::SystemFromPath(name);
  const std::optional<std::string> systemLast = karvolin::SystemFromPath(last);
  Check(system.has_value() && systemLast.has_value(), "the name has system bytes", name);
  Check(system->ends_with(*systemLast), "the name's own part stays its own", name);
  for (const char c : *systemLast) {
    const auto byte = static_cast<unsigned char>(c);
    Check(byte != '/' && byte >= 0x20 && byte != 0x7F, "no '/', NUL or control byte in a name",
          name);
  }
  // Room for " (12)" and ".old.123" after the name, as NameReserveBytes keeps with ".txt".
  Check(systemLast->size() - karvolin::TextExtension.size() + karvolin::NameReserveBytes <=
            karvolin::NameLimitBytes,
        "the name fits 255 bytes with every suffix", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size > karvolin::fuzzing::kMaxInput) return 0;
  FuzzedDataProvider In(Data, Size);
  // The choices come from the end, so that a text's own bytes are the title or line.
  const auto Options = In.ConsumeIntegral<std::uint8_t>();
  const auto ItemIndex = In.ConsumeIntegral<std::int32_t>();
  std::string Text = In.ConsumeRemainingBytesAsString();
  Text.resize(std::min(Text.size(), karvolin::fuzzing::kMaxName));

  karvolin::NameSource Source;
  Source.inputPath = "/web/page.htm";
  Source.folder = Folder(Options >> 2U);
  Source.itemIndex = ItemIndex;
  Source.fallbackInFolder = (Options & 2U) != 0;
  const bool Title = (Options & 1U) != 0;
  // The other rule's part holds what would break a name: each rule reads only its own.
  const std::string Other = "a/b\tc";
  Source.pageTitle = Title ? std::string_view(Text) : Other;
  Source.firstLine = Title ? Other : std::string_view(Text);
  const karvolin::NamingRule Rule =
      Title ? karvolin::NamingRule::Title : karvolin::NamingRule::FirstLine;

  const std::string Name = karvolin::OutputName(Rule, Source);
  Check(Name == karvolin::OutputName(Rule, Source), "naming is stable", Text);
  CheckName(Name, Source, Title ? "title name is a file name" : "first-line name is a file name");
  // A batch names a result by the first of its lines that can name it.
  if (!Title) {
    Source.firstLine = karvolin::NameLineOf(Text);
    CheckName(karvolin::OutputName(Rule, Source), Source, "first-line name is a file name");
  }
  return 0;
}
