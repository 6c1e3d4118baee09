// Find and replace over the editor, and windows kept on the screen.
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include "shell/EditorFinder.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkEdit.h"
#include "support/EventWait.h"

using karvolin::EditorFinder;
using karvolin::SearchRequest;
using karvolin::platform::GbkEdit;
using karvolin::platform::SearchOption;
using karvolin::platform::SearchOptions;

namespace {

// Each row of the Searches table carries one of these, and Searches switches on it to call
// FindNext, Replace or ReplaceAll on a fresh editor. The outcome is folded into one int, so a
// single table can check result, text and selection for all three commands.
enum class Command { Find, Replace, ReplaceAll };

}  // namespace

// QtTest keeps row values in QVariant-like storage looked up by type, so addColumn and QFETCH need
// both types declared as metatypes. The macro has to stand at global scope and before the first
// use of either type as a column.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(SearchOptions)

class EditorFinderTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest pairs a slot with the one of the same name plus _data: the data slot fills the table
  // first, then the test slot runs once for each row. Renaming one without the other breaks the
  // pair.
  void Searches_data();
  void Searches();
  void ReplaceAllIsOneUndoStep();
  void FindAgainRepeatsTheLastSearch();
  void FindFromEnd_data();
  void FindFromEnd();
  void WindowsStayOnTheScreen_data();
  void WindowsStayOnTheScreen();
};

