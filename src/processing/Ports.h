// The small interfaces through which processing reaches the outside: the details window's
// log and progress bar (LogSink), the editor (EditorPort) and the file system
// (FileSystemPort). The programs' file system is PosixFileSystem (PosixFileSystem.h).
//
// Desktop program: the details window implements LogSink, the editor window implements
// EditorPort, and the application passes a PosixFileSystem. A failed file operation throws
// FileError; show FileError::Message() (UTF-8) in a message box titled "Karvolin".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace karvolin {

// The operations of the details window that a run uses. Texts are GBK bytes.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // Makes the details window visible and brings it to the front.
  virtual void Show() = 0;
  // Appends Line and a CR LF to the log; an empty Line adds an empty line, and a Line that
  // begins with CR LF adds an empty line before its text.
  virtual void AddLine(std::string_view line) = 0;
  // The log becomes Text.
  virtual void ReplaceText(std::string_view text) = 0;
  // The log becomes empty.
  virtual void Clear() = 0;
  // The progress bar: maximum, position, and one step forward. A position above the
  // maximum is shown as the maximum.
  virtual void SetProgressMax(std::int32_t max) = 0;
  virtual void SetProgressPosition(std::int32_t position) = 0;
  virtual void StepProgress() = 0;
};

// The editor as a run and output naming see it. Texts are GBK bytes with CR LF breaks.
class EditorPort {
 public:
  virtual ~EditorPort() = default;
  [[nodiscard]] virtual std::string Text() const = 0;
  virtual void SetText(std::string text) = 0;
  // Forces the editor's Chinese font.
  virtual void ResetEditorFont() = 0;
  // Sets the text of the status bar's second panel (index 1).
  virtual void SetStatusText(std::string_view text) = 0;
  // Line 0 of the editor's text, up to its first line break (CR or LF), without the break.
  // The default reads Text(); an editor that can do better may override it.
  [[nodiscard]] virtual std::string FirstLine() const;
};

// A file operation that failed: names the file and carries the system's reason (errno).
class FileError : public std::runtime_error {
 public:
  enum class Action { Read, Save, Rename, Measure };
  // Path (and NewPath for a rename) are GB18030 bytes.
  FileError(Action what, std::string path, int Errno, std::string newPath = {});
  [[nodiscard]] Action What() const { return what_; }
  [[nodiscard]] const std::string& Path() const { return path_; }
  [[nodiscard]] const std::string& NewPath() const { return newPath_; }
  [[nodiscard]] int Errno() const { return errno_; }
  // The message in UTF-8, e.g. `Cannot open file "/a/b.htm" for reading: No such file or
  // directory`; the same text as what().
  [[nodiscard]] std::string Message() const { return what(); }

 private:
  Action what_;
  std::string path_;
  std::string newPath_;
  int errno_;
};

// What a rename that never replaces did.
enum class RenameResult { Renamed, TargetExists };

// The file system, with paths as GB18030 bytes and '/' as separator. Failures throw FileError.
class FileSystemPort {
 public:
  virtual ~FileSystemPort() = default;
  // Every byte of the file.
  [[nodiscard]] virtual std::string ReadFile(std::string_view path) = 0;
  // Creates or replaces the file with Bytes. Written to a temporary file in the same folder
  // and renamed into place, so an interrupted save never leaves a truncated file; a replaced
  // file keeps its permissions, a link keeps pointing at the saved file, and a device or pipe
  // is written in place.
  virtual void SaveFile(std::string_view path, std::string_view bytes) = 0;
  // True only for an existing file (not a folder).
  [[nodiscard]] virtual bool FileExists(std::string_view path) = 0;
  // Renames From to To unless something named To exists already (then TargetExists and
  // nothing changes). Throws for any other failure.
  virtual RenameResult RenameNoReplace(std::string_view from, std::string_view to) = 0;
  // The file's size in bytes.
  [[nodiscard]] virtual std::int64_t FileSize(std::string_view path) = 0;
};

}  // namespace karvolin
