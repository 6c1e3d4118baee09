// The six windows of the desktop program, driven as a user would: controls found by their
// names, commands triggered, dialogs answered by FakeDialogs. With KARVOLIN_SCREENSHOTS set
// to a folder, the tests also save a picture of each window in a typical state.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Paths.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/Run.h"
#include "processing/run/RunObserver.h"
#include "processing/storage/FileSystemPort.h"
#include "processing/storage/Naming.h"
#include "processing/storage/PosixFileSystem.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/FindReplaceDialogs.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"
#include "support/EventWait.h"
#include "support/FakeDialogs.h"
#include "support/LayoutCheck.h"
#include "support/ShellFixture.h"

using karvolin::Shell;
using karvolin::platform::DisplayFromGbk;
using karvolin::platform::GbkFromDisplay;
using karvolin::testing::U;
using karvolin::testing::WriteBytes;

namespace {

QByteArray Hex(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' ');
}

std::string ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

QString CorpusFolder() {
  return QStringLiteral(KARVOLIN_SHARED_DIR "/corpus/gbk-html");
}

// Saves a picture of Window when KARVOLIN_SCREENSHOTS names a folder.
void Snap(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("KARVOLIN_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  window->repaint();
  QVERIFY(window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

void Drop(QWidget* target, const QList<QUrl>& urls) {
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  QDragEnterEvent enter(QPoint(50, 40), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(50, 40), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  delete mime;
}

QList<QUrl> LocalUrls(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  return urls;
}

// A run's observer for computing what the windows should show.
class NullLog final : public karvolin::RunObserver {
 public:
  void Show() override {}
  void AddLine(std::string_view) override {}
  void SetProgressMax(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void StepProgress() override {}
};

}  // namespace

class WindowsTest : public QObject, protected karvolin::testing::ShellFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void StartUpDropWindow();
  void StartUpEditorMenus_data();
  void StartUpEditorMenus();
  void StartUpEditorWindow();
  void StartUpCustomProcessing_data();
  void StartUpCustomProcessing();
  void StartUpSettingsDetailsAbout();
  void ControlPlaces_data();
  void ControlPlaces();

  void TypicalJobEndToEnd();
  void DropCountersAndRounding_data();
  void DropCountersAndRounding();
  void DropListsReadableItemsAndNamesTheOthers();
  void DropSamePathTwiceAndLongPath();
  void FolderGivesItsTreeInNaturalOrder_data();
  void FolderGivesItsTreeInNaturalOrder();
  void FolderWithoutInputsIsTold_data();
  void FolderWithoutInputsIsTold();
  void UnreadableFolderIsNamed();
  void ListCommandsAndClear();
  void ShowHideAndExit();
  void DropWindowMenusAndMove();
  void TrayIcon();
  void WithoutTrayDropWindowStaysInView();

  void ReadListedFiles();
  void OpenAndSave();
  void Charsets();
  void FontDialogAndChineseFont();
  void EditCommandsAndShortcuts();
  void EveryCommandWhereverOffered_data();
  void EveryCommandWhereverOffered();
  void ShortcutsRunTheirCommandOnce_data();
  void ShortcutsRunTheirCommandOnce();

  void LockRules_data();
  void LockRules();
  void CustomProcessingStartAndClose();
  void SettingsSpinArrows();
  void AdPhraseList_data();
  void AdPhraseList();
  void EveryChoiceReachesTheShell_data();
  void EveryChoiceReachesTheShell();

  void FindNextFromSelection();
  void FindNextRepeatsThenWarns();
  void FindEnterStaysInTheDialog();
  void FindDialogsSeedFromSelection();
  void ReplaceAfterFindNext();
  void ReplaceAll_data();
  void ReplaceAll();

  void BatchRunListsSavedFiles();
  void StartButtonRunsWithTheChosenOptions_data();
  void StartButtonRunsWithTheChosenOptions();
  void EveryStartRunsTheSame_data();
  void EveryStartRunsTheSame();
  void NamesThatAreNoUtf8AreFilesLikeAnyOther();
  void UnsavedTextIsAskedAbout_data();
  void UnsavedTextIsAskedAbout();
  void SettingsKeptBetweenStarts();

  void LogSink();
  void RunFailureShownInMessageBox();
};

void WindowsTest::initTestCase() {
  PrepareApplication();
}

void WindowsTest::init() {
  // With a tray icon, except in WithoutTrayDropWindowStaysInView.
  StartShell();
  MakeTempFolder();
}

void WindowsTest::cleanup() {
  StopShell();
}

// Start-up ------------------------------------------------------------------------------------

void WindowsTest::StartUpDropWindow() {
  karvolin::DropWindow* form = shell_->dropWindow;
  QCOMPARE(form->objectName(), QString("dropWindow"));
  QVERIFY(form->isVisible());
  QCOMPARE(form->windowTitle(), QString("KVL"));
  // The body repeats the short name, which the small window's title bar may not show.
  QCOMPARE(form->titleLabel->text(), QString("KVL"));
  QCOMPARE(layoutcheck::Problems(form), QStringList());
  QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(form->acceptDrops());
  // Placed by the screen-width rule: screen width + 830 - 1024, top 110.
  const int width = QGuiApplication::primaryScreen()->geometry().width();
  QCOMPARE(form->pos(), QPoint(width + 830 - 1024, 110));
  // The desktop's UI font, not one of its own.
  QVERIFY(!form->testAttribute(Qt::WA_SetFont));

  auto* group = form->findChild<QGroupBox*>("dropArea");
  QVERIFY(group);
  QCOMPARE(group->title(), U(u"请把文件拖入"));
  auto* label1 = group->findChild<QLabel*>("fileCountLabel");
  auto* label2 = group->findChild<QLabel*>("sizeLabel");
  QVERIFY(label1 && label2);
  QCOMPARE(label1->text(), U(u"共 0 个文件"));
  QCOMPARE(label2->text(), U(u"共 0 KB"));
  QVERIFY(label2->mapTo(form, QPoint()).y() > label1->mapTo(form, QPoint()).y());

  auto* menu = form->findChild<QMenu*>("trayMenu");
  QVERIFY(menu);
  const QList<QAction*> items = menu->actions();
  const char* names[] = {"showHideAction",  "openEditorAction", "addFilesAction",
                         "addFolderAction", "showListAction",   "clearListAction",
                         "settingsAction",  "aboutAction",      "exitAction"};
  const char16_t* captions[] = {u"显示/隐藏窗口(&S)", u"打开处理窗口(&O)", u"添加文件(&D)…",
                                u"添加文件夹(&F)…",   u"显示文件列表(&L)", u"清除文件列表(&C)",
                                u"处理设置(&I)",      u"关于(&A)",         u"退出(&X)"};
  QCOMPARE(items.size(), 9);
  for (int i = 0; i < 9; ++i) {
    QCOMPARE(items[i]->objectName(), QString(names[i]));
    QCOMPARE(items[i]->text(), U(captions[i]));
    QVERIFY(items[i]->shortcut().isEmpty());
    QVERIFY(!items[i]->isSeparator());
  }
  // The tray icon: its tip, the seven-item menu on the right button, the program's icon.
  QSystemTrayIcon* tray = form->TrayIcon();
  QVERIFY(tray != nullptr);
  QVERIFY(tray->isVisible());
  QCOMPARE(tray->toolTip(), U(u"显示/隐藏 Karvolin 拖放窗口"));
  QCOMPARE(tray->contextMenu(), menu);
  QVERIFY(!tray->icon().isNull());
  for (QWidget* other :
       {static_cast<QWidget*>(shell_->editorWindow), static_cast<QWidget*>(shell_->settingsDialog),
        static_cast<QWidget*>(shell_->aboutDialog),
        static_cast<QWidget*>(shell_->customProcessingDialog),
        static_cast<QWidget*>(shell_->detailsWindow)}) {
    QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
  }
}

struct MenuRow {
  const char* menu;  // "bar", "popup" or "tool"
  const char* name;
  const char16_t* caption;  // the hint for a tool button
  const char* shortcut;
};

const MenuRow MenuRows[] = {
    {"bar", "readListAction", u"读取列表文件(&W)", ""},
    {"bar", "addFilesAction", u"添加文件(&D)…", ""},
    {"bar", "addFolderAction", u"添加文件夹(&F)…", ""},
    {"bar", "showListAction", u"显示当前列表(&T)", ""},
    {"bar", "clearListAction", u"清除当前列表(&C)", ""},
    {"bar", "openAction", u"打开文件(&O)", ""},
    {"bar", "saveAction", u"保存文件(&S)", "Ctrl+S"},
    {"bar", "closeWindowAction", u"关闭窗口(&Q)", "Ctrl+Q"},
    {"bar", "exitAction", u"退出程序(&X)", ""},
    {"bar", "undoAction", u"撤销(&U)", "Ctrl+Z"},
    {"bar", "redoAction", u"重做(&Y)", "Ctrl+Shift+Z"},
    {"bar", "clearUndoAction", u"更新(&R) ", "Ctrl+N"},
    {"bar", "cutAction", u"剪切(&T)", "Ctrl+X"},
    {"bar", "copyAction", u"复制(&C)", "Ctrl+C"},
    {"bar", "pasteAction", u"粘贴(&P) ", "Ctrl+V"},
    {"bar", "selectAllAction", u"全选(&A)", "Ctrl+A"},
    {"bar", "findAction", u"查找(&F)", "Ctrl+F"},
    {"bar", "replaceAction", u"替换(&H)", "Ctrl+H"},
    {"bar", "findNextAction", u"搜索下一个(&N)", "F3"},
    {"bar", "quickRunAction", u"快速处理(&Q)", ""},
    {"bar", "customRunAction", u"定制处理(&B)", ""},
    {"bar", "fontAction", u"字体设置(&E)", ""},
    {"bar", "settingsAction", u"处理设置(&I)", ""},
    {"bar", "helpAction", u"使用帮助(&H)", "F1"},
    {"bar", "aboutAction", u"关于(&A)", ""},
    {"popup", "contextQuickRunAction", u"快速处理(&Q)", ""},
    {"popup", "contextCustomRunAction", u"定制处理(&B)", ""},
    {"popup", "contextFindAction", u"查找(&F)", "Ctrl+F"},
    {"popup", "contextReplaceAction", u"替换(&H)", "Ctrl+H"},
    {"popup", "contextFindNextAction", u"搜索下一个(&N)", "F3"},
    {"popup", "contextUndoAction", u"撤销(&U)", "Ctrl+Z"},
    {"popup", "contextRedoAction", u"重做(&Y)", "Ctrl+Shift+Z"},
    {"popup", "contextClearUndoAction", u"更新(&R) ", "Ctrl+R"},
    {"popup", "contextCutAction", u"剪切(&T)", "Ctrl+X"},
    {"popup", "contextCopyAction", u"复制(&C)", "Ctrl+C"},
    {"popup", "contextPasteAction", u"粘贴(&P) ", "Ctrl+V"},
    {"popup", "contextSelectAllAction", u"全选(&A)", "Ctrl+A"},
    {"tool", "openTool", u"打开文件", ""},
    {"tool", "saveTool", u"保存当前文件", ""},
    {"tool", "quickRunTool", u"快速处理（将按定制处理的要求处理文章）", ""},
    {"tool", "customRunTool", u"定制处理", ""},
    {"tool", "fontTool", u"显示字体设置", ""},
    {"tool", "settingsTool", u"处理及文件设置", ""},
    {"tool", "undoTool", u"撤销", ""},
    {"tool", "redoTool", u"重做", ""},
    {"tool", "clearUndoTool", u"更新", ""},
    {"tool", "aboutTool", u"关于", ""},
};

void WindowsTest::StartUpEditorMenus_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(MenuRows)); ++i) {
    QTest::newRow(MenuRows[i].name) << i;
  }
}

void WindowsTest::StartUpEditorMenus() {
  QFETCH(int, row);
  const MenuRow& r = MenuRows[row];
  karvolin::EditorWindow* form = shell_->editorWindow;
  auto* action = form->findChild<QAction*>(r.name);
  QVERIFY(action);
  if (std::string_view(r.menu) == "tool") {
    QCOMPARE(action->toolTip(), U(r.caption));
    QVERIFY(form->toolBar->actions().contains(action));
    QCOMPARE(form->toolBar->widgetForAction(action)->objectName(), QString(r.name));
  } else {
    QCOMPARE(action->text(), U(r.caption));
    QCOMPARE(action->shortcut(), QKeySequence(QString(r.shortcut)));
    if (std::string_view(r.menu) == "popup") {
      QVERIFY(form->contextMenu->actions().contains(action));
    } else {
      QVERIFY(!form->contextMenu->actions().contains(action));
    }
  }
}

void WindowsTest::StartUpEditorWindow() {
  karvolin::EditorWindow* form = shell_->editorWindow;
  QCOMPARE(form->objectName(), QString("editorWindow"));
  QCOMPARE(form->windowTitle(), U(u"未命名[*] - Karvolin - Tessaril v 0.78.0510"));
  QCOMPARE(Hex(form->Text()), Hex("\xA1\xA1"));  // one line holding 　
  QCOMPARE(form->editor->font().family(), U(u"宋体"));
  QCOMPARE(form->editor->font().pixelSize(), 16);
  QVERIFY(form->editor->font().fixedPitch());
  QCOMPARE(form->helpHintLabel->text(), U(u"查看帮助请按 F1"));
  QCOMPARE(form->statusLabel->text(), QString());
  QVERIFY(form->helpHintLabel->minimumWidth() >= form->helpHintLabel->sizeHint().width());
  // The menu bar's five menus with their accelerators.
  QStringList titles;
  for (QAction* menu : form->menuBar()->actions()) titles << menu->text();
  QCOMPARE(titles, (QStringList{U(u"文件(&F)"), U(u"编辑(&E)"), U(u"搜索(&S)"), U(u"处理(&P)"),
                                U(u"帮助(&H)")}));
  // The open dialog's five filters, the first selected.
  QCOMPARE(karvolin::EditorWindow::OpenFilters().size(), 5);
  QVERIFY(karvolin::EditorWindow::OpenFilters()[0].startsWith(
      U(u"支持的文件(*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*)")));
  QVERIFY(karvolin::EditorWindow::OpenFilters()[0].endsWith(
      QStringLiteral("(*.txt *.htm *.html *.php *.cgi *.asp view*)")));
  QVERIFY(karvolin::EditorWindow::OpenFilters()[1].startsWith(U(u"文本文件(*.txt)")));
  QCOMPARE(karvolin::EditorWindow::SaveFilters(), QStringList{U(u"文本文件 (*.txt)")});
  // Alt and a letter reach one menu of the bar, and one item within each menu.
  QSet<int> barKeys;
  for (QAction* menu : form->menuBar()->actions()) {
    const int key = QKeySequence::mnemonic(menu->text())[0].toCombined();
    QVERIFY2(!barKeys.contains(key), qPrintable(menu->text()));
    barKeys.insert(key);
    QSet<int> itemKeys;
    for (QAction* item : menu->menu()->actions()) {
      if (item->isSeparator() || QKeySequence::mnemonic(item->text()).isEmpty()) continue;
      const int itemKey = QKeySequence::mnemonic(item->text())[0].toCombined();
      QVERIFY2(!itemKeys.contains(itemKey), qPrintable(item->text()));
      itemKeys.insert(itemKey);
    }
  }
}

struct CheckRow {
  const char* name;
  const char16_t* caption;
  int row;  // in the group's grid: the main-content box across the first row, then four rows
            // of two columns, and the long-text choices in a third column: chapter headings
            // beside the page title, paragraph repair beside smart paragraphs, ad lines beside
            // the useless information
  int column;
  bool checked;
  bool enabled;
  int columnSpan = 1;
};

const CheckRow CheckRows[] = {
    {"mainContentBox", u"只提取正文", 0, 0, false, true, 2},
    {"deleteLineSpacesBox", u"删除行首空格", 1, 0, true, false},
    {"indentBox", u"行首增加空格", 1, 1, true, true},
    {"blankLineBox", u"增加段间距", 2, 0, false, true},
    {"keepTitleBox", u"保留网页标题", 2, 1, false, true},
    {"findChaptersBox", u"识别章节标题", 2, 2, false, true},
    {"deleteLinksBox", u"删除链接内容", 3, 0, true, true},
    {"smartParagraphsBox", u"智能分段", 3, 1, true, true},
    {"repairParagraphsBox", u"按行宽修复段落", 3, 2, false, true},
    {"deleteUselessBox", u"删除无用信息", 4, 0, true, true},
    {"deleteAllSpacesBox", u"删除全部空格", 4, 1, false, true},
    {"deleteAdLinesBox", u"删除广告行", 4, 2, false, true},
};

// The tip of both windows' "只提取正文" boxes.
const char16_t MainContentTip[] =
    u"只保留网页的正文或论坛帖子的全部楼层，去掉导航、侧栏、推荐链接、评论框和页脚；"
    u"找不到正文的网页照常转换全文。";

// The tip of the "按行宽修复段落" box.
const char16_t RepairParagraphsTip[] =
    u"按文本自身的固定行宽把被折断的行接回段落（适合从电子书网站保存的小说），"
    u"代替智能分段；没有固定行宽的文本保持原样。";

// The tips of the "删除广告行" and "识别章节标题" boxes.
const char16_t DeleteAdLinesTip[] =
    u"删除小说网站插入正文的广告行（如“本章未完，请点击下一页继续阅读”、网址），"
    u"以及含有“处理设置”中自定义词语的行；其他内容不会被删除。";
const char16_t FindChaptersTip[] =
    u"识别“第一章”“第一回”“序章”“番外”“Chapter 1”等章节标题：标题单独成行、不缩进，"
    u"前面空一行；处理明细列出章节。";

void WindowsTest::StartUpCustomProcessing_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(CheckRows)); ++i) {
    QTest::newRow(CheckRows[i].name) << i;
  }
}

