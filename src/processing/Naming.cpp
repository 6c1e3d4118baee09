#include "processing/Naming.h"

#include <algorithm>
#include <string>

#include "engine/FReplace.h"
#include "engine/Numbers.h"
#include "engine/Paths.h"
#include "engine/Strings.h"
#include "processing/Encoding.h"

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
  std::string name = KeepNameCharacters(text);
  for (const NameFix& fix : NameFixes) name = ReplaceAll(fix.find, fix.with, name, false);
  return FitName(name, NameLimitBytes - NameReserveBytes);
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
  return folder + last;
}

// FallbackInFolder: a batch keeps a numbered name beside its input, not in whatever folder the
// program happens to run in; the Save command proposes it bare.
std::string NameFor(const SharedState& state, NamingRule rule, bool batchMode,
                    std::string_view editorFirstLine, std::int32_t itemIndex,
                    bool fallbackInFolder) {
  if (rule == NamingRule::InputName) return InputRuleName(state.currentFileName);
  std::string_view source;
  std::string workFirstLine;
  if (rule == NamingRule::Title) {
    source = state.pageTitle;
  } else if (batchMode) {
    workFirstLine = state.workList.EntryOrEmpty(0);
    source = workFirstLine;
  } else {
    source = editorFirstLine;
  }
  std::string folder;
  if (!state.fileList.Empty() && itemIndex >= 0) {
    folder = FolderPart(state.fileList.EntryOrEmpty(static_cast<std::size_t>(itemIndex)));
  }
  const std::string stem = CleanName(source);
  if (stem.empty()) {
    // Nothing usable is left.
    return (fallbackInFolder ? folder : std::string()) + std::string(FallbackPrefix) +
           Format("%d", {std::int64_t{itemIndex} + 1}) + std::string(TextExtension);
  }
  return folder + stem + std::string(TextExtension);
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

std::string OutputName(const SharedState& state, const ProcessingOptions& options,
                       std::string_view editorFirstLine, std::int32_t itemIndex) {
  const bool batchMode = options.mode == OutputMode::Batch;
  return NameFor(state, options.naming, batchMode, editorFirstLine, itemIndex, batchMode);
}

void AssignOutputName(SharedState& state, const ProcessingOptions& options,
                      std::string_view editorFirstLine, std::int32_t itemIndex) {
  state.currentFileName = OutputName(state, options, editorFirstLine, itemIndex);
}

void AssignOutputName(SharedState& state, const ProcessingOptions& options,
                      const EditorPort& editor) {
  const bool needsEditor =
      options.naming == NamingRule::FirstLine && options.mode != OutputMode::Batch;
  state.currentFileName =
      NameFor(state, options.naming, options.mode == OutputMode::Batch,
              needsEditor ? editor.FirstLine() : std::string(), state.currentFileIndex, false);
}

SavedResult BatchSave::Save(std::string_view result, SharedState& state,
                            const ProcessingOptions& options, std::int32_t itemIndex) {
  state.workList.SetText(result);
  std::string name = NameFor(state, options.naming, true, {}, itemIndex, true);
  // A later result of the same batch never replaces an earlier one, and no result takes the
  // name of an input still to come: that input would be read back as this result.
  if (!inputsIndexed_) {
    const std::vector<std::string>& inputs = state.fileList.Lines();
    for (std::size_t i = 0; i < inputs.size(); ++i)
      lastUse_[inputs[i]] = static_cast<std::int32_t>(i);
    inputsIndexed_ = true;
  }
  const auto taken = [&](const std::string& candidate) {
    if (taken_.count(candidate) != 0) return true;
    const auto input = lastUse_.find(candidate);
    return input != lastUse_.end() && input->second > itemIndex;
  };
  if (taken(name)) {
    int number = 2;
    while (taken(NumberedName(name, number))) ++number;
    name = NumberedName(name, number);
  }
  state.currentFileName = name;

  SavedResult saved;
  saved.name = name;
  if (files_.FileExists(name)) {
    std::string backup = name + std::string(BackupSuffix);
    for (int number = 1; files_.RenameNoReplace(name, backup) == RenameResult::TargetExists;
         ++number) {
      backup = name + std::string(BackupSuffix) + "." + std::to_string(number);
    }
    saved.backup = backup;
  }
  files_.SaveFile(name, state.workList.Text());
  taken_.insert(name);
  return saved;
}

}  // namespace karvolin
