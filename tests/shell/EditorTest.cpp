// The editor window and the file list as a user meets them: undo and redo around runs, the
// menus' keys, the title bar, find wrapping around, one entry per file, figures that follow the
// list, and settings that reach the disk as they change. Dialogs are answered by FakeDialogs.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>

#include <string>
#include <utility>

#include "processing/run/ChineseScript.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/FindReplaceDialogs.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/ShellFixture.h"

using karvolin::platform::GbkFromDisplay;
using karvolin::testing::Drop;
using karvolin::testing::U;

namespace {

// The access key of a caption ("打开文件(&O)" gives O), or nothing.
QChar AccessKey(const QString& caption) {
  const qsizetype at = caption.indexOf(u'&');
  return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toUpper() : QChar();
}

}  // namespace

class EditorTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void RedoAfterARun();
  void UpdateAsksBeforeForgettingUndo();
  void AccessKeysUniquePerMenu();
  void CutAndCopyNeedASelection();
  void TitleNamesTheFileAndMarksChanges();
  void UnsavedTextButtonsHaveKeys();

  void FindWrapsAroundWithANotice();

  void DuplicatesListedOnce();
  void FiguresFollowTheList();
  void OpenAsksBeforeReplacingTheList();

  void ScriptCommandIsOneUndoStep_data();
  void ScriptCommandIsOneUndoStep();
  void ScriptMenuCaptionsAreTheSettings();
  void ScriptChoicesReachTheRun();
  void MissingScriptDataLeavesTheText();
};

void EditorTest::initTestCase() {
  PrepareApplication();
}

void EditorTest::init() {
  StartShell();
  MakeTempFolder();
}

void EditorTest::cleanup() {
  StopShell();
}

// Undo and redo --------------------------------------------------------------------------------

void EditorTest::RedoAfterARun() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  Drop(shell_->dropWindow, {MakeFile("one.txt", "run input")});
  editor->show();
  QVERIFY(QTest::qWaitForWindowExposed(editor, karvolin::testing::EventWaitMs));
  editor->editor->SelectAll();
  editor->editor->ReplaceSelection("typed");
  editor->editor->document()->setModified(false);  // as if saved: the run asks nothing
  editor->Command("quickRunAction")->trigger();
  const std::string result = editor->Text();
  QVERIFY(result.find("run input") != std::string::npos);

  // The run's replacement is one step: Undo brings the typed text back, both Redo keys the
  // run's result again.
  QVERIFY(editor->Command("undoAction")->isEnabled());
  editor->Command("undoAction")->trigger();
  QCOMPARE(editor->Text(), std::string("typed"));
  QVERIFY(editor->Command("redoAction")->isEnabled());
  QVERIFY(editor->Command("redoTool")->isEnabled());
  editor->activateWindow();
  editor->editor->setFocus();
  QTest::keyClick(editor->editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QCOMPARE(editor->Text(), result);
  QVERIFY(!editor->Command("redoAction")->isEnabled());
  editor->Command("undoTool")->trigger();
  QCOMPARE(editor->Text(), std::string("typed"));
  QTest::keyClick(editor->editor, Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(editor->Text(), result);
  editor->Command("undoAction")->trigger();
  editor->Command("contextRedoAction")->trigger();
  QCOMPARE(editor->Text(), result);
  QVERIFY(dialogs_->messages.empty());
}

void EditorTest::UpdateAsksBeforeForgettingUndo() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText("abc");
  editor->editor->SetSelectionStart(3);
  editor->editor->ReplaceSelection("d");
  // 否 keeps the history.
  dialogs_->messageAnswers << QMessageBox::No;
  editor->Command("clearUndoAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Question);
  QCOMPARE(dialogs_->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(dialogs_->messages[0].text.contains(U(u"撤销")));
  QCOMPARE(dialogs_->messages[0].parent, static_cast<QWidget*>(editor));
  editor->Command("undoAction")->trigger();
  QCOMPARE(editor->Text(), std::string("abc"));
  // 是 forgets it, from the tool button as from the menu.
  dialogs_->messageAnswers << QMessageBox::Yes;
  editor->Command("clearUndoTool")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{2});
  QVERIFY(!editor->editor->document()->isUndoAvailable());
  QVERIFY(!editor->editor->document()->isRedoAvailable());
  QVERIFY(!editor->Command("undoAction")->isEnabled());
  QCOMPARE(editor->Text(), std::string("abc"));
  // Nothing left to forget: nothing to ask.
  editor->Command("contextClearUndoAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{2});
}

// Menus ----------------------------------------------------------------------------------------

void EditorTest::AccessKeysUniquePerMenu() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  QList<QMenu*> menus{editor->contextMenu};
  QStringList barKeys;
  for (QAction* title : editor->menuBar()->actions()) {
    menus << title->menu();
    barKeys << AccessKey(title->text());
  }
  QCOMPARE(QSet<QString>(barKeys.begin(), barKeys.end()).size(), barKeys.size());
  // Submenus are checked as menus of their own, once their menu has been.
  for (qsizetype m = 0; m < menus.size(); ++m) {
    QMenu* menu = menus[m];
    QSet<QChar> keys;
    for (QAction* item : menu->actions()) {
      if (item->menu() != nullptr) menus << item->menu();
      if (item->isSeparator()) continue;
      const QChar key = AccessKey(item->text());
      // Every item of the editor's menus has a key, and no other item of its menu shares it.
      QVERIFY2(!key.isNull(), qPrintable(item->text()));
      QVERIFY2(!keys.contains(key), qPrintable(menu->objectName() + ": " + item->text()));
      keys.insert(key);
    }
  }
  QVERIFY(menus.contains(editor->findChild<QMenu*>("scriptMenu")));
  QCOMPARE(editor->Command("addFilesAction")->text(), U(u"添加文件(&D)…"));
  QCOMPARE(editor->Command("redoAction")->shortcuts(),
           (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                                QKeySequence(QStringLiteral("Ctrl+Y"))}));
  QCOMPARE(editor->Command("redoAction")->text(), U(u"重做(&Y)"));
  QVERIFY(editor->toolBar->actions().contains(editor->Command("redoTool")));
}

