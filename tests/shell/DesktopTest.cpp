// The desktop program's place on the desktop: its command line, one running copy per user
// (checked with a second process), the settings kept between starts, and Qt's Chinese texts.
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocalServer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "app/Locale.h"
#include "processing/run/ProcessingOptions.h"
#include "processing/text/Encoding.h"
#include "shell/CommandLine.h"
#include "shell/QtTranslations.h"
#include "shell/SettingsStore.h"
#include "shell/SingleInstance.h"
#include "shell/UiFont.h"
#include "shell/UnsavedTextPrompt.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/LayoutCheck.h"

// Checks the parts that place the program on the desktop by calling them directly: argument
// parsing, help texts, the settings file, the single-instance socket, the UI font and the
// unsaved-text question. Table-driven tests come in pairs, a slot ending in _data filling typed
// columns and the slot of the same name fetching them by column name, once per row. Settings tests
// write through one object and read through a fresh one on the same path, so a value has to pass
// through storage to be seen. The socket tests play the running program themselves and start a
// helper process as the second copy. The metatype declarations let the two enums travel as table
// columns.
Q_DECLARE_METATYPE(karvolin::StartAction)
Q_DECLARE_METATYPE(karvolin::UnsavedAnswer)

using karvolin::SettingsStore;
using karvolin::SingleInstance;
using karvolin::StartAction;

// Qt Test runs the private slots in the order they are declared here, with initTestCase first and
// the _data slots only as suppliers of rows. The order matters for FirstStartReadsDefaults, which
// expects no settings file in the shared folder and so stands before the slot that saves there.
class DesktopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();

  void StartArguments_data();
  void StartArguments();
  void UsageAndVersionTexts();

  void QtDialogsSpeakChinese();

  void FirstStartReadsDefaults();
  void OptionsFontAndGeometrySurviveARestart();
  void UnusableEntriesReadAsDefaults_data();
  void UnusableEntriesReadAsDefaults();
  void ResetForgetsEverything();
  void OlderFileReadsNewerChoicesAsOff_data();
  void OlderFileReadsNewerChoicesAsOff();
  void AdPhrasesKeptAsText_data();
  void AdPhrasesKeptAsText();

  void SecondStartHandsItsFilesOver_data();
  void SecondStartHandsItsFilesOver();
  void StartWithoutRunningProgramBecomesIt();
  void SocketLeftByACrashIsTakenOver();

  void LayoutCheckSeesBrokenWindows();

  void UiFontIsTheDesktopsWithChineseBehind();
  void UnsavedTextQuestion_data();
  void UnsavedTextQuestion();

 private:
  // Plays the user's configuration folder for stores opened without a path. It lives as long as
  // the test object and is deleted with it; tests that need a file of their own make a separate
  // temporary folder.
  QTemporaryDir config_;
};

