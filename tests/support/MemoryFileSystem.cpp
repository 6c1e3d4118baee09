#include "support/MemoryFileSystem.h"

#include <cerrno>
#include <utility>

#include "engine/Paths.h"

namespace karvolin {
namespace {

// The folder of path without its final '/'; empty for a bare name.
std::string FolderOf(std::string_view path) {
  std::string folder = FolderPart(path);
  if (!folder.empty()) folder.pop_back();
  return folder;
}

}  // namespace

std::string MemoryFileSystem::ReadFile(std::string_view path) {
  const std::string key(path);
  if (folders.count(key) != 0) throw FileError(FileError::Action::Read, key, EISDIR);
  auto it = files.find(key);
  if (it == files.end()) throw FileError(FileError::Action::Read, key, ENOENT);
  return it->second;
}

void MemoryFileSystem::SaveFile(std::string_view path, std::string_view bytes) {
  const std::string key(path);
  const std::string folder = FolderOf(path);
  if (!folder.empty() && folders.count(folder) == 0) {
    throw FileError(FileError::Action::Save, key, ENOENT);
  }
  if (readOnlyFolders.count(folder) != 0) throw FileError(FileError::Action::Save, key, EACCES);
  if (folders.count(key) != 0) throw FileError(FileError::Action::Save, key, EISDIR);
  files[key] = std::string(bytes);
}

bool MemoryFileSystem::FileExists(std::string_view path) {
  return files.count(std::string(path)) != 0;
}

RenameResult MemoryFileSystem::RenameNoReplace(std::string_view from, std::string_view to) {
  const std::string source(from);
  const std::string target(to);
  auto it = files.find(source);
  if (it == files.end()) throw FileError(FileError::Action::Rename, source, ENOENT, target);
  if (readOnlyFolders.count(FolderOf(from)) != 0 || readOnlyFolders.count(FolderOf(to)) != 0) {
    throw FileError(FileError::Action::Rename, source, EACCES, target);
  }
  if (files.count(target) != 0 || folders.count(target) != 0) return RenameResult::TargetExists;
  files[target] = std::move(it->second);
  files.erase(source);
  return RenameResult::Renamed;
}

std::int64_t MemoryFileSystem::FileSize(std::string_view path) {
  auto it = files.find(std::string(path));
  if (it == files.end()) throw FileError(FileError::Action::Measure, std::string(path), ENOENT);
  return static_cast<std::int64_t>(it->second.size());
}

}  // namespace karvolin
