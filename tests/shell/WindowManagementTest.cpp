// How the windows behave as windows: Esc in a drop-down, where the secondary windows open and
// the sizes they keep, and the drop window's keys, title-bar buttons and tray. CTest runs it at
// the scales 1 and 2 on a 1280x800 screen.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

#include "processing/storage/PosixFileSystem.h"
#include "shell/DropWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"

using karvolin::testing::EventWaitMs;

class WindowManagementTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void EscClosesAnOpenDropDownFirst_data();
  void EscClosesAnOpenDropDownFirst();

 private:
  void StartShell(bool withTray);

  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<karvolin::PosixFileSystem> files_;
  std::unique_ptr<karvolin::Shell> shell_;
  int terminated_ = 0;
};

void WindowManagementTest::initTestCase() {
  static const QtMessageHandler Previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(
      [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.startsWith(QStringLiteral("This plugin does not support"))) return;
        if (text.contains(QStringLiteral("systemTrayWindowChanged"))) return;
        if (Previous != nullptr) Previous(type, context, text);
      });
  QApplication::setFont(karvolin::DesktopUiFont());
}

void WindowManagementTest::init() {
  StartShell(true);
}

void WindowManagementTest::StartShell(bool withTray) {
  shell_.reset();
  dialogs_ = std::make_unique<FakeDialogs>();
  files_ = std::make_unique<karvolin::PosixFileSystem>();
  shell_ = std::make_unique<karvolin::Shell>(*dialogs_, *files_);
  terminated_ = 0;
  shell_->terminate = [this] { ++terminated_; };
  shell_->trayAvailable = [withTray] { return withTray; };
  shell_->CreateWindows();
  shell_->dropWindow->show();
}

void WindowManagementTest::cleanup() {
  shell_.reset();
  files_.reset();
  dialogs_.reset();
}

// Esc ---------------------------------------------------------------------------------------

void WindowManagementTest::EscClosesAnOpenDropDownFirst_data() {
  QTest::addColumn<QString>("box");
  for (const char* box : {"inputCharsetBox", "outputCharsetBox", "lineEndsBox"}) {
    QTest::newRow(box) << QString::fromLatin1(box);
  }
}

void WindowManagementTest::EscClosesAnOpenDropDownFirst() {
  QFETCH(QString, box);
  karvolin::SettingsDialog* dialog = shell_->settingsDialog;
  shell_->ShowSettings();
  QVERIFY(QTest::qWaitForWindowActive(dialog, EventWaitMs));
  auto* combo = dialog->findChild<QComboBox*>(box);
  QVERIFY(combo != nullptr);
  combo->setFocus();
  combo->showPopup();
  QWidget* list = combo->view();
  QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), EventWaitMs);
  // The first Esc closes the list only; the second one the window.
  QTest::keyClick(list, Qt::Key_Escape);
  QVERIFY(!list->isVisible());
  QVERIFY(dialog->isVisible());
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog,
                  Qt::Key_Escape);
  QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(WindowManagementTest)
#include "WindowManagementTest.moc"