void WindowsTest::StartUpCustomProcessing() {
  QFETCH(int, row);
  const CheckRow& r = CheckRows[row];
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  QCOMPARE(form->windowTitle(), U(u"高级定制处理"));
  auto* box = form->flagsGroup->findChild<QCheckBox*>(r.name);
  QVERIFY(box);
  QCOMPARE(box->text(), U(r.caption));
  auto* grid = qobject_cast<QGridLayout*>(form->flagsGroup->layout());
  QVERIFY(grid);
  int gridRow = -1;
  int gridColumn = -1;
  int rowSpan = 0;
  int columnSpan = 0;
  grid->getItemPosition(grid->indexOf(box), &gridRow, &gridColumn, &rowSpan, &columnSpan);
  QCOMPARE(gridRow, r.row);
  QCOMPARE(gridColumn, r.column);
  QCOMPARE(rowSpan, 1);
  QCOMPARE(columnSpan, r.columnSpan);
  QCOMPARE(box->isChecked(), r.checked);
  QCOMPARE(box->isEnabled(), r.enabled);
  QVERIFY(form->findChild<QRadioButton*>("mergeButton")->isChecked());
  QVERIFY(form->findChild<QRadioButton*>("nameFromLineButton")->isChecked());
  QCOMPARE(form->findChild<QRadioButton*>("batchButton")->text(),
           U(u"批量处理，把多个文件分别保存"));
  QCOMPARE(form->startButton->text(), U(u"开始"));
  QCOMPARE(form->closeButton->text(), U(u"关闭"));
  QCOMPARE(form->mainContentBox->toolTip(), U(MainContentTip));
  QCOMPARE(form->repairParagraphsBox->toolTip(), U(RepairParagraphsTip));
  QCOMPARE(form->deleteAdLinesBox->toolTip(), U(DeleteAdLinesTip));
  QCOMPARE(form->findChaptersBox->toolTip(), U(FindChaptersTip));
  // The defaults give the run "[DelLnSP][Link]", merge mode, the first-line rule, the whole
  // page, smart paragraphs, every line and no chapter headings.
  const karvolin::ProcessingOptions options = shell_->Options();
  QCOMPARE(karvolin::OptionTokens(options.flags), std::string("[DelLnSP][Link]"));
  QVERIFY(!options.mainContent);
  QVERIFY(!options.repairParagraphs);
  QVERIFY(!options.deleteAdLines);
  QVERIFY(!options.findChapters);
  QVERIFY(options.adPhrases.empty());
  QVERIFY(options.mode == karvolin::OutputMode::Merge);
  QVERIFY(options.naming == karvolin::NamingRule::FirstLine);
  QCOMPARE(options.minParagraphBytes, 40);
}

void WindowsTest::StartUpSettingsDetailsAbout() {
  karvolin::SettingsDialog* set = shell_->settingsDialog;
  QCOMPARE(set->windowTitle(), U(u"处理设置"));
  QCOMPARE(set->marksGroup->title(), U(u"智能分段设置"));
  QCOMPARE(set->marksLabel->text(), U(u"行尾字符："));
  QCOMPARE(set->wideMarkList->count(), 13);
  QCOMPARE(set->narrowMarkList->count(), 13);
  // The marks come back as the bytes the settings hold: 。 is A1 A3, ＊ A3 AA.
  QCOMPARE(Hex(GbkFromDisplay(set->wideMarkList->item(0)->text())), Hex("\xA1\xA3"));
  QCOMPARE(Hex(GbkFromDisplay(set->wideMarkList->item(12)->text())), Hex("\xA3\xAA"));
  QCOMPARE(set->narrowMarkList->item(0)->text(), QString("."));
  QCOMPARE(set->narrowMarkList->item(12)->text(), QString(">"));
  set->show();
  // Rows as high as their text: the marks' glyphs are not cut.
  const int rowHeight = set->wideMarkList->visualItemRect(set->wideMarkList->item(1)).height();
  QVERIFY(rowHeight >= set->wideMarkList->fontMetrics().height());
  QCOMPARE(set->narrowMarkList->visualItemRect(set->narrowMarkList->item(1)).top(),
           set->narrowMarkList->visualItemRect(set->narrowMarkList->item(0)).bottom() + 1);
  set->hide();
  QCOMPARE(set->minLengthField->text(), QString("40"));
  QVERIFY(set->minLengthField->isReadOnly());
  QCOMPARE(set->minLengthLabel->text(), U(u"分段的最小字数："));
  QCOMPARE(set->minLengthArrows->property("minimum").toInt(), 20);
  QCOMPARE(set->minLengthArrows->property("maximum").toInt(), 100);
  QCOMPARE(set->minLengthArrows->property("increment").toInt(), 5);
  QCOMPARE(set->minLengthArrows->property("position").toInt(), 40);
  QCOMPARE(set->closeButton->text(), U(u"关闭"));
  QCOMPARE(set->restoreDefaultsButton->text(), U(u"恢复默认设置"));
  QCOMPARE(set->mainContentBox->text(), U(u"只提取正文"));
  QCOMPARE(set->mainContentBox->toolTip(), U(MainContentTip));
  QVERIFY(!set->mainContentBox->isChecked());
  QVERIFY(set->mainContentBox->isEnabled());
  // No ad phrases of the user's yet; nothing to add or remove.
  QCOMPARE(set->adPhrasesGroup->title(), U(u"广告行词语"));
  QCOMPARE(set->adPhrasesList->objectName(), QString("adPhrasesList"));
  QCOMPARE(set->adPhrasesList->count(), 0);
  QVERIFY(set->adPhraseField->text().isEmpty());
  QCOMPARE(set->addAdPhraseButton->text(), U(u"添加"));
  QCOMPARE(set->removeAdPhraseButton->text(), U(u"删除"));
  QVERIFY(!set->addAdPhraseButton->isEnabled());
  QVERIFY(!set->removeAdPhraseButton->isEnabled());
  // 繁简转换 lists every conversion by its caption, 引号样式 the three styles; neither changes
  // anything at first.
  QCOMPARE(set->scriptConversionBox->count(), static_cast<int>(karvolin::ScriptConversions.size()));
  for (int i = 0; i < set->scriptConversionBox->count(); ++i) {
    const karvolin::ScriptConversion conversion =
        karvolin::ScriptConversions[static_cast<std::size_t>(i)];
    QCOMPARE(set->scriptConversionBox->itemText(i),
             DisplayFromGbk(karvolin::ScriptConversionCaption(conversion)));
  }
  QCOMPARE(set->scriptConversionBox->itemText(2), U(u"繁体 → 简体（t2s）"));
  QCOMPARE(set->scriptConversionBox->currentIndex(), 0);
  QVERIFY(set->Conversion() == karvolin::ScriptConversion::None);
  QCOMPARE(set->quotesBox->count(), 3);
  QCOMPARE(set->quotesBox->itemText(0), U(u"不改变"));
  QCOMPARE(set->quotesBox->itemText(1), U(u"直角引号「」『』"));
  QCOMPARE(set->quotesBox->itemText(2), U(u"弯引号“”‘’"));
  QVERIFY(set->Quotes() == karvolin::QuoteStyle::Unchanged);
  // Each access key of the window reaches one control: the two boxes through their labels.
  QSet<int> settingsKeys;
  QHash<QString, QWidget*> buddies;
  for (QLabel* label : set->findChildren<QLabel*>()) {
    if (QKeySequence::mnemonic(label->text()).isEmpty()) continue;
    const int key = QKeySequence::mnemonic(label->text())[0].toCombined();
    QVERIFY2(!settingsKeys.contains(key), qPrintable(label->text()));
    settingsKeys.insert(key);
    buddies.insert(label->text(), label->buddy());
  }
  for (QAbstractButton* button : set->findChildren<QAbstractButton*>()) {
    if (QKeySequence::mnemonic(button->text()).isEmpty()) continue;
    const int key = QKeySequence::mnemonic(button->text())[0].toCombined();
    QVERIFY2(!settingsKeys.contains(key), qPrintable(button->text()));
    settingsKeys.insert(key);
  }
  QCOMPARE(buddies.value(U(u"繁简转换(&J)")), static_cast<QWidget*>(set->scriptConversionBox));
  QCOMPARE(buddies.value(U(u"引号样式(&Y)")), static_cast<QWidget*>(set->quotesBox));

  // The details window is a normal window of the editor's: above the editor, never above the
  // dialogs a command opens.
  karvolin::DetailsWindow* details = shell_->detailsWindow;
  QCOMPARE(details->windowTitle(), U(u"处理明细"));
  QVERIFY(!(details->windowFlags() & Qt::WindowStaysOnTopHint));
  QVERIFY(details->isWindow());
  QCOMPARE(details->parentWidget(), static_cast<QWidget*>(shell_->editorWindow));
  shell_->editorWindow->show();
  details->Show();
  QVERIFY(details->windowHandle() != nullptr);
  QCOMPARE(details->windowHandle()->transientParent(), shell_->editorWindow->windowHandle());
  details->hide();
  shell_->editorWindow->hide();
  QVERIFY(details->logView->isReadOnly());
  QCOMPARE(details->LogText(), std::string());
  QCOMPARE(details->progressBar->minimum(), 0);
  QCOMPARE(details->progressBar->maximum(), 100);
  QCOMPARE(details->progressBar->value(), 0);
  QCOMPARE(details->clearButton->text(), U(u"清除"));
  QCOMPARE(details->closeButton->text(), U(u"关闭"));

  karvolin::AboutDialog* about = shell_->aboutDialog;
  QCOMPARE(about->windowTitle(), U(u"关于"));
  QCOMPARE(about->versionLabel->text(), U(u"版本：0.78.0510"));
  QCOMPARE(about->okButton->text(), U(u"确定"));
  QVERIFY(about->noticeView->isReadOnly());
  QVERIFY(!about->noticeView->toPlainText().isEmpty());
}

// The controls of each window in reading order: each lies after the one before it (below it,
// to its right on the same line, or inside it), wherever the layouts and the font put them.
struct PlaceRow {
  const char* window;
  const char* name;         // empty: the window itself
  const char16_t* caption;  // text or title; nullptr when it has none to check
};

const PlaceRow PlaceRows[] = {
    {"customProcessingDialog", "", u"高级定制处理"},
    {"customProcessingDialog", "outputModeGroup", u"保存文件方式"},
    {"customProcessingDialog", "mergeButton", u"合并处理，把多个文件合并成一个文件"},
    {"customProcessingDialog", "batchButton", u"批量处理，把多个文件分别保存"},
    {"customProcessingDialog", "epubBox", u"保存为电子书（EPUB）(&E)"},
    {"customProcessingDialog", "editButton", u"处理编辑窗口下的文本"},
    {"customProcessingDialog", "namingRuleGroup", u"保存文件命名规则"},
    {"customProcessingDialog", "nameFromFileButton", u"原文件名，扩展名改为.TXT"},
    {"customProcessingDialog", "nameFromTitleButton", u"用标题作为文件名"},
    {"customProcessingDialog", "nameFromLineButton", u"用文章第一行作为文件名"},
    {"customProcessingDialog", "flagsGroup", u"处理内容"},
    {"customProcessingDialog", "mainContentBox", u"只提取正文"},
    {"customProcessingDialog", "findChaptersBox", u"识别章节标题"},
    {"customProcessingDialog", "repairParagraphsBox", u"按行宽修复段落"},
    {"customProcessingDialog", "deleteAdLinesBox", u"删除广告行"},
    {"customProcessingDialog", "outputFolderLabel", u"结果保存在：原文件旁"},
    {"customProcessingDialog", "saveToFolderButton", u"保存到文件夹(&O)…"},
    {"customProcessingDialog", "besideInputsButton", u"原文件旁(&B)"},
    {"customProcessingDialog", "startButton", u"开始"},
    {"customProcessingDialog", "closeButton", u"关闭"},
    {"settingsDialog", "marksGroup", u"智能分段设置"},
    {"settingsDialog", "marksLabel", u"行尾字符："},
    {"settingsDialog", "wideMarkList", nullptr},
    {"settingsDialog", "narrowMarkList", nullptr},
    {"settingsDialog", "minLengthField", u"40"},
    {"settingsDialog", "minLengthArrows", nullptr},
    {"settingsDialog", "adPhrasesGroup", u"广告行词语"},
    {"settingsDialog", "adPhraseField", nullptr},
    {"settingsDialog", "addAdPhraseButton", u"添加"},
    {"settingsDialog", "adPhrasesList", nullptr},
    {"settingsDialog", "removeAdPhraseButton", u"删除"},
    {"settingsDialog", "mainContentBox", u"只提取正文"},
    {"settingsDialog", "closeButton", u"关闭"},
    {"detailsWindow", "", u"处理明细"},
    {"detailsWindow", "logView", nullptr},
    {"detailsWindow", "progressBar", nullptr},
    {"detailsWindow", "clearButton", u"清除"},
    {"detailsWindow", "closeButton", u"关闭"},
    {"aboutDialog", "", u"关于"},
    {"aboutDialog", "emblem", nullptr},
    {"aboutDialog", "nameLabel", nullptr},
    {"aboutDialog", "versionLabel", u"版本：0.78.0510"},
    {"aboutDialog", "distributionLabel", nullptr},
    {"aboutDialog", "authorLabel", nullptr},
    {"aboutDialog", "contactLabel", nullptr},
    {"aboutDialog", "noticeView", nullptr},
    {"aboutDialog", "okButton", u"确定"},
};

void WindowsTest::ControlPlaces_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(PlaceRows)); ++i) {
    QTest::newRow(qPrintable(QString("%1.%2").arg(PlaceRows[i].window, PlaceRows[i].name))) << i;
  }
}

void WindowsTest::ControlPlaces() {
  QFETCH(int, row);
  const PlaceRow& r = PlaceRows[row];
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == r.window) window = w;
  }
  QVERIFY(window != nullptr);
  QWidget* control = *r.name == '\0' ? window : window->findChild<QWidget*>(r.name);
  QVERIFY(control != nullptr);
  if (control == window) {
    QCOMPARE(window->windowTitle(), U(r.caption));
    QVERIFY(!window->isVisible());
    return;
  }
  if (r.caption != nullptr) {
    const QVariant text = control->property("text").isValid() ? control->property("text")
                                                              : control->property("title");
    QCOMPARE(text.toString(), U(r.caption));
  }
  const PlaceRow& before = PlaceRows[row - 1];
  if (*before.name == '\0' || std::string_view(before.window) != r.window) return;
  QWidget* previous = window->findChild<QWidget*>(before.name);
  QVERIFY(previous != nullptr);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window, karvolin::testing::EventWaitMs));
  const QRect here(control->mapTo(window, QPoint()), control->size());
  const QRect there(previous->mapTo(window, QPoint()), previous->size());
  window->hide();
  const bool inside = there.contains(here);
  const bool below = here.top() > there.bottom();
  const bool sameLineRight =
      here.top() <= there.bottom() && here.bottom() >= there.top() && here.left() > there.right();
  QVERIFY2(inside || below || sameLineRight,
           qPrintable(QStringLiteral("%1 at %2,%3 does not follow %4 at %5,%6")
                          .arg(r.name)
                          .arg(here.x())
                          .arg(here.y())
                          .arg(before.name)
                          .arg(there.x())
                          .arg(there.y())));
}

// The road of a typical job -------------------------------------------------------------------

void WindowsTest::TypicalJobEndToEnd() {
  const QString folder = CorpusFolder();
  const QStringList pages = {
      folder + "/amumu-dev-cx-extractor__demo_Perl_html__itpinglun-sun-oracle.html",
      folder + "/chardet__tests_GB2312__mozilla_bug171813_text.html",
      folder + "/jhy-jsoup__src_test_resources_htmltests_baidu-cn-home.html",
  };
  for (const QString& page : pages) {
    if (!QFileInfo::exists(page)) QSKIP("corpus not found beside the project");
  }
  karvolin::DropWindow* drop = shell_->dropWindow;
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::DetailsWindow* details = shell_->detailsWindow;

  // 1. Three pages dropped: 98 + 8 + 32 whole records, 138 / 8 = 17.25 KB, shown as 17.
  Drop(drop, LocalUrls(pages));
  QCOMPARE(shell_->state.FileCount(), 3);
  QCOMPARE(shell_->state.TotalRecords(), 138);
  QCOMPARE(drop->fileCountLabel->text(), U(u"共 3 个文件"));
  QCOMPARE(drop->sizeLabel->text(), U(u"共 17 KB"));
  QVERIFY(dialogs_->messages.empty());
  Snap(drop, "dropWindow");

  // 2. A double-click opens the editor, hides the drop window and lists the files.
  QTest::mouseDClick(drop->fileCountLabel, Qt::LeftButton);
  QVERIFY(editor->isVisible());
  QVERIFY(!drop->isVisible());
  const std::string summary = details->LogText();
  QVERIFY(summary.starts_with(GbkFromDisplay(U(u"本次处理文件共有：3 个，共计 17 KB\r\n"))));
  QVERIFY(summary.ends_with(GbkFromDisplay(pages[2]) + "\r\n"));
  QVERIFY(!details->isVisible());

  // 3. Quick processing from the menu puts the merged text into the editor.
  karvolin::SharedState expectedState;
  for (const QString& page : pages) expectedState.AddFile(GbkFromDisplay(page), 0);
  NullLog nullLog;
  karvolin::RunInput expectedInput;
  expectedInput.files = expectedState.FileList().Lines();
  expectedInput.totalKb = expectedState.TotalKb();
  const karvolin::RunResult outcome =
      karvolin::RunConversion(expectedInput, karvolin::ProcessingOptions{}, nullLog, *files_);
  QVERIFY(outcome.completed);
  QVERIFY(outcome.text.has_value());
  const std::string& expected = *outcome.text;
  editor->Command("quickRunAction")->trigger();
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(editor->Text().size(), expected.size());
  QVERIFY(editor->Text() == expected);
  QCOMPARE(editor->statusLabel->text(),
           DisplayFromGbk(karvolin::RunStatusText(outcome.statistics)));
  QVERIFY(editor->statusLabel->text().startsWith(U(u"转换后文件：")));
  QVERIFY(details->isVisible());
  const std::string log = details->LogText();
  QVERIFY(log.find(GbkFromDisplay(U(u"-------- 全部处理结束 --------"))) != std::string::npos);
  QVERIFY(log.find(GbkFromDisplay(U(u"文件处理统计信息：（共计 3 个文件）"))) != std::string::npos);
  QCOMPARE(details->progressBar->value(), 0);
  Snap(editor, "editorWindow");
  Snap(details, "detailsWindow");

  // 4. Save proposes the name of the first line, in the folder of the first page.
  const QString target = TempPath("result.txt");
  dialogs_->saveAnswers << target;
  editor->Command("saveAction")->trigger();
  QCOMPARE(dialogs_->saveProposals.size(), 1);
  const std::string proposed = karvolin::OutputName(
      shell_->Options().naming, {"", "", karvolin::FirstLineOf(expected),
                                 karvolin::FolderPart(GbkFromDisplay(pages[0])), 0, false});
  QCOMPARE(dialogs_->saveProposals[0], QString::fromUtf8(*karvolin::Gb18030ToUtf8(proposed)));
  QVERIFY(dialogs_->saveProposals[0].startsWith(folder + "/"));
  QVERIFY(dialogs_->saveProposals[0].endsWith(".txt"));
  QVERIFY(ReadBytes(target) == editor->Text());

  // 5. Hiding the editor clears the list, the editor and the log and brings back the drop
  //    window.
  editor->Command("closeWindowAction")->trigger();
  QVERIFY(!editor->isVisible());
  QVERIFY(drop->isVisible());
  QCOMPARE(shell_->state.FileCount(), 0);
  QCOMPARE(shell_->state.FileList().Count(), std::size_t{0});
  QCOMPARE(shell_->state.TotalKb(), 0);
  QCOMPARE(editor->Text(), std::string());
  QCOMPARE(details->LogText(), std::string());
  QCOMPARE(drop->fileCountLabel->text(), U(u"共 0 个文件"));
  QCOMPARE(drop->sizeLabel->text(), U(u"共 0 KB"));

  // The other windows in a typical state, for the pictures.
  editor->Command("settingsAction")->trigger();
  Snap(shell_->settingsDialog, "settingsDialog");
  editor->Command("aboutAction")->trigger();
  Snap(shell_->aboutDialog, "aboutDialog");
  editor->Command("customRunAction")->trigger();
  Snap(shell_->customProcessingDialog, "customProcessingDialog");
}