void EditorTest::CutAndCopyNeedASelection() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText("abc def");
  const char* names[] = {"cutAction", "copyAction", "contextCutAction", "contextCopyAction"};
  editor->editor->SetSelectionStart(2);
  for (const char* name : names) QVERIFY2(!editor->Command(name)->isEnabled(), name);
  editor->editor->SetSelectionLength(3);
  for (const char* name : names) QVERIFY2(editor->Command(name)->isEnabled(), name);
  editor->Command("cutAction")->trigger();
  QCOMPARE(editor->Text(), std::string("abef"));
  for (const char* name : names) QVERIFY2(!editor->Command(name)->isEnabled(), name);
  editor->Command("selectAllAction")->trigger();
  for (const char* name : names) QVERIFY2(editor->Command(name)->isEnabled(), name);
}

void EditorTest::TitleNamesTheFileAndMarksChanges() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  const QString caption = karvolin::EditorWindow::Caption();
  QCOMPARE(editor->windowTitle(), U(u"未命名[*] - ") + caption);
  QVERIFY(!editor->isWindowModified());
  editor->show();
  // An opened file names the window; not saved yet, it is marked.
  dialogs_->openAnswers << MakeFile(U(u"文章.txt"), "text");
  editor->Command("openAction")->trigger();
  QCOMPARE(editor->windowTitle(), U(u"文章.txt[*] - ") + caption);
  QVERIFY(editor->isWindowModified());
  // Saved under another name: that name, unmarked; an edit marks it again.
  dialogs_->saveAnswers << TempPath("saved.txt");
  editor->Command("saveAction")->trigger();
  QCOMPARE(editor->windowTitle(), U(u"saved.txt[*] - ") + caption);
  QVERIFY(!editor->isWindowModified());
  editor->editor->ReplaceSelection("x");
  QVERIFY(editor->isWindowModified());
  // A run's result is a text of no file yet.
  editor->editor->document()->setModified(false);
  editor->Command("quickRunAction")->trigger();
  QCOMPARE(editor->windowTitle(), U(u"未命名[*] - ") + caption);
  QVERIFY(editor->isWindowModified());
}

