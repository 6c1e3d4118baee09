// Every window and dialog in a typical state, checked for what a user sees: nothing cut off or
// on top of something else, every window wholly on the available screen, Esc closing the
// secondary windows. CTest runs it at the scales 1, 1.5 and 2 on a 1280x800 screen.
#include <QApplication>
#include <QScreen>
#include <QTest>

#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/FindReplaceDialogs.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/Shell.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/LayoutCheck.h"
#include "support/ShellFixture.h"

// Puts the windows of a running shell on the screen, one data row per window, and checks either
// their layout or their reaction to Esc. QtTest calls init and cleanup around every row, so each
// row starts with a fresh shell without a tray. A test gets its window by name from Window, shows
// it, waits for the window system and only then looks at it. The name strings tie the steps
// together: a name that Window does not know gives a null pointer and fails the row.
class LayoutTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void WindowsAreWholeAtThisScale_data();
  void WindowsAreWholeAtThisScale();
  void EscClosesSecondaryWindows_data();
  void EscClosesSecondaryWindows();

 private:
  QWidget* Window(const QString& name);
};

void LayoutTest::initTestCase() {
  PrepareApplication();
}

void LayoutTest::init() {
  StartShell(/*withTray=*/false);
}

void LayoutTest::cleanup() {
  StopShell();
}

// More than a lookup: the editor, details and help names also show a window or put sample text in
// place, so a test calls this once per row and before its own show step. The comparison is exact,
// including the capital H of "HelpWindow".
QWidget* LayoutTest::Window(const QString& name) {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  if (name == QLatin1String("editorWindow")) {
    editor->show();
    editor->SetText("\xA1\xA1\xD6\xD0\xCE\xC4\r\n");  // 　中文
    return editor;
  }
  if (name == QLatin1String("dropWindow")) return shell_->dropWindow;
  if (name == QLatin1String("settingsDialog")) return shell_->settingsDialog;
  if (name == QLatin1String("aboutDialog")) return shell_->aboutDialog;
  if (name == QLatin1String("customProcessingDialog")) return shell_->customProcessingDialog;
  if (name == QLatin1String("detailsWindow")) {
    editor->show();
    shell_->detailsWindow->AddLine("\xD6\xD0\xCE\xC4");  // 中文
    return shell_->detailsWindow;
  }
  if (name == QLatin1String("findDialog")) return editor->findDialog;
  if (name == QLatin1String("replaceDialog")) return editor->replaceDialog;
  if (name == QLatin1String("HelpWindow")) {
    // The command has to run before helpWindow is read, so the pointer returned is the one that
    // belongs to the window just opened.
    editor->Command("helpAction")->trigger();
    return shell_->helpWindow;
  }
  return nullptr;
}

void LayoutTest::WindowsAreWholeAtThisScale_data() {
  QTest::addColumn<QString>("name");
  for (const char* name :
       {"dropWindow", "editorWindow", "settingsDialog", "aboutDialog", "customProcessingDialog",
        "detailsWindow", "findDialog", "replaceDialog", "HelpWindow"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

void LayoutTest::WindowsAreWholeAtThisScale() {
  QFETCH(QString, name);
  QWidget* window = Window(name);
  QVERIFY(window != nullptr);
  // Shown the way the program shows it: by its command where it has one.
  if (name == QLatin1String("settingsDialog")) {
    shell_->editorWindow->Command("settingsAction")->trigger();
  } else if (name == QLatin1String("aboutDialog")) {
    shell_->editorWindow->Command("aboutAction")->trigger();
  } else if (name == QLatin1String("customProcessingDialog")) {
    shell_->editorWindow->Command("customRunAction")->trigger();
  } else if (name == QLatin1String("detailsWindow")) {
    shell_->detailsWindow->Show();
  } else if (name == QLatin1String("findDialog")) {
    shell_->editorWindow->Command("findAction")->trigger();
  } else if (name == QLatin1String("replaceDialog")) {
    shell_->editorWindow->Command("replaceAction")->trigger();
  } else {
    window->show();
  }
  // Sizes and positions can still change until the window system has exposed the window, so
  // measuring earlier could report problems no user would see.
  QVERIFY(QTest::qWaitForWindowExposed(window, karvolin::testing::EventWaitMs));
  const QStringList problems = layoutcheck::Problems(window);
  // A failure names the scale and then lists one problem per line; without QT_SCALE_FACTOR in the
  // environment the heading reads "scale 1:".
  QVERIFY2(
      problems.isEmpty(),
      qPrintable(QStringLiteral("scale %1:\n").arg(qEnvironmentVariable("QT_SCALE_FACTOR", "1")) +
                 problems.join(QLatin1Char('\n'))));
}

void LayoutTest::EscClosesSecondaryWindows_data() {
  QTest::addColumn<QString>("name");
  for (const char* name : {"settingsDialog", "aboutDialog", "customProcessingDialog",
                           "detailsWindow", "findDialog", "replaceDialog", "HelpWindow"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

void LayoutTest::EscClosesSecondaryWindows() {
  QFETCH(QString, name);
  QWidget* window = Window(name);
  QVERIFY(window != nullptr);
  window->show();
  window->activateWindow();
  // Until a window of the program is active, focusWidget() can be null, and the key below would
  // not take the path a user's key takes.
  QVERIFY(QTest::qWaitForWindowActive(window, karvolin::testing::EventWaitMs));
  // Esc goes to the focused child, which may handle it before the window does; the window itself
  // is only the fallback when nothing has the focus.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                  Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), karvolin::testing::EventWaitMs);
}

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