void EditorFinderTest::Searches_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("selectionStart");  // bytes, as the editor counts them
  QTest::addColumn<int>("selectionLength");
  QTest::addColumn<Command>("command");
  QTest::addColumn<QString>("find");
  QTest::addColumn<QString>("with");
  QTest::addColumn<SearchOptions>("options");
  QTest::addColumn<bool>("backward");
  QTest::addColumn<QString>("expectedText");
  QTest::addColumn<int>("expectedStart");
  QTest::addColumn<int>("expectedLength");
  QTest::addColumn<int>("result");  // found (1/0), replaced*2 + found, or the count replaced

  // Rows are checked against the column types as they are streamed in. These constants have the
  // full SearchOptions type; a bare SearchOption enumerator would not match the column.
  const SearchOptions none;
  const SearchOptions matchCase = SearchOption::MatchCase;
  const SearchOptions wholeWord = SearchOption::WholeWord;
  const auto find = Command::Find;
  const auto replace = Command::Replace;
  const auto all = Command::ReplaceAll;

  // Find next.
  QTest::newRow("starts at the caret, not the top")
      << "ab ab ab" << 1 << 0 << find << "ab"
      << "" << none << false << "ab ab ab" << 3 << 2 << 1;
  // The selection covers bytes 3 and 4, so the search goes on from 5 and lands on 6. Starting from
  // 3 would find the selected match again and never move on.
  QTest::newRow("starts after the selection") << "ab ab ab" << 3 << 2 << find << "ab"
                                              << "" << none << false << "ab ab ab" << 6 << 2 << 1;
  QTest::newRow("match case off folds letters") << "xAB ab" << 0 << 0 << find << "ab"
                                                << "" << none << false << "xAB ab" << 1 << 2 << 1;
  QTest::newRow("match case on applies") << "xAB ab" << 0 << 0 << find << "ab"
                                         << "" << matchCase << false << "xAB ab" << 4 << 2 << 1;
  // The "ab" at 1 is the tail of "cab" and is passed over, which leaves the one at 4.
  QTest::newRow("whole word applies") << "cab ab" << 0 << 0 << find << "ab"
                                      << "" << wholeWord << false << "cab ab" << 4 << 2 << 1;
  QTest::newRow("not found keeps the selection") << "ab cd" << 3 << 2 << find << "ab"
                                                 << "" << none << false << "ab cd" << 3 << 2 << 0;
  QTest::newRow("backward finds the match before the selection")
      << "ab ab ab" << 6 << 2 << find << "ab"
      << "" << none << true << "ab ab ab" << 3 << 2 << 1;
  // The search does not wrap: the second "ab" at 3 lies the other way and must not be picked up.
  QTest::newRow("backward at the top finds nothing")
      << "ab ab" << 0 << 2 << find << "ab"
      << "" << none << true << "ab ab" << 0 << 2 << 0;
  // Four characters and the full-width comma come before the second match, two bytes each, so it
  // starts at byte 10 and is 4 bytes long.
  QTest::newRow("two-byte characters selected whole")
      << "颁奖盛典，颁奖" << 0 << 4 << find << "颁奖"
      << "" << none << false << "颁奖盛典，颁奖" << 10 << 4 << 1;
  QTest::newRow("empty find text finds nothing") << "ab" << 0 << 0 << find << ""
                                                 << "" << none << false << "ab" << 0 << 0 << 0;

  // Replace: the selection only when it is a match, then the next match.
  QTest::newRow("replaces the selected match, selects the next")
      << "ab ab" << 0 << 2 << replace << "ab"
      << "X" << none << false << "X ab" << 2 << 2 << 3;
  // The caret at 1 is past the start of the first "ab", so nothing is replaced and the match at 3
  // is selected. A second Replace would then have a selected match to work on.
  QTest::newRow("without a selected match only finds")
      << "ab ab" << 1 << 0 << replace << "ab"
      << "X" << none << false << "ab ab" << 3 << 2 << 1;
  QTest::newRow("selection of another text only finds")
      << "cd ab" << 0 << 2 << replace << "ab"
      << "X" << none << false << "cd ab" << 3 << 2 << 1;
  QTest::newRow("selected match differing in case, match case off")
      << "AB ab" << 0 << 2 << replace << "ab"
      << "X" << none << false << "X ab" << 2 << 2 << 3;
  // With case on, the selected "AB" is no match, so it stays and the result is 1. The row above
  // has the same text and selection with case off and gives 3.
  QTest::newRow("selected match differing in case, match case on")
      << "AB ab" << 0 << 2 << replace << "ab"
      << "X" << matchCase << false << "AB ab" << 3 << 2 << 1;
  QTest::newRow("last match replaced, caret after it")
      << "ab" << 0 << 2 << replace << "ab"
      << "XYZ" << none << false << "XYZ" << 3 << 0 << 2;
  // The next match has to be sought after the inserted text: 8 bytes of replacement plus 4 for the
  // two characters between put it at 12, where it was at 8 before.
  QTest::newRow("Chinese match replaced by a longer text")
      << "颁奖盛典颁奖" << 0 << 4 << replace << "颁奖"
      << "颁发奖项" << none << false << "颁发奖项盛典颁奖" << 12 << 4 << 3;
  QTest::newRow("nothing to find leaves text and selection")
      << "cd" << 0 << 1 << replace << "ab"
      << "X" << none << false << "cd" << 0 << 1 << 0;

  // Replace All: from the top, whatever the selection; the count.
  QTest::newRow("replace text holding the find text")
      << "xxx" << 2 << 1 << all << "x"
      << "yx" << none << false << "yxyxyx" << 6 << 0 << 3;
  QTest::newRow("empty replace text deletes adjacent matches")
      << "xxxx" << 0 << 0 << all << "x"
      << "" << none << false << "" << 0 << 0 << 4;
  QTest::newRow("whole word applies") << "ab cab ab" << 0 << 0 << all << "ab"
                                      << "Z" << wholeWord << false << "Z cab Z" << 7 << 0 << 2;
  // The caret ends up after the last replacement, not at the end of the text: "-" sits at 3, so
  // the caret is at 4.
  QTest::newRow("match case applies") << "Ab ab AB" << 0 << 0 << all << "ab"
                                      << "-" << matchCase << false << "Ab - AB" << 4 << 0 << 1;
  QTest::newRow("no match changes nothing") << "ab" << 1 << 1 << all << "q"
                                            << "Z" << none << false << "ab" << 1 << 1 << 0;
}

