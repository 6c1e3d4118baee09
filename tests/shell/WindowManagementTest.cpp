// How the windows behave as windows: Esc in a drop-down, where the secondary windows open and
// the sizes they keep, and the drop window's keys, title-bar buttons and tray. CTest runs it at
// the scales 1 and 2 on a 1280x800 screen.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/ShellFixture.h"

using karvolin::testing::EventWaitMs;

class WindowManagementTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void EscClosesAnOpenDropDownFirst_data();
  void EscClosesAnOpenDropDownFirst();
  void SecondaryWindowsOpenOverTheirOwner_data();
  void SecondaryWindowsOpenOverTheirOwner();
  void SecondaryWindowsStayOnTheScreen_data();
  void SecondaryWindowsStayOnTheScreen();
  void SizeKeptBetweenOpeningsAndStarts_data();
  void SizeKeptBetweenOpeningsAndStarts();

  void DropWindowKeys_data();
  void DropWindowKeys();
  void DropWindowHasNoMaximize();
  void DropWindowCloseHidesToTheTray();
  void DropWindowCloseWithoutTrayQuits();

 private:
  // Opens the secondary window named name by its command in window from ("editor" or "drop").
  QWidget* Open(const QString& name, const QString& from);
};

void WindowManagementTest::initTestCase() {
  PrepareApplication();
}

void WindowManagementTest::init() {
  StartShell(true);
}

void WindowManagementTest::cleanup() {
  StopShell();
}

// Esc ---------------------------------------------------------------------------------------

void WindowManagementTest::EscClosesAnOpenDropDownFirst_data() {
  QTest::addColumn<QString>("box");
  for (const char* box :
       {"inputCharsetBox", "outputCharsetBox", "lineEndsBox", "scriptConversionBox", "quotesBox"}) {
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

// Placement -------------------------------------------------------------------------------------

namespace {

QRect Available() {
  return QGuiApplication::primaryScreen()->availableGeometry();
}

void AddWindowRows() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("from");
  for (const char* name :
       {"settingsDialog", "aboutDialog", "customProcessingDialog", "detailsWindow", "helpWindow"}) {
    QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("editor");
  }
  for (const char* name : {"settingsDialog", "aboutDialog", "detailsWindow"}) {
    QTest::newRow(qPrintable(QStringLiteral("%1 from the drop window").arg(QLatin1String(name))))
        << QString::fromLatin1(name) << QStringLiteral("drop");
  }
}

}  // namespace

QWidget* WindowManagementTest::Open(const QString& name, const QString& from) {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::DropWindow* drop = shell_->dropWindow;
  const bool inEditor = from == QLatin1String("editor");
  QWidget* owner = inEditor ? static_cast<QWidget*>(editor) : static_cast<QWidget*>(drop);
  owner->activateWindow();
  if (!QTest::qWaitForWindowActive(owner, EventWaitMs)) return nullptr;
  const auto command = [&](const char* action) {
    if (inEditor) {
      editor->Command(action)->trigger();
    } else {
      drop->Command(action)->trigger();
    }
  };
  if (name == QLatin1String("settingsDialog")) command("settingsAction");
  if (name == QLatin1String("aboutDialog")) command("aboutAction");
  if (name == QLatin1String("customProcessingDialog")) command("customRunAction");
  if (name == QLatin1String("detailsWindow")) command("showListAction");
  if (name == QLatin1String("helpWindow")) command("helpAction");
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == name && window->isVisible()) return window;
  }
  return nullptr;
}

void WindowManagementTest::SecondaryWindowsOpenOverTheirOwner_data() {
  AddWindowRows();
}

