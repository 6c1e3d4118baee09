#include "Naming.h"

#include <algorithm>
#include <string>

#include "Encoding.h"
#include "FReplace.h"
#include "Global.h"
#include "Numbers.h"
#include "Strings.h"

namespace karvolin {
namespace {

// The characters a file name cannot hold, replaced in this order. Every pass walks the name
// character by character, so a GBK trail byte 5C or 7C is never taken for "\" or "|".
struct NameFix {
  std::string_view Find;
  std::string_view With;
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
std::string KeepNameCharacters(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  std::size_t I = 0;
  while (I < Text.size()) {
    const std::size_t Len = Gb18030CharLength(Text.substr(I));
    if (Len == 0) {
      ++I;
      continue;
    }
    if (Len > 1 || static_cast<unsigned char>(Text[I]) >= 0x20) Out.append(Text.substr(I, Len));
    I += Len;
  }
  return Out;
}

// Cuts Stem at a character boundary so that its UTF-8 form fits Limit bytes. A two-byte
// character is reckoned at 3 UTF-8 bytes, its most; a four-byte one at 4.
std::string FitName(std::string_view Stem, std::size_t Limit) {
  std::size_t Utf8Bytes = 0;
  std::size_t I = 0;
  while (I < Stem.size()) {
    // Every character is whole here; a stray byte would still move the walk on.
    const std::size_t Len = std::max<std::size_t>(1, Gb18030CharLength(Stem.substr(I)));
    const std::size_t Cost = Len == 2 ? 3 : Len;
    if (Utf8Bytes + Cost > Limit) break;
    Utf8Bytes += Cost;
    I += Len;
  }
  std::string Fitted(Stem.substr(0, I));
  if (Gb18030ToUtf8(Fitted)) return Fitted;
  // A four-byte sequence outside the code's range: keep only what converts.
  std::string Valid;
  for (std::size_t J = 0; J < Fitted.size();) {
    const std::size_t Len =
        std::max<std::size_t>(1, Gb18030CharLength(std::string_view(Fitted).substr(J)));
    const std::string_view Char = std::string_view(Fitted).substr(J, Len);
    if (Gb18030ToUtf8(Char)) Valid.append(Char);
    J += Len;
  }
  return Valid;
}

std::string CleanName(std::string_view Text) {
  std::string Name = KeepNameCharacters(Text);
  for (const NameFix& Fix : NameFixes) Name = ReplaceAll(Fix.Find, Fix.With, Name, false);
  return FitName(Name, NameLimitBytes - NameReserveBytes);
}

std::string InputRuleName(std::string_view Path) {
  // Only the last component changes: a folder named old.htm keeps its name.
  const std::string Folder = FolderPart(Path);
  std::string Last(Path.substr(Folder.size()));
  if (Pos(".htm", Last) > 0) {
    Last = ReplaceAll(".html", TextExtension, Last, false);
    Last = ReplaceAll(".htm", TextExtension, Last, false);
  } else if (Pos(TextExtension, Last) == 0) {
    Last += TextExtension;
  }
  return Folder + Last;
}

// FallbackInFolder: a batch keeps a numbered name beside its input, not in whatever folder the
// program happens to run in; the Save command proposes it bare.
std::string NameFor(const SharedState& State, NamingRule Rule, bool BatchMode,
                    std::string_view EditorFirstLine, std::int32_t ItemIndex,
                    bool FallbackInFolder) {
  if (Rule == NamingRule::InputName) return InputRuleName(State.CurrentFileName);
  std::string_view Source;
  std::string WorkFirstLine;
  if (Rule == NamingRule::Title) {
    Source = State.PageTitle;
  } else if (BatchMode) {
    WorkFirstLine = State.WorkList.EntryOrEmpty(0);
    Source = WorkFirstLine;
  } else {
    Source = EditorFirstLine;
  }
  std::string Folder;
  if (!State.FileList.Empty() && ItemIndex >= 0) {
    Folder = FolderPart(State.FileList.EntryOrEmpty(static_cast<std::size_t>(ItemIndex)));
  }
  const std::string Stem = CleanName(Source);
  if (Stem.empty()) {
    // Nothing usable is left.
    return (FallbackInFolder ? Folder : std::string()) + std::string(FallbackPrefix) +
           Format("%d", {std::int64_t{ItemIndex} + 1}) + std::string(TextExtension);
  }
  return Folder + Stem + std::string(TextExtension);
}

// "STEM (N).txt" for a name ending in ".txt", else "NAME (N)".
std::string NumberedName(std::string_view Name, int Number) {
  const std::string Tag = " (" + std::to_string(Number) + ")";
  if (Name.size() >= TextExtension.size() &&
      Name.substr(Name.size() - TextExtension.size()) == TextExtension) {
    return std::string(Name.substr(0, Name.size() - TextExtension.size())) + Tag +
           std::string(TextExtension);
  }
  return std::string(Name) + Tag;
}

}  // namespace

std::string FolderPart(std::string_view Path) {
  // ExtractDirPart keeps the first byte of a path without a folder; a bare name such as
  // page.htm lies in the current folder, whose part is empty.
  if (Path.find('/') == std::string_view::npos) return {};
  return ExtractDirPart(Path);
}

std::string OutputName(const SharedState& State, const ProcessingOptions& Options,
                       std::string_view EditorFirstLine, std::int32_t ItemIndex) {
  const bool BatchMode = Options.Mode == OutputMode::Batch;
  return NameFor(State, Options.Naming, BatchMode, EditorFirstLine, ItemIndex, BatchMode);
}

void DFileSaveName(SharedState& State, const ProcessingOptions& Options,
                   std::string_view EditorFirstLine, std::int32_t ItemIndex) {
  State.CurrentFileName = OutputName(State, Options, EditorFirstLine, ItemIndex);
}

void DFileSaveName(SharedState& State, const ProcessingOptions& Options, const EditorPort& Editor) {
  const bool NeedsEditor =
      Options.Naming == NamingRule::FirstLine && Options.Mode != OutputMode::Batch;
  State.CurrentFileName =
      NameFor(State, Options.Naming, Options.Mode == OutputMode::Batch,
              NeedsEditor ? Editor.FirstLine() : std::string(), State.CurrentFileIndex, false);
}

SavedResult BatchSave::Save(std::string_view Result, SharedState& State,
                            const ProcessingOptions& Options, std::int32_t ItemIndex) {
  State.WorkList.SetText(Result);
  std::string Name = NameFor(State, Options.Naming, true, {}, ItemIndex, true);
  // A later result of the same batch never replaces an earlier one, and no result takes the
  // name of an input still to come: that input would be read back as this result.
  if (!inputsIndexed_) {
    const std::vector<std::string>& Inputs = State.FileList.Lines();
    for (std::size_t I = 0; I < Inputs.size(); ++I)
      lastUse_[Inputs[I]] = static_cast<std::int32_t>(I);
    inputsIndexed_ = true;
  }
  const auto Taken = [&](const std::string& Candidate) {
    if (taken_.count(Candidate) != 0) return true;
    const auto Input = lastUse_.find(Candidate);
    return Input != lastUse_.end() && Input->second > ItemIndex;
  };
  if (Taken(Name)) {
    int Number = 2;
    while (Taken(NumberedName(Name, Number))) ++Number;
    Name = NumberedName(Name, Number);
  }
  State.CurrentFileName = Name;

  SavedResult Saved;
  Saved.Name = Name;
  if (files_.FileExists(Name)) {
    std::string Backup = Name + std::string(BackupSuffix);
    for (int Number = 1; files_.RenameNoReplace(Name, Backup) == RenameResult::TargetExists;
         ++Number) {
      Backup = Name + std::string(BackupSuffix) + "." + std::to_string(Number);
    }
    Saved.Backup = Backup;
  }
  files_.SaveFile(Name, State.WorkList.Text());
  taken_.insert(Name);
  return Saved;
}

}  // namespace karvolin
