/*
 * Runs a Shell on fake dialogs and the real disk, and feeds it files and drop events as a user
 * would. MakeTempFolder must come before TempPath and MakeFile, which use the folder unchecked.
 * StartShell can be called again for a fresh start, and StopShell takes everything down, the shell
 * first.
 */
#include "support/ShellFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include "shell/DropWindow.h"
#include "shell/UiFont.h"

namespace karvolin::testing {

namespace {

// The handler the tests found installed; the filter below passes everything else on to it.
QtMessageHandler previousHandler = nullptr;

void QuietOffscreenMessages(QtMsgType type, const QMessageLogContext& context,
                            const QString& text) {
  // The offscreen platform cannot raise windows and says so at every showing.
  if (text.startsWith(QStringLiteral("This plugin does not support"))) return;
  // The tray icon the tests stand in for has no tray window to follow here.
  if (text.contains(QStringLiteral("systemTrayWindowChanged"))) return;
  if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

QString U(const char16_t* text) {
  return QString::fromUtf16(text);
}

void Drop(QWidget* target, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  QMimeData mime;
  mime.setUrls(urls);
  // sendEvent delivers before it returns, so mime on the stack outlives both events. The drop is
  // sent whether or not the target accepted the enter.
  QDragEnterEvent enter(QPoint(50, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(50, 40), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

void WriteBytes(const QString& path, std::string_view bytes) {
  QFile file(path);
  // On failure QVERIFY returns from this function only, so MakeFile still hands back its path.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ShellFixture::PrepareApplication() {
  QApplication::setFont(karvolin::DesktopUiFont());
  // A second call would store the filter as its own previous handler, and passing a message on
  // would then recurse without end.
  previousHandler = qInstallMessageHandler(QuietOffscreenMessages);
}

void ShellFixture::StartShell(bool withTray) {
  // The old shell was built on *dialogs_ and *files_, so it must go before they are replaced.
  shell_.reset();
  dialogs_ = std::make_unique<FakeDialogs>();
  files_ = std::make_unique<karvolin::PosixFileSystem>();
  shell_ = std::make_unique<karvolin::Shell>(*dialogs_, *files_);
  terminated_ = 0;
  shell_->terminate = [this] { ++terminated_; };
  // Set before CreateWindows, so that the hook is in place while the windows are made.
  shell_->trayAvailable = [withTray] { return withTray; };
  shell_->CreateWindows();
  shell_->dropWindow->show();
}

void ShellFixture::MakeTempFolder() {
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
}

void ShellFixture::StopShell() {
  shell_.reset();
  files_.reset();
  dialogs_.reset();
  temp_.reset();
}

QString ShellFixture::TempPath(const QString& name) const {
  return temp_->filePath(name);
}

QString ShellFixture::MakeFile(const QString& name, std::string_view bytes) {
  QString path = TempPath(name);
  WriteBytes(path, bytes);
  return path;
}

}  // namespace karvolin::testing