// Must run before any QSettings or SettingsStore exists, or the stores without a path would work
// on the real user's settings. If the temporary folder could not be made, the failed check here
// makes Qt Test skip the other tests.
void DesktopTest::initTestCase() {
  QVERIFY(config_.isValid());
  // QSettings learns the standard folders once per process, at its first use.
  qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

// Command line -----------------------------------------------------------------------------

void DesktopTest::StartArguments_data() {
  // File names are byte arrays, not QString, because a Unix file name is plain bytes and some rows
  // hold names that are not valid UTF-8; a trip through QString would change them.
  QTest::addColumn<QByteArrayList>("arguments");
  QTest::addColumn<StartAction>("action");
  QTest::addColumn<QByteArrayList>("files");

  const QByteArrayList none;
  QTest::newRow("nothing") << none << StartAction::Run << none;
  QTest::newRow("relative and absolute files, in order")
      << QByteArrayList{"page.htm", "/srv/a b/帖子.html", "../up.txt"} << StartAction::Run
      << QByteArrayList{"/work/dir/page.htm", "/srv/a b/帖子.html", "/work/up.txt"};
  // The percent escapes are decoded to bytes: E5 B8 96 is the UTF-8 form of 帖.
  QTest::newRow("file URL of a launcher") << QByteArrayList{"file:///tmp/%E5%B8%96.htm"}
                                          << StartAction::Run << QByteArrayList{"/tmp/帖.htm"};
  // Names in GBK (论 is C2 DB) are no UTF-8: their bytes go through as they are.
  QTest::newRow("names that are no UTF-8")
      << QByteArrayList{"\xC2\xDB.htm", "file:///tmp/%C2%DB.txt", "../x/\xFF/./y"}
      << StartAction::Run
      << QByteArrayList{"/work/dir/\xC2\xDB.htm", "/tmp/\xC2\xDB.txt", "/work/x/\xFF/y"};
  QTest::newRow("help") << QByteArrayList{"--help"} << StartAction::Help << none;
  QTest::newRow("short help after a file")
      << QByteArrayList{"a.htm", "-h"} << StartAction::Help << none;
  // Help outranks the usage error whichever comes first, so the row also expects an empty error
  // text and exit through Help.
  QTest::newRow("help wins over an unknown option")
      << QByteArrayList{"--frob", "--help"} << StartAction::Help << none;
  QTest::newRow("version") << QByteArrayList{"--version"} << StartAction::Version << none;
  QTest::newRow("short version") << QByteArrayList{"-v"} << StartAction::Version << none;
  QTest::newRow("help wins over version")
      << QByteArrayList{"--version", "--help"} << StartAction::Help << none;
  // A usage error empties the file list: a.htm stands before the bad option and is still not
  // returned.
  QTest::newRow("unknown option") << QByteArrayList{"a.htm", "--frob"} << StartAction::BadUsage
                                  << none;
  // Past the separator even file:x is no URL but a relative name, so it is joined to the working
  // folder like the two that look like options.
  QTest::newRow("after -- everything is a file")
      << QByteArrayList{"--", "--help", "-v", "file:x"} << StartAction::Run
      << QByteArrayList{"/work/dir/--help", "/work/dir/-v", "/work/dir/file:x"};
  // Joined to the working folder, an empty name would stand for the folder itself, so it must
  // vanish rather than become a file to open.
  QTest::newRow("empty argument skipped")
      << QByteArrayList{"", "a.txt"} << StartAction::Run << QByteArrayList{"/work/dir/a.txt"};
}

// The working folder is an argument of the parser, which keeps the expected paths independent of
// where the test is started.
void DesktopTest::StartArguments() {
  QFETCH(QByteArrayList, arguments);
  QFETCH(StartAction, action);
  QFETCH(QByteArrayList, files);
  const karvolin::StartCommand command = karvolin::ParseStartArguments(arguments, "/work/dir");
  QCOMPARE(command.action, action);
  QCOMPARE(command.files, files);
  // The error text and BadUsage go together in both directions: a bad command line must explain
  // itself, and the other actions must leave the text empty.
  QCOMPARE(command.error.isEmpty(), action != StartAction::BadUsage);
}

void DesktopTest::UsageAndVersionTexts() {
  const QString usage = karvolin::StartUsageText();
  QVERIFY(usage.startsWith(QStringLiteral("Usage: karvolin ")));
  for (const char* option : {"--help", "--version", "FILE"}) {
    QVERIFY2(usage.contains(QLatin1String(option)), option);
  }
  // Compared whole, line feed included, so a new version number has to be entered here as well.
  QCOMPARE(karvolin::StartVersionText(), QStringLiteral("karvolin 0.78.0510\n"));
  // In a Chinese locale the help is Chinese, with the same options.
  const QString chinese = karvolin::StartUsageText(true);
  QVERIFY(chinese.startsWith(QStringLiteral("用法：karvolin ")));
  for (const char* option : {"--help", "--version", "karvolin-cli --help"}) {
    QVERIFY2(chinese.contains(QLatin1String(option)), option);
  }
  // The last row shows that starting with zh is not enough: zhx is a different language code. The
  // code has to end after the two letters or go on with a territory, as in zh_TW.
  const struct {
    const char* locale;
    bool chinese;
  } locales[] = {{"zh_CN.UTF-8", true}, {"zh_TW", true}, {"zh", true},  {"en_US.UTF-8", false},
                 {"C", false},          {"", false},     {"zhx", false}};
  for (const auto& row : locales) {
    QCOMPARE(karvolin::IsChineseLocale(row.locale), row.chinese);
  }
}

// Qt's Chinese texts -------------------------------------------------------------------------

void DesktopTest::QtDialogsSpeakChinese() {
  // Proves that the captions are English without the translator, so the Chinese ones found further
  // down can only come from installing it.
  QDialogButtonBox before(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

  QTranslator translator;
  QVERIFY2(karvolin::InstallQtChinese(translator),
           qPrintable(QStringLiteral("no qtbase_zh_CN in ") + karvolin::QtTranslationsPath()));
  QDialogButtonBox after(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No);
  QCOMPARE(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
  QCOMPARE(after.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
  // Only the English word is refused here, not a particular Chinese caption required; a caption
  // that keeps a single letter as its keyboard shortcut still passes.
  QVERIFY(!after.button(QDialogButtonBox::Yes)->text().contains(QLatin1String("Yes")));
  QVERIFY(!after.button(QDialogButtonBox::No)->text().contains(QLatin1String("No")));
  // Takes the Chinese texts out again, so that the slots after this one start with Qt's own
  // captions.
  QCoreApplication::removeTranslator(&translator);
}

// Settings -----------------------------------------------------------------------------------

void DesktopTest::FirstStartReadsDefaults() {
  SettingsStore store;
  QCOMPARE(store.FilePath(), config_.filePath(QStringLiteral("karvolin/karvolin.conf")));
  QVERIFY(!QFile::exists(store.FilePath()));
  const karvolin::ProcessingOptions options = store.LoadOptions();
  const karvolin::ProcessingOptions defaults;
  QVERIFY(options.mode == defaults.mode);
  QVERIFY(options.naming == defaults.naming);
  QVERIFY(options.flags == defaults.flags);
  // Checked against false and empty rather than against the default object, so that a changed
  // default in ProcessingOptions is noticed here instead of being compared with itself.
  QVERIFY(!options.mainContent);
  QVERIFY(!options.repairParagraphs);
  QVERIFY(!options.deleteAdLines);
  QVERIFY(!options.findChapters);
  QVERIFY(options.adPhrases.empty());
  QCOMPARE(options.minParagraphBytes, defaults.minParagraphBytes);
  QVERIFY(!store.LoadEditorFont().has_value());
  QVERIFY(store.LoadGeometry(QStringLiteral("EditorWindow")).isEmpty());
  // Reading writes nothing.
  QVERIFY(!QFile::exists(store.FilePath()));
}

// Sets values unlike the defaults wherever a default could hide a loss, saves them, and reads them
// through a second store. The inner block destroys the first store before the second opens, as one
// run of the program ends before the next begins.
void DesktopTest::OptionsFontAndGeometrySurviveARestart() {
  karvolin::ProcessingOptions options;
  options.mode = karvolin::OutputMode::Batch;
  options.naming = karvolin::NamingRule::Title;
  options.flags.blankLine = true;
  options.flags.deleteLinks = false;
  options.flags.deleteAllSpaces = true;
  options.mainContent = true;
  options.repairParagraphs = true;
  options.deleteAdLines = true;
  options.findChapters = true;
  options.adPhrases = {"\xB1\xBE\xD5\xBE", "www."};  // 本站
  options.minParagraphBytes = 85;
  options.inputCharset = *karvolin::ParseInputCharset("big5");
  options.output.charset = karvolin::OutputCharset::Utf8;
  options.output.lineEnds = karvolin::LineEnds::Lf;
  QFont font(QStringLiteral("Noto Sans Mono CJK SC"));
  font.setPixelSize(21);
  font.setBold(true);
  // The length is given because the data holds a zero byte: built from the bare literal, the array
  // would end after four bytes instead of six. The comparison below then shows that the store
  // keeps geometry as raw bytes.
  const QByteArray geometry("\x01\xD9\xD0\xCB\x00\x03", 6);
  {
    SettingsStore store;
    store.SaveOptions(options);
    store.SaveEditorFont(font);
    store.SaveGeometry(QStringLiteral("EditorWindow"), geometry);
  }
  SettingsStore restarted;
  const karvolin::ProcessingOptions loaded = restarted.LoadOptions();
  QVERIFY(loaded.mode == options.mode);
  QVERIFY(loaded.naming == options.naming);
  QVERIFY(loaded.flags == options.flags);
  QVERIFY(loaded.mainContent);
  QVERIFY(loaded.repairParagraphs);
  QVERIFY(loaded.deleteAdLines);
  QVERIFY(loaded.findChapters);
  QVERIFY(loaded.adPhrases == options.adPhrases);
  QCOMPARE(loaded.minParagraphBytes, 85);
  QCOMPARE(loaded.inputCharset.name, options.inputCharset.name);
  QVERIFY(loaded.output.charset == karvolin::OutputCharset::Utf8);
  QVERIFY(loaded.output.lineEnds == karvolin::LineEnds::Lf);
  QCOMPARE(restarted.LoadEditorFont(), std::optional<QFont>(font));
  QCOMPARE(restarted.LoadGeometry(QStringLiteral("EditorWindow")), geometry);
  // Geometry is kept per window name, so saving one window's must not answer for another's.
  QVERIFY(restarted.LoadGeometry(QStringLiteral("DropWindow")).isEmpty());
  // These settings went to the folder shared by the stores without a path; clearing them keeps
  // them from reaching a later slot that opens the default file.
  restarted.Reset();
}

void DesktopTest::UnusableEntriesReadAsDefaults_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");

  QTest::newRow("unknown mode") << "processing/mode"
                                << "shuffle";
  QTest::newRow("unknown naming") << "processing/name-from"
                                  << "42";
  QTest::newRow("flag not a truth value") << "processing/keep-title"
                                          << "yes please";
  // QVariant::toBool would turn the text 1 into true. The expected result is the default, which is
  // off, so the store has to be stricter than that conversion; the rows with on and yes test the
  // same rule.
  QTest::newRow("main content not a truth value") << "processing/main-content"
                                                  << "1";
  QTest::newRow("paragraph repair not a truth value") << "processing/repair-paragraphs"
                                                      << "on";
  QTest::newRow("ad lines not a truth value") << "processing/delete-ad-lines"
                                              << "yes";
  QTest::newRow("chapters not a truth value") << "processing/find-chapters"
                                              << "1";
  QTest::newRow("ad phrase blank") << "processing/ad-phrases"
                                   << " \t";
  QTest::newRow("length off the step") << "smart-paragraphs/min-length"
                                       << "37";
  // The expected value is the default, so a number past the range is dropped and not pulled back
  // to the upper end.
  QTest::newRow("length above the range") << "smart-paragraphs/min-length"
                                          << "105";
  QTest::newRow("length not a number") << "smart-paragraphs/min-length"
                                       << "forty";
  QTest::newRow("font not a font") << "editor/font"
                                   << "";
}

// Writes a single unusable entry and then compares the whole set of options, so a bad entry must
// neither be taken over nor disturb the settings beside it.
void DesktopTest::UnusableEntriesReadAsDefaults() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("karvolin.conf"));
  {
    // The block ends before the store opens because QSettings writes its pending changes at the
    // latest when it is destroyed.
    QSettings raw(path, QSettings::IniFormat);
    raw.setValue(key, value);
  }
  SettingsStore store(path);
  const karvolin::ProcessingOptions loaded = store.LoadOptions();
  const karvolin::ProcessingOptions defaults;
  QVERIFY(loaded.mode == defaults.mode);
  QVERIFY(loaded.naming == defaults.naming);
  QVERIFY(loaded.flags == defaults.flags);
  QCOMPARE(loaded.mainContent, defaults.mainContent);
  QCOMPARE(loaded.repairParagraphs, defaults.repairParagraphs);
  QCOMPARE(loaded.deleteAdLines, defaults.deleteAdLines);
  QCOMPARE(loaded.findChapters, defaults.findChapters);
  QVERIFY(loaded.adPhrases == defaults.adPhrases);
  QCOMPARE(loaded.minParagraphBytes, defaults.minParagraphBytes);
  QVERIFY(!store.LoadEditorFont().has_value());
}

void DesktopTest::ResetForgetsEverything() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("karvolin.conf"));
  {
    SettingsStore store(path);
    // Edit and 20 differ from the values expected after the reset, so an entry that outlived it
    // would show.
    karvolin::ProcessingOptions options;
    options.mode = karvolin::OutputMode::Edit;
    options.minParagraphBytes = 20;
    store.SaveOptions(options);
    store.SaveEditorFont(QFont(QStringLiteral("Serif")));
    store.SaveGeometry(QStringLiteral("DropWindow"), QByteArray("xy"));
    // Syncing between saving and resetting makes the reset deal with settings already handed to
    // the file, not just with changes still waiting. The fresh store below then reads the same
    // path.
    store.Sync();
    store.Reset();
  }
  SettingsStore store(path);
  QVERIFY(store.LoadOptions().mode == karvolin::OutputMode::Merge);
  QCOMPARE(store.LoadOptions().minParagraphBytes, karvolin::MinParagraphBytesDefault);
  QVERIFY(!store.LoadEditorFont().has_value());
  QVERIFY(store.LoadGeometry(QStringLiteral("DropWindow")).isEmpty());
}