// Drops ---------------------------------------------------------------------------------------

struct DropRow {
  const char* name;
  std::vector<int> sizes;
  std::int32_t records;
  std::int32_t kb;
};

const DropRow DropRows[] = {
    {"three files of 1000 bytes: 21 records, 2.625 KB", {1000, 1000, 1000}, 21, 3},
    {"20 records: 2.5 KB rounds to even 2", {2560}, 20, 2},
    {"12 records: 1.5 KB rounds to 2", {1536}, 12, 2},
    {"4 records: 0.5 KB rounds to even 0", {512}, 4, 0},
    {"127 bytes add no record", {127, 127}, 0, 0},
    {"empty file", {0}, 0, 0},
};

void WindowsTest::DropCountersAndRounding_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(DropRows)); ++i) {
    QTest::newRow(DropRows[i].name) << i;
  }
}

void WindowsTest::DropCountersAndRounding() {
  QFETCH(int, row);
  const DropRow& r = DropRows[row];
  QStringList paths;
  for (std::size_t i = 0; i < r.sizes.size(); ++i) {
    paths << MakeFile(QString("f%1.txt").arg(i),
                      std::string(static_cast<std::size_t>(r.sizes[i]), 'x'));
  }
  Drop(shell_->dropWindow, LocalUrls(paths));
  const auto count = static_cast<std::int32_t>(r.sizes.size());
  QCOMPARE(shell_->state.FileCount(), count);
  QCOMPARE(shell_->state.FileList().Count(), r.sizes.size());
  QCOMPARE(shell_->state.TotalRecords(), r.records);
  QCOMPARE(shell_->state.TotalKb(), r.kb);
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), QString(U(u"共 %1 个文件")).arg(count));
  QCOMPARE(shell_->dropWindow->sizeLabel->text(), QString(U(u"共 %1 KB")).arg(r.kb));
  QVERIFY(dialogs_->messages.empty());
}

// How a folder reaches the list: dropped on either window, or handed over as a later start's
// bytes (a trailing '/' as a file manager may give it).
enum class FolderWay { DropWindow, Editor, SecondStart };

void WindowsTest::FolderGivesItsTreeInNaturalOrder_data() {
  QTest::addColumn<int>("way");
  QTest::newRow("drop window") << static_cast<int>(FolderWay::DropWindow);
  QTest::newRow("editor") << static_cast<int>(FolderWay::Editor);
  QTest::newRow("second start") << static_cast<int>(FolderWay::SecondStart);
}

void WindowsTest::FolderGivesItsTreeInNaturalOrder() {
  QFETCH(int, way);
  const QString first = MakeFile("first.txt", "1");
  const QString root = TempPath("book");
  for (const char* folder : {"book", "book/第10章", "book/第2章", "book/.hidden"}) {
    QVERIFY(QDir().mkpath(TempPath(QString::fromUtf8(folder))));
  }
  for (const char* name :
       {"book/p10.txt", "book/p2.htm", "book/.notes.txt", "book/p1.txt.old", "book/cover.jpg",
        "book/第10章/a.txt", "book/第2章/b.txt", "book/.hidden/c.txt"}) {
    MakeFile(QString::fromUtf8(name), "x");
  }
  const QString last = MakeFile("last.txt", "2");
  const QStringList expected = {first,
                                root + "/p2.htm",
                                root + "/p10.txt",
                                root + U(u"/第2章/b.txt"),
                                root + U(u"/第10章/a.txt"),
                                last};

  auto add = [&] {
    switch (static_cast<FolderWay>(way)) {
      case FolderWay::DropWindow:
        Drop(shell_->dropWindow, LocalUrls({first, root, last}));
        break;
      case FolderWay::Editor:
        Drop(shell_->editorWindow->editor->viewport(), LocalUrls({first, root, last}));
        break;
      case FolderWay::SecondStart:
        shell_->AddFiles(QByteArrayList{QFile::encodeName(first), QFile::encodeName(root) + "/",
                                        QFile::encodeName(last)});
        break;
    }
  };
  add();

  // The folder's inputs stand where the folder was given, hidden names and backups left out.
  QCOMPARE(shell_->state.FileCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    QCOMPARE(shell_->state.FileList()[static_cast<std::size_t>(i)], GbkFromDisplay(expected[i]));
  }
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 6 个文件"));
  QVERIFY(dialogs_->messages.empty());
  QVERIFY(shell_->detailsWindow->LogText().empty());
  // The wait cursor of the listing is gone once the files are in.
  QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

  // Given again, every file is a duplicate: nothing joins, and the usual notice names them.
  add();
  QCOMPARE(shell_->state.FileCount(), static_cast<int>(expected.size()));
  QVERIFY(dialogs_->messages.empty());
  const QString notice = shell_->editorWindow->statusBar()->currentMessage();
  QVERIFY2(notice.startsWith(U(u"已忽略重复的文件：")), qPrintable(notice));
  QVERIFY(notice.contains(root + U(u"/第10章/a.txt")));
  QVERIFY(shell_->detailsWindow->LogText().find(
              GbkFromDisplay(U(u"已忽略重复的文件：") + root + "/p2.htm")) != std::string::npos);
}

void WindowsTest::FolderWithoutInputsIsTold_data() {
  QTest::addColumn<QStringList>("names");
  QTest::newRow("empty") << QStringList{};
  QTest::newRow("hidden, backups and other files")
      << QStringList{".a.txt", "b.htm.old", "c.txt.old.2", "d.jpg", ".sub/e.txt", "sub/f.doc"};
}

void WindowsTest::FolderWithoutInputsIsTold() {
  QFETCH(QStringList, names);
  const QString root = TempPath(U(u"空文件夹"));
  QVERIFY(QDir().mkpath(root));
  for (const QString& name : names) {
    QVERIFY(QDir().mkpath(QFileInfo(root + "/" + name).absolutePath()));
    MakeFile(U(u"空文件夹/") + name, "x");
  }
  const QString file = MakeFile("one.txt", "1");

  Drop(shell_->dropWindow, LocalUrls({root, file}));

  QCOMPARE(shell_->state.FileCount(), 1);
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(shell_->editorWindow->statusBar()->currentMessage(),
           U(u"文件夹中没有可处理的文件：") + root);
  QCOMPARE(shell_->detailsWindow->LogText(),
           GbkFromDisplay(U(u"文件夹中没有可处理的文件：") + root) + "\r\n");
}

void WindowsTest::UnreadableFolderIsNamed() {
  // Root reads every folder, so the refusal is seen only as a user.
  if (::geteuid() == 0) QSKIP("root reads every folder");
  const QString root = TempPath("tree");
  QVERIFY(QDir().mkpath(root + "/locked"));
  MakeFile("tree/locked/a.txt", "a");
  const QString readable = MakeFile("tree/b.txt", "b");
  QVERIFY(::chmod(QFile::encodeName(root + "/locked").constData(), 0) == 0);

  Drop(shell_->dropWindow, LocalUrls({root}));
  QVERIFY(::chmod(QFile::encodeName(root + "/locked").constData(), 0700) == 0);

  // The rest of the tree is listed; the locked folder is named with the reason.
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(shell_->state.FileList()[0], GbkFromDisplay(readable));
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QVERIFY2(
      dialogs_->messages[0].text.contains(U(u"无法读取“") + root + U(u"/locked”：没有访问权限")),
      qPrintable(dialogs_->messages[0].text));
}

void WindowsTest::DropListsReadableItemsAndNamesTheOthers() {
  const QString first = MakeFile("a.htm", std::string(1280, 'a'));
  const QString readOnly = MakeFile("readonly.txt", std::string(256, 'r'));
  QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);
  const QString folder = TempPath("folder");
  QVERIFY(QDir().mkdir(folder));
  const QString missing = TempPath("gone.txt");
  const QString fifo = TempPath("pipe");
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  const QString last = MakeFile("z.txt", std::string(128, 'z'));

  Drop(shell_->dropWindow, LocalUrls({first, folder, readOnly, missing, fifo, last}));

  // The readable files are listed in the order of the drop; the read-only one is ordinary.
  QCOMPARE(shell_->state.FileCount(), 3);
  QCOMPARE(shell_->state.FileList()[0], GbkFromDisplay(first));
  QCOMPARE(shell_->state.FileList()[1], GbkFromDisplay(readOnly));
  QCOMPARE(shell_->state.FileList()[2], GbkFromDisplay(last));
  QCOMPARE(shell_->state.TotalRecords(), 10 + 2 + 1);
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 3 个文件"));
  QCOMPARE(shell_->dropWindow->sizeLabel->text(), U(u"共 2 KB"));
  // One message names every refused item and why.
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  const FakeDialogs::Asked& message = dialogs_->messages[0];
  QCOMPARE(message.caption, QString("Karvolin"));
  QCOMPARE(message.icon, QMessageBox::Warning);
  // A folder stands for its pages and texts: an empty one adds nothing and is told in the status
  // bar and the log rather than refused.
  QVERIFY(!message.text.contains(folder));
  QVERIFY(shell_->editorWindow->statusBar()->currentMessage().contains(
      U(u"文件夹中没有可处理的文件：") + folder));
  QVERIFY(message.text.contains(missing + U(u"：文件不存在")));
  QVERIFY(message.text.contains(fifo + U(u"：不是普通文件")));
  QVERIFY(!message.text.contains(readOnly));

  // A file the user may not read is named too (root reads every file, so only as a user).
  if (::geteuid() != 0) {
    const QString locked = MakeFile("locked.txt", "abc");
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    Drop(shell_->dropWindow, LocalUrls({locked}));
    QCOMPARE(shell_->state.FileCount(), 3);
    QCOMPARE(dialogs_->messages.size(), std::size_t{2});
    QVERIFY(dialogs_->messages[1].text.contains(locked + U(u"：无法读取")));
  }

  // Files dropped on the editor window join the list too; the editor's text stays as it is.
  const int listed = shell_->state.FileCount();
  const std::string text = shell_->editorWindow->Text();
  QMimeData files;
  files.setUrls(LocalUrls({MakeFile("onEditor.txt", "e")}));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(shell_->editorWindow->editor->viewport(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(shell_->editorWindow->editor->viewport(), &drop);
  QCOMPARE(shell_->state.FileCount(), listed + 1);
  QCOMPARE(Hex(shell_->editorWindow->Text()), Hex(text));
}

void WindowsTest::DropSamePathTwiceAndLongPath() {
  // A path far beyond 256 bytes, with Chinese folder names, is listed whole.
  QString deep = temp_->path();
  for (int i = 0; i < 12; ++i) deep += U(u"/很长的文件夹名字很长的文件夹名字");
  QVERIFY(QDir().mkpath(deep));
  const QString file = deep + U(u"/文章.htm");
  WriteBytes(file, std::string(300, 'a'));
  QVERIFY(GbkFromDisplay(file).size() > 256);

  Drop(shell_->dropWindow, LocalUrls({file, file}));
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(shell_->state.FileList()[0], GbkFromDisplay(file));
  QCOMPARE(shell_->state.TotalRecords(), 2);
  QVERIFY(dialogs_->messages.empty());
  // The second is named in the log, which shows the Chinese path as it is.
  QCOMPARE(shell_->detailsWindow->logView->toPlainText(), U(u"已忽略重复的文件：") + file + "\n");
  // The summary lists the file once.
  shell_->detailsWindow->Clear();
  shell_->dropWindow->Command("showListAction")->trigger();
  QCOMPARE(shell_->detailsWindow->logView->toPlainText(),
           U(u"本次处理文件共有：1 个，共计 0 KB\n") + file + "\n");
}

void WindowsTest::ListCommandsAndClear() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  // An empty list: the format filled with 0 and 0 and one line break.
  drop->Command("showListAction")->trigger();
  QVERIFY(shell_->detailsWindow->isVisible());
  QCOMPARE(Hex(shell_->detailsWindow->LogText()),
           Hex(GbkFromDisplay(U(u"本次处理文件共有：0 个，共计 0 KB")) + "\r\n"));

  Drop(drop, LocalUrls({MakeFile("a.txt", std::string(1024, 'a'))}));
  shell_->editorWindow->SetText("text");
  drop->Command("clearListAction")->trigger();
  QCOMPARE(shell_->state.FileCount(), 0);
  QCOMPARE(shell_->state.TotalRecords(), 0);
  QCOMPARE(shell_->editorWindow->Text(), std::string());
  QCOMPARE(shell_->detailsWindow->LogText(), std::string());
  QCOMPARE(drop->fileCountLabel->text(), U(u"共 0 个文件"));

  drop->Command("settingsAction")->trigger();
  QVERIFY(shell_->settingsDialog->isVisible());
  drop->Command("aboutAction")->trigger();
  QVERIFY(shell_->aboutDialog->isVisible());
  shell_->aboutDialog->okButton->click();
  QVERIFY(!shell_->aboutDialog->isVisible());
  shell_->settingsDialog->closeButton->click();
  QVERIFY(!shell_->settingsDialog->isVisible());
}

void WindowsTest::ShowHideAndExit() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  drop->Command("showHideAction")->trigger();
  QVERIFY(!drop->isVisible());
  drop->Command("showHideAction")->trigger();
  QVERIFY(drop->isVisible());
  // Minimizing hides the window instead.
  drop->setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY_WITH_TIMEOUT(!drop->isVisible(), karvolin::testing::EventWaitMs);
  QVERIFY(!(drop->windowState() & Qt::WindowMinimized));
  drop->Command("showHideAction")->trigger();
  QVERIFY(drop->isVisible());

  // With one listed file the editor opens with that file read in.
  const QString file = MakeFile("one.txt", "\xD6\xD0\xCE\xC4");  // 中文
  Drop(drop, LocalUrls({file}));
  drop->Command("openEditorAction")->trigger();
  QVERIFY(shell_->editorWindow->isVisible());
  QVERIFY(!drop->isVisible());
  QCOMPARE(Hex(shell_->editorWindow->Text()), Hex("\xD6\xD0\xCE\xC4\r\n\r\n"));
  // The drop window can come back while the editor is open.
  drop->Command("showHideAction")->trigger();
  QVERIFY(drop->isVisible() && shell_->editorWindow->isVisible());

  // The editor's title-bar close button hides it, which clears everything too; the text read
  // from the list is not saved, so the user is asked first. 取消 keeps everything.
  drop->Command("openEditorAction")->trigger();
  dialogs_->messageAnswers << QMessageBox::Cancel;
  shell_->editorWindow->close();
  QVERIFY(shell_->editorWindow->isVisible());
  QCOMPARE(dialogs_->messages.back().text, U(u"当前文本尚未保存，是否保存？"));
  QCOMPARE(shell_->state.FileCount(), 1);
  dialogs_->messageAnswers << QMessageBox::Discard;
  shell_->editorWindow->close();
  QVERIFY(!shell_->editorWindow->isVisible());
  QVERIFY(drop->isVisible());
  QCOMPARE(shell_->state.FileCount(), 0);
  QCOMPARE(shell_->editorWindow->Text(), std::string());
  QCOMPARE(terminated_, 0);
  Drop(drop, LocalUrls({file}));
  drop->Command("openEditorAction")->trigger();

  // The exit command hides the editor (which clears the list) and closes the drop window,
  // after one question about the unsaved text.
  const std::size_t asked = dialogs_->messages.size();
  dialogs_->messageAnswers << QMessageBox::Discard;
  shell_->editorWindow->Command("exitAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), asked + 1);
  QVERIFY(!shell_->editorWindow->isVisible());
  QCOMPARE(shell_->state.FileCount(), 0);
  QVERIFY(!drop->isVisible());
  QCOMPARE(terminated_, 1);
  QVERIFY(shell_->Ending());
}

