#include "shell/CommandLine.h"

#include <QUrl>

#include "app/Version.h"

namespace karvolin {

StartCommand ParseStartArguments(const QStringList& arguments, const QDir& workingDir) {
  StartCommand command;
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      command.action = StartAction::Help;
      return command;
    }
  }
  for (const QString& argument : arguments) {
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
      command.action = StartAction::Version;
      return command;
    }
  }

  bool optionsEnded = false;
  for (const QString& argument : arguments) {
    if (!optionsEnded && argument == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument.startsWith(QLatin1Char('-'))) {
      command.action = StartAction::BadUsage;
      command.error = QStringLiteral("unknown option %1").arg(argument);
      command.files.clear();
      return command;
    }
    if (argument.isEmpty()) continue;
    QString path = argument;
    if (!optionsEnded && argument.startsWith(QLatin1String("file:"))) {
      const QUrl url(argument);
      if (url.isLocalFile()) path = url.toLocalFile();
    }
    command.files << QDir::cleanPath(workingDir.absoluteFilePath(path));
  }
  return command;
}

QString StartUsageText() {
  return QStringLiteral(
      "Usage: karvolin [options] [FILE...]\n"
      "Turns saved Simplified-Chinese web pages and text files (GBK) into typeset\n"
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