// The keys of the choices added since the first release, which an older file lacks.
const QString MainContentKey = QStringLiteral("processing/main-content");
// These names have to match the keys SettingsStore writes. The test that removes them first checks
// that they are present, so a renamed key fails there instead of passing as a missing one.
const QString RepairParagraphsKey = QStringLiteral("processing/repair-paragraphs");
const QString DeleteAdLinesKey = QStringLiteral("processing/delete-ad-lines");
const QString AdPhrasesKey = QStringLiteral("processing/ad-phrases");
const QString FindChaptersKey = QStringLiteral("processing/find-chapters");

void DesktopTest::OlderFileReadsNewerChoicesAsOff_data() {
  QTest::addColumn<QStringList>("missing");
  QTest::newRow("from before main content") << QStringList{MainContentKey};
  QTest::newRow("from before paragraph repair") << QStringList{RepairParagraphsKey};
  QTest::newRow("from before both") << QStringList{MainContentKey, RepairParagraphsKey};
  // Two keys go together here because the switch and its phrase list belong to one choice; for the
  // same reason the row for all four choices lists five keys.
  QTest::newRow("from before ad lines") << QStringList{DeleteAdLinesKey, AdPhrasesKey};
  QTest::newRow("from before chapter headings") << QStringList{FindChaptersKey};
  QTest::newRow("from before all four") << QStringList{
      MainContentKey, RepairParagraphsKey, DeleteAdLinesKey, AdPhrasesKey, FindChaptersKey};
}

