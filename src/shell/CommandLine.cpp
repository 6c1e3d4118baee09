#include "shell/CommandLine.h"

#include <QUrl>

#include "app/Version.h"
#include "shell/SystemPaths.h"

namespace karvolin {

StartCommand ParseStartArguments(const QByteArrayList& arguments, const QByteArray& workingDir) {
  StartCommand command;
  for (const QByteArray& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      command.action = StartAction::Help;
      return command;
    }
  }
  for (const QByteArray& argument : arguments) {
    if (argument == "--") break;
    if (argument == "--version" || argument == "-v") {
      command.action = StartAction::Version;
      return command;
    }
  }

  bool optionsEnded = false;
  for (const QByteArray& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.startsWith('-')) {
      command.action = StartAction::BadUsage;
      command.error = QStringLiteral("unknown option %1").arg(ShownSystemPath(argument));
      command.files.clear();
      return command;
    }
    if (argument.isEmpty()) continue;
    QByteArray path = argument;
    if (!optionsEnded && argument.startsWith("file:")) {
      const QUrl url = QUrl::fromEncoded(argument);
      if (url.isLocalFile()) path = SystemPathOfUrl(url);
    }
    command.files << AbsoluteSystemPath(path, workingDir);
  }
  return command;
}

QString StartUsageText() {
  return QStringLiteral(
      "Usage: karvolin [options] [FILE...]\n"
      "Turns saved Simplified-Chinese web pages and text files into typeset\n"
      "plain text. Shows the drop window; each FILE joins the file list. When the\n"
      "program is already running, the files go to its list and this start ends.\n"
      "\n"
      "Options:\n"
      "  -h, --help            show this help and exit\n"
      "  -v, --version         show the version and exit\n"
      "  --                    every later argument is a file\n"
      "\n"
      "Qt's own options (-platform, -style, ...) are accepted as well.\n"
      "The same conversion without windows: karvolin-cli --help\n");
}

QString StartVersionText() {
  return QStringLiteral("karvolin ") + QString::fromUtf16(ProgramVersionUtf16) + u'\n';
}

}  // namespace karvolin
