// File names on their way in from the desktop, as the system holds them: bytes, UTF-8 by
// convention but not always. A QString cannot hold a name that is not UTF-8, so names travel as
// bytes from the command line, a drop or a later start until processing takes them
// (PathFromSystem), and become a QString only to be shown.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>

namespace karvolin {

// The bytes of a local file's URL: percent-escapes become the bytes they stand for, so a URL
// from a file manager names a file whose name is no UTF-8 exactly.
// REQUIRES: url.isLocalFile().
[[nodiscard]] QByteArray SystemPathOfUrl(const QUrl& url);

// A name the user chose in a dialog or typed (a QString, so UTF-8).
[[nodiscard]] QByteArray SystemPathOf(const QString& path);

// The name as processing takes it (see PathFromSystem).
[[nodiscard]] std::string ProgramPath(const QByteArray& systemPath);

// For messages and dialogs: what is no UTF-8 shows as U+FFFD.
[[nodiscard]] QString ShownSystemPath(const QByteArray& systemPath);

// Path as an absolute, clean name (no "." or ".." parts, no doubled '/'), relative to
// WorkingDir (absolute); the bytes of each part stay as they are.
[[nodiscard]] QByteArray AbsoluteSystemPath(const QByteArray& path, const QByteArray& workingDir);

}  // namespace karvolin
