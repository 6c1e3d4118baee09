// karvolin: the desktop program. Takes no arguments: it sets the title, creates the six
// windows in order and runs the event loop until the drop window closes.
#include <QApplication>

#include "app/Allocator.h"
#include "processing/Ports.h"
#include "processing/PosixFileSystem.h"
#include "shell/DropWindow.h"
#include "shell/Shell.h"
#include "shell/platform/Dialogs.h"

int main(int argc, char* argv[]) {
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
  // Only closing the drop window ends the program; the other windows merely hide.
  QApplication::setQuitOnLastWindowClosed(false);
  karvolin::RegisterFontSubstitutes();
  QApplication::setWindowIcon(karvolin::AppIcon());

  karvolin::platform::QtDialogs dialogs;
  karvolin::PosixFileSystem files;
  karvolin::Shell shell(dialogs, files);
  shell.CreateWindows();
  shell.dropWindow->show();
  return QApplication::exec();
}
