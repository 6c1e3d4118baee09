#include "processing/Naming.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/FReplace.h"
#include "engine/Numbers.h"
#include "engine/Paths.h"
#include "engine/Strings.h"
#include "processing/Encoding.h"
#include "processing/FileNames.h"
#include "processing/TextLoad.h"

namespace karvolin {
namespace {

// The characters a file name cannot hold, replaced in this order. Every pass walks the name
// character by character, so a GBK trail byte 5C or 7C is never taken for "\" or "|".
struct NameFix {
  std::string_view find;
  std::string_view with;
};
// clang-format off
constexpr NameFix NameFixes[] = {
    {" ", ""},
    {"/", "-"},
    {"\\", "-"},
    {"*", ""},
    {"?", ""},
    {":", "\xA3\xBA"},  // ：
    {"|", ""},
    {"<", ""},
    {">", ""},
    {"\"", ""},
};
// clang-format on

// Keeps only whole GB18030 characters and no control byte. A title that spans lines in the
// page would otherwise put line breaks into the name, and a stray lead byte would swallow the
// next byte in the clean-up walk (hiding a "/" from it) and leave a name the file system
// cannot take.
std::string KeepNameCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = Gb18030CharLength(text.substr(i));
    if (len == 0) {
      ++i;
      continue;
    }
    if (len > 1 || static_cast<unsigned char>(text[i]) >= 0x20) out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

// Cuts Stem at a character boundary so that its UTF-8 form fits Limit bytes. A two-byte
// character is reckoned at 3 UTF-8 bytes, its most; a four-byte one at 4.
std::string FitName(std::string_view stem, std::size_t limit) {
  std::size_t utf8Bytes = 0;
  std::size_t i = 0;
  while (i < stem.size()) {
    // Every character is whole here; a stray byte would still move the walk on.
    const std::size_t len = std::max<std::size_t>(1, Gb18030CharLength(stem.substr(i)));
    const std::size_t cost = len == 2 ? 3 : len;
    if (utf8Bytes + cost > limit) break;
    utf8Bytes += cost;
    i += len;
  }
  std::string fitted(stem.substr(0, i));
  if (Gb18030ToUtf8(fitted)) return fitted;
  // A four-byte sequence outside the code's range: keep only what converts.
  std::string valid;
  for (std::size_t j = 0; j < fitted.size();) {
    const std::size_t len =
        std::max<std::size_t>(1, Gb18030CharLength(std::string_view(fitted).substr(j)));
    const std::string_view character = std::string_view(fitted).substr(j, len);
    if (Gb18030ToUtf8(character)) valid.append(character);
    j += len;
  }
  return valid;
}

std::string CleanName(std::string_view text) {
  // A name shows what it is: no direction overrides or invisible characters that disguise it.
  std::string name = DropDeceivingCharacters(KeepNameCharacters(text));
  for (const NameFix& fix : NameFixes) name = ReplaceAll(fix.find, fix.with, name, false);
  return FitName(name, NameLimitBytes - NameReserveBytes);
}

// The bytes a character of a name takes on the system: an escaped system byte one, a GB18030
// character its UTF-8 length (a two-byte one reckoned at 3, its most).
std::size_t SystemBytesOf(std::string_view character) {
  if (character.size() == 4 && static_cast<unsigned char>(character[0]) == 0xFD) return 1;
  return character.size() == 2 ? 3 : character.size();
}

// Cuts the last component of an input-rule name so that it takes at most Limit bytes on the
// system: every name leaves room for " (N)" and ".old.N".
std::string FitLastComponent(std::string_view folder, std::string_view last, std::size_t limit) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < last.size();) {
    const std::size_t length = std::max<std::size_t>(1, Gb18030CharLength(last.substr(i)));
    total += SystemBytesOf(last.substr(i, length));
    i += length;
  }
  if (total <= limit) return std::string(folder) + std::string(last);
  // The name keeps its ".txt" and what follows it (".txt.bak"); the stem before gives way.
  std::size_t tailStart = last.rfind(TextExtension);
  if (tailStart == std::string_view::npos || last.size() - tailStart > limit / 2) {
    tailStart = last.size();
  }
  const std::string_view stem = last.substr(0, tailStart);
  const std::string_view tail = last.substr(tailStart);
  const std::size_t stemLimit = limit - tail.size();
  std::size_t used = 0;
  std::size_t end = 0;
  while (end < stem.size()) {
    const std::size_t length = std::max<std::size_t>(1, Gb18030CharLength(stem.substr(end)));
    const std::size_t cost = SystemBytesOf(stem.substr(end, length));
    if (used + cost > stemLimit) break;
    used += cost;
    end += length;
  }
  return std::string(folder) + std::string(stem.substr(0, end)) + std::string(tail);
}

std::string InputRuleName(std::string_view path) {
  // Only the last component changes: a folder named old.htm keeps its name.
  const std::string folder = FolderPart(path);
  std::string last(path.substr(folder.size()));
  if (Pos(".htm", last) > 0) {
    last = ReplaceAll(".html", TextExtension, last, false);
    last = ReplaceAll(".htm", TextExtension, last, false);
  } else if (Pos(TextExtension, last) == 0) {
    last += TextExtension;
  }
  return FitLastComponent(folder, last, NameLimitBytes - NameReserveBytes);
}

