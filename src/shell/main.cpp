// karvolin: the desktop program. `karvolin [FILE...]` starts it with the files in its list, or
// hands them to the copy already running; --help and --version print and exit.
#include <QApplication>
#include <QByteArrayList>
#include <QTranslator>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/Allocator.h"
#include "app/Locale.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/PosixFileSystem.h"
#include "shell/CommandLine.h"
#include "shell/DropWindow.h"
#include "shell/QtTranslations.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/SingleInstance.h"
#include "shell/UiFont.h"
#include "shell/platform/Dialogs.h"

namespace {

// The arguments after the program name as the system's bytes: a file name need not be UTF-8.
QByteArrayList RawArguments(int argc, char* argv[]) {
  QByteArrayList arguments;
  for (int i = 1; i < argc; ++i) arguments << QByteArray(argv[i]);
  return arguments;
}

// The working folder as the system's bytes; "/" when it cannot be named (it was removed).
QByteArray WorkingDir() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return QByteArray(buffer.data());
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version answer before Qt starts, so they work without a display.
  const karvolin::StartCommand early =
      karvolin::ParseStartArguments(RawArguments(argc, argv), WorkingDir());
  if (early.action == karvolin::StartAction::Help) {
    std::fputs(karvolin::StartUsageText(karvolin::MessagesInChinese()).toLocal8Bit().constData(),
               stdout);
    return 0;
  }
  if (early.action == karvolin::StartAction::Version) {
    std::fputs(karvolin::StartVersionText().toLocal8Bit().constData(), stdout);
    return 0;
  }

  karvolin::TuneAllocatorForLargeTexts();
  // On a Wayland session the drop window can neither place itself nor stay on top: run on
  // the X11 platform unless the user chose one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf16(karvolin::AppTitle));
  QApplication::setApplicationVersion(QString::fromUtf16(karvolin::AppVersion));
  QGuiApplication::setDesktopFileName(QStringLiteral("karvolin"));

  // Qt has taken its own options (-platform, -style, ...) out of argc and argv by now.
  const karvolin::StartCommand command =
      karvolin::ParseStartArguments(RawArguments(argc, argv), WorkingDir());
  if (command.action == karvolin::StartAction::BadUsage) {
    std::fprintf(stderr, "karvolin: %s\nTry 'karvolin --help' for more information.\n",
                 command.error.toLocal8Bit().constData());
    return 2;
  }

  karvolin::SingleInstance instance;
  switch (instance.Claim(command.files)) {
    case karvolin::SingleInstance::Role::HandedOver:
      return 0;
    case karvolin::SingleInstance::Role::NoAnswer:
      std::fputs("karvolin: the running program does not answer\n", stderr);
      return 1;
    case karvolin::SingleInstance::Role::Primary:
      break;
  }

  QTranslator qtChinese;
  karvolin::InstallQtChinese(qtChinese);
  QApplication::setFont(karvolin::DesktopUiFont());
  // Only closing the drop window ends the program; the other windows merely hide.
  QApplication::setQuitOnLastWindowClosed(false);
  karvolin::RegisterFontSubstitutes();
  QApplication::setWindowIcon(karvolin::AppIcon());

  karvolin::platform::QtDialogs dialogs;
  karvolin::PosixFileSystem files;
  karvolin::SettingsStore settings;
  karvolin::Shell shell(dialogs, files);
  shell.settings = &settings;
  shell.CreateWindows();
  shell.LoadSettings();
  shell.dropWindow->show();
  shell.AddFiles(command.files);
  // A later start's files join the list; the drop window comes forward to show them.
  QObject::connect(&instance, &karvolin::SingleInstance::FilesArrived, shell.dropWindow,
                   [&shell](const QByteArrayList& arrived) {
                     shell.AddFiles(arrived);
                     if (!shell.dropWindow->isVisible()) shell.dropWindow->ToggleShown();
                     shell.dropWindow->raise();
                     shell.dropWindow->activateWindow();
                   });
  return QApplication::exec();
}