void WindowManagementTest::SecondaryWindowsOpenOverTheirOwner() {
  QFETCH(QString, name);
  QFETCH(QString, from);
  QWidget* owner = shell_->dropWindow;
  if (from == QLatin1String("editor")) {
    shell_->OpenEditor();
    owner = shell_->editorWindow;
    // Smaller than the screen and off its middle, so that "over the owner" is not "in the
    // middle of the screen" by chance.
    owner->resize(Available().size() * 3 / 4);
    owner->move(Available().topLeft() + QPoint(Available().width() / 5, Available().height() / 6));
  } else {
    owner->move(Available().center() - QPoint(owner->width(), owner->height() / 2));
  }
  QWidget* window = Open(name, from);
  QVERIFY(window != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(window, EventWaitMs));
  const QRect placed = window->frameGeometry();
  QVERIFY2(Available().contains(placed), qPrintable(QStringLiteral("%1 %2,%3 %4x%5")
                                                        .arg(name)
                                                        .arg(placed.x())
                                                        .arg(placed.y())
                                                        .arg(placed.width())
                                                        .arg(placed.height())));
  // Centred, give or take the frame's border across and its title bar down: a window's frame
  // is known only once it has been shown.
  const QPoint centre = owner->frameGeometry().center();
  QVERIFY2(qAbs(placed.center().x() - centre.x()) <= window->fontMetrics().height() / 2,
           qPrintable(QStringLiteral("%1 vs %2").arg(placed.center().x()).arg(centre.x())));
  QVERIFY2(qAbs(placed.center().y() - centre.y()) <= window->fontMetrics().height() * 2,
           qPrintable(QStringLiteral("%1 vs %2").arg(placed.center().y()).arg(centre.y())));
}

void WindowManagementTest::SecondaryWindowsStayOnTheScreen_data() {
  AddWindowRows();
}

void WindowManagementTest::SecondaryWindowsStayOnTheScreen() {
  QFETCH(QString, name);
  QFETCH(QString, from);
  // The owner in the screen's top-left corner: a window centred over it would stick out above
  // and to the left, its title bar out of reach.
  QWidget* owner = shell_->dropWindow;
  if (from == QLatin1String("editor")) {
    shell_->OpenEditor();
    owner = shell_->editorWindow;
    owner->resize(owner->minimumSizeHint());
  }
  owner->move(Available().topLeft());
  QWidget* window = Open(name, from);
  QVERIFY(window != nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(window, EventWaitMs));
  const QRect placed = window->frameGeometry();
  QVERIFY(Available().contains(placed));
  // Room for the title bar the window manager puts above it.
  QVERIFY(placed.top() >= Available().top());
  // Again in the bottom-right corner.
  window->close();
  owner->move(Available().bottomRight() - QPoint(owner->width(), owner->height()));
  QWidget* again = Open(name, from);
  QCOMPARE(again, window);
  QVERIFY(Available().contains(window->frameGeometry()));
}

void WindowManagementTest::SizeKeptBetweenOpeningsAndStarts_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("detailsWindow") << QStringLiteral("detailsWindow");
  QTest::newRow("helpWindow") << QStringLiteral("helpWindow");
}