void EditorTest::UnsavedTextButtonsHaveKeys() {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Karvolin"), QStringLiteral("?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  karvolin::platform::NameUnsavedTextButtons(box);
  QCOMPARE(box.button(QMessageBox::Save)->text(), U(u"保存(&S)"));
  QCOMPARE(box.button(QMessageBox::Discard)->text(), U(u"不保存(&N)"));
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), U(u"取消(&C)"));
  // Other questions keep Qt's buttons.
  QMessageBox other(QMessageBox::Question, QStringLiteral("Karvolin"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
  const QString yes = other.button(QMessageBox::Yes)->text();
  karvolin::platform::NameUnsavedTextButtons(other);
  QCOMPARE(other.button(QMessageBox::Yes)->text(), yes);
}

// Find and replace -----------------------------------------------------------------------------

void EditorTest::FindWrapsAroundWithANotice() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText("ab cd ab cd");
  // A match above the caret only: found from the top, and the status bar says so.
  editor->findDialog->SetFindText("cd");
  editor->editor->SetSelectionStart(10);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 3);
  QCOMPARE(editor->statusBar()->currentMessage(), U(u"已从头开始查找"));
  QVERIFY(dialogs_->messages.empty());
  // The replace dialog opens with the last search text, and searching up wraps to the bottom.
  editor->editor->SetSelectionStart(0);
  editor->Command("replaceAction")->trigger();
  QCOMPARE(editor->replaceDialog->FindTextValue(), QString("cd"));
  editor->replaceDialog->directionUp->setChecked(true);
  editor->replaceDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 9);
  QCOMPARE(editor->statusBar()->currentMessage(), U(u"已从尾部开始查找"));
  // Replace goes on around the end too: the last match replaced, the one above selected.
  editor->replaceDialog->directionDown->setChecked(true);
  editor->replaceDialog->replaceWith->setText("X");
  editor->replaceDialog->replace->click();
  QCOMPARE(editor->Text(), std::string("ab cd ab X"));
  QCOMPARE(editor->editor->SelectionStart(), 3);
  QCOMPARE(editor->statusBar()->currentMessage(), U(u"已从头开始查找"));
  QVERIFY(dialogs_->messages.empty());
  // The find dialog, opened again, takes the replace dialog's search.
  editor->findDialog->hide();
  editor->replaceDialog->SetFindText("ab");
  editor->replaceDialog->findNext->click();
  editor->editor->SetSelectionStart(0);
  editor->Command("findAction")->trigger();
  QCOMPARE(editor->findDialog->FindTextValue(), QString("ab"));
}

// The list --------------------------------------------------------------------------------------

void EditorTest::DuplicatesListedOnce() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  QVERIFY(QDir().mkpath(TempPath("sub")));
  const QString file = MakeFile("a.txt", std::string(256, 'a'));
  const QString other = MakeFile("b.txt", "b");
  QVERIFY(QFile::link(file, TempPath("link.txt")));
  Drop(drop, {file});
  // The same file again, by its path, through a link and by a path with "..", in one drop
  // with a new file; and handed over by a later start.
  Drop(drop, {file, TempPath("link.txt"), TempPath("sub/../a.txt"), other});
  shell_->AddFiles(QByteArrayList{QFile::encodeName(file)});
  QCOMPARE(shell_->state.FileCount(), 2);
  QCOMPARE(shell_->state.FileList().Text(),
           GbkFromDisplay(file) + "\r\n" + GbkFromDisplay(other) + "\r\n");
  QCOMPARE(shell_->state.TotalRecords(), 2);
  QCOMPARE(drop->fileCountLabel->text(), U(u"共 2 个文件"));
  QVERIFY(dialogs_->messages.empty());
  // The log names each one left out; the editor's status bar the last ones.
  const QString log = shell_->detailsWindow->logView->toPlainText();
  QCOMPARE(log.count(U(u"已忽略重复的文件：")), 4);
  QVERIFY(log.contains(U(u"已忽略重复的文件：") + TempPath("link.txt")));
  QCOMPARE(shell_->editorWindow->statusBar()->currentMessage(), U(u"已忽略重复的文件：") + file);
  // A cleared list takes the file again.
  drop->Command("clearListAction")->trigger();
  Drop(drop, {file});
  QCOMPARE(shell_->state.FileCount(), 1);
}

void EditorTest::FiguresFollowTheList() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::DetailsWindow* details = shell_->detailsWindow;
  editor->show();
  // The editor opened on an empty list; three files added from its menu afterwards.
  shell_->OpenEditor();
  dialogs_->openFilesAnswers << QStringList{MakeFile("a.txt", "a"), MakeFile("b.txt", "b"),
                                            MakeFile("c.txt", "c")};
  editor->Command("addFilesAction")->trigger();
  editor->Command("quickRunAction")->trigger();
  QVERIFY(details->logView->toPlainText().startsWith(U(u"本次处理文件共有：3 个")));
  QVERIFY(editor->statusLabel->text().startsWith(U(u"转换后文件：")));
  // 显示文件列表 keeps the run's log above the summary.
  const QString runLog = details->logView->toPlainText();
  shell_->dropWindow->Command("showListAction")->trigger();
  QVERIFY(details->logView->toPlainText().startsWith(runLog));
  QVERIFY(details->logView->toPlainText().endsWith(TempPath("c.txt") + "\n"));
  // Cleared: no figures or charset of the text that is gone.
  dialogs_->openAnswers << MakeFile("d.txt", "d");
  dialogs_->messageAnswers << QMessageBox::Discard << QMessageBox::Yes;
  editor->Command("openAction")->trigger();
  QVERIFY(!editor->charsetLabel->text().isEmpty());
  dialogs_->messageAnswers << QMessageBox::Discard;
  editor->Command("clearListAction")->trigger();
  QCOMPARE(editor->statusLabel->text(), QString());
  QCOMPARE(editor->charsetLabel->text(), QString());
  // Reading an empty list says why nothing happens.
  editor->Command("readListAction")->trigger();
  QVERIFY(editor->statusBar()->currentMessage().contains(U(u"文件列表是空的")));
  QVERIFY(!editor->Command("readListAction")->statusTip().isEmpty());
}

