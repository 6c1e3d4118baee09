// E-books from the desktop program: the editor's text saved as a book, and a batch that saves a
// book per input. Each book is read back from its zip container, and one of each is given to
// epubcheck, which must accept it without an error or a warning.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"
#include "support/FakeDialogs.h"
#include "support/ShellFixture.h"

using karvolin::platform::GbkFromDisplay;
using karvolin::testing::Drop;
using karvolin::testing::U;

namespace {

// The entries of the zip file at Path, in their order: name and bytes. Empty when it is no zip.
std::vector<std::pair<std::string, std::string>> ZipEntries(const QString& path) {
  std::vector<std::pair<std::string, std::string>> entries;
  int error = 0;
  zip_t* archive =
      zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) return entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t k = 0; k < count; ++k) {
    const auto index = static_cast<zip_uint64_t>(k);
    zip_stat_t stat;
    zip_stat_index(archive, index, 0, &stat);
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file != nullptr) {
      (void)zip_fread(file, bytes.data(), bytes.size());
      zip_fclose(file);
    }
    entries.emplace_back(stat.name, std::move(bytes));
  }
  zip_discard(archive);
  return entries;
}

// The bytes of the entry named Name, or nothing.
std::optional<std::string> Entry(const std::vector<std::pair<std::string, std::string>>& entries,
                                 const std::string& name) {
  for (const auto& [entryName, bytes] : entries) {
    if (entryName == name) return bytes;
  }
  return std::nullopt;
}

std::string Utf8(const char16_t* text) {
  return QString::fromUtf16(text).toStdString();
}

// epubcheck's verdict on the book at Path: empty when it accepts it without an error or a
// warning, else what it said; nothing when java or epubcheck is not installed.
std::optional<QString> EpubCheck(const QString& path) {
  const QString java = QStandardPaths::findExecutable(QStringLiteral("java"));
  const QString jar = QStringLiteral("/usr/share/java/epubcheck.jar");
  if (java.isEmpty() || !QFileInfo::exists(jar)) return std::nullopt;
  QProcess check;
  check.setProcessChannelMode(QProcess::MergedChannels);
  check.start(java, {QStringLiteral("-jar"), jar, path});
  // Java starts slowly; the test's hang limit bounds it.
  check.waitForFinished(-1);
  const QString said = QString::fromUtf8(check.readAll());
  const bool accepted = check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0 &&
                        said.contains(QStringLiteral("No errors or warnings detected."));
  return accepted ? QString() : said;
}

// Two chapters, as the editor and a text file hold them (GBK, CR LF).
const char16_t TwoChapters[] =
    u"第一章 开端\r\n　　天色已晚，他还在路上。\r\n\r\n第二章 结局\r\n　　第二天一早，他到了。\r\n";

}  // namespace

class BooksTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase() { PrepareApplication(); }
  void init() {
    StartShell();
    MakeTempFolder();
  }
  void cleanup() { StopShell(); }

  void EditorSavesItsTextAsABook();
  void RefusedBookSaveLeavesTheText();
  void BatchSavesABookPerInput();
};

void BooksTest::EditorSavesItsTextAsABook() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  // The command stands after the save items of 文件.
  QAction* command = editor->Command("saveBookAction");
  QCOMPARE(command->text(), U(u"保存为电子书（EPUB）(&B)…"));
  const QList<QAction*> items = editor->findChild<QMenu*>("fileMenu")->actions();
  QCOMPARE(items.indexOf(command), items.indexOf(editor->Command("saveAction")) + 1);

  editor->show();
  editor->SetText(GbkFromDisplay(U(TwoChapters)));
  const std::string text = editor->Text();
  const QString title = editor->windowTitle();
  // Proposed as the Save command proposes the text (here cancelled), with the book's ending.
  editor->Command("saveAction")->trigger();
  const QString path = TempPath(U(u"书.epub"));
  dialogs_->saveAnswers << path;
  command->trigger();
  QCOMPARE(dialogs_->saveProposals, (QStringList{U(u"第一章开端.txt"), U(u"第一章开端.epub")}));
  QVERIFY2(dialogs_->messages.empty(),
           dialogs_->messages.empty() ? "" : qPrintable(dialogs_->messages[0].text));
  QCOMPARE(editor->statusBar()->currentMessage(), U(u"已保存电子书：") + path);
  // mimetype first; each heading found is a chapter of the table of contents; dated now.
  const auto entries = ZipEntries(path);
  QVERIFY(!entries.empty());
  QCOMPARE(entries.front(),
           std::make_pair(std::string("mimetype"), std::string("application/epub+zip")));
  const std::optional<std::string> nav = Entry(entries, "OEBPS/nav.xhtml");
  QVERIFY(nav);
  QVERIFY(nav->find(Utf8(u">第一章 开端<")) != std::string::npos);
  QVERIFY(nav->find(Utf8(u">第二章 结局<")) != std::string::npos);
  const std::optional<std::string> opf = Entry(entries, "OEBPS/content.opf");
  QVERIFY(opf);
  QVERIFY(opf->find("1970-01-01") == std::string::npos);
  // The text is as it was, and still not saved.
  QCOMPARE(editor->Text(), text);
  QVERIFY(editor->IsModified());
  QCOMPARE(editor->windowTitle(), title);

  // A book of the name is replaced only when the user says so.
  const QByteArray saved = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  editor->SetText(GbkFromDisplay(U(u"别的文字")));
  dialogs_->saveAnswers << path;
  dialogs_->messageAnswers << QMessageBox::No;
  command->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].text, U(u"文件名已存在，是否覆盖？"));
  QFile again(path);
  QVERIFY(again.open(QIODevice::ReadOnly));
  QCOMPARE(again.readAll(), saved);

  const std::optional<QString> verdict = EpubCheck(path);
  if (!verdict) QSKIP("java or /usr/share/java/epubcheck.jar is missing: the book was not checked");
  QVERIFY2(verdict->isEmpty(), qPrintable(*verdict));
}

