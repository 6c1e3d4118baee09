/*
 * Imitates a disk with maps and sets of path strings, and reports missing folders, read-only
 * folders and planned failures as errors with the errno a real disk would give. A staged save
 * takes three steps: StageSave checks the folder and holds the bytes apart from the files,
 * MakeDurable counts the group, and ClaimStaged puts the bytes under their name by way of
 * SaveKeepingOld and SaveFile. The mutex is recursive because this chain locks it again at each
 * level.
 */
#include "support/MemoryFileSystem.h"

#include <cerrno>
#include <new>
#include <utility>

#include "engine/Paths.h"
#include "processing/storage/SafeSave.h"

namespace karvolin {
namespace {

// The folder of path without its final '/'; empty for a bare name.
std::string FolderOf(std::string_view path) {
  std::string folder = FolderPart(path);
  // A folder part of just "/" also becomes empty, so a file at the root needs no listed folder.
  if (!folder.empty()) folder.pop_back();
  return folder;
}

struct MemoryStaged final : StagedSave {
  std::string bytes;
};

}  // namespace

std::string MemoryFileSystem::ReadFile(std::string_view path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string key(path);
  if (folders.count(key) != 0) throw FileError(FileError::Action::Read, key, EISDIR);
  // Checked before the lookup, so a planned failure wins even when no such file is stored.
  if (const auto fault = failingReads.find(key); fault != failingReads.end()) {
    if (fault->second == ENOMEM) throw std::bad_alloc();
    throw FileError(FileError::Action::Read, key, fault->second);
  }
  auto it = files.find(key);
  if (it == files.end()) throw FileError(FileError::Action::Read, key, ENOENT);
  return it->second;
}

void MemoryFileSystem::SaveFile(std::string_view path, std::string_view bytes) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string key(path);
  const std::string folder = FolderOf(path);
  if (!folder.empty() && folders.count(folder) == 0) {
    throw FileError(FileError::Action::Save, key, ENOENT);
  }
  if (readOnlyFolders.count(folder) != 0) throw FileError(FileError::Action::Save, key, EACCES);
  if (folders.count(key) != 0) throw FileError(FileError::Action::Save, key, EISDIR);
  files[key] = std::string(bytes);
}

KeepingSave MemoryFileSystem::SaveKeepingOld(std::string_view path, std::string_view bytes) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string key(path);
  // Nothing is changed or thrown here; the caller learns of the refusal from the default result.
  if (folders.count(key) != 0 || specials.count(key) != 0) return {};
  KeepingSave result;
  result.saved = true;
  const auto old = files.find(key);
  if (old != files.end()) {
    if (readOnlyFolders.count(FolderOf(path)) != 0) {
      throw FileError(FileError::Action::Save, key, EACCES);
    }
    result.backup = key + std::string(BackupSuffix);
    // Finds the first free name. If NAME.old and NAME.old.1 are taken, number 1 gives a taken name
    // and number 2 gives NAME.old.2.
    for (int number = 1; files.count(result.backup) != 0 || folders.count(result.backup) != 0 ||
                         specials.count(result.backup) != 0;
         ++number) {
      result.backup = key + std::string(BackupSuffix) + "." + std::to_string(number);
    }
    files[result.backup] = old->second;
  }
  try {
    SaveFile(path, bytes);
  } catch (const FileError&) {
    // SaveFile throws before it assigns, so the old file is still in place, and erasing the copy
    // restores the state from before the call.
    if (!result.backup.empty()) files.erase(result.backup);
    throw;
  }
  return result;
}

std::unique_ptr<StagedSave> MemoryFileSystem::StageSave(std::string_view path, std::string bytes) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string folder = FolderOf(path);
  if (!folder.empty() && folders.count(folder) == 0) {
    throw FileError(FileError::Action::Save, std::string(path), ENOENT);
  }
  if (readOnlyFolders.count(folder) != 0) {
    throw FileError(FileError::Action::Save, std::string(path), EACCES);
  }
  auto staged = std::make_unique<MemoryStaged>();
  staged->bytes = std::move(bytes);
  return staged;
}

void MemoryFileSystem::MakeDurable(std::span<StagedSave* const> /*staged*/) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The count rises on the failing call too: with failingGroup 2 the second call throws and the
  // third passes. With 0 none fails, as the first count is 1.
  if (++durableGroups == failingGroup) throw FileError(FileError::Action::Save, "/d", EIO);
}

KeepingSave MemoryFileSystem::ClaimStaged(StagedSave& staged, std::string_view path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (failingClaims.count(std::string(path)) != 0) {
    throw FileError(FileError::Action::Save, std::string(path), EIO);
  }
  // The cast is unchecked, so staged must come from this class's StageSave.
  return SaveKeepingOld(path, static_cast<MemoryStaged&>(staged).bytes);
}

void MemoryFileSystem::SyncClaimed(std::span<StagedSave* const> /*staged*/) {}

std::optional<std::string> MemoryFileSystem::FileIdentity(std::string_view path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  const std::string key(path);
  if (files.count(key) == 0 && folders.count(key) == 0 && specials.count(key) == 0) {
    return std::nullopt;
  }
  // The path serves as its own identity, so two spellings of one path count as different files.
  return key;
}

bool MemoryFileSystem::FileExists(std::string_view path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  return files.count(std::string(path)) != 0;
}

std::int64_t MemoryFileSystem::FileSize(std::string_view path) {
  const std::lock_guard<std::recursive_mutex> lock(mutex_);
  auto it = files.find(std::string(path));
  // Only files are searched, so a folder or special entry gives ENOENT too.
  if (it == files.end()) throw FileError(FileError::Action::Measure, std::string(path), ENOENT);
  return static_cast<std::int64_t>(it->second.size());
}

}  // namespace karvolin