void DesktopTest::OlderFileReadsNewerChoicesAsOff() {
  QFETCH(QStringList, missing);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("karvolin.conf"));
  karvolin::ProcessingOptions options;
  // Everything is switched on before saving, so off after loading can only mean that the key was
  // missing. For a row without the main-content key, mainContent must load as false while
  // findChapters still loads as true.
  options.flags.keepTitle = true;
  options.mainContent = true;
  options.repairParagraphs = true;
  options.deleteAdLines = true;
  options.findChapters = true;
  options.adPhrases = {"www."};
  {
    SettingsStore store(path);
    store.SaveOptions(options);
  }
  // What an older program wrote: every other key, not the missing ones.
  {
    QSettings raw(path, QSettings::IniFormat);
    for (const QString& key : missing) {
      QVERIFY(raw.contains(key));
      raw.remove(key);
    }
  }
  SettingsStore store(path);
  const karvolin::ProcessingOptions loaded = store.LoadOptions();
  QVERIFY(loaded.flags == options.flags);
  // Whole pages and smart paragraphs, as that program had them; a key still there is read.
  QCOMPARE(loaded.mainContent, !missing.contains(MainContentKey));
  QCOMPARE(loaded.repairParagraphs, !missing.contains(RepairParagraphsKey));
  // Every line kept and no headings looked for, as that program had it.
  QCOMPARE(loaded.deleteAdLines, !missing.contains(DeleteAdLinesKey));
  QCOMPARE(loaded.adPhrases.empty(), missing.contains(AdPhrasesKey));
  QCOMPARE(loaded.findChapters, !missing.contains(FindChaptersKey));
}

