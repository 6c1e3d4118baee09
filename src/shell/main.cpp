// karvolin: the desktop program. `karvolin [FILE...]` starts it with the files in its list, or
// hands them to the copy already running; --help and --version print and exit.
#include <QApplication>
#include <QDir>
#include <QTranslator>

#include <cstdio>

#include "app/Allocator.h"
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

QStringList RawArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version answer before Qt starts, so they work without a display.
  const karvolin::StartCommand early =
      karvolin::ParseStartArguments(RawArguments(argc, argv), QDir::current());
  if (early.action == karvolin::StartAction::Help) {
    std::fputs(karvolin::StartUsageText().toLocal8Bit().constData(), stdout);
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

  // Qt has taken its own options (-platform, -style, ...) out by now.
  const karvolin::StartCommand command =
      karvolin::ParseStartArguments(QCoreApplication::arguments().mid(1), QDir::current());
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
                   [&shell](const QStringList& arrived) {
                     shell.AddFiles(arrived);
                     if (!shell.dropWindow->isVisible()) shell.dropWindow->ToggleShown();
                     shell.dropWindow->raise();
                     shell.dropWindow->activateWindow();
                   });
  return QApplication::exec();
}