void WindowsTest::DropWindowMenusAndMove() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  QVERIFY(QTest::qWaitForWindowExposed(drop, karvolin::testing::EventWaitMs));
  // The group box offers the drop window's seven-item menu; the body, the editor's menu.
  QContextMenuEvent onGroup(QContextMenuEvent::Mouse, QPoint(20, 5),
                            drop->fileCountLabel->mapToGlobal(QPoint(20, 5)));
  QCoreApplication::sendEvent(drop->fileCountLabel, &onGroup);
  QTRY_VERIFY_WITH_TIMEOUT(drop->trayMenu->isVisible(), karvolin::testing::EventWaitMs);
  drop->trayMenu->hide();
  QContextMenuEvent onBody(QContextMenuEvent::Mouse, QPoint(2, 2), drop->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(drop, &onBody);
  QTRY_VERIFY_WITH_TIMEOUT(shell_->editorWindow->contextMenu->isVisible(),
                           karvolin::testing::EventWaitMs);
  shell_->editorWindow->contextMenu->hide();

  // Dragging the body with the left button moves the window with the mouse.
  const QPoint before = drop->pos();
  QTest::mousePress(drop->fileCountLabel, Qt::LeftButton, {}, QPoint(10, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 25),
                   drop->fileCountLabel->mapToGlobal(QPointF(40, 25)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(drop->fileCountLabel, &move);
  QTest::mouseRelease(drop->fileCountLabel, Qt::LeftButton, {}, QPoint(40, 25));
  QCOMPARE(drop->pos(), before + QPoint(30, 20));
}

// The tray icon and a desktop without one ---------------------------------------------------------

void WindowsTest::TrayIcon() {
  karvolin::DropWindow* drop = shell_->dropWindow;
  QSystemTrayIcon* tray = drop->TrayIcon();
  QVERIFY(tray != nullptr);
  // A left double-click toggles the drop window; a single click and the menu button do not.
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  QVERIFY(!drop->isVisible());
  emit tray->activated(QSystemTrayIcon::Trigger);
  emit tray->activated(QSystemTrayIcon::Context);
  QVERIFY(!drop->isVisible());
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  QVERIFY(drop->isVisible());
  // Also while the editor is open, which hid the drop window.
  drop->Command("openEditorAction")->trigger();
  QVERIFY(!drop->isVisible());
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  QVERIFY(drop->isVisible() && shell_->editorWindow->isVisible());
  // Closing the drop window hides it to the icon; the icon's 退出 takes the icon away and ends
  // the program.
  drop->close();
  QVERIFY(!drop->isVisible() && tray->isVisible());
  QCOMPARE(terminated_, 0);
  drop->Command("exitAction")->trigger();
  QVERIFY(!tray->isVisible());
  QCOMPARE(terminated_, 1);
}

void WindowsTest::WithoutTrayDropWindowStaysInView() {
  // A desktop without a notification area: nothing but the editor could bring a hidden drop
  // window back, so it stays in view while the editor is hidden.
  StartShell(/*withTray=*/false);
  karvolin::DropWindow* drop = shell_->dropWindow;
  QVERIFY(drop->TrayIcon() == nullptr);
  drop->Command("showHideAction")->trigger();
  QVERIFY(drop->isVisible());
  drop->setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY_WITH_TIMEOUT(!(drop->windowState() & Qt::WindowMinimized),
                           karvolin::testing::EventWaitMs);
  QVERIFY(drop->isVisible());
  // The commands work as ever: the editor hides it and brings it back.
  drop->Command("openEditorAction")->trigger();
  QVERIFY(!drop->isVisible());
  shell_->editorWindow->Command("closeWindowAction")->trigger();
  QVERIFY(drop->isVisible());
  drop->Command("exitAction")->trigger();
  QCOMPARE(terminated_, 1);
}

// Editor commands ------------------------------------------------------------------------------

void WindowsTest::ReadListedFiles() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  // An empty list: nothing at all.
  editor->Command("readListAction")->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("\xA1\xA1"));
  QCOMPARE(shell_->detailsWindow->LogText(), std::string());

  // Two files a and b without final breaks: a CR LF CR LF b CR LF CR LF, 10 bytes, 0.0 KB.
  Drop(shell_->dropWindow, LocalUrls({MakeFile("a.txt", "a"), MakeFile("b.txt", "b")}));
  editor->Command("readListAction")->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("a\r\n\r\nb\r\n\r\n"));
  const std::string line = GbkFromDisplay(U(u"文件大小： 10 byte（0.0 KB）"));
  QCOMPARE(Hex(shell_->detailsWindow->LogText()), Hex(line + "\r\n\r\n"));
  QCOMPARE(editor->statusLabel->text(), U(u"文件大小： 10 byte（0.0 KB）"));
  QCOMPARE(shell_->detailsWindow->progressBar->value(), 0);
  QCOMPARE(shell_->detailsWindow->progressBar->maximum(), 3);
  QVERIFY(!shell_->detailsWindow->isVisible());

  // A listed file that has gone: the message names it, the editor keeps its text.
  QVERIFY(QFile::remove(TempPath("b.txt")));
  editor->Command("readListAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].caption, QString("Karvolin"));
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Critical);
  QVERIFY(dialogs_->messages[0].text.contains(TempPath("b.txt")));
  QCOMPARE(Hex(editor->Text()), Hex("a\r\n\r\nb\r\n\r\n"));
}

// Open reads a file in its charset and names it in the status bar; the settings window's three
// choices steer reading and saving.
void WindowsTest::Charsets() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::SettingsDialog* settings = shell_->settingsDialog;
  QCOMPARE(settings->inputCharsetBox->currentText(), U(u"自动检测"));
  QVERIFY(shell_->Options().inputCharset.Detects());
  QVERIFY(shell_->Options().output.charset == karvolin::OutputCharset::Gb18030);
  QVERIFY(shell_->Options().output.lineEnds == karvolin::LineEnds::CrLf);

  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97\xE7\xAC\xA6\n";  // 中文字符
  dialogs_->openAnswers << MakeFile("utf8.txt", utf8);
  editor->Command("openAction")->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("\xD6\xD0\xCE\xC4\xD7\xD6\xB7\xFB\r\n"));
  QCOMPARE(editor->charsetLabel->text(), U(u"编码：UTF-8（内容）"));

  // GBK bytes that are valid UTF-8 by chance, read as what the user names.
  settings->inputCharsetBox->setEditText("utf-8");
  QCOMPARE(shell_->Options().inputCharset.name, std::string("UTF-8"));
  dialogs_->openAnswers << MakeFile("short.txt", "\xC2\xAC");  // 卢 in GBK, ¬ in UTF-8
  dialogs_->messageAnswers << QMessageBox::Yes;                // the opened file replaces the list
  editor->Command("openAction")->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("\x81\x30\x85\x31"));
  QCOMPARE(editor->charsetLabel->text(), U(u"编码：UTF-8（指定）"));

  // A name iconv does not know is refused, and detection is chosen again.
  settings->inputCharsetBox->setEditText("no-such-charset");
  settings->CheckInputCharset();
  QCOMPARE(dialogs_->messages.back().text, U(u"不支持的编码：no-such-charset"));
  QVERIFY(shell_->Options().inputCharset.Detects());

  // Save writes UTF-8 with LF when the settings say so.
  settings->outputCharsetBox->setCurrentIndex(1);
  settings->lineEndsBox->setCurrentIndex(1);
  editor->SetText("\x81\x30\x85\x31\r\n");
  QCOMPARE(editor->charsetLabel->text(), QString());
  const QString saved = TempPath("saved.txt");
  dialogs_->saveAnswers << saved;
  editor->Command("saveAction")->trigger();
  QCOMPARE(Hex(ReadBytes(saved)), Hex("\xC2\xAC\n"));
}

void WindowsTest::OpenAndSave() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  Drop(shell_->dropWindow, LocalUrls({MakeFile("dropped.txt", std::string(4096, 'd'))}));

  // A cancelled open changes nothing.
  editor->Command("openAction")->trigger();
  QCOMPARE(dialogs_->openFilters.size(), 1);
  QCOMPARE(dialogs_->openFilters[0], karvolin::EditorWindow::OpenFilters());
  QCOMPARE(shell_->state.FileCount(), 1);

  // Open makes the file the list; TotalKB is the editor's length / 1024, half to even.
  const QString opened = MakeFile(U(u"文章.txt"), std::string(1535, 'x') + "\n");  // 1537 bytes
  dialogs_->openAnswers << opened;
  dialogs_->messageAnswers << QMessageBox::Yes;
  editor->Command("openAction")->trigger();
  QCOMPARE(dialogs_->messages.back().text, U(u"打开文件将替换当前列表中的 1 个文件，是否继续？"));
  dialogs_->messages.clear();
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(shell_->state.FileList()[0], GbkFromDisplay(opened));
  QCOMPARE(editor->editor->TextLength(), 1537);
  QCOMPARE(shell_->state.TotalKb(), 2);
  QCOMPARE(shell_->state.TotalRecords(), 0);
  QCOMPARE(shell_->dropWindow->fileCountLabel->text(), U(u"共 0 个文件"));
  QVERIFY(shell_->detailsWindow->isVisible());
  QCOMPARE(Hex(shell_->detailsWindow->LogText()),
           Hex(GbkFromDisplay(U(u"本次处理文件共有：1 个，共计 2 KB\r\n")) +
               GbkFromDisplay(opened) + "\r\n"));

  // Save over an existing file asks first; No leaves it untouched, Yes replaces it.
  editor->SetText("first line\r\nmore");
  const QString existing = MakeFile("existing.txt", "old");
  dialogs_->saveAnswers << existing;
  dialogs_->messageAnswers << QMessageBox::No;
  editor->Command("saveAction")->trigger();
  QCOMPARE(dialogs_->saveProposals.back(), temp_->path() + "/firstline.txt");
  QCOMPARE(dialogs_->messages.back().text, U(u"文件名已存在，是否覆盖？"));
  QCOMPARE(dialogs_->messages.back().buttons,
           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QCOMPARE(ReadBytes(existing), std::string("old"));
  dialogs_->saveAnswers << existing;
  dialogs_->messageAnswers << QMessageBox::Cancel;
  editor->Command("saveAction")->trigger();
  QCOMPARE(ReadBytes(existing), std::string("old"));
  dialogs_->saveAnswers << existing;
  dialogs_->messageAnswers << QMessageBox::Yes;
  editor->Command("saveAction")->trigger();
  QCOMPARE(ReadBytes(existing), std::string("first line\r\nmore"));

  // A cancelled save writes nothing; a save into a missing folder reports the failure.
  const std::size_t asked = dialogs_->messages.size();
  editor->Command("saveAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), asked);
  dialogs_->saveAnswers << TempPath("no/such/folder.txt");
  editor->Command("saveAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), asked + 1);
  QCOMPARE(dialogs_->messages.back().icon, QMessageBox::Critical);
  QVERIFY(dialogs_->messages.back().text.contains(TempPath("no/such/folder.txt")));
}

void WindowsTest::FontDialogAndChineseFont() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->Command("fontAction")->trigger();  // cancelled
  QCOMPARE(dialogs_->fontInitials.size(), 1);
  QCOMPARE(editor->editor->font().family(), U(u"宋体"));
  // The dialog starts from the face and size the editor shows, so OK without a change keeps
  // the editor's font.
  const QFontInfo shown(editor->editor->font());
  QCOMPARE(dialogs_->fontInitials[0].family(), shown.family());
  QCOMPARE(dialogs_->fontInitials[0].pointSizeF(), shown.pointSizeF());
  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPixelSize(22);
  chosen.setItalic(true);
  dialogs_->fontAnswer = chosen;
  editor->Command("fontAction")->trigger();
  QCOMPARE(editor->editor->font().family(), QString("DejaVu Sans"));
  // The next showing sets the typeface back to 宋体 and keeps size and style.
  editor->show();
  QCOMPARE(editor->editor->font().family(), U(u"宋体"));
  QCOMPARE(editor->editor->font().pixelSize(), 22);
  QVERIFY(editor->editor->font().italic());

  // So do reading the listed files, opening a file and a run.
  const QString file = MakeFile("a.txt", "a");
  Drop(shell_->dropWindow, LocalUrls({file}));
  const std::function<void()> commands[] = {
      [editor] { editor->Command("readListAction")->trigger(); },
      [this, editor, file] {
        dialogs_->messageAnswers << QMessageBox::Discard;  // the text read before
        dialogs_->messageAnswers << QMessageBox::Yes;      // the list it replaces
        dialogs_->openAnswers << file;
        editor->Command("openAction")->trigger();
      },
      [this, editor] {
        dialogs_->messageAnswers << QMessageBox::Discard;  // the opened text
        editor->Command("quickRunAction")->trigger();
      },
  };
  for (const std::function<void()>& command : commands) {
    dialogs_->fontAnswer = chosen;
    editor->Command("fontAction")->trigger();
    QCOMPARE(editor->editor->font().family(), QString("DejaVu Sans"));
    command();
    QCOMPARE(editor->editor->font().family(), U(u"宋体"));
    QCOMPARE(editor->editor->font().pixelSize(), 22);
  }
  // The two unsaved texts, and the list the opened file replaced.
  QCOMPARE(dialogs_->messages.size(), std::size_t{3});
  const auto unsaved = std::count_if(
      dialogs_->messages.begin(), dialogs_->messages.end(),
      [](const auto& asked) { return asked.text == U(u"当前文本尚未保存，是否保存？"); });
  QCOMPARE(unsaved, 2);
}

void WindowsTest::EditCommandsAndShortcuts() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  QVERIFY(QTest::qWaitForWindowExposed(editor, karvolin::testing::EventWaitMs));
  editor->SetText("abc");
  editor->editor->setFocus();
  editor->editor->SetSelectionStart(3);
  editor->editor->ReplaceSelection("d");
  editor->Command("undoAction")->trigger();
  QCOMPARE(editor->Text(), std::string("abc"));
  editor->editor->SetSelectionStart(3);
  editor->editor->ReplaceSelection("e");
  // Ctrl+R, the context menu's own key, clears the undo history while the editor has focus,
  // once the user agrees.
  editor->activateWindow();
  editor->editor->setFocus();
  dialogs_->messageAnswers << QMessageBox::Yes;
  QTest::keyClick(editor->editor, Qt::Key_R, Qt::ControlModifier);
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  dialogs_->messages.clear();
  QTest::keyClick(editor->editor, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(editor->Text(), std::string("abce"));
  // Ctrl+Z reaches the menu bar's command once: of two separate edits one is taken back.
  editor->SetText("abc");
  editor->editor->SetSelectionStart(3);
  editor->editor->ReplaceSelection("d");
  editor->editor->SetSelectionStart(0);
  editor->editor->ReplaceSelection("X");
  QTest::keyClick(editor->editor, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(editor->Text(), std::string("abcd"));
  QTest::keyClick(editor->editor, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(editor->editor->SelectionLength(), 4);
  // F3 repeats the last search.
  editor->findDialog->SetFindText("cd");
  editor->editor->SetSelectionStart(0);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 2);
  editor->editor->SetSelectionStart(0);
  QTest::keyClick(editor->editor, Qt::Key_F3);
  QCOMPARE(editor->editor->SelectionStart(), 2);
  // Select all, cut and paste through the menu bar's commands.
  editor->Command("selectAllAction")->trigger();
  editor->Command("cutAction")->trigger();
  QCOMPARE(editor->Text(), std::string());
  editor->Command("pasteAction")->trigger();
  editor->Command("contextPasteAction")->trigger();
  QCOMPARE(editor->Text(), std::string("abcdabcd"));
  // The editor's context menu.
  QContextMenuEvent onEditor(QContextMenuEvent::Mouse, QPoint(5, 5),
                             editor->editor->viewport()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(editor->editor->viewport(), &onEditor);
  QTRY_VERIFY_WITH_TIMEOUT(editor->contextMenu->isVisible(), karvolin::testing::EventWaitMs);
  editor->contextMenu->hide();
  // The built-in help window.
  editor->Command("helpAction")->trigger();
  QVERIFY(shell_->helpWindow != nullptr && shell_->helpWindow->isVisible());
  Snap(shell_->helpWindow, "HelpWindow");
}

// One handler per command, wherever it is offered ---------------------------------------------

enum class Effect {
  ListRead,      // the one listed file is in the editor
  ListShown,     // the details window shows the summary of the list
  ListCleared,   // the list, the editor and the log are empty
  OpenAsked,     // the open dialog was asked (and cancelled)
  SaveAsked,     // the save dialog was asked (and cancelled)
  EditorHidden,  // the editor is hidden and the drop window back
  ProgramEnded,  // the drop window closed and the program ends
  Undone,        // the last edit is taken back
  UndoCleared,   // nothing is left to undo
  Cut,           // the selection went to the clipboard and left the text
  Copied,        // the selection is on the clipboard, the text unchanged
  Pasted,        // the clipboard's text replaced the selection
  AllSelected,   // the whole text is selected
  FindShown,     // the find dialog is open, seeded with the selection
  ReplaceShown,  // the replace dialog is open, seeded with the selection
  NextFound,     // the next match after the selection is selected
  RunDone,       // a run processed the list into the editor and logged its end
  ADRunShown,    // the custom-processing window is shown
  FontAsked,     // the font dialog was asked (and cancelled)
  SetShown,      // the settings window is shown
  AboutShown,    // the About window is shown
  HelpShown,     // the help window is shown
  DropShown,     // the drop window, hidden by the editor, is shown again
  FilesAdded,    // two files chosen in the add-files dialog joined the list
  FolderAdded,   // the two files of the folder chosen in the folder dialog joined the list
};

// The editor's and the drop window's menus share some names, so each row names its window.
enum class Offered { Editor, Drop };

struct CommandRow {
  Offered where;
  const char* item;  // menu item, context-menu item or tool button
  Effect what;
};

const CommandRow CommandRows[] = {
    {Offered::Editor, "readListAction", Effect::ListRead},
    {Offered::Editor, "addFilesAction", Effect::FilesAdded},
    {Offered::Editor, "addFolderAction", Effect::FolderAdded},
    {Offered::Editor, "showListAction", Effect::ListShown},
    {Offered::Editor, "clearListAction", Effect::ListCleared},
    {Offered::Editor, "openAction", Effect::OpenAsked},
    {Offered::Editor, "openTool", Effect::OpenAsked},
    {Offered::Editor, "saveAction", Effect::SaveAsked},
    {Offered::Editor, "saveTool", Effect::SaveAsked},
    {Offered::Editor, "closeWindowAction", Effect::EditorHidden},
    {Offered::Editor, "exitAction", Effect::ProgramEnded},
    {Offered::Editor, "undoAction", Effect::Undone},
    {Offered::Editor, "contextUndoAction", Effect::Undone},
    {Offered::Editor, "undoTool", Effect::Undone},
    {Offered::Editor, "clearUndoAction", Effect::UndoCleared},
    {Offered::Editor, "contextClearUndoAction", Effect::UndoCleared},
    {Offered::Editor, "clearUndoTool", Effect::UndoCleared},
    {Offered::Editor, "cutAction", Effect::Cut},
    {Offered::Editor, "contextCutAction", Effect::Cut},
    {Offered::Editor, "copyAction", Effect::Copied},
    {Offered::Editor, "contextCopyAction", Effect::Copied},
    {Offered::Editor, "pasteAction", Effect::Pasted},
    {Offered::Editor, "contextPasteAction", Effect::Pasted},
    {Offered::Editor, "selectAllAction", Effect::AllSelected},
    {Offered::Editor, "contextSelectAllAction", Effect::AllSelected},
    {Offered::Editor, "findAction", Effect::FindShown},
    {Offered::Editor, "contextFindAction", Effect::FindShown},
    {Offered::Editor, "replaceAction", Effect::ReplaceShown},
    {Offered::Editor, "contextReplaceAction", Effect::ReplaceShown},
    {Offered::Editor, "findNextAction", Effect::NextFound},
    {Offered::Editor, "contextFindNextAction", Effect::NextFound},
    {Offered::Editor, "quickRunAction", Effect::RunDone},
    {Offered::Editor, "contextQuickRunAction", Effect::RunDone},
    {Offered::Editor, "quickRunTool", Effect::RunDone},
    {Offered::Editor, "customRunAction", Effect::ADRunShown},
    {Offered::Editor, "contextCustomRunAction", Effect::ADRunShown},
    {Offered::Editor, "customRunTool", Effect::ADRunShown},
    {Offered::Editor, "fontAction", Effect::FontAsked},
    {Offered::Editor, "fontTool", Effect::FontAsked},
    {Offered::Editor, "settingsAction", Effect::SetShown},
    {Offered::Editor, "settingsTool", Effect::SetShown},
    {Offered::Editor, "helpAction", Effect::HelpShown},
    {Offered::Editor, "aboutAction", Effect::AboutShown},
    {Offered::Editor, "aboutTool", Effect::AboutShown},
    // The drop window's menu.
    {Offered::Drop, "showHideAction", Effect::DropShown},
    {Offered::Drop, "openEditorAction", Effect::ListRead},
    {Offered::Drop, "addFilesAction", Effect::FilesAdded},
    {Offered::Drop, "addFolderAction", Effect::FolderAdded},
    {Offered::Drop, "showListAction", Effect::ListShown},
    {Offered::Drop, "clearListAction", Effect::ListCleared},
    {Offered::Drop, "settingsAction", Effect::SetShown},
    {Offered::Drop, "aboutAction", Effect::AboutShown},
    {Offered::Drop, "exitAction", Effect::ProgramEnded},
};

void WindowsTest::EveryCommandWhereverOffered_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(CommandRows)); ++i) {
    const CommandRow& r = CommandRows[i];
    QTest::addRow("%s %s", r.where == Offered::Drop ? "drop" : "editor", r.item) << i;
  }
}

