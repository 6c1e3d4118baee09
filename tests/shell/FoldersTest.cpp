// Folders in the desktop program: a folder of thousands of files counted at once and listed a
// chunk at a time, in natural order.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>

#include <string>

#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/ShellFixture.h"

using karvolin::platform::GbkFromDisplay;
using karvolin::testing::U;

namespace {

void Drop(QWidget* target, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  QMimeData mime;
  mime.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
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

  void ThousandsOfFilesAreCountedAtOnceAndListedInOrder();
};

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
