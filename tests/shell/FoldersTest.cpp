// Folders in the desktop program: a batch saved under a folder the user chose, in the tree the
// inputs came from, and a folder of thousands of files counted at once and listed a chunk at a
// time, in natural order.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <string>

#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/ShellFixture.h"

using karvolin::platform::GbkFromDisplay;
using karvolin::testing::Drop;
using karvolin::testing::U;

namespace {

// Every file under Folder, relative to it, sorted.
QStringList FilesUnder(const QString& folder) {
  QStringList found;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
  found.sort();
  return found;
}

}  // namespace

class FoldersTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { PrepareApplication(); }
  void init() {
    StartShell();
    MakeTempFolder();
  }
  void cleanup() { StopShell(); }

  void OutputFolderIsChosenShownAndKept();
  void BatchSavesUnderTheFolderInTheInputsTree_data();
  void BatchSavesUnderTheFolderInTheInputsTree();
  void FolderThatCannotBeMadeStopsTheRun();
  void ThousandsOfFilesAreCountedAtOnceAndListedInOrder();
};

void FoldersTest::OutputFolderIsChosenShownAndKept() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  karvolin::SettingsStore store(home.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &store;
  shell_->LoadSettings();
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  QCOMPARE(form->saveToFolderButton->text(), U(u"保存到文件夹(&O)…"));
  QCOMPARE(form->besideInputsButton->text(), U(u"原文件旁(&B)"));
  QCOMPARE(form->outputFolderLabel->text(), U(u"结果保存在：原文件旁"));
  QVERIFY(!form->besideInputsButton->isEnabled());
  // Every access key of the window is its own.
  QSet<QChar> keys;
  for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
    const qsizetype amp = button->text().indexOf(u'&');
    if (amp < 0) continue;
    const QChar key = button->text().at(amp + 1).toUpper();
    QVERIFY2(!keys.contains(key), qPrintable(button->text()));
    keys << key;
  }

  // A dialog cancelled chooses nothing.
  form->saveToFolderButton->click();
  QCOMPARE(dialogs_->foldersAsked, 1);
  QVERIFY(shell_->OutputFolder().isEmpty());
  QVERIFY(shell_->Options().mode == karvolin::OutputMode::Merge);

  // A folder chosen is shown, chooses the batch mode and is in the settings file at once. The
  // label keeps the folder's own name in view and its width; the tip shows the name whole.
  const int width = form->sizeHint().width();
  const QString out = TempPath(U(u"结果"));
  dialogs_->openFolderAnswers << out;
  form->saveToFolderButton->click();
  QCOMPARE(shell_->OutputFolder(), QFile::encodeName(out));
  const QString shown = form->outputFolderLabel->text();
  QVERIFY2(shown.startsWith(U(u"结果保存在：")) && shown.endsWith(U(u"/结果")), qPrintable(shown));
  QVERIFY2(shown == U(u"结果保存在：") + out || (shown.at(6) == u'…' && out.endsWith(shown.mid(7))),
           qPrintable(shown));
  QCOMPARE(form->outputFolderLabel->toolTip(), out);
  QCOMPARE(form->sizeHint().width(), width);
  QVERIFY(form->besideInputsButton->isEnabled());
  QVERIFY(form->batchButton->isChecked());
  QVERIFY(shell_->Options().mode == karvolin::OutputMode::Batch);
  QCOMPARE(karvolin::SettingsStore(store.FilePath()).LoadOutputFolder(), QFile::encodeName(out));

  // 恢复默认设置 leaves the custom-processing choices, the folder among them, as they are.
  dialogs_->messageAnswers << QMessageBox::Yes;
  shell_->RestoreDefaults();
  QCOMPARE(shell_->OutputFolder(), QFile::encodeName(out));

  // The next start shows it again; 原文件旁 takes it back.
  shell_->dropWindow->Command("exitAction")->trigger();
  cleanup();
  init();
  shell_->settings = &store;
  shell_->LoadSettings();
  QCOMPARE(shell_->OutputFolder(), QFile::encodeName(out));
  QCOMPARE(shell_->customProcessingDialog->outputFolderLabel->toolTip(), out);
  shell_->customProcessingDialog->besideInputsButton->click();
  QVERIFY(shell_->OutputFolder().isEmpty());
  QCOMPARE(shell_->customProcessingDialog->outputFolderLabel->text(), U(u"结果保存在：原文件旁"));
  QVERIFY(karvolin::SettingsStore(store.FilePath()).LoadOutputFolder().isEmpty());
  shell_->settings = nullptr;
}