void WindowsTest::EveryCommandWhereverOffered() {
  QFETCH(int, row);
  const CommandRow& r = CommandRows[row];
  karvolin::DropWindow* drop = shell_->dropWindow;
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::platform::GbkEdit* edit = editor->editor;
  // One listed file; the editor open with two edits in its history and "abc" selected;
  // the find dialog looking for abc; Z on the clipboard.
  const QString file = MakeFile("one.txt", "x\r\n");
  Drop(drop, LocalUrls({file}));
  editor->show();
  editor->SetText("bc abc");
  edit->SetSelectionStart(6);
  edit->ReplaceSelection("d");
  edit->SetSelectionStart(0);
  edit->ReplaceSelection("a");
  editor->findDialog->SetFindText("abc");
  editor->findDialog->findNext->click();  // the search that find next repeats
  edit->SetSelectionStart(0);
  edit->SetSelectionLength(3);
  QGuiApplication::clipboard()->setText("Z");
  edit->document()->setModified(false);  // as if saved: no command asks about it
  // 更新 asks before it forgets the history; the user agrees.
  if (r.what == Effect::UndoCleared) dialogs_->messageAnswers << QMessageBox::Yes;
  const QString added1 = MakeFile("added1.htm", "<p>a</p>");
  const QString added2 = MakeFile("added2.txt", "b");
  dialogs_->openFilesAnswers << QStringList{added1, added2};
  const QString chosen = TempPath("chosen");
  QVERIFY(QDir().mkdir(chosen));
  MakeFile("chosen/p10.txt", "c");
  MakeFile("chosen/p2.htm", "<p>c</p>");
  dialogs_->openFolderAnswers << chosen;

  QWidget* window = r.where == Offered::Drop ? static_cast<QWidget*>(drop) : editor;
  const QList<QAction*> items = window->findChildren<QAction*>(r.item);
  QCOMPARE(items.size(), 1);  // one command of that name in its window
  items.front()->trigger();

  switch (r.what) {
    case Effect::ListRead:
      QVERIFY(editor->isVisible());
      QCOMPARE(editor->Text(), std::string("x\r\n\r\n"));
      break;
    case Effect::ListShown:
      QVERIFY(shell_->detailsWindow->isVisible());
      QVERIFY(shell_->detailsWindow->LogText().starts_with(
          GbkFromDisplay(U(u"本次处理文件共有：1 个，共计 0 KB\r\n"))));
      break;
    case Effect::ListCleared:
      QCOMPARE(shell_->state.FileCount(), 0);
      QCOMPARE(editor->Text(), std::string());
      QCOMPARE(drop->fileCountLabel->text(), U(u"共 0 个文件"));
      break;
    case Effect::OpenAsked:
      QCOMPARE(dialogs_->openFilters.size(), 1);
      QCOMPARE(shell_->state.FileCount(), 1);
      break;
    case Effect::SaveAsked:
      QCOMPARE(dialogs_->saveProposals.size(), 1);
      break;
    case Effect::EditorHidden:
      QVERIFY(!editor->isVisible());
      QVERIFY(drop->isVisible());
      QCOMPARE(shell_->state.FileCount(), 0);
      QCOMPARE(terminated_, 0);
      break;
    case Effect::ProgramEnded:
      QCOMPARE(terminated_, 1);
      break;
    case Effect::Undone:
      QCOMPARE(editor->Text(), std::string("bc abcd"));
      break;
    case Effect::UndoCleared:
      QCOMPARE(dialogs_->messages.size(), std::size_t{1});
      QCOMPARE(dialogs_->messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
      dialogs_->messages.clear();
      editor->Command("undoAction")->trigger();
      QCOMPARE(editor->Text(), std::string("abc abcd"));
      break;
    case Effect::Cut:
      QCOMPARE(editor->Text(), std::string(" abcd"));
      QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
      break;
    case Effect::Copied:
      QCOMPARE(editor->Text(), std::string("abc abcd"));
      QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc"));
      break;
    case Effect::Pasted:
      QCOMPARE(editor->Text(), std::string("Z abcd"));
      break;
    case Effect::AllSelected:
      QCOMPARE(edit->SelectionStart(), 0);
      QCOMPARE(edit->SelectionLength(), 8);
      break;
    case Effect::FindShown:
      QVERIFY(editor->findDialog->isVisible());
      QCOMPARE(editor->findDialog->FindTextValue(), QString("abc"));
      break;
    case Effect::ReplaceShown:
      QVERIFY(editor->replaceDialog->isVisible());
      QCOMPARE(editor->replaceDialog->FindTextValue(), QString("abc"));
      break;
    case Effect::NextFound:
      QCOMPARE(edit->SelectionStart(), 4);
      QCOMPARE(edit->SelectionLength(), 3);
      break;
    case Effect::RunDone:
      QVERIFY(shell_->detailsWindow->isVisible());
      QVERIFY(shell_->detailsWindow->LogText().find(
                  GbkFromDisplay(U(u"-------- 全部处理结束 --------"))) != std::string::npos);
      QVERIFY(editor->Text().ends_with("\r\n\r\n"));
      QVERIFY(editor->statusLabel->text().startsWith(U(u"转换后文件：")));
      break;
    case Effect::ADRunShown:
      QVERIFY(shell_->customProcessingDialog->isVisible());
      break;
    case Effect::FontAsked:
      QCOMPARE(dialogs_->fontInitials.size(), 1);
      QCOMPARE(dialogs_->fontInitials[0].family(), QFontInfo(edit->font()).family());
      break;
    case Effect::FolderAdded:
      QCOMPARE(dialogs_->foldersAsked, 1);
      QCOMPARE(shell_->state.FileCount(), 3);
      QVERIFY(shell_->state.FileList().Text().ends_with("chosen/p2.htm\r\n" +
                                                        GbkFromDisplay(chosen) + "/p10.txt\r\n"));
      QCOMPARE(drop->fileCountLabel->text(), U(u"共 3 个文件"));
      break;
    case Effect::FilesAdded:
      QCOMPARE(dialogs_->openFilters.size(), 1);
      QCOMPARE(shell_->state.FileCount(), 3);
      QVERIFY(shell_->state.FileList().Text().find("added1.htm\r\n") != std::string::npos);
      QVERIFY(shell_->state.FileList().Text().ends_with("added2.txt\r\n"));
      QCOMPARE(drop->fileCountLabel->text(), U(u"共 3 个文件"));
      break;
    case Effect::SetShown:
      QVERIFY(shell_->settingsDialog->isVisible());
      break;
    case Effect::AboutShown:
      QVERIFY(shell_->aboutDialog->isVisible());
      break;
    case Effect::HelpShown:
      QVERIFY(shell_->helpWindow != nullptr && shell_->helpWindow->isVisible());
      // The guide tells of folders: dropped, or chosen with 添加文件夹….
      QVERIFY(shell_->helpWindow->browser->toPlainText().contains(U(u"拖入文件夹")));
      QVERIFY(shell_->helpWindow->browser->toPlainText().contains(U(u"“添加文件夹…”")));
      break;
    case Effect::DropShown:
      QVERIFY(drop->isVisible() && editor->isVisible());
      break;
  }
  QVERIFY(dialogs_->messages.empty());
}

struct ShortcutRow {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  const char* item;       // the one item whose command runs
  std::string_view text;  // the editor's text afterwards
};

const ShortcutRow ShortcutRows[] = {
    {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "saveAction", "abc"},
    {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "closeWindowAction", ""},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "undoAction", "bc"},
    {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "clearUndoAction", "abc"},
    {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, "contextClearUndoAction", "abc"},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "cutAction", "ac"},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "copyAction", "abc"},
    {"Ctrl+V pastes once", Qt::Key_V, Qt::ControlModifier, "pasteAction", "aZc"},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "selectAllAction", "abc"},
    {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, "findAction", "abc"},
    {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, "replaceAction", "abc"},
    {"F3", Qt::Key_F3, Qt::NoModifier, "findNextAction", "abc"},
    {"F1", Qt::Key_F1, Qt::NoModifier, "helpAction", "abc"},
};

void WindowsTest::ShortcutsRunTheirCommandOnce_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ShortcutRows)); ++i) {
    QTest::newRow(ShortcutRows[i].name) << i;
  }
}

void WindowsTest::ShortcutsRunTheirCommandOnce() {
  QFETCH(int, row);
  const ShortcutRow& r = ShortcutRows[row];
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::platform::GbkEdit* edit = editor->editor;
  editor->show();
  editor->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(editor, karvolin::testing::EventWaitMs));
  // "abc" made of two edits, "b" selected, Z on the clipboard, the find dialog looking for c.
  editor->SetText("b");
  edit->SetSelectionStart(1);
  edit->ReplaceSelection("c");
  edit->SetSelectionStart(0);
  edit->ReplaceSelection("a");
  editor->findDialog->SetFindText("c");
  editor->findDialog->findNext->click();  // the search F3 repeats
  edit->SetSelectionStart(1);
  edit->SetSelectionLength(1);
  QGuiApplication::clipboard()->setText("Z");
  edit->document()->setModified(false);  // as if saved: closing asks nothing
  edit->setFocus();

  std::vector<std::unique_ptr<QSignalSpy>> spies;
  const QList<QAction*> actions = editor->findChildren<QAction*>();
  for (QAction* action : actions) {
    spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
  }
  QTest::keyClick(edit, static_cast<Qt::Key>(r.key), r.modifiers);

  // The menu bar and the context menu share most keys: the command runs once.
  for (std::size_t i = 0; i < spies.size(); ++i) {
    const int expected = actions[static_cast<qsizetype>(i)]->objectName() == r.item ? 1 : 0;
    QVERIFY2(spies[i]->count() == expected,
             qPrintable(actions[static_cast<qsizetype>(i)]->objectName()));
  }
  QCOMPARE(Hex(editor->Text()), Hex(r.text));
}

// Custom processing and settings ----------------------------------------------------------------

struct LockRow {
  const char* name;
  const char* clicks;  // S = blankLineBox, A = indentBox, D = deleteLineSpacesBox, G = group,
                       // P = smartParagraphsBox, R = repairParagraphsBox
  bool segment;
  bool addLnSp, addEnabled;
  bool delLnSp, delEnabled;
  bool smart = true, smartEnabled = true;
};

const LockRow LockRows[] = {
    {"start", "", false, true, true, true, false},
    {"segment on locks indentation", "S", true, true, false, true, false},
    {"segment off unlocks indentation, which stays on", "SS", false, true, true, true, false},
    {"indentation off unlocks line spaces, which stay on", "A", false, false, true, true, true},
    {"line spaces off", "AD", false, false, true, false, true},
    {"indentation on again locks line spaces on", "ADA", false, true, true, true, false},
    {"segment on with indentation off", "AS", true, true, false, true, false},
    {"group click changes nothing", "G", false, true, true, true, false},
    {"group click after line spaces off", "ADG", false, false, true, false, true},
    // Paragraph repair greys smart paragraphs without changing them; the run ignores them.
    {"repair greys smart paragraphs, which stay on", "R", false, true, true, true, false, true,
     false},
    {"repair off gives smart paragraphs back", "RR", false, true, true, true, false, true, true},
    {"smart paragraphs off, then repair", "PR", false, true, true, true, false, false, false},
    {"repair leaves the indentation locks", "SR", true, true, false, true, false, true, false},
    {"indentation off with repair on", "RA", false, false, true, true, true, true, false},
    {"group click keeps smart paragraphs greyed", "RG", false, true, true, true, false, true,
     false},
};

void WindowsTest::LockRules_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(LockRows)); ++i) {
    QTest::newRow(LockRows[i].name) << i;
  }
}

void WindowsTest::LockRules() {
  QFETCH(int, row);
  const LockRow& r = LockRows[row];
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  form->show();
  // A click on a box's square; one on the group's free corner, where the layout puts nothing.
  const auto clickBox = [](QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
  };
  for (const char* c = r.clicks; *c != '\0'; ++c) {
    switch (*c) {
      case 'S':
        clickBox(form->blankLineBox);
        break;
      case 'A':
        clickBox(form->indentBox);
        break;
      case 'D':
        clickBox(form->deleteLineSpacesBox);
        break;
      case 'P':
        clickBox(form->smartParagraphsBox);
        break;
      case 'R':
        clickBox(form->repairParagraphsBox);
        break;
      default:
        QTest::mouseClick(form->flagsGroup, Qt::LeftButton, {},
                          QPoint(form->flagsGroup->width() - 3, form->flagsGroup->height() - 3));
    }
  }
  QCOMPARE(form->blankLineBox->isChecked(), r.segment);
  QCOMPARE(form->indentBox->isChecked(), r.addLnSp);
  QCOMPARE(form->indentBox->isEnabled(), r.addEnabled);
  QCOMPARE(form->deleteLineSpacesBox->isChecked(), r.delLnSp);
  QCOMPARE(form->deleteLineSpacesBox->isEnabled(), r.delEnabled);
  QCOMPARE(form->smartParagraphsBox->isChecked(), r.smart);
  QCOMPARE(form->smartParagraphsBox->isEnabled(), r.smartEnabled);
  // A locked box still counts as on; a box greyed by repair keeps its state.
  QCOMPARE(shell_->Options().flags.deleteLineSpaces, r.delLnSp);
  QCOMPARE(shell_->Options().flags.smartParagraphs, r.smart);
  QCOMPARE(shell_->Options().repairParagraphs, !r.smartEnabled);
}

void WindowsTest::CustomProcessingStartAndClose() {
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  shell_->editorWindow->Command("customRunAction")->trigger();
  QVERIFY(form->isVisible());
  form->batchButton->click();
  form->nameFromTitleButton->click();
  form->keepTitleBox->click();
  // The two groups choose independently.
  QVERIFY(form->batchButton->isChecked() && form->nameFromTitleButton->isChecked());
  form->closeButton->click();
  QVERIFY(!form->isVisible());
  shell_->editorWindow->Command("contextCustomRunAction")->trigger();
  QVERIFY(form->batchButton->isChecked());
  QVERIFY(form->keepTitleBox->isChecked());
  const karvolin::ProcessingOptions options = shell_->Options();
  QVERIFY(options.mode == karvolin::OutputMode::Batch);
  QVERIFY(options.naming == karvolin::NamingRule::Title);
  QVERIFY(options.flags.keepTitle);

  // Start with an empty list in batch mode: the window hides and the run does nothing.
  form->startButton->click();
  QVERIFY(!form->isVisible());
  QVERIFY(!shell_->detailsWindow->isVisible());
  QCOMPARE(shell_->detailsWindow->LogText(), std::string());

  // Edit mode processes the editor's text and puts it back with two breaks at its end.
  form->editButton->click();
  shell_->editorWindow->SetText("abc");
  form->startButton->click();
  QVERIFY(shell_->detailsWindow->isVisible());
  QVERIFY(shell_->editorWindow->Text().ends_with("\r\n\r\n"));
}

void WindowsTest::SettingsSpinArrows() {
  karvolin::SettingsDialog* form = shell_->settingsDialog;
  form->show();
  QCOMPARE(form->MinParagraphBytes(), 40);
  QStringList seen;
  for (int i = 0; i < 14; ++i) {
    form->minLengthArrows->upButton->click();
    seen << form->minLengthField->text();
  }
  QCOMPARE(seen.mid(0, 13), (QStringList{"45", "50", "55", "60", "65", "70", "75", "80", "85", "90",
                                         "95", "100", "100"}));
  QCOMPARE(form->MinParagraphBytes(), 100);
  QCOMPARE(shell_->Options().minParagraphBytes, 100);
  // The Down key in the field acts like the down arrow; typing changes nothing.
  form->minLengthField->setFocus();
  QTest::keyClick(form->minLengthField, Qt::Key_Down);
  QCOMPARE(form->minLengthField->text(), QString("95"));
  QTest::keyClicks(form->minLengthField, "7");
  QCOMPARE(form->minLengthField->text(), QString("95"));
  for (int i = 0; i < 20; ++i) form->minLengthArrows->downButton->click();
  QCOMPARE(form->minLengthField->text(), QString("20"));
  QTest::keyClick(form->minLengthField, Qt::Key_Up);
  QCOMPARE(form->MinParagraphBytes(), 25);
}

// The settings window's list of ad phrases, edited step by step. A step is an action and its
// text (UTF-8): '+' types the text into the field and clicks 添加, '>' types it and presses
// Enter, '-' selects the row that holds the text and clicks 删除, 'd' selects it and presses
// Delete, 'x' selects nothing and clicks 删除.
struct PhraseRow {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> listed;  // UTF-8, in the list's order
  int selected;                     // the selected row afterwards; -1 for none
  const char* typed;                // what the field holds afterwards
};