void EditorTest::OpenAsksBeforeReplacingTheList() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  Drop(shell_->dropWindow, {MakeFile("a.txt", "a"), MakeFile("b.txt", "b")});
  const QString opened = MakeFile("opened.txt", "opened");
  // 否 keeps the list.
  dialogs_->openAnswers << opened;
  dialogs_->messageAnswers << QMessageBox::No;
  editor->Command("openAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].text, U(u"打开文件将替换当前列表中的 2 个文件，是否继续？"));
  QCOMPARE(shell_->state.FileCount(), 2);
  // 是 opens it as the whole list.
  dialogs_->openAnswers << opened;
  dialogs_->messageAnswers << QMessageBox::Yes;
  editor->Command("openAction")->trigger();
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(editor->Text(), std::string("opened"));
}

// Traditional and Simplified ---------------------------------------------------------------------

namespace {

// The text an action leaves, as the editor shows it.
struct ScriptCommandRow {
  const char* name;
  const char* action;
  const char16_t* before;
  const char16_t* after;
};
const ScriptCommandRow ScriptCommandRows[] = {
    {"Traditional to Simplified", "t2sAction", u"頭髮", u"头发"},
    {"Simplified to Traditional", "s2tAction", u"头发", u"頭髮"},
    {"Taiwan's phrases", "tw2spAction", u"軟體和滑鼠", u"软件和鼠标"},
    {"corner quotes, nested", "cornerQuotesAction", u"他说：“她说‘好’。”",
     u"他说：「她说『好』。」"},
    {"curly quotes, nested", "curlyQuotesAction", u"他說：「她說『好』。」", u"他說：“她說‘好’。”"},
};

}  // namespace

void EditorTest::ScriptCommandIsOneUndoStep_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ScriptCommandRows)); ++i) {
    QTest::newRow(ScriptCommandRows[i].name) << i;
  }
}

void EditorTest::ScriptCommandIsOneUndoStep() {
  QFETCH(int, row);
  const ScriptCommandRow& r = ScriptCommandRows[row];
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  // Two lines, the caret on the second: the whole text converts, and the caret stays there.
  const QString before = U(r.before) + u'\n' + U(r.before);
  editor->editor->setPlainText(before);
  editor->editor->document()->setModified(false);
  QTextCursor caret = editor->editor->textCursor();
  caret.setPosition(static_cast<int>(U(r.before).size()) + 1);
  editor->editor->setTextCursor(caret);
  editor->Command(r.action)->trigger();
  QCOMPARE(editor->editor->toPlainText(), U(r.after) + u'\n' + U(r.after));
  QCOMPARE(editor->editor->textCursor().position(), static_cast<int>(U(r.before).size()) + 1);
  QVERIFY(editor->IsModified());
  QVERIFY(!editor->statusBar()->currentMessage().isEmpty());
  // One Undo brings the whole text back; Redo the conversion again.
  editor->Command("undoAction")->trigger();
  QCOMPARE(editor->editor->toPlainText(), before);
  QVERIFY(!editor->editor->document()->isUndoAvailable());
  editor->Command("redoAction")->trigger();
  QCOMPARE(editor->editor->toPlainText(), U(r.after) + u'\n' + U(r.after));
  // A text with nothing to convert stays, and leaves no step to undo.
  editor->editor->setPlainText(QStringLiteral("abc"));
  editor->Command(r.action)->trigger();
  QCOMPARE(editor->editor->toPlainText(), QStringLiteral("abc"));
  QVERIFY(!editor->editor->document()->isUndoAvailable());
  QVERIFY(dialogs_->messages.empty());
}