void WindowManagementTest::SizeKeptBetweenOpeningsAndStarts() {
  QFETCH(QString, name);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  karvolin::SettingsStore store(folder.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &store;
  shell_->LoadSettings();
  shell_->OpenEditor();
  QWidget* window = Open(name, QStringLiteral("editor"));
  QVERIFY(window != nullptr);
  // Wide enough for long paths, and unlike the size it opened with.
  const QSize chosen = Available().size() * 3 / 4;
  QVERIFY(window->size() != chosen);
  window->resize(chosen);
  window->close();
  QWidget* reopened = Open(name, QStringLiteral("editor"));
  QCOMPARE(reopened, window);
  QCOMPARE(window->size(), chosen);
  window->close();

  // A new start, with the settings the hidden window wrote (no normal exit in between).
  StartShell(true);
  karvolin::SettingsStore reread(folder.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &reread;
  shell_->LoadSettings();
  shell_->OpenEditor();
  window = Open(name, QStringLiteral("editor"));
  QVERIFY(window != nullptr);
  QCOMPARE(window->size(), chosen);
  QVERIFY(Available().contains(window->frameGeometry()));
  shell_.reset();
}

// The drop window --------------------------------------------------------------------------------

void WindowManagementTest::DropWindowKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("opensMenu");
  QTest::newRow("menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
  QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false;
}

void WindowManagementTest::DropWindowKeys() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, opensMenu);
  karvolin::DropWindow* drop = shell_->dropWindow;
  drop->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(drop, EventWaitMs));
  QTest::keyClick(drop, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  if (opensMenu) {
    // The window's own menu, never the hidden editor's.
    QTRY_VERIFY_WITH_TIMEOUT(drop->trayMenu->isVisible(), EventWaitMs);
    QVERIFY(!shell_->editorWindow->contextMenu->isVisible());
    QVERIFY(!shell_->editorWindow->isVisible());
    drop->trayMenu->hide();
  } else {
    QVERIFY(shell_->editorWindow->isVisible());
    QVERIFY(!drop->trayMenu->isVisible());
  }
}

void WindowManagementTest::DropWindowHasNoMaximize() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  QVERIFY(!(drop->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(drop->minimumSize() == drop->maximumSize());
  // A context menu the keyboard asks for, as a toolkit sends it: the own menu too.
  QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                 drop->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(drop, &fromKeyboard);
  QTRY_VERIFY_WITH_TIMEOUT(drop->trayMenu->isVisible(), EventWaitMs);
  QVERIFY(!shell_->editorWindow->contextMenu->isVisible());
  drop->trayMenu->hide();
  // A window manager that maximizes it anyway is undone.
  const QSize size = drop->size();
  drop->setWindowState(Qt::WindowMaximized);
  QTRY_VERIFY_WITH_TIMEOUT(!(drop->windowState() & Qt::WindowMaximized), EventWaitMs);
  QCOMPARE(drop->size(), size);
  QVERIFY(drop->isVisible());
}

void WindowManagementTest::DropWindowCloseHidesToTheTray() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  karvolin::SettingsStore store(folder.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &store;
  karvolin::DropWindow* drop = shell_->dropWindow;
  QSystemTrayIcon* tray = drop->TrayIcon();
  QVERIFY(tray != nullptr);
  // × hides the window to the icon, with a notice the first time only.
  drop->close();
  QVERIFY(!drop->isVisible());
  QVERIFY(tray->isVisible());
  QCOMPARE(terminated_, 0);
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages.back().icon, QMessageBox::Information);
  QVERIFY(dialogs_->messages.back().text.contains(QStringLiteral("退出")));
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  QVERIFY(drop->isVisible());
  drop->close();
  QVERIFY(!drop->isVisible());
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});

  // The notice is kept: the next start does not show it again.
  StartShell(true);
  karvolin::SettingsStore reread(folder.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &reread;
  shell_->dropWindow->close();
  QVERIFY(!shell_->dropWindow->isVisible());
  QCOMPARE(dialogs_->messages.size(), std::size_t{0});
  QCOMPARE(terminated_, 0);

  // The icon's 退出 ends the program, also with the window hidden.
  shell_->dropWindow->Command("exitAction")->trigger();
  QCOMPARE(terminated_, 1);
  QVERIFY(!shell_->dropWindow->TrayIcon()->isVisible());
  shell_.reset();
}

void WindowManagementTest::DropWindowCloseWithoutTrayQuits() {
  StartShell(false);
  karvolin::DropWindow* drop = shell_->dropWindow;
  QVERIFY(drop->TrayIcon() == nullptr);
  drop->close();
  QCOMPARE(terminated_, 1);
  QVERIFY(!drop->isVisible());
  QVERIFY(dialogs_->messages.empty());
}

QTEST_MAIN(WindowManagementTest)
#include "WindowManagementTest.moc"
