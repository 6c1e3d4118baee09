// The desktop program as the shell tests drive it: a Shell with its windows made and the drop
// window shown, dialogs answered by FakeDialogs, files on the real disk, and a temporary folder
// for the files a test writes. A test class derives from it and calls it from its own slots.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

#include <memory>
#include <string_view>

#include "processing/storage/PosixFileSystem.h"
#include "shell/Shell.h"
#include "support/FakeDialogs.h"

namespace karvolin::testing {

// A QString from a UTF-16 literal, for the Chinese captions the tests compare.
QString U(const char16_t* text);

// Writes bytes to path as they are, replacing the file.
void WriteBytes(const QString& path, std::string_view bytes);

// Drops the files (or folders) at these paths on Target, as a file manager does.
void Drop(QWidget* target, const QStringList& paths);

class ShellFixture {
 protected:
  // Once a test program, in initTestCase: the font the program sets for all its windows at
  // start, and silence for what the offscreen platform says at every showing.
  static void PrepareApplication();

  // A start of the program, after the previous one if any (its shell and fakes go first). The
  // offscreen platform has no notification area; withTray says whether the test stands in for
  // one. Closing the program counts in terminated_.
  void StartShell(bool withTray = true);
  // A new temporary folder for TempPath and MakeFile.
  void MakeTempFolder();
  // Ends the program and removes the temporary folder with everything in it.
  void StopShell();

  [[nodiscard]] QString TempPath(const QString& name) const;
  // A file in the temporary folder with these bytes; its path.
  QString MakeFile(const QString& name, std::string_view bytes);

  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<karvolin::PosixFileSystem> files_;
  std::unique_ptr<karvolin::Shell> shell_;
  std::unique_ptr<QTemporaryDir> temp_;
  int terminated_ = 0;
};

}  // namespace karvolin::testing
