#include "processing/storage/BatchSave.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "processing/storage/Naming.h"
#include "processing/text/LineListText.h"

namespace karvolin {
namespace {

// "STEM (N).txt" for a name ending in ".txt" (or an e-book's ".epub"), else "NAME (N)".
std::string NumberedName(std::string_view name, int number) {
  const std::string tag = " (" + std::to_string(number) + ")";
  for (const std::string_view extension : {TextExtension, std::string_view(".epub")}) {
    if (name.size() >= extension.size() &&
        name.substr(name.size() - extension.size()) == extension) {
      return std::string(name.substr(0, name.size() - extension.size())) + tag +
             std::string(extension);
    }
  }
  return std::string(name) + tag;
}

}  // namespace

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
  Staged staged = StageBytes(std::move(encoded.bytes), name, itemIndex);
  staged.replaced = encoded.replaced;
  return staged;
}

BatchSave::Staged BatchSave::StageBytes(std::string bytes, std::string_view name,
                                        std::int32_t itemIndex) const {
  Staged staged;
  staged.name = name;
  staged.itemIndex = itemIndex;
  try {
    staged.file = files_.StageSave(name, std::move(bytes));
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