// "STEM (N).txt" for a name ending in ".txt", else "NAME (N)".
std::string NumberedName(std::string_view name, int number) {
  const std::string tag = " (" + std::to_string(number) + ")";
  if (name.size() >= TextExtension.size() &&
      name.substr(name.size() - TextExtension.size()) == TextExtension) {
    return std::string(name.substr(0, name.size() - TextExtension.size())) + tag +
           std::string(TextExtension);
  }
  return std::string(name) + tag;
}

}  // namespace

std::string OutputName(NamingRule rule, const NameSource& source) {
  if (rule == NamingRule::InputName) return InputRuleName(source.inputPath);
  const std::string stem =
      CleanName(rule == NamingRule::Title ? source.pageTitle : source.firstLine);
  // A name of nothing but white space (ideographic spaces included) would look like no name.
  if (IsBlank(stem)) {
    // Nothing usable is left.
    return (source.fallbackInFolder ? std::string(source.folder) : std::string()) +
           std::string(FallbackPrefix) + Format("%d", {std::int64_t{source.itemIndex} + 1}) +
           std::string(TextExtension);
  }
  return std::string(source.folder) + stem + std::string(TextExtension);
}

std::string_view FirstLineOf(std::string_view text) {
  return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

SavedResult BatchSave::Save(std::string result, std::string_view name, std::int32_t itemIndex,
                            const OutputFormat& format) {
  Staged staged = Stage(std::move(result), name, itemIndex, format);
  Staged* const group[] = {&staged};
  MakeDurable(group);
  SavedResult saved = Claim(staged);
  SyncClaimed(group);
  return saved;
}

BatchSave::Staged BatchSave::Stage(std::string result, std::string_view name,
                                   std::int32_t itemIndex, const OutputFormat& format) const {
  // The run's results are line-list text already, which this leaves in place.
  MakeLineListText(result);
  EncodedText encoded = EncodeOutput(std::move(result), format);
  Staged staged;
  staged.name = name;
  staged.itemIndex = itemIndex;
  staged.replaced = encoded.replaced;
  try {
    staged.file = files_.StageSave(name, std::move(encoded.bytes));
  } catch (const FileError& error) {
    staged.error = error.Errno();
  }
  return staged;
}

namespace {

// The files of a group that were written (a result whose staging failed has none).
std::vector<StagedSave*> WrittenFiles(std::span<BatchSave::Staged* const> group) {
  std::vector<StagedSave*> written;
  written.reserve(group.size());
  for (BatchSave::Staged* staged : group) {
    if (staged->file) written.push_back(staged->file.get());
  }
  return written;
}

}  // namespace

void BatchSave::MakeDurable(std::span<Staged* const> group) {
  const std::vector<StagedSave*> written = WrittenFiles(group);
  if (!written.empty()) files_.MakeDurable(written);
}

void BatchSave::SyncClaimed(std::span<Staged* const> group) {
  const std::vector<StagedSave*> written = WrittenFiles(group);
  if (!written.empty()) files_.SyncClaimed(written);
}

SavedResult BatchSave::Claim(Staged& staged) {
  // A later result of the same batch never replaces an earlier one, and no result takes the
  // name of an input still to come: that input would be read back as this result. Files are
  // compared as the system sees them, so in/b.txt and ./in/b.txt, or a link to an input, are
  // the same file.
  if (!inputsIndexed_) {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      if (std::optional<std::string> identity = files_.FileIdentity(inputs_[i])) {
        lastUse_[*identity] = static_cast<std::int32_t>(i);
      }
    }
    inputsIndexed_ = true;
  }
  const auto taken = [&](const std::string& candidate) {
    if (taken_.count(candidate) != 0) return true;
    const std::optional<std::string> identity = files_.FileIdentity(candidate);
    if (!identity) return false;
    if (savedIdentities_.count(*identity) != 0) return true;
    const auto input = lastUse_.find(*identity);
    return input != lastUse_.end() && input->second > staged.itemIndex;
  };
  // A folder, device or FIFO of the name takes nothing: the next numbered name is tried.
  for (int number = 1;; ++number) {
    const std::string candidate = number == 1 ? staged.name : NumberedName(staged.name, number);
    if (taken(candidate)) continue;
    // A result that could not be written fails at the first name it could have taken.
    if (!staged.file) throw FileError(FileError::Action::Save, candidate, staged.error);
    const KeepingSave kept = files_.ClaimStaged(*staged.file, candidate);
    if (!kept.saved) continue;
    taken_.insert(candidate);
    if (std::optional<std::string> identity = files_.FileIdentity(candidate)) {
      savedIdentities_.insert(std::move(*identity));
    }
    SavedResult saved{candidate, kept.backup};
    saved.replaced = staged.replaced;
    return saved;
  }
}

}  // namespace karvolin