// The ad phrases are kept as the text typed (UTF-8 in the file), one entry each, and read back
// as GBK bytes; blank entries and repeats a hand-edited file may hold are left out.
void DesktopTest::AdPhrasesKeptAsText_data() {
  QTest::addColumn<QStringList>("written");  // into the file
  QTest::addColumn<QStringList>("read");     // the phrases read from it, and written back

  QTest::newRow("none") << QStringList{} << QStringList{};
  QTest::newRow("one") << QStringList{"本章未完"} << QStringList{"本章未完"};
  // QSettings separates list items with commas in an INI file, so this phrase, which even ends
  // with one, has to come back as one entry and not as three.
  QTest::newRow("one holding commas")
      << QStringList{"记住本站：www.x.com, 谢谢,"} << QStringList{"记住本站：www.x.com, 谢谢,"};
  QTest::newRow("several, in order")
      << QStringList{"笔趣阁", "www.", "点击下一页"} << QStringList{"笔趣阁", "www.", "点击下一页"};
  // Characters with a meaning of their own in the INI format. @Invalid() is also how QSettings
  // writes an empty variant, so the typed text must be told apart from that mark.
  QTest::newRow("quotes, backslashes, equals and semicolons")
      << QStringList{"\"引号\"", "a\\b", "a=b;c#d", "@Invalid()"}
      << QStringList{"\"引号\"", "a\\b", "a=b;c#d", "@Invalid()"};
  // 𠮷 has no GBK code and takes four bytes in GB18030; the phrase must be kept, not dropped or
  // filled with a substitute.
  QTest::newRow("outside GBK, in GB18030") << QStringList{"𠮷野家"} << QStringList{"𠮷野家"};
  // The last entry is the full-width space U+3000, which counts as blank too.
  QTest::newRow("blank entries left out")
      << QStringList{"", "www.", " ", "　"} << QStringList{"www."};
  QTest::newRow("white space around left out") << QStringList{" www. "} << QStringList{"www."};
  // Trimming comes before the search for repeats: the last entry, with its leading space, becomes
  // 本站 and then falls out. The first occurrence keeps its place.
  QTest::newRow("repeats left out")
      << QStringList{"www.", "本站", "www.", " 本站"} << QStringList{"www.", "本站"};
}