const PhraseRow PhraseRows[] = {
    {"one phrase", {"+本站地址"}, {"本站地址"}, 0, ""},
    {"white space around it left out", {"+ 本站地址　"}, {"本站地址"}, 0, ""},
    {"added by Enter", {">笔趣阁"}, {"笔趣阁"}, 0, ""},
    {"added in order",
     {"+本章未完", "+www.", ">点击下一页"},
     {"本章未完", "www.", "点击下一页"},
     2,
     ""},
    {"empty phrase refused", {"+", ">"}, {}, -1, ""},
    // A blank phrase would delete every line with a space: refused, and left to be seen.
    {"blank phrase refused", {"+ 　", "> 　"}, {}, -1, " 　"},
    {"repeat refused, the phrase listed is shown",
     {"+本站", "+www.", "+本站"},
     {"本站", "www."},
     0,
     ""},
    {"repeat within white space refused", {"+本站", "> 本站 "}, {"本站"}, 0, ""},
    {"half and full width are two phrases", {"+www", "+ｗｗｗ"}, {"www", "ｗｗｗ"}, 1, ""},
    {"removed by the button", {"+本站", "+www.", "-本站"}, {"www."}, -1, ""},
    {"removed by the Delete key", {"+本站", "+www.", "dwww."}, {"本站"}, -1, ""},
    {"nothing selected, nothing removed", {"+本站", "x"}, {"本站"}, -1, ""},
    {"every phrase removed", {"+本站", "-本站"}, {}, -1, ""},
    {"removed and added again", {"+本站", "+www.", "-本站", "+本站"}, {"www.", "本站"}, 1, ""},
    // What the settings file must quote or escape.
    {"commas, quotes and backslashes",
     {"+天才一秒记住，本站地址：www.x.com, 谢谢", "+\"引号\" a\\b", "+a=b;c#d"},
     {"天才一秒记住，本站地址：www.x.com, 谢谢", "\"引号\" a\\b", "a=b;c#d"},
     2,
     ""},
};

void WindowsTest::AdPhraseList_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(PhraseRows)); ++i) {
    QTest::newRow(PhraseRows[i].name) << i;
  }
}

void WindowsTest::AdPhraseList() {
  QFETCH(int, row);
  const PhraseRow& r = PhraseRows[row];
  karvolin::SettingsDialog* form = shell_->settingsDialog;
  form->show();
  form->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form, karvolin::testing::EventWaitMs));
  const auto rowOf = [form](const QString& text) {
    const QList<QListWidgetItem*> found = form->adPhrasesList->findItems(text, Qt::MatchExactly);
    return found.size() == 1 ? form->adPhrasesList->row(found.front()) : -1;
  };
  for (const std::string& step : r.steps) {
    const QString text = QString::fromUtf8(step.substr(1));
    switch (step.front()) {
      case '+':
        form->adPhraseField->setText(text);
        form->addAdPhraseButton->click();
        break;
      case '>':
        form->adPhraseField->setText(text);
        QTest::keyClick(form->adPhraseField, Qt::Key_Return);
        break;
      case '-':
        QVERIFY(rowOf(text) >= 0);
        form->adPhrasesList->setCurrentRow(rowOf(text));
        form->removeAdPhraseButton->click();
        break;
      case 'd':
        QVERIFY(rowOf(text) >= 0);
        form->adPhrasesList->setCurrentRow(rowOf(text));
        form->adPhrasesList->setFocus();
        QTest::keyClick(form->adPhrasesList, Qt::Key_Delete);
        break;
      default:
        form->adPhrasesList->clearSelection();
        form->removeAdPhraseButton->click();
        break;
    }
  }

  QStringList listed;
  std::vector<std::string> gbk;
  for (const std::string& phrase : r.listed) {
    listed << QString::fromUtf8(phrase);
    // The bytes --ad-phrase gives the command line's run.
    gbk.push_back(karvolin::Utf8ToGb18030(phrase).value_or("<no GB18030>"));
  }
  const auto shown = [form] {
    QStringList texts;
    for (int i = 0; i < form->adPhrasesList->count(); ++i) {
      texts << form->adPhrasesList->item(i)->text();
    }
    return texts;
  };
  const auto hex = [](const std::vector<std::string>& phrases) {
    QByteArrayList out;
    for (const std::string& phrase : phrases) out << Hex(phrase);
    return out;
  };
  QCOMPARE(shown(), listed);
  QCOMPARE(hex(shell_->Options().adPhrases), hex(gbk));
  const QList<QListWidgetItem*> selected = form->adPhrasesList->selectedItems();
  QCOMPARE(selected.isEmpty() ? -1 : form->adPhrasesList->row(selected.front()), r.selected);
  QCOMPARE(form->adPhraseField->text(), QString::fromUtf8(r.typed));
  QCOMPARE(form->addAdPhraseButton->isEnabled(), !QString::fromUtf8(r.typed).trimmed().isEmpty());
  QCOMPARE(form->removeAdPhraseButton->isEnabled(), r.selected >= 0);
  QVERIFY(dialogs_->messages.empty());

  // Kept by the store and shown again from it, as the next start would.
  {
    karvolin::SettingsStore store(TempPath("karvolin.conf"));
    store.SaveOptions(shell_->Options());
  }
  form->SetOptions(karvolin::ProcessingOptions());
  QCOMPARE(form->adPhrasesList->count(), 0);
  karvolin::SettingsStore store(TempPath("karvolin.conf"));
  shell_->settings = &store;
  shell_->LoadSettings();
  shell_->settings = nullptr;
  QCOMPARE(shown(), listed);
  QCOMPARE(hex(shell_->Options().adPhrases), hex(gbk));
}

// Each control of the two option windows hands its value to the Shell, which keeps the options
// of the next run; every other option stays as it was.
struct ChoiceRow {
  const char* name;
  void (*change)(Shell& shell);
  void (*expect)(karvolin::ProcessingOptions& options);  // applied to the defaults
};

const ChoiceRow ChoiceRows[] = {
    {"batch mode", [](Shell& s) { s.customProcessingDialog->batchButton->click(); },
     [](karvolin::ProcessingOptions& o) { o.mode = karvolin::OutputMode::Batch; }},
    {"edit mode", [](Shell& s) { s.customProcessingDialog->editButton->click(); },
     [](karvolin::ProcessingOptions& o) { o.mode = karvolin::OutputMode::Edit; }},
    {"merge mode again",
     [](Shell& s) {
       s.customProcessingDialog->batchButton->click();
       s.customProcessingDialog->mergeButton->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    {"named after the input",
     [](Shell& s) { s.customProcessingDialog->nameFromFileButton->click(); },
     [](karvolin::ProcessingOptions& o) { o.naming = karvolin::NamingRule::InputName; }},
    {"named after the title",
     [](Shell& s) { s.customProcessingDialog->nameFromTitleButton->click(); },
     [](karvolin::ProcessingOptions& o) { o.naming = karvolin::NamingRule::Title; }},
    {"named after the first line again",
     [](Shell& s) {
       s.customProcessingDialog->nameFromTitleButton->click();
       s.customProcessingDialog->nameFromLineButton->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    {"line spaces kept",
     [](Shell& s) {
       s.customProcessingDialog->indentBox->click();  // unlocks the box
       s.customProcessingDialog->deleteLineSpacesBox->click();
     },
     [](karvolin::ProcessingOptions& o) {
       o.flags.indent = false;
       o.flags.deleteLineSpaces = false;
     }},
    {"no indentation", [](Shell& s) { s.customProcessingDialog->indentBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.indent = false; }},
    {"blank lines turn indentation on again",
     [](Shell& s) {
       s.customProcessingDialog->indentBox->click();
       s.customProcessingDialog->blankLineBox->click();
     },
     [](karvolin::ProcessingOptions& o) { o.flags.blankLine = true; }},
    {"title kept", [](Shell& s) { s.customProcessingDialog->keepTitleBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.keepTitle = true; }},
    {"links kept", [](Shell& s) { s.customProcessingDialog->deleteLinksBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.deleteLinks = false; }},
    {"no smart paragraphs", [](Shell& s) { s.customProcessingDialog->smartParagraphsBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.smartParagraphs = false; }},
    {"useless information kept",
     [](Shell& s) { s.customProcessingDialog->deleteUselessBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.deleteUseless = false; }},
    {"every space deleted", [](Shell& s) { s.customProcessingDialog->deleteAllSpacesBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.flags.deleteAllSpaces = true; }},
    {"main content only", [](Shell& s) { s.customProcessingDialog->mainContentBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.mainContent = true; }},
    {"main content only, in the settings window",
     [](Shell& s) { s.settingsDialog->mainContentBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.mainContent = true; }},
    // The second window's box shows the first one's choice, so its click turns it off again.
    {"whole page again from the settings window",
     [](Shell& s) {
       s.customProcessingDialog->mainContentBox->click();
       s.settingsDialog->mainContentBox->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    {"whole page again from the custom-processing window",
     [](Shell& s) {
       s.settingsDialog->mainContentBox->click();
       s.customProcessingDialog->mainContentBox->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    // Smart paragraphs stay as they were: the run ignores them while repair is on.
    {"paragraphs repaired from the wrap",
     [](Shell& s) { s.customProcessingDialog->repairParagraphsBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.repairParagraphs = true; }},
    {"paragraphs repaired, smart paragraphs off",
     [](Shell& s) {
       s.customProcessingDialog->smartParagraphsBox->click();
       s.customProcessingDialog->repairParagraphsBox->click();
     },
     [](karvolin::ProcessingOptions& o) {
       o.flags.smartParagraphs = false;
       o.repairParagraphs = true;
     }},
    {"smart paragraphs again",
     [](Shell& s) {
       s.customProcessingDialog->repairParagraphsBox->click();
       s.customProcessingDialog->repairParagraphsBox->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    {"ad lines deleted", [](Shell& s) { s.customProcessingDialog->deleteAdLinesBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.deleteAdLines = true; }},
    {"chapter headings found", [](Shell& s) { s.customProcessingDialog->findChaptersBox->click(); },
     [](karvolin::ProcessingOptions& o) { o.findChapters = true; }},
    {"ad lines and chapter headings with paragraph repair",
     [](Shell& s) {
       s.customProcessingDialog->deleteAdLinesBox->click();
       s.customProcessingDialog->findChaptersBox->click();
       s.customProcessingDialog->repairParagraphsBox->click();
     },
     [](karvolin::ProcessingOptions& o) {
       o.deleteAdLines = true;
       o.findChapters = true;
       o.repairParagraphs = true;
     }},
    {"every line and no headings again",
     [](Shell& s) {
       for (int i = 0; i < 2; ++i) {
         s.customProcessingDialog->deleteAdLinesBox->click();
         s.customProcessingDialog->findChaptersBox->click();
       }
     },
     [](karvolin::ProcessingOptions&) {}},
    // 本站 is B1 BE D5 BE in GBK.
    {"an ad phrase added",
     [](Shell& s) {
       s.settingsDialog->adPhraseField->setText(QString::fromUtf16(u"本站"));
       s.settingsDialog->addAdPhraseButton->click();
     },
     [](karvolin::ProcessingOptions& o) { o.adPhrases = {"\xB1\xBE\xD5\xBE"}; }},
    {"an ad phrase added by Enter",
     [](Shell& s) {
       s.settingsDialog->adPhraseField->setText(QStringLiteral("www."));
       QTest::keyClick(s.settingsDialog->adPhraseField, Qt::Key_Return);
     },
     [](karvolin::ProcessingOptions& o) { o.adPhrases = {"www."}; }},
    {"an ad phrase added and removed",
     [](Shell& s) {
       s.settingsDialog->adPhraseField->setText(QStringLiteral("www."));
       s.settingsDialog->addAdPhraseButton->click();
       s.settingsDialog->adPhrasesList->setCurrentRow(0);
       s.settingsDialog->removeAdPhraseButton->click();
     },
     [](karvolin::ProcessingOptions&) {}},
    {"minimum length by the arrows",
     [](Shell& s) { s.settingsDialog->minLengthArrows->upButton->click(); },
     [](karvolin::ProcessingOptions& o) { o.minParagraphBytes = 45; }},
    {"minimum length by the keys",
     [](Shell& s) { QTest::keyClick(s.settingsDialog->minLengthField, Qt::Key_Down); },
     [](karvolin::ProcessingOptions& o) { o.minParagraphBytes = 35; }},
    {"input charset chosen",
     [](Shell& s) { s.settingsDialog->inputCharsetBox->setCurrentIndex(5); },
     [](karvolin::ProcessingOptions& o) { o.inputCharset.name = "BIG5"; }},
    {"input charset typed",
     [](Shell& s) {
       QLineEdit* typed = s.settingsDialog->inputCharsetBox->lineEdit();
       typed->clear();
       QTest::keyClicks(typed, "gbk");
     },
     [](karvolin::ProcessingOptions& o) { o.inputCharset.name = "GBK"; }},
    {"input charset detected again",
     [](Shell& s) {
       s.settingsDialog->inputCharsetBox->setCurrentIndex(3);
       s.settingsDialog->inputCharsetBox->setCurrentIndex(0);
     },
     [](karvolin::ProcessingOptions&) {}},
    {"UTF-8 written", [](Shell& s) { s.settingsDialog->outputCharsetBox->setCurrentIndex(1); },
     [](karvolin::ProcessingOptions& o) { o.output.charset = karvolin::OutputCharset::Utf8; }},
    {"LF line ends", [](Shell& s) { s.settingsDialog->lineEndsBox->setCurrentIndex(1); },
     [](karvolin::ProcessingOptions& o) { o.output.lineEnds = karvolin::LineEnds::Lf; }},
    // The boxes list ScriptConversions in their order, then 不改变, 直角引号, 弯引号.
    {"Traditional detected and converted",
     [](Shell& s) { s.settingsDialog->scriptConversionBox->setCurrentIndex(1); },
     [](karvolin::ProcessingOptions& o) { o.scriptConversion = karvolin::ScriptConversion::Auto; }},
    {"Simplified to Taiwan's Traditional",
     [](Shell& s) { s.settingsDialog->scriptConversionBox->setCurrentIndex(6); },
     [](karvolin::ProcessingOptions& o) {
       o.scriptConversion = karvolin::ScriptConversion::S2twp;
     }},
    {"no conversion again",
     [](Shell& s) {
       s.settingsDialog->scriptConversionBox->setCurrentIndex(2);
       s.settingsDialog->scriptConversionBox->setCurrentIndex(0);
     },
     [](karvolin::ProcessingOptions&) {}},
    {"corner quotes", [](Shell& s) { s.settingsDialog->quotesBox->setCurrentIndex(1); },
     [](karvolin::ProcessingOptions& o) { o.quotes = karvolin::QuoteStyle::Corner; }},
    {"curly quotes", [](Shell& s) { s.settingsDialog->quotesBox->setCurrentIndex(2); },
     [](karvolin::ProcessingOptions& o) { o.quotes = karvolin::QuoteStyle::Curly; }},
};

void WindowsTest::EveryChoiceReachesTheShell_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ChoiceRows)); ++i) {
    QTest::newRow(ChoiceRows[i].name) << i;
  }
}

void WindowsTest::EveryChoiceReachesTheShell() {
  QFETCH(int, row);
  const ChoiceRow& r = ChoiceRows[row];
  shell_->customProcessingDialog->show();
  shell_->settingsDialog->show();
  r.change(*shell_);
  karvolin::ProcessingOptions expected;
  r.expect(expected);
  const karvolin::ProcessingOptions options = shell_->Options();
  QVERIFY(options.mode == expected.mode);
  QVERIFY(options.naming == expected.naming);
  QCOMPARE(karvolin::OptionTokens(options.flags), karvolin::OptionTokens(expected.flags));
  QVERIFY(options.flags == expected.flags);
  QCOMPARE(options.minParagraphBytes, expected.minParagraphBytes);
  QCOMPARE(options.inputCharset.name, expected.inputCharset.name);
  QVERIFY(options.output.charset == expected.output.charset);
  QVERIFY(options.output.lineEnds == expected.output.lineEnds);
  QCOMPARE(options.mainContent, expected.mainContent);
  QVERIFY(options.scriptConversion == expected.scriptConversion);
  QVERIFY(options.quotes == expected.quotes);
  QVERIFY(shell_->settingsDialog->Conversion() == expected.scriptConversion);
  QVERIFY(shell_->settingsDialog->Quotes() == expected.quotes);
  // Both windows offer the main-content choice and show the one the Shell holds.
  QCOMPARE(shell_->customProcessingDialog->mainContentBox->isChecked(), expected.mainContent);
  QCOMPARE(shell_->settingsDialog->mainContentBox->isChecked(), expected.mainContent);
  QCOMPARE(options.repairParagraphs, expected.repairParagraphs);
  QCOMPARE(shell_->customProcessingDialog->repairParagraphsBox->isChecked(),
           expected.repairParagraphs);
  // 智能分段 shows its own state, greyed while repair takes its place.
  QCOMPARE(shell_->customProcessingDialog->smartParagraphsBox->isChecked(),
           expected.flags.smartParagraphs);
  QCOMPARE(shell_->customProcessingDialog->smartParagraphsBox->isEnabled(),
           !expected.repairParagraphs);
  QCOMPARE(options.deleteAdLines, expected.deleteAdLines);
  QCOMPARE(shell_->customProcessingDialog->deleteAdLinesBox->isChecked(), expected.deleteAdLines);
  QCOMPARE(options.findChapters, expected.findChapters);
  QCOMPARE(shell_->customProcessingDialog->findChaptersBox->isChecked(), expected.findChapters);
  // The phrases as the run reads them, GBK bytes, and as the settings window lists them.
  QCOMPARE(options.adPhrases.size(), expected.adPhrases.size());
  for (std::size_t i = 0; i < expected.adPhrases.size(); ++i) {
    QCOMPARE(Hex(options.adPhrases[i]), Hex(expected.adPhrases[i]));
    QCOMPARE(shell_->settingsDialog->adPhrasesList->item(static_cast<int>(i))->text(),
             DisplayFromGbk(expected.adPhrases[i]));
  }
  QCOMPARE(shell_->settingsDialog->adPhrasesList->count(),
           static_cast<int>(expected.adPhrases.size()));
  QVERIFY(dialogs_->messages.empty());
}

// Find and replace ------------------------------------------------------------------------------

void WindowsTest::FindNextFromSelection() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->SetText("abc abc ABC");
  editor->findDialog->SetFindText("abc");
  // Nothing selected: the search starts at the caret.
  editor->editor->SetSelectionStart(6);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 8);
  QCOMPARE(editor->editor->SelectionLength(), 3);
  // The dialog's match-case box applies.
  editor->findDialog->matchCase->setChecked(true);
  editor->findDialog->SetFindText("ABC");
  editor->editor->SetSelectionStart(0);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 8);
  editor->findDialog->matchCase->setChecked(false);
  editor->editor->SetSelectionStart(0);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 0);
  // So does its whole-word box.
  editor->SetText("cabc abc");
  editor->findDialog->SetFindText("abc");
  editor->findDialog->wholeWord->setChecked(true);
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 5);
  editor->findDialog->wholeWord->setChecked(false);
  // The replace dialog's Find Next searches for its own text with its own boxes.
  editor->SetText("abc abc ABC");
  editor->replaceDialog->SetFindText("ABC");
  editor->replaceDialog->matchCase->setChecked(true);
  editor->editor->SetSelectionStart(0);
  editor->replaceDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 8);
  // Upward from the selection when its direction says so.
  editor->replaceDialog->directionUp->setChecked(true);
  editor->replaceDialog->SetFindText("abc");
  editor->replaceDialog->matchCase->setChecked(false);
  editor->replaceDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 4);
  editor->replaceDialog->directionDown->setChecked(true);
  // A two-byte find text is selected over its full byte length: 中文 is four bytes.
  editor->SetText("ab\xD6\xD0\xCE\xC4");
  editor->findDialog->SetFindText(DisplayFromGbk("\xD6\xD0\xCE\xC4"));
  editor->findDialog->findNext->click();
  QCOMPARE(editor->editor->SelectionStart(), 2);
  QCOMPARE(editor->editor->SelectionLength(), 4);
  QVERIFY(dialogs_->messages.empty());
}

