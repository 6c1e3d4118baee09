/*
 * Turns a failed action, its path and errno into the exception's message, and keeps all three for
 * callers to query.
 */
#include "processing/storage/FileSystemPort.h"

#include <cstring>
#include <utility>

#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"

namespace karvolin {
namespace {

std::string Shown(std::string_view path) {
  return ShownPath(path);
}

std::string FileErrorText(FileError::Action what, std::string_view path, int error) {
  // Copied at once, since a later strerror call may overwrite its buffer.
  std::string reason = std::strerror(error);
  switch (what) {
    case FileError::Action::Read:
      return "Cannot open file \"" + Shown(path) + "\" for reading: " + reason;
    case FileError::Action::Save:
      return "Cannot create file \"" + Shown(path) + "\": " + reason;
    case FileError::Action::Measure:
      return "Cannot read the size of file \"" + Shown(path) + "\": " + reason;
  }
  return reason;
}

}  // namespace

// The base is initialised first, so the message reads path before it is moved.
FileError::FileError(Action what, std::string path, int error)
    : std::runtime_error(FileErrorText(what, path, error)),
      what_(what),
      path_(std::move(path)),
      errno_(error) {}

}  // namespace karvolin