// Follows the phrases both ways: text in the file, loaded as GB18030 bytes, saved to a second
// file, and read there as text again. The last check loads that second file once more, so saving
// and loading must settle on the same list.
void DesktopTest::AdPhrasesKeptAsText() {
  QFETCH(QStringList, written);
  QFETCH(QStringList, read);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("karvolin.conf"));
  {
    QSettings raw(path, QSettings::IniFormat);
    raw.setValue(AdPhrasesKey, written);
  }
  // The bytes --ad-phrase gives the command line's run.
  std::vector<std::string> gbk;
  for (const QString& phrase : read) {
    // A phrase that cannot be converted becomes a text no row expects, so the failure appears as a
    // mismatch in the comparison.
    gbk.push_back(karvolin::Utf8ToGb18030(phrase.toStdString()).value_or("<no GB18030>"));
  }
  const karvolin::ProcessingOptions loaded = SettingsStore(path).LoadOptions();
  // Has to come before the loop: a failed QCOMPARE leaves the function, which keeps the index
  // inside both lists.
  QCOMPARE(loaded.adPhrases.size(), gbk.size());
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    QCOMPARE(QByteArray::fromStdString(loaded.adPhrases[i]).toHex(' '),
             QByteArray::fromStdString(gbk[i]).toHex(' '));
  }

  const QString again = dir.filePath(QStringLiteral("again.conf"));
  {
    SettingsStore store(again);
    store.SaveOptions(loaded);
  }
  QCOMPARE(QSettings(again, QSettings::IniFormat).value(AdPhrasesKey).toStringList(), read);
  QVERIFY(SettingsStore(again).LoadOptions().adPhrases == loaded.adPhrases);
}

// One running program --------------------------------------------------------------------------