void WindowsTest::FindNextRepeatsThenWarns() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText("x1 x2 x3");
  // Before any search, find next opens the find dialog.
  editor->Command("findNextAction")->trigger();
  QVERIFY(editor->findDialog->isVisible());
  editor->findDialog->SetFindText("x");
  editor->findDialog->findNext->click();
  QList<std::ptrdiff_t> starts{editor->editor->SelectionStart()};
  for (int i = 0; i < 2; ++i) {
    editor->Command("findNextAction")->trigger();
    starts << editor->editor->SelectionStart();
  }
  QCOMPARE(starts, (QList<std::ptrdiff_t>{0, 3, 6}));
  // After the last match the search goes on from the top and the status bar says so.
  editor->Command("contextFindNextAction")->trigger();
  QCOMPARE(editor->editor->SelectionStart(), 0);
  QCOMPARE(editor->statusBar()->currentMessage(), U(u"已从头开始查找"));
  QVERIFY(dialogs_->messages.empty());
  editor->Command("findNextAction")->trigger();
  QCOMPARE(editor->editor->SelectionStart(), 3);
  QCOMPARE(editor->statusBar()->currentMessage(), QString());
  // A text that holds no match: the message, over the dialog, and the selection stays.
  editor->editor->SetSelectionStart(6);
  editor->editor->SetSelectionLength(1);
  editor->findDialog->SetFindText("y");
  editor->findDialog->findNext->click();
  editor->Command("contextFindNextAction")->trigger();
  QCOMPARE(dialogs_->messages.size(), std::size_t{2});
  QCOMPARE(dialogs_->messages[0].text, U(u"未发现匹配文本"));
  QCOMPARE(dialogs_->messages[0].caption, U(u"查找文字"));
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Warning);
  QCOMPARE(dialogs_->messages[0].parent, static_cast<QWidget*>(editor->findDialog));
  QCOMPARE(editor->editor->SelectionStart(), 6);
  QCOMPARE(editor->editor->SelectionLength(), 1);
}

void WindowsTest::FindEnterStaysInTheDialog() {
  // Enter in the find dialog finds again and again; the focus stays in the dialog, so no
  // Enter ever reaches the editor as a line break.
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  const std::string text = GbkFromDisplay(U(u"颁奖盛典，颁奖盛典。\r\n颁奖盛典"));
  editor->SetText(text);
  editor->editor->SetSelectionStart(0);
  editor->Command("findAction")->trigger();
  karvolin::FindDialog* find = editor->findDialog;
  find->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(find, karvolin::testing::EventWaitMs));
  find->findWhat->setText(U(u"颁奖盛典"));
  find->findWhat->setFocus();
  QList<std::ptrdiff_t> starts;
  for (int i = 0; i < 7; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    starts << editor->editor->SelectionStart();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(find->findWhat));
  }
  // Past the last match the search starts again at the top.
  QCOMPARE(starts, (QList<std::ptrdiff_t>{0, 10, 22, 0, 10, 22, 0}));
  QCOMPARE(Hex(editor->Text()), Hex(text));
  QVERIFY(dialogs_->messages.empty());
}

void WindowsTest::FindDialogsSeedFromSelection() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->SetText("hello world");
  editor->editor->SetSelectionStart(6);
  editor->editor->SetSelectionLength(5);
  editor->Command("findAction")->trigger();
  QVERIFY(editor->findDialog->isVisible());
  QCOMPARE(editor->findDialog->FindTextValue(), QString("world"));
  editor->Command("replaceAction")->trigger();
  QVERIFY(editor->findDialog->isVisible() && editor->replaceDialog->isVisible());
  QCOMPARE(editor->replaceDialog->FindTextValue(), QString("world"));
  Snap(editor->findDialog, "findDialog");
  Snap(editor->replaceDialog, "replaceDialog");
  // With nothing selected the dialogs keep their texts.
  editor->editor->SetSelectionStart(0);
  editor->Command("contextFindAction")->trigger();
  editor->Command("contextReplaceAction")->trigger();
  QCOMPARE(editor->findDialog->FindTextValue(), QString("world"));
  QCOMPARE(editor->replaceDialog->FindTextValue(), QString("world"));
  // The find dialog has no direction buttons; the replace dialog has them.
  QVERIFY(editor->findDialog->findChildren<QRadioButton*>().isEmpty());
  QVERIFY(editor->replaceDialog->directionDown->isChecked());
}

void WindowsTest::ReplaceAfterFindNext() {
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->show();
  editor->SetText("ab ab ab");
  editor->replaceDialog->SetFindText("ab");
  editor->replaceDialog->replaceWith->setText("XYZ");
  // Nothing selected: Replace only finds and selects the first match.
  editor->editor->SetSelectionStart(0);
  editor->replaceDialog->replace->click();
  QCOMPARE(editor->Text(), std::string("ab ab ab"));
  QCOMPARE(editor->editor->SelectionStart(), 0);
  QCOMPARE(editor->editor->SelectionLength(), 2);
  // The selected match is replaced, and the next one selected.
  editor->replaceDialog->replace->click();
  QCOMPARE(editor->Text(), std::string("XYZ ab ab"));
  QCOMPARE(editor->editor->SelectionStart(), 4);
  QCOMPARE(editor->editor->SelectionLength(), 2);
  editor->replaceDialog->replace->click();
  QCOMPARE(editor->Text(), std::string("XYZ XYZ ab"));
  editor->replaceDialog->replace->click();
  QCOMPARE(editor->Text(), std::string("XYZ XYZ XYZ"));
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].caption, U(u"替换文字"));
  QCOMPARE(dialogs_->messages[0].text, U(u"未发现匹配文本"));
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Warning);
  QCOMPARE(dialogs_->messages[0].parent, static_cast<QWidget*>(editor->replaceDialog));
  // Undo takes a replacement back.
  editor->Command("undoAction")->trigger();
  QCOMPARE(editor->Text(), std::string("XYZ XYZ ab"));

  // After a stray 80 the byte walk pairs 80 D6 and finds D0 78 inside the shown 中 (D6 D0):
  // the selection can only cover whole shown characters, yet Replace takes only the match's
  // own bytes.
  editor->SetText("\x80\xD6\xD0\x78");
  editor->editor->SetSelectionStart(0);
  editor->replaceDialog->SetFindText(DisplayFromGbk("\xD0\x78"));
  editor->replaceDialog->replaceWith->setText("y");
  editor->replaceDialog->replace->click();  // finds
  editor->replaceDialog->replace->click();  // replaces
  QCOMPARE(Hex(editor->Text()), Hex("\x80\xD6y"));
}

struct ReplaceAllRow {
  const char* name;
  std::string_view text;
  const char16_t* find;
  const char16_t* with;
  bool matchCase;
  bool wholeWord;
  std::string_view expected;
  int count;
};

const ReplaceAllRow ReplaceAllRows[] = {
    {"replace text holds find text", "xxx", u"x", u"yx", false, false, "yxyxyx", 3},
    {"empty replace deletes neighbours", "xxxx", u"x", u"", false, false, "", 4},
    {"not found says so", "abc", u"q", u"z", false, false, "abc", 0},
    {"case folds a-z only", "Ab ab", u"ab", u"c", false, false, "c c", 2},
    {"match case", "Ab ab", u"ab", u"c", true, false, "Ab c", 1},
    {"whole word", "cat concat cat", u"cat", u"dog", false, true, "dog concat dog", 2},
    // 中文 (D6 D0 CE C4) with 文 replaced by 字 (D7 D6).
    {"two-byte", "\xD6\xD0\xCE\xC4", u"文", u"字", false, false, "\xD6\xD0\xD7\xD6", 1},
    // Ａａ (A3 C1, A3 E1): full-width letters are not folded, only a to z.
    {"full-width letters keep their case", "\xA3\xC1\xA3\xE1", u"ａ", u"x", false, false,
     "\xA3\xC1x", 1},
};

void WindowsTest::ReplaceAll_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ReplaceAllRows)); ++i) {
    QTest::newRow(ReplaceAllRows[i].name) << i;
  }
}

void WindowsTest::ReplaceAll() {
  QFETCH(int, row);
  const ReplaceAllRow& r = ReplaceAllRows[row];
  karvolin::EditorWindow* editor = shell_->editorWindow;
  editor->SetText(std::string(r.text));
  // Replace All starts at the beginning whatever the selection.
  editor->editor->SetSelectionStart(editor->editor->TextLength());
  editor->replaceDialog->SetFindText(U(r.find));
  editor->replaceDialog->replaceWith->setText(U(r.with));
  editor->replaceDialog->matchCase->setChecked(r.matchCase);
  editor->replaceDialog->wholeWord->setChecked(r.wholeWord);
  editor->replaceDialog->replaceAll->click();
  QCOMPARE(Hex(editor->Text()), Hex(r.expected));
  QCOMPARE(editor->editor->SelectionLength(), 0);
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].caption, U(u"替换文字"));
  QCOMPARE(dialogs_->messages[0].parent, static_cast<QWidget*>(editor->replaceDialog));
  if (r.count == 0) {
    QCOMPARE(dialogs_->messages[0].text, U(u"未发现匹配文本"));
    QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Warning);
    return;
  }
  QCOMPARE(dialogs_->messages[0].text, QStringLiteral("已替换 %1 处").arg(r.count));
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Information);
  // One undo step takes the whole replacement back.
  editor->Command("undoAction")->trigger();
  QCOMPARE(Hex(editor->Text()), Hex(r.text));
}

// Desktop behaviour -------------------------------------------------------------------------------

void WindowsTest::BatchRunListsSavedFiles() {
  const QString first = MakeFile("a.htm", "<p>first</p>");
  const QString second = MakeFile("b.htm", "<p>second</p>");
  const QString taken = MakeFile("a.txt", "kept");
  Drop(shell_->dropWindow, LocalUrls({first, second}));
  shell_->customProcessingDialog->batchButton->click();
  shell_->customProcessingDialog->nameFromFileButton->click();
  shell_->editorWindow->Command("quickRunAction")->trigger();
  const std::string log = shell_->detailsWindow->LogText();
  const std::string a = GbkFromDisplay(taken);
  const std::string b = GbkFromDisplay(TempPath("b.txt"));
  QVERIFY2(log.find(GbkFromDisplay(U(u"已保存：")) + a + "\r\n" +
                    GbkFromDisplay(U(u"　原有同名文件已改名为：")) + a + ".old\r\n" +
                    GbkFromDisplay(U(u"已保存：")) + b + "\r\n") != std::string::npos,
           log.c_str());
  QCOMPARE(ReadBytes(taken + ".old"), std::string("kept"));
}

// The Start button runs with the choices just made in the two option windows: a batch saves
// under the naming rule chosen, in the charset and with the line ends chosen.
struct ChosenRunRow {
  const char* name;
  void (*choose)(Shell& shell);
  const char* savedName;  // beside page.htm, the only file the run writes
  std::string_view saved;
};

// page.htm: the title "Karvolin title", then the paragraphs "first line here" and "second".
constexpr std::string_view ChosenRunPage =
    "<html><head><title>Karvolin title</title></head>"
    "<body><p>first line here</p><p>second</p></body></html>";
constexpr std::string_view ChosenRunGbk =
    "first line here\r\n\xA1\xA1\xA1\xA1second\r\n\xA1\xA1\xA1\xA1\r\n";

const ChosenRunRow ChosenRunRows[] = {
    {"named after the input",
     [](Shell& s) { s.customProcessingDialog->nameFromFileButton->click(); }, "page.txt",
     ChosenRunGbk},
    {"named after the title",
     [](Shell& s) { s.customProcessingDialog->nameFromTitleButton->click(); }, "Karvolintitle.txt",
     ChosenRunGbk},
    {"named after the first line again",
     [](Shell& s) {
       s.customProcessingDialog->nameFromTitleButton->click();
       s.customProcessingDialog->nameFromLineButton->click();
     },
     "firstlinehere.txt", ChosenRunGbk},
    {"title kept as the first line",
     [](Shell& s) {
       s.customProcessingDialog->nameFromFileButton->click();
       s.customProcessingDialog->keepTitleBox->click();
     },
     "page.txt",
     "Karvolin title\r\n\xA1\xA1\xA1\xA1"
     "first line here\r\n\xA1\xA1\xA1\xA1second\r\n\xA1\xA1\xA1\xA1\r\n"},
    {"UTF-8 with LF",
     [](Shell& s) {
       s.customProcessingDialog->nameFromFileButton->click();
       s.settingsDialog->outputCharsetBox->setCurrentIndex(1);
       s.settingsDialog->lineEndsBox->setCurrentIndex(1);
     },
     "page.txt", "first line here\n\xE3\x80\x80\xE3\x80\x80second\n\xE3\x80\x80\xE3\x80\x80\n"},
};

void WindowsTest::StartButtonRunsWithTheChosenOptions_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(ChosenRunRows)); ++i) {
    QTest::newRow(ChosenRunRows[i].name) << i;
  }
}

void WindowsTest::StartButtonRunsWithTheChosenOptions() {
  QFETCH(int, row);
  const ChosenRunRow& r = ChosenRunRows[row];
  const QString page = MakeFile("page.htm", ChosenRunPage);
  Drop(shell_->dropWindow, LocalUrls({page}));
  shell_->dropWindow->Command("openEditorAction")->trigger();
  shell_->editorWindow->Command("settingsAction")->trigger();
  shell_->editorWindow->Command("customRunAction")->trigger();
  karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
  form->batchButton->click();
  r.choose(*shell_);
  form->startButton->click();
  QVERIFY(dialogs_->messages.empty());
  QStringList written = QDir(temp_->path()).entryList(QDir::Files);
  written.removeOne("page.htm");
  QCOMPARE(written, QStringList{r.savedName});
  QCOMPARE(Hex(ReadBytes(TempPath(r.savedName))), Hex(r.saved));
  const std::string log = shell_->detailsWindow->LogText();
  QVERIFY2(log.ends_with(GbkFromDisplay(U(u"已保存：") + TempPath(r.savedName)) + "\r\n"),
           log.c_str());
}

// The Start button and the editor's three quick-run commands start one and the same run: the
// editor's text, its status, the log, the files saved and the next Save proposal all agree.
void WindowsTest::EveryStartRunsTheSame_data() {
  QTest::addColumn<QString>("mode");  // the custom-processing window's button
  QTest::newRow("merge") << "mergeButton";
  QTest::newRow("batch") << "batchButton";
  QTest::newRow("edit") << "editButton";
}

void WindowsTest::EveryStartRunsTheSame() {
  QFETCH(QString, mode);
  // The inputs live through the restarts between the runs, in one folder, so that every log
  // names the same paths.
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString page = folder.filePath("page.htm");
  const QString text = folder.filePath(U(u"文章.txt"));
  struct Outcome {
    std::string editorText;
    QString status;
    std::string log;
    QStringList files;  // every file of the folder, each followed by its bytes in hex
    QString saveProposal;
    std::size_t messages = 0;
  };
  std::vector<Outcome> outcomes;
  for (const char* start :
       {"startButton", "quickRunAction", "contextQuickRunAction", "quickRunTool"}) {
    cleanup();
    init();
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
      QVERIFY(QFile::remove(folder.filePath(name)));
    }
    WriteBytes(page, "<title>\xB1\xEA\xCC\xE2</title><p>\xB5\xDA\xD2\xBB\xB6\xCE</p>");
    WriteBytes(text, "\xCE\xC4\xD5\xC2\r\n  two\r\n");
    karvolin::EditorWindow* editor = shell_->editorWindow;
    Drop(shell_->dropWindow, LocalUrls({page, text}));
    shell_->dropWindow->Command("openEditorAction")->trigger();
    editor->SetText("\xB1\xE0\xBC\xAD\r\n  edited\r\n");  // 编辑
    editor->editor->document()->setModified(false);       // as if saved: the run asks nothing
    editor->Command("customRunAction")->trigger();
    karvolin::CustomProcessingDialog* form = shell_->customProcessingDialog;
    form->findChild<QRadioButton*>(mode)->click();
    if (std::string_view(start) == "startButton") {
      form->startButton->click();
    } else {
      form->closeButton->click();
      editor->Command(start)->trigger();
    }
    QVERIFY(!form->isVisible());
    Outcome outcome;
    outcome.editorText = editor->Text();
    outcome.status = editor->statusLabel->text();
    outcome.log = shell_->detailsWindow->LogText();
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files, QDir::Name)) {
      outcome.files << name << QString::fromLatin1(Hex(ReadBytes(folder.filePath(name))));
    }
    outcome.messages = dialogs_->messages.size();
    editor->Command("saveAction")->trigger();  // cancelled
    outcome.saveProposal = dialogs_->saveProposals.value(0);
    outcomes.push_back(outcome);
  }
  const Outcome& first = outcomes.front();
  // The run did its work: something to compare.
  QVERIFY(first.log.find(GbkFromDisplay(U(u"-------- 全部处理结束 --------"))) !=
          std::string::npos);
  QCOMPARE(first.messages, std::size_t{0});
  QVERIFY(!first.saveProposal.isEmpty());
  for (std::size_t i = 1; i < outcomes.size(); ++i) {
    const Outcome& other = outcomes[i];
    QCOMPARE(Hex(other.editorText), Hex(first.editorText));
    QCOMPARE(other.status, first.status);
    QCOMPARE(Hex(other.log), Hex(first.log));
    QCOMPARE(other.files, first.files);
    QCOMPARE(other.saveProposal, first.saveProposal);
    QCOMPARE(other.messages, first.messages);
  }
}

