/*
 * Sorts the start arguments into an action and a list of absolute file paths, and holds the texts
 * for help and version. Parsing goes over the arguments three times: for help, for version, and
 * only then for files and unknown options. It prints nothing itself; the caller acts on the
 * StartCommand.
 */
#include "shell/CommandLine.h"

#include <QUrl>

#include "app/Version.h"
#include "shell/SystemPaths.h"

namespace karvolin {

StartCommand ParseStartArguments(const QByteArrayList& arguments, const QByteArray& workingDir) {
  StartCommand command;
  // A pass of its own lets help win wherever it stands: "--bad --version --help" gives Help.
  // Arguments after "--" are file names and are not looked at.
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
    // Help and version have returned by now, so anything with a leading dash is unknown, a lone
    // "-" included.
    if (!optionsEnded && argument.startsWith('-')) {
      command.action = StartAction::BadUsage;
      command.error = QStringLiteral("unknown option %1").arg(ShownSystemPath(argument));
      // Drops files gathered before the bad option, so a refused line hands none on.
      command.files.clear();
      return command;
    }
    if (argument.isEmpty()) continue;
    QByteArray path = argument;
    // After "--" an argument is taken literally, so a file whose name begins with "file:" can
    // still be given.
    if (!optionsEnded && argument.startsWith("file:")) {
      const QUrl url = QUrl::fromEncoded(argument);
      if (url.isLocalFile()) path = SystemPathOfUrl(url);
    }
    command.files << AbsoluteSystemPath(path, workingDir);
  }
  return command;
}

QString StartUsageText(bool chinese) {
  if (chinese) {
    return QStringLiteral(
        "用法：karvolin [选项] [文件...]\n"
        "把保存的简体中文网页和文本文件（GBK、GB18030、UTF-8、UTF-16、Big5 等编码）\n"
        "转换为排版好的纯文本。显示拖放窗口，每个文件加入文件列表。程序已在运行时，\n"
        "文件交给它的列表，本次启动随即结束。\n"
        "\n"
        "选项：\n"
        "  -h, --help            显示本帮助并退出\n"
        "  -v, --version         显示版本并退出\n"
        "  --                    其后的参数都是文件\n"
        "\n"
        "也接受 Qt 自己的选项（-platform、-style 等）。\n"
        "不开窗口的同样转换：karvolin-cli --help\n");
  }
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