void EditorFinderTest::Searches() {
  QFETCH(QString, text);
  QFETCH(int, selectionStart);
  QFETCH(int, selectionLength);
  QFETCH(Command, command);
  QFETCH(QString, find);
  QFETCH(QString, with);
  QFETCH(SearchOptions, options);
  QFETCH(bool, backward);
  QFETCH(QString, expectedText);
  QFETCH(int, expectedStart);
  QFETCH(int, expectedLength);
  QFETCH(int, result);

  GbkEdit editor;
  editor.setPlainText(text);
  editor.SetSelectionStart(selectionStart);
  editor.SetSelectionLength(selectionLength);
  EditorFinder finder(editor);
  const SearchRequest request{find, options, backward};
  // No command yields -1, so a value that slipped through the switch would fail the comparison.
  int got = -1;
  switch (command) {
    case Command::Find:
      got = finder.FindNext(request) ? 1 : 0;
      break;
    case Command::Replace: {
      const EditorFinder::ReplaceOutcome outcome = finder.Replace(request, with);
      got = (outcome.replaced ? 2 : 0) + (outcome.foundNext ? 1 : 0);
      break;
    }
    case Command::ReplaceAll:
      got = finder.ReplaceAll(request, with);
      break;
  }
  QCOMPARE(got, result);
  QCOMPARE(editor.toPlainText(), expectedText);
  QCOMPARE(static_cast<int>(editor.SelectionStart()), expectedStart);
  QCOMPARE(static_cast<int>(editor.SelectionLength()), expectedLength);
}

void EditorFinderTest::ReplaceAllIsOneUndoStep() {
  GbkEdit editor;
  editor.setPlainText(QStringLiteral("颁奖 a 颁奖 b 颁奖"));
  EditorFinder finder(editor);
  QCOMPARE(finder.ReplaceAll({QStringLiteral("颁奖"), {}, false}, QStringLiteral("奖")), 3);
  QCOMPARE(editor.toPlainText(), QStringLiteral("奖 a 奖 b 奖"));
  // A single Undo has to bring back all three matches; if each replacement were its own step, only
  // one would return.
  editor.Undo();
  QCOMPARE(editor.toPlainText(), QStringLiteral("颁奖 a 颁奖 b 颁奖"));
}

void EditorFinderTest::FindAgainRepeatsTheLastSearch() {
  GbkEdit editor;
  editor.setPlainText(QStringLiteral("Ab ab AB"));
  EditorFinder finder(editor);
  // An empty optional means there is no earlier search to repeat, which is different from false, a
  // repeated search that found nothing.
  QVERIFY(!finder.FindAgain().has_value());
  // Match case skips "Ab" at 0 and selects 3. It also makes the repeat below telling: if FindAgain
  // dropped the option, it would find "AB" at 6.
  QVERIFY(finder.FindNext({QStringLiteral("ab"), SearchOption::MatchCase, false}));
  QCOMPARE(static_cast<int>(editor.SelectionStart()), 3);
  // F3 after the last match: not found, and the last match stays selected.
  QCOMPARE(finder.FindAgain(), std::optional<bool>(false));
  QCOMPARE(static_cast<int>(editor.SelectionStart()), 3);
  QCOMPARE(static_cast<int>(editor.SelectionLength()), 2);
}