// The tree: book/p1.htm, book/卷1/p2.txt and an earlier result book/out/old.txt, with a loose
// file a.txt beside the book; the book is dropped by its name or through a link to it.
struct BatchRow {
  const char* name;
  const char16_t* output;  // under the temporary folder
  bool chosenBeforeAdding;
  bool throughLink;
  bool merge;
  const char16_t* saved;  // the files under the output folder after the run, ';'-separated
  bool leftOutLogged;
};

const BatchRow BatchRows[] = {
    {"beside the tree", u"out", true, false, false, u"a.txt;out/old.txt;p1.txt;卷1/p2.txt", false},
    {"beside the tree, chosen after adding", u"out", false, false, false,
     u"a.txt;out/old.txt;p1.txt;卷1/p2.txt", false},
    // The earlier result is not listed: the folder is no input.
    {"inside the tree", u"book/out", true, false, false, u"a.txt;old.txt;p1.txt;卷1/p2.txt", false},
    {"inside the tree, through a link", u"book/out", true, true, false,
     u"a.txt;old.txt;p1.txt;卷1/p2.txt", false},
    // Listed before the folder was chosen, it is left out of the run and the log says so.
    {"inside the tree, chosen after adding", u"book/out", false, false, false,
     u"a.txt;old.txt;p1.txt;卷1/p2.txt", true},
    {"inside the tree, chosen after adding, through a link", u"book/out", false, true, false,
     u"a.txt;old.txt;p1.txt;卷1/p2.txt", true},
    // A merge gives the editor its text; no folder is made.
    {"merge", u"out", true, false, true, u"", false},
};

void FoldersTest::BatchSavesUnderTheFolderInTheInputsTree_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(BatchRows)); ++i) {
    QTest::newRow(BatchRows[i].name) << i;
  }
}

void FoldersTest::BatchSavesUnderTheFolderInTheInputsTree() {
  QFETCH(int, row);
  const BatchRow& r = BatchRows[row];
  QVERIFY(QDir().mkpath(TempPath(U(u"book/卷1"))));
  QVERIFY(QDir().mkpath(TempPath("book/out")));
  MakeFile("book/p1.htm", "<p>one</p>");
  MakeFile(U(u"book/卷1/p2.txt"), "two");
  MakeFile("book/out/old.txt", "old");
  const QString loose = MakeFile("a.txt", "loose");
  const QString book = TempPath("book");
  const QString out = TempPath(QString::fromUtf16(r.output));
  const QString link = TempPath(U(u"书的链接"));
  QVERIFY(QFile::link(book, link));
  const QStringList treeBefore = FilesUnder(book);
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  form->nameFromFileButton->click();

  dialogs_->openFolderAnswers << out;
  if (r.chosenBeforeAdding) form->saveToFolderButton->click();
  Drop(shell_->dropWindow, {r.throughLink ? link : book, loose});
  if (!r.chosenBeforeAdding) form->saveToFolderButton->click();
  if (r.merge) form->mergeButton->click();
  QVERIFY(!shell_->Adding());
  form->startButton->click();

  QVERIFY2(dialogs_->messages.empty(),
           dialogs_->messages.empty() ? "" : qPrintable(dialogs_->messages[0].text));
  const std::string log = shell_->detailsWindow->LogText();
  const bool logged =
      log.find(GbkFromDisplay(U(u"保存结果的文件夹中的 1 个文件不作为输入处理：") + out)) !=
      std::string::npos;
  QCOMPARE(logged, r.leftOutLogged);
  const QStringList expected = QString::fromUtf16(r.saved).split(u';', Qt::SkipEmptyParts);
  if (r.merge) {
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(shell_->editorWindow->Text().find("loose") != std::string::npos);
    return;
  }
  QCOMPARE(FilesUnder(out), expected);
  // The input tree gained nothing but what lies in the output folder.
  QStringList treeAfter;
  for (const QString& file : FilesUnder(book)) {
    if (!(book + "/" + file).startsWith(out + "/")) treeAfter << file;
  }
  QStringList treeBeforeOutside;
  for (const QString& file : treeBefore) {
    if (!(book + "/" + file).startsWith(out + "/")) treeBeforeOutside << file;
  }
  QCOMPARE(treeAfter, treeBeforeOutside);
  QVERIFY(!QFileInfo::exists(TempPath("a.txt.old")));
}

