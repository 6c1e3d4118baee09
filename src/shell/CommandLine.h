// The desktop program's command line: `karvolin [--help] [--version] [--] [FILE...]`.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace karvolin {

enum class StartAction {
  Run,       // start (or hand the files to the running program)
  Help,      // print the usage and exit
  Version,   // print the version and exit
  BadUsage,  // print the error and the usage hint, exit with status 2
};

struct StartCommand {
  StartAction action = StartAction::Run;
  // The files to add to the list, absolute and in the order given.
  QStringList files;
  // What was wrong, for BadUsage.
  QString error;
};

// Reads the arguments after the program name. --help and --version win over everything else on
// the line, errors included, so that they also work before Qt has taken its own options out.
// Relative paths are taken from workingDir; file:// URLs, as some launchers pass them, become
// paths.
[[nodiscard]] StartCommand ParseStartArguments(const QStringList& arguments,
                                               const QDir& workingDir);

[[nodiscard]] QString StartUsageText();
[[nodiscard]] QString StartVersionText();

}  // namespace karvolin