void EditorTest::ScriptMenuCaptionsAreTheSettings() {
  // The menu names each configuration as the settings window lists it, with a key.
  const std::pair<const char*, karvolin::ScriptConversion> items[] = {
      {"t2sAction", karvolin::ScriptConversion::T2s},
      {"tw2spAction", karvolin::ScriptConversion::Tw2sp},
      {"hk2sAction", karvolin::ScriptConversion::Hk2s},
      {"s2tAction", karvolin::ScriptConversion::S2t},
      {"s2twpAction", karvolin::ScriptConversion::S2twp},
      {"s2hkAction", karvolin::ScriptConversion::S2hk},
  };
  karvolin::EditorWindow* editor = shell_->editorWindow;
  auto* menu = editor->findChild<QMenu*>("scriptMenu");
  QVERIFY(menu != nullptr);
  QCOMPARE(menu->menuAction()->text(), U(u"繁简转换(&J)"));
  QVERIFY(editor->findChild<QMenu*>("processMenu")->actions().contains(menu->menuAction()));
  for (const auto& [name, conversion] : items) {
    QString caption = editor->Command(name)->text();
    caption.chop(4);  // "(&T)"
    QCOMPARE(caption,
             karvolin::platform::DisplayFromGbk(karvolin::ScriptConversionCaption(conversion)));
    QVERIFY(menu->actions().contains(editor->Command(name)));
  }
  QCOMPARE(editor->Command("cornerQuotesAction")->text(), U(u"直角引号「」『』(&Z)"));
  QCOMPARE(editor->Command("curlyQuotesAction")->text(), U(u"弯引号“”‘’(&C)"));
}

void EditorTest::ScriptChoicesReachTheRun() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::SettingsDialog* settings = shell_->settingsDialog;
  shell_->customProcessingDialog->editButton->click();
  settings->scriptConversionBox->setCurrentIndex(
      settings->scriptConversionBox->findData(static_cast<int>(karvolin::ScriptConversion::T2s)));
  settings->quotesBox->setCurrentIndex(
      settings->quotesBox->findData(static_cast<int>(karvolin::QuoteStyle::Corner)));
  QVERIFY(shell_->Options().scriptConversion == karvolin::ScriptConversion::T2s);
  QVERIFY(shell_->Options().quotes == karvolin::QuoteStyle::Corner);
  editor->show();
  editor->editor->setPlainText(U(u"他說：“頭髮。”"));
  editor->editor->document()->setModified(false);
  editor->Command("quickRunAction")->trigger();
  QVERIFY2(editor->editor->toPlainText().contains(U(u"他说：「头发。」")),
           qPrintable(editor->editor->toPlainText()));
  QVERIFY(dialogs_->messages.empty());
}

void EditorTest::MissingScriptDataLeavesTheText() {
  // OpenCC's data read from an empty folder: every configuration file is missing.
  QTemporaryDir empty;
  QVERIFY(empty.isValid());
  qputenv("KARVOLIN_OPENCC_DATA", QFile::encodeName(empty.path()));
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->editor->setPlainText(U(u"頭髮"));
  editor->editor->document()->setModified(false);
  editor->Command("t2sAction")->trigger();
  const QString expectedFile = QDir(empty.path()).filePath(QStringLiteral("t2s.json"));
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Critical);
  QCOMPARE(dialogs_->messages[0].parent, static_cast<QWidget*>(editor));
  QVERIFY(dialogs_->messages[0].text.startsWith(U(u"无法读取繁简转换所需的数据文件")));
  QVERIFY2(dialogs_->messages[0].text.contains(expectedFile),
           qPrintable(dialogs_->messages[0].text));
  QCOMPARE(editor->editor->toPlainText(), U(u"頭髮"));
  QVERIFY(!editor->IsModified());
  QVERIFY(!editor->editor->document()->isUndoAvailable());

  // A run with the conversion chosen stops before it starts, with the same message.
  shell_->customProcessingDialog->editButton->click();
  karvolin::SettingsDialog* settings = shell_->settingsDialog;
  settings->scriptConversionBox->setCurrentIndex(
      settings->scriptConversionBox->findData(static_cast<int>(karvolin::ScriptConversion::S2t)));
  editor->Command("quickRunAction")->trigger();
  qunsetenv("KARVOLIN_OPENCC_DATA");
  QCOMPARE(dialogs_->messages.size(), std::size_t{2});
  QVERIFY(
      dialogs_->messages[1].text.contains(QDir(empty.path()).filePath(QStringLiteral("s2t.json"))));
  QCOMPARE(editor->editor->toPlainText(), U(u"頭髮"));
  QVERIFY(!editor->IsModified());
}

QTEST_MAIN(EditorTest)
#include "EditorTest.moc"