void BooksTest::RefusedBookSaveLeavesTheText() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText(GbkFromDisplay(U(TwoChapters)));
  const std::string text = editor->Text();
  const QString path = TempPath(U(u"没有的文件夹/书.epub"));
  dialogs_->saveAnswers << path;
  editor->Command("saveBookAction")->trigger();

  // One message names the file and the reason; nothing else changed.
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  const FakeDialogs::Asked& message = dialogs_->messages[0];
  QCOMPARE(message.icon, QMessageBox::Critical);
  QCOMPARE(message.parent, static_cast<QWidget*>(editor));
  QVERIFY2(message.text.startsWith(U(u"无法保存“") + path + U(u"”：")) &&
               message.text.size() > path.size() + 7,
           qPrintable(message.text));
  QVERIFY(!QFileInfo::exists(path));
  QCOMPARE(editor->Text(), text);
  QVERIFY(editor->IsModified());
  QVERIFY(!editor->statusBar()->currentMessage().startsWith(U(u"已保存电子书")));
}

void BooksTest::BatchSavesABookPerInput() {
  QTemporaryDir home;
  QVERIFY(home.isValid());
  karvolin::SettingsStore store(home.filePath(QStringLiteral("karvolin.conf")));
  shell_->settings = &store;
  shell_->LoadSettings();
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  QCheckBox* box = form->epubBox;
  QCOMPARE(box->text(), U(u"保存为电子书（EPUB）(&E)"));
  // Only a batch saves books: the box is offered while 批量处理 is chosen, and keeps its state.
  QVERIFY(form->mergeButton->isChecked());
  QVERIFY(!box->isEnabled());
  form->batchButton->click();
  QVERIFY(box->isEnabled());
  box->click();
  const auto kept = [&store] {
    return QSettings(store.FilePath(), QSettings::IniFormat)
        .value(QStringLiteral("processing/output-format"))
        .toString();
  };
  QCOMPARE(kept(), QStringLiteral("epub"));
  form->editButton->click();
  QVERIFY(!box->isEnabled());
  QVERIFY(box->isChecked());
  form->batchButton->click();
  QVERIFY(box->isEnabled());
  // 恢复默认设置 leaves the custom-processing choices as they are.
  dialogs_->messageAnswers << QMessageBox::Yes;
  shell_->RestoreDefaults();
  QVERIFY(box->isChecked());
  // The next start shows the choice again.
  shell_->dropWindow->Command("exitAction")->trigger();
  cleanup();
  init();
  shell_->settings = &store;
  shell_->LoadSettings();
  form = shell_->customProcessingDialog;
  box = form->epubBox;
  QVERIFY(form->batchButton->isChecked());
  QVERIFY(box->isChecked() && box->isEnabled());

  const QString a = MakeFile("a.txt", GbkFromDisplay(U(TwoChapters)));
  const QString b = MakeFile("b.htm", GbkFromDisplay(U(u"<html><head><title>网页标题</title></head>"
                                                       u"<body><p>一段正文。</p></body></html>")));
  form->nameFromFileButton->click();
  Drop(shell_->dropWindow, {a, b});
  form->startButton->click();
  QVERIFY2(dialogs_->messages.empty(),
           dialogs_->messages.empty() ? "" : qPrintable(dialogs_->messages[0].text));
  // A book beside each input, named as its text would be; the inputs untouched.
  QVERIFY(QFileInfo::exists(TempPath("a.epub")));
  QVERIFY(QFileInfo::exists(TempPath("b.epub")));
  QVERIFY(!QFileInfo::exists(TempPath("b.txt")));
  QVERIFY(!QFileInfo::exists(TempPath("a.txt.old")));
  // The headings were looked for in this run only: they make the book's table of contents.
  QVERIFY(!shell_->Options().findChapters);
  const auto entries = ZipEntries(TempPath("a.epub"));
  QVERIFY(!entries.empty());
  QCOMPARE(entries.front().first, std::string("mimetype"));
  const std::optional<std::string> nav = Entry(entries, "OEBPS/nav.xhtml");
  QVERIFY(nav);
  QVERIFY(nav->find(Utf8(u">第二章 结局<")) != std::string::npos);
  const std::optional<std::string> opf = Entry(ZipEntries(TempPath("b.epub")), "OEBPS/content.opf");
  QVERIFY(opf);
  QVERIFY(opf->find(Utf8(u"网页标题")) != std::string::npos);
  QVERIFY(opf->find("1970-01-01") == std::string::npos);
  const std::string log = shell_->detailsWindow->LogText();
  QVERIFY(log.find(GbkFromDisplay(TempPath("b.epub"))) != std::string::npos);

  // A merge with the box still ticked gives the editor its text and saves no book.
  QVERIFY(QFile::remove(TempPath("b.epub")));
  form->mergeButton->click();
  form->startButton->click();
  QVERIFY(shell_->editorWindow->Text().find(GbkFromDisplay(U(u"一段正文"))) != std::string::npos);
  QVERIFY(!QFileInfo::exists(TempPath("b.epub")));
  form->batchButton->click();
  box->click();
  QCOMPARE(kept(), QStringLiteral("text"));
  shell_->settings = nullptr;

  const std::optional<QString> verdict = EpubCheck(TempPath("a.epub"));
  if (!verdict) QSKIP("java or /usr/share/java/epubcheck.jar is missing: the book was not checked");
  QVERIFY2(verdict->isEmpty(), qPrintable(*verdict));
}

QTEST_MAIN(BooksTest)
#include "BooksTest.moc"