void FoldersTest::FolderThatCannotBeMadeStopsTheRun() {
  QVERIFY(QDir().mkpath(TempPath(U(u"book/卷1"))));
  MakeFile("book/p1.htm", "<p>one</p>");
  MakeFile(U(u"book/卷1/p2.txt"), "two");
  QVERIFY(QDir().mkpath(TempPath("out")));
  MakeFile(U(u"out/卷1"), "a file where the folder would go");
  dialogs_->openFolderAnswers << TempPath("out");
  shell_->customProcessingDialog->saveToFolderButton->click();
  Drop(shell_->dropWindow, {TempPath("book")});
  shell_->customProcessingDialog->startButton->click();

  // One message names the folder and the reason; no file was converted or saved.
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Critical);
  QCOMPARE(dialogs_->messages[0].text,
           U(u"无法创建保存结果的文件夹，没有处理任何文件：\n无法保存“") + TempPath(U(u"out/卷1")) +
               U(u"”：路径中有一段不是文件夹"));
  QCOMPARE(FilesUnder(TempPath("out")), QStringList{U(u"卷1")});
  QVERIFY(shell_->detailsWindow->LogText().find(GbkFromDisplay(U(u"已保存："))) ==
          std::string::npos);
}

void FoldersTest::ThousandsOfFilesAreCountedAtOnceAndListedInOrder() {
  // 卷1 to 卷3 of 1,000 chapters each, 128 bytes a chapter; written in an order the natural
  // order is not (第1000章 first), on a file system that lists them in its own.
  const QString root = TempPath(U(u"大书"));
  QStringList expected;
  for (int volume = 1; volume <= 3; ++volume) {
    QVERIFY(QDir().mkpath(root + U(u"/卷%1").arg(volume)));
  }
  for (int volume = 3; volume >= 1; --volume) {
    for (int chapter = 1000; chapter >= 1; --chapter) {
      MakeFile(U(u"大书/卷%1/第%2章.txt").arg(volume).arg(chapter), std::string(128, 'x'));
    }
  }
  for (int volume = 1; volume <= 3; ++volume) {
    for (int chapter = 1; chapter <= 1000; ++chapter) {
      expected << root + U(u"/卷%1/第%2章.txt").arg(volume).arg(chapter);
    }
  }
  const QString last = MakeFile("last.txt", "z");
  expected << last;

  Drop(shell_->dropWindow, {root, last});
  // The count is whole as soon as the tree is listed; the files are measured from the event loop.
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 3001 个文件"));
  QCOMPARE(shell_->ListCount(), 3001);
  QVERIFY(shell_->Adding());
  QVERIFY(shell_->state.FileCount() < 3001);
  QTRY_VERIFY_WITH_TIMEOUT(!shell_->Adding(), karvolin::testing::EventWaitMs);
  QCOMPARE(shell_->state.FileCount(), 3001);
  QCOMPARE(shell_->state.TotalRecords(), 3000);
  QCOMPARE(shell_->dropWindow->sizeLabel->text(), U(u"共 375 KB"));
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 3001 个文件"));
  for (qsizetype i = 0; i < expected.size(); ++i) {
    QCOMPARE(shell_->state.FileList()[static_cast<std::size_t>(i)], GbkFromDisplay(expected[i]));
  }
  QVERIFY(dialogs_->messages.empty());

  // Given again, every file is a duplicate; the notice names the first twenty and counts them
  // all, the log names each. The list is completed at once when it is read meanwhile.
  Drop(shell_->dropWindow, {root, last});
  QVERIFY(shell_->Adding());
  QVERIFY(shell_->ListCount() > 3001);
  shell_->dropWindow->Command("showListAction")->trigger();
  QVERIFY(!shell_->Adding());
  QCOMPARE(shell_->ListCount(), 3001);
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 3001 个文件"));
  const QString notice = shell_->editorWindow->statusBar()->currentMessage();
  QVERIFY2(notice.startsWith(U(u"已忽略重复的文件：") + expected[0] + U(u"、")),
           qPrintable(notice));
  QVERIFY2(notice.endsWith(expected[19] + U(u"等 3001 个文件")), qPrintable(notice));
  const std::string log = shell_->detailsWindow->LogText();
  QVERIFY(log.find(GbkFromDisplay(U(u"已忽略重复的文件：") + last) + "\r\n") != std::string::npos);
  QVERIFY(log.find(GbkFromDisplay(U(u"本次处理文件共有：3001 个，共计 375 KB"))) !=
          std::string::npos);
  QVERIFY(dialogs_->messages.empty());

  // Cleared while files are still being measured, the list is empty and stays so.
  shell_->dropWindow->Command("clearListAction")->trigger();
  Drop(shell_->dropWindow, {root});
  QVERIFY(shell_->Adding());
  shell_->dropWindow->Command("clearListAction")->trigger();
  QVERIFY(!shell_->Adding());
  QCoreApplication::processEvents();
  QCOMPARE(shell_->ListCount(), 0);
  QCOMPARE(shell_->state.FileCount(), 0);
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 0 个文件"));
}

QTEST_MAIN(FoldersTest)
#include "FoldersTest.moc"