void WindowsTest::NamesThatAreNoUtf8AreFilesLikeAnyOther() {
  // A name written in GBK (论坛 is C2 DB CC B3), as old archives and CD copies hold them: no
  // UTF-8, so no QString can name it. A file manager's drop and the command line carry it as
  // bytes, and it is listed, converted and saved beside itself as the command line does.
  const QByteArray folder = QFile::encodeName(temp_->path());
  const QByteArray page = folder + "/\xC2\xDB\xCC\xB3.htm";
  const QByteArray saved = folder + "/\xC2\xDB\xCC\xB3.txt";
  // QTemporaryDir cannot name these files to remove them.
  struct RemoveAtEnd {
    const QByteArray& page;
    const QByteArray& saved;
    ~RemoveAtEnd() {
      ::unlink(page.constData());
      ::unlink(saved.constData());
    }
  } removeAtEnd{page, saved};
  const int fd = ::open(page.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  QVERIFY(fd >= 0);
  const std::string_view html = "<title>t</title><p>\xD6\xD0\xCE\xC4</p>";  // 中文
  QCOMPARE(::write(fd, html.data(), html.size()), static_cast<ssize_t>(html.size()));
  ::close(fd);
  const std::string inProgram = karvolin::PathFromSystem(page.toStdString());

  // Dropped: the URL holds the bytes percent-escaped.
  Drop(shell_->dropWindow,
       {QUrl::fromEncoded("file://" + page.toPercentEncoding("/"), QUrl::StrictMode)});
  QVERIFY(dialogs_->messages.empty());
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(Hex(shell_->state.FileList()[0]), Hex(inProgram));
  // From the command line or a later start.
  shell_->ClearFileList();
  shell_->AddFiles(QByteArrayList{page});
  QCOMPARE(shell_->state.FileCount(), 1);
  QCOMPARE(Hex(shell_->state.FileList()[0]), Hex(inProgram));
  shell_->ShowFileList();
  QVERIFY(shell_->detailsWindow->LogText().find(inProgram + "\r\n") != std::string::npos);

  // Converted and saved beside its input, under the input's name.
  shell_->ClearFileList();
  shell_->AddFiles(QByteArrayList{page});
  shell_->customProcessingDialog->batchButton->click();
  shell_->customProcessingDialog->nameFromFileButton->click();
  shell_->editorWindow->Command("quickRunAction")->trigger();
  QVERIFY(dialogs_->messages.empty());
  struct stat info {};
  QVERIFY(::stat(saved.constData(), &info) == 0);
  const std::string log = shell_->detailsWindow->LogText();
  QVERIFY2(log.find(GbkFromDisplay(U(u"已保存：")) + karvolin::PathFromSystem(saved.toStdString()) +
                    "\r\n") != std::string::npos,
           log.c_str());
}

// A command that would replace or throw away an edited text, and what it then did.
enum class Unsaved {
  CloseButton,
  QuitWindow,
  Open,
  Exit,
  DropWindowExit,
  Run,
  ClearList,
  ReadList
};
Q_DECLARE_METATYPE(Unsaved)

void WindowsTest::UnsavedTextIsAskedAbout_data() {
  QTest::addColumn<Unsaved>("command");
  QTest::addColumn<QMessageBox::StandardButton>("answer");  // NoButton: the text was saved
  QTest::addColumn<bool>("saveChosen");  // 保存: the save dialog answers with a name
  QTest::addColumn<bool>("done");        // the command went on

  const auto cancel = QMessageBox::Cancel;
  const auto discard = QMessageBox::Discard;
  const auto save = QMessageBox::Save;
  const std::pair<const char*, Unsaved> commands[] = {
      {"close button", Unsaved::CloseButton},
      {"Ctrl+Q", Unsaved::QuitWindow},
      {"open", Unsaved::Open},
      {"exit", Unsaved::Exit},
      {"drop window exit", Unsaved::DropWindowExit},
      {"run", Unsaved::Run},
      {"clear list", Unsaved::ClearList},
      {"read list", Unsaved::ReadList},
  };
  for (const auto& [name, command] : commands) {
    QTest::addRow("%s, 取消", name) << command << cancel << false << false;
    QTest::addRow("%s, 不保存", name) << command << discard << false << true;
    QTest::addRow("%s, 保存", name) << command << save << true << true;
    QTest::addRow("%s, 保存 then cancelled", name) << command << save << false << false;
    QTest::addRow("%s, saved before", name) << command << QMessageBox::NoButton << false << true;
  }
}

void WindowsTest::UnsavedTextIsAskedAbout() {
  QFETCH(Unsaved, command);
  QFETCH(QMessageBox::StandardButton, answer);
  QFETCH(bool, saveChosen);
  QFETCH(bool, done);
  karvolin::EditorWindow* editor = shell_->editorWindow;
  karvolin::DropWindow* drop = shell_->dropWindow;
  const QString listed = MakeFile("listed.txt", "listed");
  Drop(drop, LocalUrls({listed}));
  editor->show();
  editor->editor->ReplaceSelection("typed");
  QVERIFY(editor->IsModified());
  const QString saved = TempPath("saved.txt");
  if (answer == QMessageBox::NoButton) {
    dialogs_->saveAnswers << saved;
    editor->Command("saveAction")->trigger();
    QVERIFY(!editor->IsModified());
  } else {
    dialogs_->messageAnswers << answer;
    if (saveChosen) dialogs_->saveAnswers << saved;
  }
  const QString opened = MakeFile("opened.txt", "opened");
  dialogs_->openAnswers << opened;
  dialogs_->messageAnswers << QMessageBox::Yes;  // the opened file replaces the listed one

  switch (command) {
    case Unsaved::CloseButton:
      editor->close();
      QCOMPARE(!editor->isVisible(), done);
      break;
    case Unsaved::QuitWindow:
      editor->Command("closeWindowAction")->trigger();
      QCOMPARE(!editor->isVisible(), done);
      break;
    case Unsaved::Open:
      editor->Command("openAction")->trigger();
      QCOMPARE(editor->Text() == "opened", done);
      break;
    case Unsaved::Exit:
      editor->Command("exitAction")->trigger();
      QCOMPARE(terminated_ == 1, done);
      break;
    case Unsaved::DropWindowExit:
      drop->Command("exitAction")->trigger();
      QCOMPARE(terminated_ == 1, done);
      break;
    case Unsaved::Run:
      editor->Command("quickRunAction")->trigger();
      QCOMPARE(editor->Text().find("typed") == std::string::npos &&
                   editor->Text().find("listed") != std::string::npos,
               done);
      break;
    case Unsaved::ClearList:
      editor->Command("clearListAction")->trigger();
      QCOMPARE(shell_->state.FileCount() == 0, done);
      break;
    case Unsaved::ReadList:
      editor->Command("readListAction")->trigger();
      QCOMPARE(editor->Text() == "listed\r\n\r\n", done);
      break;
  }
  const auto questions = std::count_if(
      dialogs_->messages.begin(), dialogs_->messages.end(),
      [](const auto& asked) { return asked.text == U(u"当前文本尚未保存，是否保存？"); });
  QCOMPARE(questions, answer == QMessageBox::NoButton ? 0 : 1);
  if (answer != QMessageBox::NoButton) {
    const FakeDialogs::Asked& asked = dialogs_->messages.front();
    QCOMPARE(asked.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QCOMPARE(asked.parent, static_cast<QWidget*>(editor));
  }
  if (saveChosen) QVERIFY(ReadBytes(saved).find("typed") != std::string::npos);
  if (!done) QVERIFY(editor->Text().find("typed") != std::string::npos);
}

void WindowsTest::SettingsKeptBetweenStarts() {
  // The file outlives the restart below, as it outlives the program (the test's own folder goes
  // with each start).
  QTemporaryDir home;
  QVERIFY(home.isValid());
  const QString settingsFile = home.filePath(QStringLiteral("karvolin.conf"));
  karvolin::SettingsStore store(settingsFile);
  shell_->settings = &store;
  // A first start: nothing kept, the defaults as always.
  shell_->LoadSettings();
  QVERIFY(shell_->Options().mode == karvolin::OutputMode::Merge);
  QCOMPARE(shell_->settingsDialog->MinParagraphBytes(), 40);

  shell_->customProcessingDialog->batchButton->click();
  shell_->customProcessingDialog->nameFromTitleButton->click();
  shell_->customProcessingDialog->blankLineBox->click();
  shell_->customProcessingDialog->mainContentBox->click();
  shell_->customProcessingDialog->repairParagraphsBox->click();
  shell_->customProcessingDialog->deleteAdLinesBox->click();
  shell_->customProcessingDialog->findChaptersBox->click();
  shell_->settingsDialog->adPhraseField->setText(U(u"本站"));
  shell_->settingsDialog->addAdPhraseButton->click();
  shell_->settingsDialog->adPhraseField->setText(QStringLiteral("www."));
  shell_->settingsDialog->addAdPhraseButton->click();
  shell_->settingsDialog->minLengthArrows->StepUp();
  shell_->settingsDialog->inputCharsetBox->setCurrentIndex(3);      // UTF-8
  shell_->settingsDialog->outputCharsetBox->setCurrentIndex(1);     // UTF-8
  shell_->settingsDialog->lineEndsBox->setCurrentIndex(1);          // LF
  shell_->settingsDialog->scriptConversionBox->setCurrentIndex(6);  // s2twp
  shell_->settingsDialog->quotesBox->setCurrentIndex(1);            // corner
  QFont font = shell_->editorWindow->editor->font();
  font.setPixelSize(21);
  dialogs_->fontAnswer = font;
  shell_->editorWindow->Command("fontAction")->trigger();
  {
    // Each choice is in the file as it is made, before any normal exit (a logout's SIGTERM).
    const std::string file = ReadBytes(settingsFile);
    for (const char* line : {"mode=batch", "find-chapters=true", "delete-ad-lines=true",
                             "script-conversion=s2twp", "quotes=corner"}) {
      QVERIFY2(file.find(line) != std::string::npos, line);
    }
  }
  shell_->dropWindow->Command("exitAction")
      ->trigger();  // the program ends and keeps what was chosen

  // The next start shows them again.
  cleanup();
  init();
  shell_->settings = &store;
  shell_->LoadSettings();
  const karvolin::ProcessingOptions options = shell_->Options();
  QVERIFY(options.mode == karvolin::OutputMode::Batch);
  QVERIFY(options.naming == karvolin::NamingRule::Title);
  QVERIFY(options.flags.blankLine);
  QVERIFY(!shell_->customProcessingDialog->indentBox->isEnabled());  // the lock rules hold
  QVERIFY(options.mainContent);
  QVERIFY(shell_->customProcessingDialog->mainContentBox->isChecked());
  QVERIFY(shell_->settingsDialog->mainContentBox->isChecked());
  QVERIFY(options.repairParagraphs);
  QVERIFY(options.flags.smartParagraphs);
  QVERIFY(shell_->customProcessingDialog->repairParagraphsBox->isChecked());
  QVERIFY(!shell_->customProcessingDialog->smartParagraphsBox->isEnabled());
  QVERIFY(options.deleteAdLines);
  QVERIFY(shell_->customProcessingDialog->deleteAdLinesBox->isChecked());
  QVERIFY(options.findChapters);
  QVERIFY(shell_->customProcessingDialog->findChaptersBox->isChecked());
  QCOMPARE(options.adPhrases.size(), std::size_t{2});
  QCOMPARE(Hex(options.adPhrases[0]), Hex("\xB1\xBE\xD5\xBE"));  // 本站
  QCOMPARE(options.adPhrases[1], std::string("www."));
  QCOMPARE(shell_->settingsDialog->adPhrasesList->count(), 2);
  QCOMPARE(shell_->settingsDialog->adPhrasesList->item(0)->text(), U(u"本站"));
  QCOMPARE(shell_->settingsDialog->adPhrasesList->item(1)->text(), QString("www."));
  QCOMPARE(options.minParagraphBytes, 45);
  QCOMPARE(options.inputCharset.name, std::string("UTF-8"));
  QVERIFY(options.output.charset == karvolin::OutputCharset::Utf8);
  QVERIFY(options.output.lineEnds == karvolin::LineEnds::Lf);
  QVERIFY(options.scriptConversion == karvolin::ScriptConversion::S2twp);
  QVERIFY(options.quotes == karvolin::QuoteStyle::Corner);
  QCOMPARE(shell_->settingsDialog->scriptConversionBox->currentIndex(), 6);
  QCOMPARE(shell_->settingsDialog->quotesBox->currentIndex(), 1);
  QCOMPARE(shell_->editorWindow->editor->font().pixelSize(), 21);
  QCOMPARE(shell_->editorWindow->editor->font().family(), U(u"宋体"));

  // "恢复默认设置" asks first; answered no, nothing changes.
  dialogs_->messageAnswers << QMessageBox::No;
  shell_->settingsDialog->restoreDefaultsButton->click();
  QCOMPARE(dialogs_->messages.back().buttons, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(dialogs_->messages.back().text.contains(U(u"高级定制处理中的选择和编辑器字体保持不变")));
  QCOMPARE(shell_->settingsDialog->MinParagraphBytes(), 45);
  QCOMPARE(shell_->Options().adPhrases.size(), std::size_t{2});
  // Answered yes, what the settings window shows goes back to its defaults, and is kept; the
  // custom-processing choices and the editor's font stay.
  dialogs_->messageAnswers << QMessageBox::Yes;
  shell_->settingsDialog->restoreDefaultsButton->click();
  QVERIFY(shell_->Options().mode == karvolin::OutputMode::Batch);
  QVERIFY(shell_->Options().flags.blankLine);
  QVERIFY(!shell_->Options().mainContent);
  QVERIFY(!shell_->customProcessingDialog->mainContentBox->isChecked());
  QVERIFY(!shell_->settingsDialog->mainContentBox->isChecked());
  QVERIFY(shell_->Options().repairParagraphs);
  QVERIFY(shell_->customProcessingDialog->repairParagraphsBox->isChecked());
  QVERIFY(shell_->Options().deleteAdLines);
  QVERIFY(shell_->Options().findChapters);
  QVERIFY(shell_->Options().adPhrases.empty());
  QCOMPARE(shell_->settingsDialog->adPhrasesList->count(), 0);
  QCOMPARE(shell_->settingsDialog->MinParagraphBytes(), 40);
  QVERIFY(shell_->Options().inputCharset.Detects());
  QVERIFY(shell_->Options().output.charset == karvolin::OutputCharset::Gb18030);
  QVERIFY(shell_->Options().output.lineEnds == karvolin::LineEnds::CrLf);
  QVERIFY(shell_->Options().scriptConversion == karvolin::ScriptConversion::None);
  QVERIFY(shell_->Options().quotes == karvolin::QuoteStyle::Unchanged);
  QCOMPARE(shell_->settingsDialog->scriptConversionBox->currentIndex(), 0);
  QCOMPARE(shell_->settingsDialog->quotesBox->currentIndex(), 0);
  QVERIFY(dialogs_->messages.back().text.contains(U(u"繁简转换和引号样式")));
  QCOMPARE(shell_->editorWindow->editor->font().pixelSize(), 21);
  QVERIFY(store.LoadOptions().mode == karvolin::OutputMode::Batch);
  QVERIFY(store.LoadOptions().scriptConversion == karvolin::ScriptConversion::None);
  QVERIFY(store.LoadOptions().quotes == karvolin::QuoteStyle::Unchanged);
  QVERIFY(store.LoadOptions().inputCharset.Detects());
  QVERIFY(store.LoadOptions().adPhrases.empty());
  shell_->settings = nullptr;
}

// The log sink and failures ----------------------------------------------------------------------

void WindowsTest::LogSink() {
  karvolin::DetailsWindow* details = shell_->detailsWindow;
  karvolin::RunObserver& sink = *details;
  sink.AddLine("one");
  sink.AddLine("");
  sink.AddLine("\r\ntwo");
  sink.AddLine("\xD6\xD0");  // 中
  QCOMPARE(Hex(details->LogText()), Hex("one\r\n\r\n\r\ntwo\r\n\xD6\xD0\r\n"));
  QVERIFY(!details->isVisible());  // writing does not show the window
  details->ReplaceText("list\r\n");
  QCOMPARE(Hex(details->LogText()), Hex("list\r\n"));
  sink.Show();
  QVERIFY(details->isVisible());

  sink.SetProgressMax(5);
  sink.SetProgressPosition(1);
  QCOMPARE(details->progressBar->value(), 1);
  sink.StepProgress();
  QCOMPARE(details->progressBar->value(), 2);
  sink.SetProgressPosition(9);  // held at the maximum
  QCOMPARE(details->progressBar->value(), 5);
  sink.StepProgress();
  QCOMPARE(details->progressBar->value(), 5);
  sink.SetProgressPosition(0);
  QCOMPARE(details->progressBar->value(), 0);
  // A new maximum keeps the position, held at a maximum below it.
  sink.SetProgressPosition(4);
  sink.SetProgressMax(3);
  QCOMPARE(details->progressBar->maximum(), 3);
  QCOMPARE(details->progressBar->value(), 3);
  sink.SetProgressMax(10);
  QCOMPARE(details->progressBar->value(), 3);
  sink.StepProgress();
  QCOMPARE(details->progressBar->value(), 4);

  // "清除" empties the log and leaves the window open; the title bar's close keeps the log;
  // "关闭" empties it and hides the window.
  details->clearButton->click();
  QCOMPARE(details->LogText(), std::string());
  QVERIFY(details->isVisible());
  sink.AddLine("kept");
  details->close();
  QVERIFY(!details->isVisible());
  QCOMPARE(details->LogText(), std::string("kept\r\n"));
  sink.Show();
  details->closeButton->click();
  QVERIFY(!details->isVisible());
  QCOMPARE(details->LogText(), std::string());
}

void WindowsTest::RunFailureShownInMessageBox() {
  const QString good = MakeFile("good.txt", "abc\r\n");
  const QString gone = MakeFile("gone.txt", "abc\r\n");
  const QString last = MakeFile("last.txt", "xyz\r\n");
  Drop(shell_->dropWindow, LocalUrls({good, gone, last}));
  QVERIFY(QFile::remove(gone));
  shell_->editorWindow->SetText("before");
  shell_->editorWindow->Command("contextQuickRunAction")->trigger();
  // The run leaves out the file it cannot read and goes on; the editor holds what worked, and
  // one message, in the user's language, names what failed and why.
  QCOMPARE(dialogs_->messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->messages[0].caption, QString("Karvolin"));
  QCOMPARE(dialogs_->messages[0].icon, QMessageBox::Critical);
  QCOMPARE(dialogs_->messages[0].text,
           U(u"2 个文件处理完成，1 个失败\n") + gone + U(u"：无法读取：文件不存在"));
  const std::string text = shell_->editorWindow->Text();
  QVERIFY(text.find("abc") != std::string::npos);
  QVERIFY(text.find("xyz") != std::string::npos);
  const std::string log = shell_->detailsWindow->LogText();
  QVERIFY(log.find(karvolin::GbkText("处理失败：无法读取：文件不存在")) != std::string::npos);
  QVERIFY(log.find("last.txt") != std::string::npos);
}

QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