namespace {

// Starts the second-start helper and returns its exit status (-1 when it did not end).
int RunSecondStart(const QString& socket, const QByteArrayList& files) {
  QStringList arguments{socket};
  // Hex digits carry the raw bytes through QProcess, whose arguments are QString: /tmp/ followed
  // by C2 DB and .htm is passed as 2f746d702fc2db2e68746d. The socket path goes first and
  // unencoded.
  for (const QByteArray& file : files) arguments << QString::fromLatin1(file.toHex());
  QProcess second;
  second.start(QStringLiteral(KARVOLIN_SECOND_START), arguments);
  if (!second.waitForStarted(karvolin::testing::EventWaitMs)) return -1;
  // The hand-over needs this process's event loop: wait while serving it.
  QElapsedTimer timer;
  timer.start();
  while (second.state() != QProcess::NotRunning &&
         timer.elapsed() < karvolin::testing::EventWaitMs) {
    // Short turns of 20 ms alternate between this process's events and the helper's end. Waiting
    // for the helper in one long call would leave its connection unanswered, and both sides would
    // stand still until the time limit.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    second.waitForFinished(20);
  }
  if (second.state() != QProcess::NotRunning) {
    // A helper that hangs is ended and waited for, so it cannot stay behind or keep the socket
    // busy for the next row.
    second.kill();
    second.waitForFinished();
    return -1;
  }
  // After a crash the exit code means nothing, so it is reported as -1 like the other failures.
  return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

}  // namespace

void DesktopTest::SecondStartHandsItsFilesOver_data() {
  QTest::addColumn<QByteArrayList>("files");
  QTest::newRow("two files, one with a Chinese name and a space")
      << QByteArrayList{"/tmp/a.htm", "/tmp/论坛 帖子.html"};
  QTest::newRow("a name that is no UTF-8 (GBK bytes)") << QByteArrayList{"/tmp/\xC2\xDB.htm"};
  // An empty list still has to raise the signal once, since that is how the running program learns
  // that it should come forward.
  QTest::newRow("no files: the running program only comes forward") << QByteArrayList{};
}

void DesktopTest::SecondStartHandsItsFilesOver() {
  QFETCH(QByteArrayList, files);
  QTemporaryDir dir;
  const QString socket = dir.filePath(QStringLiteral("karvolin.socket"));
  SingleInstance running(socket);
  QCOMPARE(running.Claim({}), SingleInstance::Role::Primary);
  // The spy must be watching before the helper starts, because the signal can already arrive while
  // RunSecondStart processes events.
  QSignalSpy arrived(&running, &SingleInstance::FilesArrived);

  QCOMPARE(RunSecondStart(socket, files), 0);
  // The helper may end before its files have been read here, so the signal is waited for rather
  // than expected at once.
  QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, karvolin::testing::EventWaitMs);
  QCOMPARE(arrived.at(0).at(0).value<QByteArrayList>(), files);
}

void DesktopTest::StartWithoutRunningProgramBecomesIt() {
  QTemporaryDir dir;
  // With nobody listening on the path the helper ends with 3, which keeps this case apart from 0
  // for files handed over and -1 for a helper that failed to run.
  QCOMPARE(RunSecondStart(dir.filePath(QStringLiteral("karvolin.socket")), {"/tmp/a.htm"}), 3);
}

void DesktopTest::SocketLeftByACrashIsTakenOver() {
  QTemporaryDir dir;
  const QString socket = dir.filePath(QStringLiteral("karvolin.socket"));
  {
    // A socket file that nobody listens on any more, as a killed program leaves it.
    QFile leftOver(socket);
    // An ordinary file is enough to play the leftover: connecting to it fails, and its name blocks
    // a new listener until it is cleared away.
    QVERIFY(leftOver.open(QIODevice::WriteOnly));
  }
  SingleInstance running(socket);
  QCOMPARE(running.Claim({}), SingleInstance::Role::Primary);
  QSignalSpy arrived(&running, &SingleInstance::FilesArrived);
  // Being told Primary is not enough; a real hand-over shows that the new owner listens on the
  // path it took over.
  QCOMPARE(RunSecondStart(socket, {"/tmp/b.txt"}), 0);
  QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, karvolin::testing::EventWaitMs);
  QCOMPARE(arrived.at(0).at(0).value<QByteArrayList>(), QByteArrayList{"/tmp/b.txt"});
}

