// The desktop program's command line: `karvolin [--help] [--version] [--] [FILE...]`.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace karvolin {

enum class StartAction {
  Run,       // start (or hand the files to the running program)
  Help,      // print the usage and exit
  Version,   // print the version and exit
  BadUsage,  // print the error and the usage hint, exit with status 2
};

struct StartCommand {
  StartAction action = StartAction::Run;
  // The files to add to the list, absolute and in the order given, as the system's bytes.
  QByteArrayList files;
  // What was wrong, for BadUsage.
  QString error;
};

// Reads the arguments after the program name, the system's bytes as main() gets them. --help and
// --version win over everything else on the line, errors included, so that they also work
// before Qt has taken its own options out. Relative paths are taken from WorkingDir (absolute);
// file:// URLs, as some launchers pass them, become paths.
[[nodiscard]] StartCommand ParseStartArguments(const QByteArrayList& arguments,
                                               const QByteArray& workingDir);

// The text of --help, in Chinese where the locale asks for it (see MessagesInChinese).
[[nodiscard]] QString StartUsageText(bool chinese = false);
[[nodiscard]] QString StartVersionText();

}  // namespace karvolin