void EditorFinderTest::FindFromEnd_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("selectionStart");
  QTest::addColumn<bool>("backward");
  QTest::addColumn<bool>("found");
  QTest::addColumn<int>("expectedStart");  // the selection afterwards, bytes
  // Byte 7 is inside the last "ab", which starts at 6, so the plain forward search fails and only
  // the one from the top can succeed, at 0.
  QTest::newRow("forward: the first match from the top, above the caret")
      << "ab cd ab" << 7 << false << true << 0;
  QTest::newRow("backward: the last match from the bottom, below the caret")
      << "ab cd ab" << 0 << true << true << 6;
  // Byte 12 falls between the two characters of the last match, which starts at 10, so again
  // nothing is left ahead.
  QTest::newRow("Chinese text, forward") << "颁奖盛典，颁奖" << 12 << false << true << 0;
  QTest::newRow("no match anywhere keeps the selection") << "cd cd" << 3 << false << false << 3;
}

void EditorFinderTest::FindFromEnd() {
  QFETCH(QString, text);
  QFETCH(int, selectionStart);
  QFETCH(bool, backward);
  QFETCH(bool, found);
  QFETCH(int, expectedStart);
  GbkEdit editor;
  editor.setPlainText(text);
  editor.SetSelectionStart(selectionStart);
  EditorFinder finder(editor);
  const QString find =
      text.contains(QStringLiteral("颁奖")) ? QStringLiteral("颁奖") : QStringLiteral("ab");
  const SearchRequest request{find, {}, backward};
  // The search before the end finds nothing; the one from the other end does.
  QVERIFY(!finder.FindNext(request));
  // Both searches are given the same starting point, and the row without a match expects to find
  // the selection still there.
  editor.SetSelectionStart(selectionStart);
  QCOMPARE(finder.FindFromEnd(request), found);
  // Rows with a match hold it twice, so the repeat below has somewhere to go. In the backward row
  // it must go from 6 to 0, which works only if the direction is remembered too.
  QCOMPARE(static_cast<int>(editor.SelectionStart()), expectedStart);
  // Remembered: F3 goes on from the match found.
  if (found) QCOMPARE(finder.FindAgain(), std::optional<bool>(true));
}

void EditorFinderTest::WindowsStayOnTheScreen_data() {
  QTest::addColumn<QRect>("geometry");  // relative to the available area's top left corner
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const int w = available.width();
  const int h = available.height();
  QTest::newRow("already inside") << QRect(100, 100, 200, 150);
  QTest::newRow("off the right edge") << QRect(w - 50, 100, 200, 150);
  QTest::newRow("below the bottom") << QRect(100, h + 300, 200, 150);
  QTest::newRow("above and left of the screen") << QRect(-400, -300, 200, 150);
  // Moving is not enough here: the window can lie within the available area only if KeepOnScreen
  // also shrinks it.
  QTest::newRow("larger than the screen") << QRect(0, 0, w + 300, h + 200);
}

void EditorFinderTest::WindowsStayOnTheScreen() {
  QFETCH(QRect, geometry);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget window;
  window.setGeometry(geometry.translated(available.topLeft()));
  window.show();
  // The frame around a window is known only once the window system has shown it, so the placement
  // is tested after exposure.
  QVERIFY(QTest::qWaitForWindowExposed(&window, karvolin::testing::EventWaitMs));
  karvolin::KeepOnScreen(window);
  QRect frame = window.frameGeometry();
  // Equal rectangles mean the platform reports no frame. The top edge is then raised by the
  // style's title bar height, so the window must still leave that much room above itself.
  if (frame == window.geometry()) {
    frame.setTop(frame.top() - window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  }
  QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(frame.x())
                                                     .arg(frame.y())
                                                     .arg(frame.width())
                                                     .arg(frame.height())));
  // A window that already fits, with 40 pixels to spare above, must be neither moved nor resized.
  // The first row's top of 100 becomes 60 and qualifies; the rows that stick out skip this check.
  if (available.contains(geometry.translated(available.topLeft()).adjusted(0, -40, 0, 0))) {
    QCOMPARE(window.geometry(), geometry.translated(available.topLeft()));
  }
}

// Supplies main and the application object, which must exist before the screen is queried or a
// widget is created. The moc include after it is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(EditorFinderTest)
#include "EditorFinderTest.moc"