// The check that the window tests rely on: it passes a laid-out window and names each fault
// of a window placed by fixed pixels.
void DesktopTest::LayoutCheckSeesBrokenWindows() {
  QWidget good;
  auto* goodBox = new QGroupBox(QStringLiteral("保存文件方式"), &good);
  auto* boxLayout = new QVBoxLayout(goodBox);
  // The button has no parent yet; adding it to the layout gives it to the group box, which in turn
  // belongs to the window on the stack.
  boxLayout->addWidget(new QRadioButton(QStringLiteral("合并处理，把多个文件合并成一个文件")));
  boxLayout->addWidget(new QRadioButton(QStringLiteral("批量处理，把多个文件分别保存")));
  (new QVBoxLayout(&good))->addWidget(goodBox);
  good.show();
  // A layout places its widgets when the window is shown, so the check has to wait until then to
  // see final positions.
  QVERIFY(QTest::qWaitForWindowExposed(&good, karvolin::testing::EventWaitMs));
  QCOMPARE(layoutcheck::Problems(&good), QStringList());

  QWidget bad;
  bad.setGeometry(100, 100, 260, 200);
  auto* box = new QGroupBox(QStringLiteral("保存文件方式"), &bad);
  // The messages expected below identify widgets by class and object name, so the names set here
  // are part of the expected text.
  box->setObjectName(QStringLiteral("Box"));
  box->setGeometry(8, 8, 249, 105);
  auto* first = new QRadioButton(QStringLiteral("合并处理，把多个文件合并成一个文件"), box);
  first->setObjectName(QStringLiteral("First"));
  first->setGeometry(8, 2, 100, 25);  // over the title, and too narrow for its caption
  auto* second = new QRadioButton(QStringLiteral("批"), box);
  second->setObjectName(QStringLiteral("Second"));
  // The first button covers y 2 to 27 and this one y 20 to 45 from the same left edge, so they
  // share a strip 7 pixels high. Its one-character caption keeps it from adding a width problem of
  // its own.
  second->setGeometry(8, 20, 80, 25);  // on top of the first
  bad.show();
  QVERIFY(QTest::qWaitForWindowExposed(&bad, karvolin::testing::EventWaitMs));
  // Joined into one text so that the order of the problems does not matter and a failure prints
  // the complete list.
  const QString problems = layoutcheck::Problems(&bad).join(QLatin1Char('\n'));
  QVERIFY2(problems.contains(QStringLiteral("First at 8,2 100x25 is cut off by QGroupBox Box")),
           qPrintable(problems));
  QVERIFY2(problems.contains(QStringLiteral("First \"合并处理")), qPrintable(problems));
  QVERIFY2(problems.contains(QStringLiteral("overlaps QRadioButton Second")), qPrintable(problems));
}

// Windows and captions -------------------------------------------------------------------------

void DesktopTest::UiFontIsTheDesktopsWithChineseBehind() {
  const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const QFont font = karvolin::DesktopUiFont();
  QCOMPARE(font.family(), system.family());
  QCOMPARE(font.pointSizeF(), system.pointSizeF());
  // The Chinese family stands in the list behind the desktop's own font, which still decides
  // family and size; Qt turns to it for characters the first font lacks.
  QVERIFY(font.families().contains(QStringLiteral("Noto Sans CJK SC")));
  QVERIFY(QFontMetrics(font).inFontUcs4(0x6587));  // 文

  QLabel label;
  label.setFont(font);
  const QSize block = karvolin::TextBlockSize(label, 10, 2);
  // Asks for room for ten full-width characters and two lines. The comparison is a lower bound, so
  // margins and line spacing may add to it.
  QVERIFY(block.width() >=
          QFontMetrics(font).horizontalAdvance(QStringLiteral("文文文文文文文文文文")));
  QVERIFY(block.height() >= 2 * QFontMetrics(font).height());
}

void DesktopTest::UnsavedTextQuestion_data() {
  QTest::addColumn<QMessageBox::StandardButton>("pressed");
  QTest::addColumn<karvolin::UnsavedAnswer>("answer");
  QTest::newRow("保存") << QMessageBox::Save << karvolin::UnsavedAnswer::Save;
  QTest::newRow("不保存") << QMessageBox::Discard << karvolin::UnsavedAnswer::Discard;
  QTest::newRow("取消") << QMessageBox::Cancel << karvolin::UnsavedAnswer::Cancel;
  // NoButton stands for a box closed without a choice. It has to count as Cancel, since treating
  // it as Discard would lose the text.
  QTest::newRow("box closed") << QMessageBox::NoButton << karvolin::UnsavedAnswer::Cancel;
}

void DesktopTest::UnsavedTextQuestion() {
  QFETCH(QMessageBox::StandardButton, pressed);
  QFETCH(karvolin::UnsavedAnswer, answer);
  FakeDialogs dialogs;
  // The answer is queued before the question is asked, because the fake replies at once instead of
  // waiting for a click.
  dialogs.messageAnswers << pressed;
  QWidget owner;
  QCOMPARE(karvolin::AskAboutUnsavedText(dialogs, &owner), answer);
  QCOMPARE(dialogs.messages.size(), std::size_t{1});
  QCOMPARE(dialogs.messages[0].parent, &owner);
  QCOMPARE(dialogs.messages[0].text, QStringLiteral("当前文本尚未保存，是否保存？"));
  QCOMPARE(dialogs.messages[0].buttons,
           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
}

// Supplies main with the application object the widgets need. The moc output is included after it
// because a class with Q_OBJECT defined in a .cpp file has no header through which it could be
// built separately.
QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
