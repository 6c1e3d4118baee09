// The six windows of the desktop program, driven as a user would: controls found by their
// names, commands triggered, dialogs answered by FakeDialogs. With KARVOLIN_SCREENSHOTS set
// to a folder, the tests also save a picture of each window in a typical state.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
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
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Encoding.h"
#include "FakeDialogs.h"
#include "FindReplaceDialogs.h"
#include "GbkCodec.h"
#include "GbkEdit.h"
#include "HelpWindow.h"
#include "Naming.h"
#include "Ports.h"
#include "Run.h"
#include "Shell.h"
#include "TFormADRun.h"
#include "TFormAbout.h"
#include "TFormProX.h"
#include "TFormRun.h"
#include "TFormSet.h"
#include "TMainForm.h"

using karvolin::Shell;
using karvolin::platform::DisplayFromGbk;
using karvolin::platform::Gbk;

namespace {

QByteArray Hex(std::string_view Bytes) {
  return QByteArray(Bytes.data(), static_cast<qsizetype>(Bytes.size())).toHex(' ');
}

QString U(const char16_t* Text) {
  return QString::fromUtf16(Text);
}

void WriteBytes(const QString& Path, std::string_view Bytes) {
  QFile file(Path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(Bytes.data(), static_cast<qint64>(Bytes.size()));
}

std::string ReadBytes(const QString& Path) {
  QFile file(Path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

QString CorpusFolder() {
  return QStringLiteral(KARVOLIN_SHARED_DIR "/corpus/gbk-html");
}

// Saves a picture of Window when KARVOLIN_SCREENSHOTS names a folder.
void Snap(QWidget* Window, const QString& Name) {
  const QString folder = qEnvironmentVariable("KARVOLIN_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  Window->repaint();
  QVERIFY(Window->grab().save(QDir(folder).filePath(Name + QStringLiteral(".png"))));
}

void Drop(QWidget* Target, const QList<QUrl>& Urls) {
  auto* mime = new QMimeData;
  mime->setUrls(Urls);
  QDragEnterEvent enter(QPoint(50, 40), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &enter);
  QDropEvent drop(QPointF(50, 40), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Target, &drop);
  delete mime;
}

QList<QUrl> LocalUrls(const QStringList& Paths) {
  QList<QUrl> urls;
  for (const QString& path : Paths) urls << QUrl::fromLocalFile(path);
  return urls;
}

// The run's ports for computing what the windows should show.
class NullLog final : public karvolin::LogSink {
 public:
  void Show() override {}
  void AddLine(std::string_view) override {}
  void ReplaceText(std::string_view) override {}
  void Clear() override {}
  void SetProgressMax(std::int32_t) override {}
  void SetProgressPosition(std::int32_t) override {}
  void StepProgress() override {}
};

class TextEditor final : public karvolin::EditorPort {
 public:
  std::string Content;
  std::string Status;
  [[nodiscard]] std::string Text() const override { return Content; }
  void SetText(std::string Text) override { Content = std::move(Text); }
  void RichEdit_FIX() override {}
  void SetStatusPanel1(std::string_view Text) override { Status = Text; }
};

}  // namespace

class WindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void startUpDropWindow();
  void startUpEditorMenus_data();
  void startUpEditorMenus();
  void startUpEditorWindow();
  void startUpCustomProcessing_data();
  void startUpCustomProcessing();
  void startUpSettingsDetailsAbout();
  void controlPlaces_data();
  void controlPlaces();

  void typicalJobEndToEnd();
  void dropCountersAndRounding_data();
  void dropCountersAndRounding();
  void dropListsReadableItemsAndNamesTheOthers();
  void dropSamePathTwiceAndLongPath();
  void listCommandsAndClear();
  void showHideAndExit();
  void dropWindowMenusAndMove();
  void trayIcon();
  void withoutTrayDropWindowStaysInView();

  void readListedFiles();
  void openAndSave();
  void fontDialogAndChineseFont();
  void editCommandsAndShortcuts();
  void everyCommandWhereverOffered_data();
  void everyCommandWhereverOffered();
  void shortcutsRunTheirCommandOnce_data();
  void shortcutsRunTheirCommandOnce();

  void lockRules_data();
  void lockRules();
  void customProcessingStartAndClose();
  void settingsSpinArrows();

  void findNextFromSelection();
  void findNextRepeatsThenWarns();
  void findDialogsSeedFromSelection();
  void replaceAfterFindNext();
  void replaceAll_data();
  void replaceAll();

  void logSink();
  void runFailureShownInMessageBox();

 private:
  std::unique_ptr<FakeDialogs> dialogs_;
  std::unique_ptr<karvolin::PosixFileSystem> files_;
  std::unique_ptr<Shell> shell_;
  std::unique_ptr<QTemporaryDir> temp_;
  int terminated_ = 0;

  QString TempPath(const QString& Name) const { return temp_->filePath(Name); }
  QString MakeFile(const QString& Name, std::string_view Bytes) {
    const QString path = TempPath(Name);
    WriteBytes(path, Bytes);
    return path;
  }
};

void WindowsTest::initTestCase() {
  // The offscreen platform cannot raise windows and says so at every showing.
  static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(
      [](QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
        if (Text.startsWith(QStringLiteral("This plugin does not support"))) return;
        // The tray icon the tests stand in for has no tray window to follow here.
        if (Text.contains(QStringLiteral("systemTrayWindowChanged"))) return;
        if (previous != nullptr) previous(Type, Context, Text);
      });
}

void WindowsTest::init() {
  dialogs_ = std::make_unique<FakeDialogs>();
  files_ = std::make_unique<karvolin::PosixFileSystem>();
  shell_ = std::make_unique<Shell>(*dialogs_, *files_);
  terminated_ = 0;
  shell_->Terminate = [this] { ++terminated_; };
  // The offscreen platform has no notification area; the tests stand in for one, except
  // withoutTrayDropWindowStaysInView.
  shell_->TrayAvailable = [] { return true; };
  shell_->CreateForms();
  shell_->MainForm->show();
  temp_ = std::make_unique<QTemporaryDir>();
  QVERIFY(temp_->isValid());
}

void WindowsTest::cleanup() {
  shell_.reset();
  files_.reset();
  dialogs_.reset();
  temp_.reset();
}

// Start-up ------------------------------------------------------------------------------------

void WindowsTest::startUpDropWindow() {
  karvolin::TMainForm* form = shell_->MainForm;
  QCOMPARE(form->objectName(), QString("MainForm"));
  QVERIFY(form->isVisible());
  QCOMPARE(form->windowTitle(), QString("KVL"));
  QCOMPARE(form->size(), QSize(104, 80));
  QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(form->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(form->acceptDrops());
  // Placed by the screen-width rule: screen width + 830 - 1024, top 110.
  const int width = QGuiApplication::primaryScreen()->geometry().width();
  QCOMPARE(form->pos(), QPoint(width + 830 - 1024, 110));
  QCOMPARE(form->font().family(), U(u"宋体"));

  auto* group = form->findChild<QGroupBox*>("GroupBox1");
  QVERIFY(group);
  QCOMPARE(group->title(), U(u"请把文件拖入"));
  QCOMPARE(group->geometry(), QRect(7, 8, 90, 65));
  auto* label1 = group->findChild<QLabel*>("Label1");
  auto* label2 = group->findChild<QLabel*>("Label2");
  QVERIFY(label1 && label2);
  QCOMPARE(label1->text(), U(u"共 0 个文件"));
  QCOMPARE(label2->text(), U(u"共 0 KB"));
  QCOMPARE(label1->geometry(), QRect(8, 24, 73, 13));
  QCOMPARE(label2->geometry(), QRect(8, 40, 73, 13));

  auto* menu = form->findChild<QMenu*>("PopupMenu1");
  QVERIFY(menu);
  const QList<QAction*> items = menu->actions();
  const char* names[] = {"NRMShow", "NRMRun",   "NRMList", "NRMClear",
                         "NRMSet",  "NRMAbout", "NRMExit"};
  const char16_t* captions[] = {u"显示/隐藏窗口(&S)", u"打开处理窗口(&O)", u"显示文件列表(&L)",
                                u"清除文件列表(&C)",  u"处理设置(&I)",     u"关于(&A)",
                                u"退出(&X)"};
  QCOMPARE(items.size(), 7);
  for (int i = 0; i < 7; ++i) {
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
       {static_cast<QWidget*>(shell_->FormRun), static_cast<QWidget*>(shell_->FormSet),
        static_cast<QWidget*>(shell_->FormAbout), static_cast<QWidget*>(shell_->FormADRun),
        static_cast<QWidget*>(shell_->FormProX)}) {
    QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
  }
}

struct MenuRow {
  const char* Menu;  // "bar", "popup" or "tool"
  const char* Name;
  const char16_t* Caption;  // the hint for a tool button
  const char* Shortcut;
};

const MenuRow kMenuRows[] = {
    {"bar", "NShowFile", u"读取列表文件(&W)", ""},
    {"bar", "NShowList", u"显示当前列表(&T)", ""},
    {"bar", "NClearList", u"清除当前列表(&C)", ""},
    {"bar", "NOpenFile", u"打开文件(&O)", ""},
    {"bar", "NSaveFile", u"保存文件(&S)", "Ctrl+S"},
    {"bar", "NQuitWin", u"关闭窗口(&Q)", "Ctrl+Q"},
    {"bar", "NExit", u"退出程序(&X)", ""},
    {"bar", "NUnDo", u"撤销(&U)", "Ctrl+Z"},
    {"bar", "NReNew", u"更新(&R) ", "Ctrl+N"},
    {"bar", "NCut", u"剪切(&T)", "Ctrl+X"},
    {"bar", "NCopy", u"复制(&C)", "Ctrl+C"},
    {"bar", "NPaste", u"粘贴(&P) ", "Ctrl+V"},
    {"bar", "NSelectall", u"全选(&A)", "Ctrl+A"},
    {"bar", "NFind", u"查找(&F)", "Ctrl+F"},
    {"bar", "NReplace", u"替换(&H)", "Ctrl+H"},
    {"bar", "NNext", u"搜索下一个(&N)", "F3"},
    {"bar", "NStartRun", u"快速处理(&Q)", ""},
    {"bar", "NADRun", u"定制处理(&B)", ""},
    {"bar", "NFont", u"字体设置(&E)", ""},
    {"bar", "NSetupINI", u"处理设置(&I)", ""},
    {"bar", "NHelp", u"使用帮助(&H)", "F1"},
    {"bar", "NAbout", u"关于(&A)", ""},
    {"popup", "NRQRun", u"快速处理(&Q)", ""},
    {"popup", "NRADRun", u"定制处理(&B)", ""},
    {"popup", "NRFind", u"查找(&F)", "Ctrl+F"},
    {"popup", "NRReplace", u"替换(&H)", "Ctrl+H"},
    {"popup", "NRNext", u"搜索下一个", "F3"},
    {"popup", "NRUnDo", u"撤销(&U)", "Ctrl+Z"},
    {"popup", "NRReNew", u"更新(&R) ", "Ctrl+R"},
    {"popup", "NRCut", u"剪切(&T)", "Ctrl+X"},
    {"popup", "NRCopy", u"复制(&C)", "Ctrl+C"},
    {"popup", "NRPaste", u"粘贴(&P) ", "Ctrl+V"},
    {"popup", "NRSelectall", u"全选(&A)", "Ctrl+A"},
    {"tool", "ToolBTOpen", u"打开文件", ""},
    {"tool", "ToolBTSave", u"保存当前文件", ""},
    {"tool", "ToolBTStartRun", u"快速处理（将按定制处理的要求处理文章）", ""},
    {"tool", "ToolBTBatRun", u"定制处理", ""},
    {"tool", "ToolBTFont", u"显示字体设置", ""},
    {"tool", "ToolBTSet", u"处理及文件设置", ""},
    {"tool", "ToolBTUndo", u"撤销", ""},
    {"tool", "ToolBTRenew", u"更新", ""},
    {"tool", "ToolBTAbout", u"关于", ""},
};

void WindowsTest::startUpEditorMenus_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kMenuRows)); ++i) {
    QTest::newRow(kMenuRows[i].Name) << i;
  }
}

void WindowsTest::startUpEditorMenus() {
  QFETCH(int, row);
  const MenuRow& r = kMenuRows[row];
  karvolin::TFormRun* form = shell_->FormRun;
  auto* action = form->findChild<QAction*>(r.Name);
  QVERIFY(action);
  if (std::string_view(r.Menu) == "tool") {
    QCOMPARE(action->toolTip(), U(r.Caption));
    QVERIFY(form->ToolBar1->actions().contains(action));
    QCOMPARE(form->ToolBar1->widgetForAction(action)->objectName(), QString(r.Name));
  } else {
    QCOMPARE(action->text(), U(r.Caption));
    QCOMPARE(action->shortcut(), QKeySequence(QString(r.Shortcut)));
    if (std::string_view(r.Menu) == "popup") {
      QVERIFY(form->PopupMenu1->actions().contains(action));
    } else {
      QVERIFY(!form->PopupMenu1->actions().contains(action));
    }
  }
}

void WindowsTest::startUpEditorWindow() {
  karvolin::TFormRun* form = shell_->FormRun;
  QCOMPARE(form->objectName(), QString("FormRun"));
  QCOMPARE(form->windowTitle(), QString("Karvolin - Tessaril v 0.78.0510"));
  QCOMPARE(Hex(form->Text()), Hex("\xA1\xA1"));  // one line holding 　
  QCOMPARE(form->Editor->font().family(), U(u"宋体"));
  QCOMPARE(form->Editor->font().pixelSize(), 16);
  QVERIFY(form->Editor->font().fixedPitch());
  QCOMPARE(form->StatusPanel0->text(), U(u"查看帮助请按 F1"));
  QCOMPARE(form->StatusPanel1->text(), QString());
  QCOMPARE(form->StatusPanel0->width(), 100);
  // The menu bar's five menus with their accelerators.
  QStringList titles;
  for (QAction* menu : form->menuBar()->actions()) titles << menu->text();
  QCOMPARE(titles, (QStringList{U(u"文件(&F)"), U(u"编辑(&E)"), U(u"搜索(&S)"), U(u"处理(&S)"),
                                U(u"帮助(&H)")}));
  // The open dialog's five filters, the first selected.
  QCOMPARE(karvolin::TFormRun::OpenFilters().size(), 5);
  QVERIFY(karvolin::TFormRun::OpenFilters()[0].startsWith(
      U(u"支持的文件(*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*)")));
  QVERIFY(karvolin::TFormRun::OpenFilters()[0].endsWith(
      QStringLiteral("(*.txt *.htm *.html *.php *.cgi *.asp view*)")));
  QCOMPARE(karvolin::TFormRun::SaveFilters(), QStringList{U(u"文本文件 (*.txt)")});
}

struct CheckRow {
  const char* Name;
  const char16_t* Caption;
  QRect Geometry;
  bool Checked;
  bool Enabled;
};

const CheckRow kCheckRows[] = {
    {"CheckBoxDelLnSP", u"删除行首空格", QRect(12, 24, 97, 17), true, false},
    {"CheckBoxAddLnSP", u"行首增加空格", QRect(116, 24, 101, 17), true, true},
    {"CheckBoxSegment", u"增加段间距", QRect(12, 48, 93, 17), false, true},
    {"CheckBoxTitle", u"保留网页标题", QRect(116, 48, 100, 17), false, true},
    {"CheckBoxLink", u"删除链接内容", QRect(12, 72, 93, 17), true, true},
    {"CheckBoxChap", u"智能分段", QRect(116, 72, 101, 17), true, true},
    {"CheckBoxDelX", u"删除无用信息", QRect(12, 96, 93, 17), true, true},
    {"CheckBoxDelAllSP", u"删除全部空格", QRect(116, 96, 101, 17), false, true},
};

void WindowsTest::startUpCustomProcessing_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kCheckRows)); ++i) {
    QTest::newRow(kCheckRows[i].Name) << i;
  }
}

void WindowsTest::startUpCustomProcessing() {
  QFETCH(int, row);
  const CheckRow& r = kCheckRows[row];
  karvolin::TFormADRun* form = shell_->FormADRun;
  QCOMPARE(form->windowTitle(), U(u"高级定制处理"));
  QCOMPARE(form->size(), QSize(264, 392));
  auto* box = form->GroupBoxContent->findChild<QCheckBox*>(r.Name);
  QVERIFY(box);
  QCOMPARE(box->text(), U(r.Caption));
  QCOMPARE(box->geometry(), r.Geometry);
  QCOMPARE(box->isChecked(), r.Checked);
  QCOMPARE(box->isEnabled(), r.Enabled);
  QVERIFY(form->findChild<QRadioButton*>("RadioButtonSaveAdd")->isChecked());
  QVERIFY(form->findChild<QRadioButton*>("RadioButtonNameLine")->isChecked());
  QCOMPARE(form->findChild<QRadioButton*>("RadioButtonSaveBatch")->text(),
           U(u"批量处理，把多个文件分别保存"));
  QCOMPARE(form->ButtonStart->text(), U(u"开始"));
  QCOMPARE(form->ButtonClose->text(), U(u"关闭"));
  // The defaults give the run "[DelLnSP][Link]", merge mode and the first-line rule.
  const karvolin::ProcessingOptions options = shell_->Options();
  QCOMPARE(karvolin::OptionTokens(options.Flags), std::string("[DelLnSP][Link]"));
  QVERIFY(options.Mode == karvolin::OutputMode::Merge);
  QVERIFY(options.Naming == karvolin::NamingRule::FirstLine);
  QCOMPARE(options.MinParagraphBytes, 40);
}

void WindowsTest::startUpSettingsDetailsAbout() {
  karvolin::TFormSet* set = shell_->FormSet;
  QCOMPARE(set->windowTitle(), U(u"处理设置"));
  QCOMPARE(set->GroupBox2->title(), U(u"智能分段设置"));
  QCOMPARE(set->Label1->text(), U(u"行尾字符："));
  QCOMPARE(set->ListBox1->count(), 13);
  QCOMPARE(set->ListBox2->count(), 13);
  // The marks come back as the bytes the settings hold: 。 is A1 A3, ＊ A3 AA.
  QCOMPARE(Hex(Gbk(set->ListBox1->item(0)->text())), Hex("\xA1\xA3"));
  QCOMPARE(Hex(Gbk(set->ListBox1->item(12)->text())), Hex("\xA3\xAA"));
  QCOMPARE(set->ListBox2->item(0)->text(), QString("."));
  QCOMPARE(set->ListBox2->item(12)->text(), QString(">"));
  set->show();
  QCOMPARE(set->ListBox1->visualItemRect(set->ListBox1->item(1)).height(), 12);
  QCOMPARE(set->ListBox2->visualItemRect(set->ListBox2->item(1)).top(), 12);
  set->hide();
  QCOMPARE(set->LabeledEdit1->text(), QString("40"));
  QVERIFY(set->LabeledEdit1->isReadOnly());
  QCOMPARE(set->LabeledEdit1Label->text(), U(u"分段的最小字数："));
  QCOMPARE(set->UpDown1->property("minimum").toInt(), 20);
  QCOMPARE(set->UpDown1->property("maximum").toInt(), 100);
  QCOMPARE(set->UpDown1->property("increment").toInt(), 5);
  QCOMPARE(set->UpDown1->property("position").toInt(), 40);
  QCOMPARE(set->Button1->text(), U(u"关闭"));

  karvolin::TFormProX* details = shell_->FormProX;
  QCOMPARE(details->windowTitle(), U(u"处理明细"));
  QVERIFY(details->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(details->size(), QSize(295, 190));
  QVERIFY(details->Memo1->isReadOnly());
  QCOMPARE(details->LogText(), std::string());
  QCOMPARE(details->ProgressBar1->minimum(), 0);
  QCOMPARE(details->ProgressBar1->maximum(), 100);
  QCOMPARE(details->ProgressBar1->value(), 0);
  QCOMPARE(details->Button1->text(), U(u"清除"));
  QCOMPARE(details->Button2->text(), U(u"关闭"));

  karvolin::TFormAbout* about = shell_->FormAbout;
  QCOMPARE(about->windowTitle(), U(u"关于"));
  QCOMPARE(about->LabelVER->text(), U(u"版本：0.78.0510"));
  QCOMPARE(about->Button1->text(), U(u"确定"));
  QVERIFY(about->Memo1->isReadOnly());
  QVERIFY(!about->Memo1->toPlainText().isEmpty());
}

struct PlaceRow {
  const char* Window;
  const char* Name;  // empty: the window itself, its client area and place
  QRect Geometry;
  const char16_t* Caption;  // text or title; nullptr when it has none to check
};

const PlaceRow kPlaceRows[] = {
    {"FormADRun", "", QRect(458, 155, 264, 392), u"高级定制处理"},
    {"FormADRun", "GroupBoxSave", QRect(8, 8, 249, 105), u"保存文件方式"},
    {"FormADRun", "RadioButtonSaveAdd", QRect(8, 16, 225, 25),
     u"合并处理，把多个文件合并成一个文件"},
    {"FormADRun", "RadioButtonSaveBatch", QRect(8, 40, 225, 25), u"批量处理，把多个文件分别保存"},
    {"FormADRun", "RadioButtonSaveEdit", QRect(8, 64, 225, 25), u"处理编辑窗口下的文本"},
    {"FormADRun", "GroupBoxName", QRect(8, 120, 249, 105), u"保存文件命名规则"},
    {"FormADRun", "RadioButtonNameFile", QRect(8, 24, 169, 17), u"原文件名，扩展名改为.TXT"},
    {"FormADRun", "RadioButtonNameTitle", QRect(8, 48, 161, 17), u"用标题作为文件名"},
    {"FormADRun", "RadioButtonNameLine", QRect(8, 72, 161, 17), u"用文章第一行作为文件名"},
    {"FormADRun", "GroupBoxContent", QRect(8, 232, 249, 121), u"处理内容"},
    {"FormADRun", "ButtonStart", QRect(128, 360, 57, 25), u"开始"},
    {"FormADRun", "ButtonClose", QRect(200, 360, 57, 25), u"关闭"},
    {"FormSet", "GroupBox2", QRect(8, 8, 185, 153), u"智能分段设置"},
    {"FormSet", "Label1", QRect(16, 24, 81, 13), u"行尾字符："},
    {"FormSet", "ListBox1", QRect(16, 40, 73, 73), nullptr},
    {"FormSet", "ListBox2", QRect(96, 40, 73, 73), nullptr},
    {"FormSet", "LabeledEdit1", QRect(120, 120, 25, 20), u"40"},
    {"FormSet", "UpDown1", QRect(145, 120, 18, 20), nullptr},
    {"FormSet", "Button1", QRect(144, 168, 49, 25), u"关闭"},
    {"FormProX", "", QRect(539, 393, 295, 190), u"处理明细"},
    {"FormProX", "Memo1", QRect(8, 8, 281, 121), nullptr},
    {"FormProX", "ProgressBar1", QRect(8, 139, 281, 13), nullptr},
    {"FormProX", "Button1", QRect(152, 160, 65, 25), u"清除"},
    {"FormProX", "Button2", QRect(224, 160, 65, 25), u"关闭"},
    {"FormAbout", "", QRect(401, 221, 297, 316), u"关于"},
    {"FormAbout", "Image1", QRect(32, 8, 33, 33), nullptr},
    {"FormAbout", "StaticText1", QRect(96, 8, 148, 16), nullptr},
    {"FormAbout", "LabelVER", QRect(112, 32, 97, 13), u"版本：0.78.0510"},
    {"FormAbout", "StaticText3", QRect(21, 56, 250, 17), nullptr},
    {"FormAbout", "StaticText4", QRect(21, 72, 250, 17), nullptr},
    {"FormAbout", "StaticText5", QRect(21, 88, 250, 17), nullptr},
    {"FormAbout", "Memo1", QRect(8, 120, 281, 161), nullptr},
    {"FormAbout", "Button1", QRect(112, 288, 65, 25), u"确定"},
};

void WindowsTest::controlPlaces_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kPlaceRows)); ++i) {
    QTest::newRow(qPrintable(QString("%1.%2").arg(kPlaceRows[i].Window, kPlaceRows[i].Name))) << i;
  }
}

void WindowsTest::controlPlaces() {
  QFETCH(int, row);
  const PlaceRow& r = kPlaceRows[row];
  QWidget* window = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == r.Window) window = w;
  }
  QVERIFY(window != nullptr);
  QWidget* control = *r.Name == '\0' ? window : window->findChild<QWidget*>(r.Name);
  QVERIFY(control != nullptr);
  if (control == window) {
    QCOMPARE(QRect(window->pos(), window->size()), r.Geometry);
    QCOMPARE(window->windowTitle(), U(r.Caption));
    QVERIFY(!window->isVisible());
    return;
  }
  QCOMPARE(control->geometry(), r.Geometry);
  if (r.Caption != nullptr) {
    const QVariant text = control->property("text").isValid() ? control->property("text")
                                                              : control->property("title");
    QCOMPARE(text.toString(), U(r.Caption));
  }
}

// The road of a typical job -------------------------------------------------------------------

void WindowsTest::typicalJobEndToEnd() {
  const QString folder = CorpusFolder();
  const QStringList pages = {
      folder + "/amumu-dev-cx-extractor__demo_Perl_html__itpinglun-sun-oracle.html",
      folder + "/chardet__tests_GB2312__mozilla_bug171813_text.html",
      folder + "/jhy-jsoup__src_test_resources_htmltests_baidu-cn-home.html",
  };
  for (const QString& page : pages) {
    if (!QFileInfo::exists(page)) QSKIP("the shared corpus is not there");
  }
  karvolin::TMainForm* drop = shell_->MainForm;
  karvolin::TFormRun* editor = shell_->FormRun;
  karvolin::TFormProX* details = shell_->FormProX;

  // 1. Three pages dropped: 98 + 8 + 32 whole records, 138 / 8 = 17.25 KB, shown as 17.
  Drop(drop, LocalUrls(pages));
  QCOMPARE(shell_->State.FileCount, 3);
  QCOMPARE(shell_->State.TotalRecords, 138);
  QCOMPARE(drop->Label1->text(), U(u"共 3 个文件"));
  QCOMPARE(drop->Label2->text(), U(u"共 17 KB"));
  QVERIFY(dialogs_->Messages.empty());
  Snap(drop, "MainForm");

  // 2. A double-click opens the editor, hides the drop window and lists the files.
  QTest::mouseDClick(drop->Label1, Qt::LeftButton);
  QVERIFY(editor->isVisible());
  QVERIFY(!drop->isVisible());
  const std::string summary = details->LogText();
  QVERIFY(summary.starts_with(Gbk(U(u"本次处理文件共有：3 个，共计 17 KB\r\n"))));
  QVERIFY(summary.ends_with(Gbk(pages[2]) + "\r\n"));
  QVERIFY(!details->isVisible());

  // 3. Quick processing from the menu puts the merged text into the editor.
  karvolin::SharedState expectedState;
  for (const QString& page : pages) expectedState.AddFile(Gbk(page), 0);
  NullLog nullLog;
  TextEditor expected;
  const karvolin::RunOutcome outcome = karvolin::NStartRunClick(
      expectedState, karvolin::ProcessingOptions{}, nullLog, expected, *files_);
  QVERIFY(outcome.Completed);
  editor->NStartRun->trigger();
  QVERIFY(dialogs_->Messages.empty());
  QCOMPARE(editor->Text().size(), expected.Content.size());
  QVERIFY(editor->Text() == expected.Content);
  QCOMPARE(editor->StatusPanel1->text(), DisplayFromGbk(expected.Status));
  QVERIFY(editor->StatusPanel1->text().startsWith(U(u"转换后文件：")));
  QVERIFY(details->isVisible());
  const std::string log = details->LogText();
  QVERIFY(log.find(Gbk(U(u"-------- 全部处理结束 --------"))) != std::string::npos);
  QVERIFY(log.find(Gbk(U(u"文件处理统计信息：（共计 3 个文件）"))) != std::string::npos);
  QCOMPARE(details->ProgressBar1->value(), 0);
  Snap(editor, "FormRun");
  Snap(details, "FormProX");

  // 4. Save proposes the name of the first line, in the folder of the first page.
  const QString target = TempPath("result.txt");
  dialogs_->SaveAnswers << target;
  editor->NSaveFile->trigger();
  QCOMPARE(dialogs_->SaveProposals.size(), 1);
  const std::string proposed = karvolin::OutputName(
      shell_->State, shell_->Options(), expected.FirstLine(), shell_->State.CurrentFileIndex);
  QCOMPARE(dialogs_->SaveProposals[0], QString::fromUtf8(*karvolin::Gb18030ToUtf8(proposed)));
  QVERIFY(dialogs_->SaveProposals[0].startsWith(folder + "/"));
  QVERIFY(dialogs_->SaveProposals[0].endsWith(".txt"));
  QVERIFY(ReadBytes(target) == editor->Text());

  // 5. Hiding the editor clears the list, the editor and the log and brings back the drop
  //    window.
  editor->NQuitWin->trigger();
  QVERIFY(!editor->isVisible());
  QVERIFY(drop->isVisible());
  QCOMPARE(shell_->State.FileCount, 0);
  QCOMPARE(shell_->State.FileList.Count(), std::size_t{0});
  QCOMPARE(shell_->State.TotalKB, 0);
  QCOMPARE(editor->Text(), std::string());
  QCOMPARE(details->LogText(), std::string());
  QCOMPARE(drop->Label1->text(), U(u"共 0 个文件"));
  QCOMPARE(drop->Label2->text(), U(u"共 0 KB"));

  // The other windows in a typical state, for the pictures.
  editor->NSetupINI->trigger();
  Snap(shell_->FormSet, "FormSet");
  editor->NAbout->trigger();
  Snap(shell_->FormAbout, "FormAbout");
  editor->NADRun->trigger();
  Snap(shell_->FormADRun, "FormADRun");
}

// Drops ---------------------------------------------------------------------------------------

struct DropRow {
  const char* Name;
  std::vector<int> Sizes;
  std::int32_t Records;
  std::int32_t KB;
};

const DropRow kDropRows[] = {
    {"three files of 1000 bytes: 21 records, 2.625 KB", {1000, 1000, 1000}, 21, 3},
    {"20 records: 2.5 KB rounds to even 2", {2560}, 20, 2},
    {"12 records: 1.5 KB rounds to 2", {1536}, 12, 2},
    {"4 records: 0.5 KB rounds to even 0", {512}, 4, 0},
    {"127 bytes add no record", {127, 127}, 0, 0},
    {"empty file", {0}, 0, 0},
};

void WindowsTest::dropCountersAndRounding_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kDropRows)); ++i) {
    QTest::newRow(kDropRows[i].Name) << i;
  }
}

void WindowsTest::dropCountersAndRounding() {
  QFETCH(int, row);
  const DropRow& r = kDropRows[row];
  QStringList paths;
  for (std::size_t i = 0; i < r.Sizes.size(); ++i) {
    paths << MakeFile(QString("f%1.txt").arg(i),
                      std::string(static_cast<std::size_t>(r.Sizes[i]), 'x'));
  }
  Drop(shell_->MainForm, LocalUrls(paths));
  const auto count = static_cast<std::int32_t>(r.Sizes.size());
  QCOMPARE(shell_->State.FileCount, count);
  QCOMPARE(shell_->State.FileList.Count(), r.Sizes.size());
  QCOMPARE(shell_->State.TotalRecords, r.Records);
  QCOMPARE(shell_->State.TotalKB, r.KB);
  QCOMPARE(shell_->MainForm->Label1->text(), QString(U(u"共 %1 个文件")).arg(count));
  QCOMPARE(shell_->MainForm->Label2->text(), QString(U(u"共 %1 KB")).arg(r.KB));
  QVERIFY(dialogs_->Messages.empty());
}

void WindowsTest::dropListsReadableItemsAndNamesTheOthers() {
  const QString first = MakeFile("a.htm", std::string(1280, 'a'));
  const QString readOnly = MakeFile("readonly.txt", std::string(256, 'r'));
  QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0444) == 0);
  const QString folder = TempPath("folder");
  QVERIFY(QDir().mkdir(folder));
  const QString missing = TempPath("gone.txt");
  const QString fifo = TempPath("pipe");
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  const QString last = MakeFile("z.txt", std::string(128, 'z'));

  Drop(shell_->MainForm, LocalUrls({first, folder, readOnly, missing, fifo, last}));

  // The readable files are listed in the order of the drop; the read-only one is ordinary.
  QCOMPARE(shell_->State.FileCount, 3);
  QCOMPARE(shell_->State.FileList[0], Gbk(first));
  QCOMPARE(shell_->State.FileList[1], Gbk(readOnly));
  QCOMPARE(shell_->State.FileList[2], Gbk(last));
  QCOMPARE(shell_->State.TotalRecords, 10 + 2 + 1);
  QCOMPARE(shell_->MainForm->Label1->text(), U(u"共 3 个文件"));
  QCOMPARE(shell_->MainForm->Label2->text(), U(u"共 2 KB"));
  // One message names every refused item and why.
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  const FakeDialogs::Asked& message = dialogs_->Messages[0];
  QCOMPARE(message.Caption, QString("Karvolin"));
  QCOMPARE(message.Icon, QMessageBox::Warning);
  QVERIFY(message.Text.contains(folder + U(u"：是文件夹，不是文件")));
  QVERIFY(message.Text.contains(missing + U(u"：文件不存在")));
  QVERIFY(message.Text.contains(fifo + U(u"：不是普通文件")));
  QVERIFY(!message.Text.contains(readOnly));

  // A file the user may not read is named too (root reads every file, so only as a user).
  if (::geteuid() != 0) {
    const QString locked = MakeFile("locked.txt", "abc");
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    Drop(shell_->MainForm, LocalUrls({locked}));
    QCOMPARE(shell_->State.FileCount, 3);
    QCOMPARE(dialogs_->Messages.size(), std::size_t{2});
    QVERIFY(dialogs_->Messages[1].Text.contains(locked + U(u"：无法读取")));
  }

  // Only the drop window takes files: the editor refuses them.
  QMimeData files;
  files.setUrls(LocalUrls({last}));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(shell_->FormRun->Editor->viewport(), &enter);
  QVERIFY(!enter.isAccepted());
}

void WindowsTest::dropSamePathTwiceAndLongPath() {
  // A path far beyond 256 bytes, with Chinese folder names, is listed whole.
  QString deep = temp_->path();
  for (int i = 0; i < 12; ++i) deep += U(u"/很长的文件夹名字很长的文件夹名字");
  QVERIFY(QDir().mkpath(deep));
  const QString file = deep + U(u"/文章.htm");
  WriteBytes(file, std::string(300, 'a'));
  QVERIFY(Gbk(file).size() > 256);

  Drop(shell_->MainForm, LocalUrls({file, file}));
  QCOMPARE(shell_->State.FileCount, 2);
  QCOMPARE(shell_->State.FileList[0], Gbk(file));
  QCOMPARE(shell_->State.FileList[1], Gbk(file));
  QCOMPARE(shell_->State.TotalRecords, 4);
  QVERIFY(dialogs_->Messages.empty());
  // The summary lists it twice and shows the Chinese path as it is.
  shell_->MainForm->NRMList->trigger();
  QCOMPARE(shell_->FormProX->Memo1->toPlainText(),
           U(u"本次处理文件共有：2 个，共计 0 KB\n") + file + "\n" + file + "\n");
}

void WindowsTest::listCommandsAndClear() {
  karvolin::TMainForm* drop = shell_->MainForm;
  // An empty list: the format filled with 0 and 0 and one line break.
  drop->NRMList->trigger();
  QVERIFY(shell_->FormProX->isVisible());
  QCOMPARE(Hex(shell_->FormProX->LogText()),
           Hex(Gbk(U(u"本次处理文件共有：0 个，共计 0 KB")) + "\r\n"));

  Drop(drop, LocalUrls({MakeFile("a.txt", std::string(1024, 'a'))}));
  shell_->FormRun->SetText("text");
  drop->NRMClear->trigger();
  QCOMPARE(shell_->State.FileCount, 0);
  QCOMPARE(shell_->State.TotalRecords, 0);
  QCOMPARE(shell_->FormRun->Text(), std::string());
  QCOMPARE(shell_->FormProX->LogText(), std::string());
  QCOMPARE(drop->Label1->text(), U(u"共 0 个文件"));

  drop->NRMSet->trigger();
  QVERIFY(shell_->FormSet->isVisible());
  drop->NRMAbout->trigger();
  QVERIFY(shell_->FormAbout->isVisible());
  shell_->FormAbout->Button1->click();
  QVERIFY(!shell_->FormAbout->isVisible());
  shell_->FormSet->Button1->click();
  QVERIFY(!shell_->FormSet->isVisible());
}

void WindowsTest::showHideAndExit() {
  karvolin::TMainForm* drop = shell_->MainForm;
  drop->NRMShow->trigger();
  QVERIFY(!drop->isVisible());
  drop->NRMShow->trigger();
  QVERIFY(drop->isVisible());
  // Minimizing hides the window instead.
  drop->setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY(!drop->isVisible());
  QVERIFY(!(drop->windowState() & Qt::WindowMinimized));
  drop->NRMShow->trigger();
  QVERIFY(drop->isVisible());

  // With one listed file the editor opens with that file read in.
  const QString file = MakeFile("one.txt", "\xD6\xD0\xCE\xC4");  // 中文
  Drop(drop, LocalUrls({file}));
  drop->NRMRun->trigger();
  QVERIFY(shell_->FormRun->isVisible());
  QVERIFY(!drop->isVisible());
  QCOMPARE(Hex(shell_->FormRun->Text()), Hex("\xD6\xD0\xCE\xC4\r\n\r\n"));
  // The drop window can come back while the editor is open.
  drop->NRMShow->trigger();
  QVERIFY(drop->isVisible() && shell_->FormRun->isVisible());

  // The editor's title-bar close button hides it, which clears everything too.
  drop->NRMRun->trigger();
  shell_->FormRun->close();
  QVERIFY(!shell_->FormRun->isVisible());
  QVERIFY(drop->isVisible());
  QCOMPARE(shell_->State.FileCount, 0);
  QCOMPARE(shell_->FormRun->Text(), std::string());
  QCOMPARE(terminated_, 0);
  Drop(drop, LocalUrls({file}));
  drop->NRMRun->trigger();

  // The exit command hides the editor (which clears the list) and closes the drop window.
  shell_->FormRun->NExit->trigger();
  QVERIFY(!shell_->FormRun->isVisible());
  QCOMPARE(shell_->State.FileCount, 0);
  QVERIFY(!drop->isVisible());
  QCOMPARE(terminated_, 1);
  QVERIFY(shell_->Ending());
}

void WindowsTest::dropWindowMenusAndMove() {
  karvolin::TMainForm* drop = shell_->MainForm;
  QVERIFY(QTest::qWaitForWindowExposed(drop));
  // The group box offers the drop window's seven-item menu; the body, the editor's menu.
  QContextMenuEvent onGroup(QContextMenuEvent::Mouse, QPoint(20, 5),
                            drop->Label1->mapToGlobal(QPoint(20, 5)));
  QCoreApplication::sendEvent(drop->Label1, &onGroup);
  QTRY_VERIFY(drop->PopupMenu1->isVisible());
  drop->PopupMenu1->hide();
  QContextMenuEvent onBody(QContextMenuEvent::Mouse, QPoint(2, 2), drop->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(drop, &onBody);
  QTRY_VERIFY(shell_->FormRun->PopupMenu1->isVisible());
  shell_->FormRun->PopupMenu1->hide();

  // Dragging the body with the left button moves the window with the mouse.
  const QPoint before = drop->pos();
  QTest::mousePress(drop->Label1, Qt::LeftButton, {}, QPoint(10, 5));
  QMouseEvent move(QEvent::MouseMove, QPointF(40, 25), drop->Label1->mapToGlobal(QPointF(40, 25)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(drop->Label1, &move);
  QTest::mouseRelease(drop->Label1, Qt::LeftButton, {}, QPoint(40, 25));
  QCOMPARE(drop->pos(), before + QPoint(30, 20));
}

// The tray icon and a desktop without one ---------------------------------------------------------

void WindowsTest::trayIcon() {
  karvolin::TMainForm* drop = shell_->MainForm;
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
  drop->NRMRun->trigger();
  QVERIFY(!drop->isVisible());
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  QVERIFY(drop->isVisible() && shell_->FormRun->isVisible());
  // Closing the drop window takes the icon away and ends the program.
  drop->close();
  QVERIFY(!tray->isVisible());
  QCOMPARE(terminated_, 1);
}

void WindowsTest::withoutTrayDropWindowStaysInView() {
  // A desktop without a notification area: nothing but the editor could bring a hidden drop
  // window back, so it stays in view while the editor is hidden.
  shell_.reset();
  shell_ = std::make_unique<Shell>(*dialogs_, *files_);
  shell_->Terminate = [this] { ++terminated_; };
  shell_->TrayAvailable = [] { return false; };
  shell_->CreateForms();
  karvolin::TMainForm* drop = shell_->MainForm;
  drop->show();
  QVERIFY(drop->TrayIcon() == nullptr);
  drop->NRMShow->trigger();
  QVERIFY(drop->isVisible());
  drop->setWindowState(Qt::WindowMinimized);
  QTRY_VERIFY(!(drop->windowState() & Qt::WindowMinimized));
  QVERIFY(drop->isVisible());
  // The commands work as ever: the editor hides it and brings it back.
  drop->NRMRun->trigger();
  QVERIFY(!drop->isVisible());
  shell_->FormRun->NQuitWin->trigger();
  QVERIFY(drop->isVisible());
  drop->NRMExit->trigger();
  QCOMPARE(terminated_, 1);
}

// Editor commands ------------------------------------------------------------------------------

void WindowsTest::readListedFiles() {
  karvolin::TFormRun* editor = shell_->FormRun;
  // An empty list: nothing at all.
  editor->NShowFile->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("\xA1\xA1"));
  QCOMPARE(shell_->FormProX->LogText(), std::string());

  // Two files a and b without final breaks: a CR LF CR LF b CR LF CR LF, 10 bytes, 0.0 KB.
  Drop(shell_->MainForm, LocalUrls({MakeFile("a.txt", "a"), MakeFile("b.txt", "b")}));
  editor->NShowFile->trigger();
  QCOMPARE(Hex(editor->Text()), Hex("a\r\n\r\nb\r\n\r\n"));
  const std::string line = Gbk(U(u"文件大小： 10 byte（0.0 KB）"));
  QCOMPARE(Hex(shell_->FormProX->LogText()), Hex(line + "\r\n\r\n"));
  QCOMPARE(editor->StatusPanel1->text(), U(u"文件大小： 10 byte（0.0 KB）"));
  QCOMPARE(shell_->FormProX->ProgressBar1->value(), 0);
  QCOMPARE(shell_->FormProX->ProgressBar1->maximum(), 3);
  QVERIFY(!shell_->FormProX->isVisible());

  // A listed file that has gone: the message names it, the editor keeps its text.
  QVERIFY(QFile::remove(TempPath("b.txt")));
  editor->NShowFile->trigger();
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->Messages[0].Caption, QString("Karvolin"));
  QCOMPARE(dialogs_->Messages[0].Icon, QMessageBox::Critical);
  QVERIFY(dialogs_->Messages[0].Text.contains(TempPath("b.txt")));
  QCOMPARE(Hex(editor->Text()), Hex("a\r\n\r\nb\r\n\r\n"));
}

void WindowsTest::openAndSave() {
  karvolin::TFormRun* editor = shell_->FormRun;
  Drop(shell_->MainForm, LocalUrls({MakeFile("dropped.txt", std::string(4096, 'd'))}));

  // A cancelled open changes nothing.
  editor->NOpenFile->trigger();
  QCOMPARE(dialogs_->OpenFilters.size(), 1);
  QCOMPARE(dialogs_->OpenFilters[0], karvolin::TFormRun::OpenFilters());
  QCOMPARE(shell_->State.FileCount, 1);

  // Open makes the file the list; TotalKB is the editor's length / 1024, half to even.
  const QString opened = MakeFile(U(u"文章.txt"), std::string(1535, 'x') + "\n");  // 1537 bytes
  dialogs_->OpenAnswers << opened;
  editor->NOpenFile->trigger();
  QCOMPARE(shell_->State.FileCount, 1);
  QCOMPARE(shell_->State.FileList[0], Gbk(opened));
  QCOMPARE(editor->Editor->TextLength(), 1537);
  QCOMPARE(shell_->State.TotalKB, 2);
  QCOMPARE(shell_->State.TotalRecords, 0);
  QCOMPARE(shell_->MainForm->Label1->text(), U(u"共 0 个文件"));
  QVERIFY(shell_->FormProX->isVisible());
  QCOMPARE(Hex(shell_->FormProX->LogText()),
           Hex(Gbk(U(u"本次处理文件共有：1 个，共计 2 KB\r\n")) + Gbk(opened) + "\r\n"));

  // Save over an existing file asks first; No leaves it untouched, Yes replaces it.
  editor->SetText("first line\r\nmore");
  const QString existing = MakeFile("existing.txt", "old");
  dialogs_->SaveAnswers << existing;
  dialogs_->MessageAnswers << QMessageBox::No;
  editor->NSaveFile->trigger();
  QCOMPARE(dialogs_->SaveProposals.back(), temp_->path() + "/firstline.txt");
  QCOMPARE(dialogs_->Messages.back().Text, U(u"文件名已存在，是否覆盖？"));
  QCOMPARE(dialogs_->Messages.back().Buttons,
           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QCOMPARE(ReadBytes(existing), std::string("old"));
  dialogs_->SaveAnswers << existing;
  dialogs_->MessageAnswers << QMessageBox::Cancel;
  editor->NSaveFile->trigger();
  QCOMPARE(ReadBytes(existing), std::string("old"));
  dialogs_->SaveAnswers << existing;
  dialogs_->MessageAnswers << QMessageBox::Yes;
  editor->NSaveFile->trigger();
  QCOMPARE(ReadBytes(existing), std::string("first line\r\nmore"));

  // A cancelled save writes nothing; a save into a missing folder reports the failure.
  const std::size_t asked = dialogs_->Messages.size();
  editor->NSaveFile->trigger();
  QCOMPARE(dialogs_->Messages.size(), asked);
  dialogs_->SaveAnswers << TempPath("no/such/folder.txt");
  editor->NSaveFile->trigger();
  QCOMPARE(dialogs_->Messages.size(), asked + 1);
  QCOMPARE(dialogs_->Messages.back().Icon, QMessageBox::Critical);
  QVERIFY(dialogs_->Messages.back().Text.contains(TempPath("no/such/folder.txt")));
}

void WindowsTest::fontDialogAndChineseFont() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->NFont->trigger();  // cancelled
  QCOMPARE(dialogs_->FontInitials.size(), 1);
  QCOMPARE(editor->Editor->font().family(), U(u"宋体"));
  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPixelSize(22);
  chosen.setItalic(true);
  dialogs_->FontAnswer = chosen;
  editor->NFont->trigger();
  QCOMPARE(editor->Editor->font().family(), QString("DejaVu Sans"));
  // The next showing sets the typeface back to 宋体 and keeps size and style.
  editor->show();
  QCOMPARE(editor->Editor->font().family(), U(u"宋体"));
  QCOMPARE(editor->Editor->font().pixelSize(), 22);
  QVERIFY(editor->Editor->font().italic());

  // So do reading the listed files, opening a file and a run.
  const QString file = MakeFile("a.txt", "a");
  Drop(shell_->MainForm, LocalUrls({file}));
  const std::function<void()> commands[] = {
      [editor] { editor->NShowFile->trigger(); },
      [this, editor, file] {
        dialogs_->OpenAnswers << file;
        editor->NOpenFile->trigger();
      },
      [editor] { editor->NStartRun->trigger(); },
  };
  for (const std::function<void()>& command : commands) {
    dialogs_->FontAnswer = chosen;
    editor->NFont->trigger();
    QCOMPARE(editor->Editor->font().family(), QString("DejaVu Sans"));
    command();
    QCOMPARE(editor->Editor->font().family(), U(u"宋体"));
    QCOMPARE(editor->Editor->font().pixelSize(), 22);
  }
  QVERIFY(dialogs_->Messages.empty());
}

void WindowsTest::editCommandsAndShortcuts() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->show();
  QVERIFY(QTest::qWaitForWindowExposed(editor));
  editor->SetText("abc");
  editor->Editor->setFocus();
  editor->Editor->SetSelStart(3);
  editor->Editor->SetSelText("d");
  editor->NUnDo->trigger();
  QCOMPARE(editor->Text(), std::string("abc"));
  editor->Editor->SetSelStart(3);
  editor->Editor->SetSelText("e");
  // Ctrl+R, the context menu's own key, clears the undo history while the editor has focus.
  editor->activateWindow();
  editor->Editor->setFocus();
  QTest::keyClick(editor->Editor, Qt::Key_R, Qt::ControlModifier);
  QTest::keyClick(editor->Editor, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(editor->Text(), std::string("abce"));
  // Ctrl+Z reaches the menu bar's command once: of two separate edits one is taken back.
  editor->SetText("abc");
  editor->Editor->SetSelStart(3);
  editor->Editor->SetSelText("d");
  editor->Editor->SetSelStart(0);
  editor->Editor->SetSelText("X");
  QTest::keyClick(editor->Editor, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(editor->Text(), std::string("abcd"));
  QTest::keyClick(editor->Editor, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(editor->Editor->SelLength(), 4);
  // F3 finds the next match of the find dialog's text.
  editor->FindDialog1->SetFindText("cd");
  editor->Editor->SetSelStart(0);
  QTest::keyClick(editor->Editor, Qt::Key_F3);
  QCOMPARE(editor->Editor->SelStart(), 2);
  // Select all, cut and paste through the menu bar's commands.
  editor->NSelectall->trigger();
  editor->NCut->trigger();
  QCOMPARE(editor->Text(), std::string());
  editor->NPaste->trigger();
  editor->NRPaste->trigger();
  QCOMPARE(editor->Text(), std::string("abcdabcd"));
  // The editor's context menu.
  QContextMenuEvent onEditor(QContextMenuEvent::Mouse, QPoint(5, 5),
                             editor->Editor->viewport()->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(editor->Editor->viewport(), &onEditor);
  QTRY_VERIFY(editor->PopupMenu1->isVisible());
  editor->PopupMenu1->hide();
  // The built-in help window.
  editor->NHelp->trigger();
  QVERIFY(editor->Help != nullptr && editor->Help->isVisible());
  Snap(editor->Help, "HelpWindow");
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
};

struct CommandRow {
  const char* Item;  // menu item, context-menu item or tool button
  Effect What;
};

const CommandRow kCommandRows[] = {
    {"NShowFile", Effect::ListRead},
    {"NShowList", Effect::ListShown},
    {"NClearList", Effect::ListCleared},
    {"NOpenFile", Effect::OpenAsked},
    {"ToolBTOpen", Effect::OpenAsked},
    {"NSaveFile", Effect::SaveAsked},
    {"ToolBTSave", Effect::SaveAsked},
    {"NQuitWin", Effect::EditorHidden},
    {"NExit", Effect::ProgramEnded},
    {"NUnDo", Effect::Undone},
    {"NRUnDo", Effect::Undone},
    {"ToolBTUndo", Effect::Undone},
    {"NReNew", Effect::UndoCleared},
    {"NRReNew", Effect::UndoCleared},
    {"ToolBTRenew", Effect::UndoCleared},
    {"NCut", Effect::Cut},
    {"NRCut", Effect::Cut},
    {"NCopy", Effect::Copied},
    {"NRCopy", Effect::Copied},
    {"NPaste", Effect::Pasted},
    {"NRPaste", Effect::Pasted},
    {"NSelectall", Effect::AllSelected},
    {"NRSelectall", Effect::AllSelected},
    {"NFind", Effect::FindShown},
    {"NRFind", Effect::FindShown},
    {"NReplace", Effect::ReplaceShown},
    {"NRReplace", Effect::ReplaceShown},
    {"NNext", Effect::NextFound},
    {"NRNext", Effect::NextFound},
    {"NStartRun", Effect::RunDone},
    {"NRQRun", Effect::RunDone},
    {"ToolBTStartRun", Effect::RunDone},
    {"NADRun", Effect::ADRunShown},
    {"NRADRun", Effect::ADRunShown},
    {"ToolBTBatRun", Effect::ADRunShown},
    {"NFont", Effect::FontAsked},
    {"ToolBTFont", Effect::FontAsked},
    {"NSetupINI", Effect::SetShown},
    {"ToolBTSet", Effect::SetShown},
    {"NHelp", Effect::HelpShown},
    {"NAbout", Effect::AboutShown},
    {"ToolBTAbout", Effect::AboutShown},
    // The drop window's menu.
    {"NRMShow", Effect::DropShown},
    {"NRMRun", Effect::ListRead},
    {"NRMList", Effect::ListShown},
    {"NRMClear", Effect::ListCleared},
    {"NRMSet", Effect::SetShown},
    {"NRMAbout", Effect::AboutShown},
    {"NRMExit", Effect::ProgramEnded},
};

void WindowsTest::everyCommandWhereverOffered_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kCommandRows)); ++i) {
    QTest::newRow(kCommandRows[i].Item) << i;
  }
}

void WindowsTest::everyCommandWhereverOffered() {
  QFETCH(int, row);
  const CommandRow& r = kCommandRows[row];
  karvolin::TMainForm* drop = shell_->MainForm;
  karvolin::TFormRun* editor = shell_->FormRun;
  karvolin::platform::GbkEdit* edit = editor->Editor;
  // One listed file; the editor open with two edits in its history and "abc" selected;
  // the find dialog looking for abc; Z on the clipboard.
  const QString file = MakeFile("one.txt", "x\r\n");
  Drop(drop, LocalUrls({file}));
  editor->show();
  editor->SetText("bc abc");
  edit->SetSelStart(6);
  edit->SetSelText("d");
  edit->SetSelStart(0);
  edit->SetSelText("a");
  edit->SetSelStart(0);
  edit->SetSelLength(3);
  editor->FindDialog1->SetFindText("abc");
  QGuiApplication::clipboard()->setText("Z");

  QAction* item = nullptr;
  for (QWidget* window : {static_cast<QWidget*>(drop), static_cast<QWidget*>(editor)}) {
    if (item == nullptr) item = window->findChild<QAction*>(r.Item);
  }
  QVERIFY2(item != nullptr, r.Item);
  item->trigger();

  switch (r.What) {
    case Effect::ListRead:
      QVERIFY(editor->isVisible());
      QCOMPARE(editor->Text(), std::string("x\r\n\r\n"));
      break;
    case Effect::ListShown:
      QVERIFY(shell_->FormProX->isVisible());
      QVERIFY(shell_->FormProX->LogText().starts_with(
          Gbk(U(u"本次处理文件共有：1 个，共计 0 KB\r\n"))));
      break;
    case Effect::ListCleared:
      QCOMPARE(shell_->State.FileCount, 0);
      QCOMPARE(editor->Text(), std::string());
      QCOMPARE(drop->Label1->text(), U(u"共 0 个文件"));
      break;
    case Effect::OpenAsked:
      QCOMPARE(dialogs_->OpenFilters.size(), 1);
      QCOMPARE(shell_->State.FileCount, 1);
      break;
    case Effect::SaveAsked:
      QCOMPARE(dialogs_->SaveProposals.size(), 1);
      break;
    case Effect::EditorHidden:
      QVERIFY(!editor->isVisible());
      QVERIFY(drop->isVisible());
      QCOMPARE(shell_->State.FileCount, 0);
      QCOMPARE(terminated_, 0);
      break;
    case Effect::ProgramEnded:
      QCOMPARE(terminated_, 1);
      break;
    case Effect::Undone:
      QCOMPARE(editor->Text(), std::string("bc abcd"));
      break;
    case Effect::UndoCleared:
      editor->NUnDo->trigger();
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
      QCOMPARE(edit->SelStart(), 0);
      QCOMPARE(edit->SelLength(), 8);
      break;
    case Effect::FindShown:
      QVERIFY(editor->FindDialog1->isVisible());
      QCOMPARE(editor->FindDialog1->FindTextValue(), QString("abc"));
      break;
    case Effect::ReplaceShown:
      QVERIFY(editor->ReplaceDialog1->isVisible());
      QCOMPARE(editor->ReplaceDialog1->FindTextValue(), QString("abc"));
      break;
    case Effect::NextFound:
      QCOMPARE(edit->SelStart(), 4);
      QCOMPARE(edit->SelLength(), 3);
      break;
    case Effect::RunDone:
      QVERIFY(shell_->FormProX->isVisible());
      QVERIFY(shell_->FormProX->LogText().find(Gbk(U(u"-------- 全部处理结束 --------"))) !=
              std::string::npos);
      QVERIFY(editor->Text().ends_with("\r\n\r\n"));
      QVERIFY(editor->StatusPanel1->text().startsWith(U(u"转换后文件：")));
      break;
    case Effect::ADRunShown:
      QVERIFY(shell_->FormADRun->isVisible());
      break;
    case Effect::FontAsked:
      QCOMPARE(dialogs_->FontInitials.size(), 1);
      QCOMPARE(dialogs_->FontInitials[0], edit->font());
      break;
    case Effect::SetShown:
      QVERIFY(shell_->FormSet->isVisible());
      break;
    case Effect::AboutShown:
      QVERIFY(shell_->FormAbout->isVisible());
      break;
    case Effect::HelpShown:
      QVERIFY(editor->Help != nullptr && editor->Help->isVisible());
      break;
    case Effect::DropShown:
      QVERIFY(drop->isVisible() && editor->isVisible());
      break;
  }
  QVERIFY(dialogs_->Messages.empty());
}

struct ShortcutRow {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Modifiers;
  const char* Item;       // the one item whose command runs
  std::string_view Text;  // the editor's text afterwards
};

const ShortcutRow kShortcutRows[] = {
    {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "NSaveFile", "abc"},
    {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, "NQuitWin", ""},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "NUnDo", "bc"},
    {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "NReNew", "abc"},
    {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, "NRReNew", "abc"},
    {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "NCut", "ac"},
    {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "NCopy", "abc"},
    {"Ctrl+V pastes once", Qt::Key_V, Qt::ControlModifier, "NPaste", "aZc"},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "NSelectall", "abc"},
    {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, "NFind", "abc"},
    {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, "NReplace", "abc"},
    {"F3", Qt::Key_F3, Qt::NoModifier, "NNext", "abc"},
    {"F1", Qt::Key_F1, Qt::NoModifier, "NHelp", "abc"},
};

void WindowsTest::shortcutsRunTheirCommandOnce_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kShortcutRows)); ++i) {
    QTest::newRow(kShortcutRows[i].Name) << i;
  }
}

void WindowsTest::shortcutsRunTheirCommandOnce() {
  QFETCH(int, row);
  const ShortcutRow& r = kShortcutRows[row];
  karvolin::TFormRun* editor = shell_->FormRun;
  karvolin::platform::GbkEdit* edit = editor->Editor;
  editor->show();
  editor->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(editor));
  // "abc" made of two edits, "b" selected, Z on the clipboard, the find dialog looking for c.
  editor->SetText("b");
  edit->SetSelStart(1);
  edit->SetSelText("c");
  edit->SetSelStart(0);
  edit->SetSelText("a");
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  QGuiApplication::clipboard()->setText("Z");
  editor->FindDialog1->SetFindText("c");
  edit->setFocus();

  std::vector<std::unique_ptr<QSignalSpy>> spies;
  const QList<QAction*> actions = editor->findChildren<QAction*>();
  for (QAction* action : actions) {
    spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
  }
  QTest::keyClick(edit, static_cast<Qt::Key>(r.Key), r.Modifiers);

  // The menu bar and the context menu share most keys: the command runs once.
  for (std::size_t i = 0; i < spies.size(); ++i) {
    const int expected = actions[static_cast<qsizetype>(i)]->objectName() == r.Item ? 1 : 0;
    QVERIFY2(spies[i]->count() == expected,
             qPrintable(actions[static_cast<qsizetype>(i)]->objectName()));
  }
  QCOMPARE(Hex(editor->Text()), Hex(r.Text));
}

// Custom processing and settings ----------------------------------------------------------------

struct LockRow {
  const char* Name;
  const char* Clicks;  // S = CheckBoxSegment, A = CheckBoxAddLnSP, D = CheckBoxDelLnSP, G = group
  bool Segment;
  bool AddLnSP, AddEnabled;
  bool DelLnSP, DelEnabled;
};

const LockRow kLockRows[] = {
    {"start", "", false, true, true, true, false},
    {"segment on locks indentation", "S", true, true, false, true, false},
    {"segment off unlocks indentation, which stays on", "SS", false, true, true, true, false},
    {"indentation off unlocks line spaces, which stay on", "A", false, false, true, true, true},
    {"line spaces off", "AD", false, false, true, false, true},
    {"indentation on again locks line spaces on", "ADA", false, true, true, true, false},
    {"segment on with indentation off", "AS", true, true, false, true, false},
    {"group click changes nothing", "G", false, true, true, true, false},
    {"group click after line spaces off", "ADG", false, false, true, false, true},
};

void WindowsTest::lockRules_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kLockRows)); ++i) {
    QTest::newRow(kLockRows[i].Name) << i;
  }
}

void WindowsTest::lockRules() {
  QFETCH(int, row);
  const LockRow& r = kLockRows[row];
  karvolin::TFormADRun* form = shell_->FormADRun;
  form->show();
  for (const char* c = r.Clicks; *c != '\0'; ++c) {
    switch (*c) {
      case 'S':
        QTest::mouseClick(form->CheckBoxSegment, Qt::LeftButton);
        break;
      case 'A':
        QTest::mouseClick(form->CheckBoxAddLnSP, Qt::LeftButton);
        break;
      case 'D':
        QTest::mouseClick(form->CheckBoxDelLnSP, Qt::LeftButton);
        break;
      default:
        QTest::mouseClick(form->GroupBoxContent, Qt::LeftButton, {}, QPoint(240, 115));
    }
  }
  QCOMPARE(form->CheckBoxSegment->isChecked(), r.Segment);
  QCOMPARE(form->CheckBoxAddLnSP->isChecked(), r.AddLnSP);
  QCOMPARE(form->CheckBoxAddLnSP->isEnabled(), r.AddEnabled);
  QCOMPARE(form->CheckBoxDelLnSP->isChecked(), r.DelLnSP);
  QCOMPARE(form->CheckBoxDelLnSP->isEnabled(), r.DelEnabled);
  // A locked box still counts as on.
  QCOMPARE(shell_->Options().Flags.CheckBoxDelLnSP, r.DelLnSP);
}

void WindowsTest::customProcessingStartAndClose() {
  karvolin::TFormADRun* form = shell_->FormADRun;
  shell_->FormRun->NADRun->trigger();
  QVERIFY(form->isVisible());
  form->RadioButtonSaveBatch->click();
  form->RadioButtonNameTitle->click();
  form->CheckBoxTitle->click();
  // The two groups choose independently.
  QVERIFY(form->RadioButtonSaveBatch->isChecked() && form->RadioButtonNameTitle->isChecked());
  form->ButtonClose->click();
  QVERIFY(!form->isVisible());
  shell_->FormRun->NRADRun->trigger();
  QVERIFY(form->RadioButtonSaveBatch->isChecked());
  QVERIFY(form->CheckBoxTitle->isChecked());
  const karvolin::ProcessingOptions options = shell_->Options();
  QVERIFY(options.Mode == karvolin::OutputMode::Batch);
  QVERIFY(options.Naming == karvolin::NamingRule::Title);
  QVERIFY(options.Flags.CheckBoxTitle);

  // Start with an empty list in batch mode: the window hides and the run does nothing.
  form->ButtonStart->click();
  QVERIFY(!form->isVisible());
  QVERIFY(!shell_->FormProX->isVisible());
  QCOMPARE(shell_->FormProX->LogText(), std::string());

  // Edit mode processes the editor's text and puts it back with two breaks at its end.
  form->RadioButtonSaveEdit->click();
  shell_->FormRun->SetText("abc");
  form->ButtonStart->click();
  QVERIFY(shell_->FormProX->isVisible());
  QVERIFY(shell_->FormRun->Text().ends_with("\r\n\r\n"));
}

void WindowsTest::settingsSpinArrows() {
  karvolin::TFormSet* form = shell_->FormSet;
  form->show();
  QCOMPARE(form->MinParagraphBytes(), 40);
  QStringList seen;
  for (int i = 0; i < 14; ++i) {
    form->UpDown1->UpButton->click();
    seen << form->LabeledEdit1->text();
  }
  QCOMPARE(seen.mid(0, 13), (QStringList{"45", "50", "55", "60", "65", "70", "75", "80", "85", "90",
                                         "95", "100", "100"}));
  QCOMPARE(form->MinParagraphBytes(), 100);
  QCOMPARE(shell_->Options().MinParagraphBytes, 100);
  // The Down key in the field acts like the down arrow; typing changes nothing.
  form->LabeledEdit1->setFocus();
  QTest::keyClick(form->LabeledEdit1, Qt::Key_Down);
  QCOMPARE(form->LabeledEdit1->text(), QString("95"));
  QTest::keyClicks(form->LabeledEdit1, "7");
  QCOMPARE(form->LabeledEdit1->text(), QString("95"));
  for (int i = 0; i < 20; ++i) form->UpDown1->DownButton->click();
  QCOMPARE(form->LabeledEdit1->text(), QString("20"));
  QTest::keyClick(form->LabeledEdit1, Qt::Key_Up);
  QCOMPARE(form->MinParagraphBytes(), 25);
}

// Find and replace ------------------------------------------------------------------------------

void WindowsTest::findNextFromSelection() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->SetText("abc abc ABC");
  editor->FindDialog1->SetFindText("abc");
  // Nothing selected: the search starts at the beginning whatever the caret.
  editor->Editor->SetSelStart(6);
  editor->NNext->trigger();
  QCOMPARE(editor->Editor->SelStart(), 0);
  QCOMPARE(editor->Editor->SelLength(), 3);
  // Case always matters for find next, whatever the dialog's box says.
  editor->FindDialog1->MatchCase->setChecked(false);
  editor->FindDialog1->SetFindText("ABC");
  editor->Editor->SetSelStart(0);
  editor->NNext->trigger();
  QCOMPARE(editor->Editor->SelStart(), 8);
  // The replace dialog's Find Next searches for the find dialog's text.
  editor->ReplaceDialog1->SetFindText("abc");
  editor->Editor->SetSelStart(0);
  editor->ReplaceDialog1->FindNext->click();
  QCOMPARE(editor->Editor->SelStart(), 8);
  // A two-byte find text is selected over its full byte length: 中文 is four bytes.
  editor->SetText("ab\xD6\xD0\xCE\xC4");
  editor->FindDialog1->SetFindText(DisplayFromGbk("\xD6\xD0\xCE\xC4"));
  editor->FindDialog1->FindNext->click();
  QCOMPARE(editor->Editor->SelStart(), 2);
  QCOMPARE(editor->Editor->SelLength(), 4);
  QVERIFY(dialogs_->Messages.empty());
}

void WindowsTest::findNextRepeatsThenWarns() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->SetText("x1 x2 x3");
  editor->FindDialog1->SetFindText("x");
  QList<std::ptrdiff_t> starts;
  for (int i = 0; i < 3; ++i) {
    editor->NNext->trigger();
    starts << editor->Editor->SelStart();
  }
  QCOMPARE(starts, (QList<std::ptrdiff_t>{0, 3, 6}));
  editor->NRNext->trigger();
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->Messages[0].Text, U(u"未发现匹配文本"));
  QCOMPARE(dialogs_->Messages[0].Caption, U(u"查找文字"));
  QCOMPARE(dialogs_->Messages[0].Icon, QMessageBox::Warning);
  QCOMPARE(dialogs_->Messages[0].Parent, editor->Editor);
  QCOMPARE(editor->Editor->SelStart(), 6);
  QCOMPARE(editor->Editor->SelLength(), 1);
}

void WindowsTest::findDialogsSeedFromSelection() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->SetText("hello world");
  editor->Editor->SetSelStart(6);
  editor->Editor->SetSelLength(5);
  editor->NFind->trigger();
  QVERIFY(editor->FindDialog1->isVisible());
  QCOMPARE(editor->FindDialog1->FindTextValue(), QString("world"));
  editor->NReplace->trigger();
  QVERIFY(editor->FindDialog1->isVisible() && editor->ReplaceDialog1->isVisible());
  QCOMPARE(editor->ReplaceDialog1->FindTextValue(), QString("world"));
  Snap(editor->FindDialog1, "FindDialog1");
  Snap(editor->ReplaceDialog1, "ReplaceDialog1");
  // With nothing selected the dialogs keep their texts.
  editor->Editor->SetSelStart(0);
  editor->NRFind->trigger();
  editor->NRReplace->trigger();
  QCOMPARE(editor->FindDialog1->FindTextValue(), QString("world"));
  QCOMPARE(editor->ReplaceDialog1->FindTextValue(), QString("world"));
  // The find dialog has no direction buttons; the replace dialog has them.
  QVERIFY(editor->FindDialog1->findChildren<QRadioButton*>().isEmpty());
  QVERIFY(editor->ReplaceDialog1->DirectionDown->isChecked());
}

void WindowsTest::replaceAfterFindNext() {
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->SetText("ab ab ab");
  editor->FindDialog1->SetFindText("ab");
  editor->ReplaceDialog1->SetFindText("ab");
  editor->ReplaceDialog1->ReplaceWith->setText("XYZ");
  editor->NNext->trigger();  // selects the first ab
  // Replace takes the next match after the selection and selects the inserted text.
  editor->ReplaceDialog1->Replace->click();
  QCOMPARE(editor->Text(), std::string("ab XYZ ab"));
  QCOMPARE(editor->Editor->SelStart(), 3);
  QCOMPARE(editor->Editor->SelLength(), 3);
  editor->ReplaceDialog1->Replace->click();
  QCOMPARE(editor->Text(), std::string("ab XYZ XYZ"));
  editor->ReplaceDialog1->Replace->click();
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->Messages[0].Caption, U(u"替换文字"));
  QCOMPARE(dialogs_->Messages[0].Text, U(u"未发现匹配文本"));
  QCOMPARE(dialogs_->Messages[0].Icon, QMessageBox::Warning);
  QCOMPARE(dialogs_->Messages[0].Parent, editor);
  // Undo takes a replacement back.
  editor->NUnDo->trigger();
  QCOMPARE(editor->Text(), std::string("ab XYZ ab"));

  // After a stray 80 the byte walk pairs 80 D6 and finds D0 78 inside the shown 中 (D6 D0):
  // only the match's own bytes are replaced.
  editor->SetText("\x80\xD6\xD0\x78");
  editor->ReplaceDialog1->SetFindText(DisplayFromGbk("\xD0\x78"));
  editor->ReplaceDialog1->ReplaceWith->setText("y");
  editor->ReplaceDialog1->Replace->click();
  QCOMPARE(Hex(editor->Text()), Hex("\x80\xD6y"));
}

struct ReplaceAllRow {
  const char* Name;
  std::string_view Text;
  const char16_t* Find;
  const char16_t* With;
  bool MatchCase;
  bool WholeWord;
  std::string_view Expected;
};

const ReplaceAllRow kReplaceAllRows[] = {
    {"replace text holds find text", "xxx", u"x", u"yx", false, false, "yxyxyx"},
    {"empty replace deletes neighbours", "xxxx", u"x", u"", false, false, ""},
    {"not found still succeeds", "abc", u"q", u"z", false, false, "abc"},
    {"case folds a-z only", "Ab ab", u"ab", u"c", false, false, "c c"},
    {"match case", "Ab ab", u"ab", u"c", true, false, "Ab c"},
    {"whole word", "cat concat cat", u"cat", u"dog", false, true, "dog concat dog"},
    // 中文 (D6 D0 CE C4) with 文 replaced by 字 (D7 D6).
    {"two-byte", "\xD6\xD0\xCE\xC4", u"文", u"字", false, false, "\xD6\xD0\xD7\xD6"},
    // Ａａ (A3 C1, A3 E1): full-width letters are not folded, only a to z.
    {"full-width letters keep their case", "\xA3\xC1\xA3\xE1", u"ａ", u"x", false, false,
     "\xA3\xC1x"},
};

void WindowsTest::replaceAll_data() {
  QTest::addColumn<int>("row");
  for (int i = 0; i < static_cast<int>(std::size(kReplaceAllRows)); ++i) {
    QTest::newRow(kReplaceAllRows[i].Name) << i;
  }
}

void WindowsTest::replaceAll() {
  QFETCH(int, row);
  const ReplaceAllRow& r = kReplaceAllRows[row];
  karvolin::TFormRun* editor = shell_->FormRun;
  editor->SetText(std::string(r.Text));
  // Replace All starts at the beginning whatever the selection.
  editor->Editor->SetSelStart(editor->Editor->TextLength());
  editor->ReplaceDialog1->SetFindText(U(r.Find));
  editor->ReplaceDialog1->ReplaceWith->setText(U(r.With));
  editor->ReplaceDialog1->MatchCase->setChecked(r.MatchCase);
  editor->ReplaceDialog1->WholeWord->setChecked(r.WholeWord);
  editor->ReplaceDialog1->ReplaceAll->click();
  QCOMPARE(Hex(editor->Text()), Hex(r.Expected));
  QCOMPARE(editor->Editor->SelLength(), 0);
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->Messages[0].Text, U(u"成功完成全文本的替换"));
  QCOMPARE(dialogs_->Messages[0].Caption, U(u"替换文字"));
  QCOMPARE(dialogs_->Messages[0].Icon, QMessageBox::NoIcon);
}

// The log sink and failures ----------------------------------------------------------------------

void WindowsTest::logSink() {
  karvolin::TFormProX* details = shell_->FormProX;
  karvolin::LogSink& sink = *details;
  sink.AddLine("one");
  sink.AddLine("");
  sink.AddLine("\r\ntwo");
  sink.AddLine("\xD6\xD0");  // 中
  QCOMPARE(Hex(details->LogText()), Hex("one\r\n\r\n\r\ntwo\r\n\xD6\xD0\r\n"));
  QVERIFY(!details->isVisible());  // writing does not show the window
  sink.ReplaceText("list\r\n");
  QCOMPARE(Hex(details->LogText()), Hex("list\r\n"));
  sink.Show();
  QVERIFY(details->isVisible());

  sink.SetProgressMax(5);
  sink.SetProgressPosition(1);
  QCOMPARE(details->ProgressBar1->value(), 1);
  sink.StepProgress();
  QCOMPARE(details->ProgressBar1->value(), 2);
  sink.SetProgressPosition(9);  // held at the maximum
  QCOMPARE(details->ProgressBar1->value(), 5);
  sink.StepProgress();
  QCOMPARE(details->ProgressBar1->value(), 5);
  sink.SetProgressPosition(0);
  QCOMPARE(details->ProgressBar1->value(), 0);
  // A new maximum keeps the position, held at a maximum below it.
  sink.SetProgressPosition(4);
  sink.SetProgressMax(3);
  QCOMPARE(details->ProgressBar1->maximum(), 3);
  QCOMPARE(details->ProgressBar1->value(), 3);
  sink.SetProgressMax(10);
  QCOMPARE(details->ProgressBar1->value(), 3);
  sink.StepProgress();
  QCOMPARE(details->ProgressBar1->value(), 4);

  // "清除" empties the log and leaves the window open; the title bar's close keeps the log;
  // "关闭" empties it and hides the window.
  details->Button1->click();
  QCOMPARE(details->LogText(), std::string());
  QVERIFY(details->isVisible());
  sink.AddLine("kept");
  details->close();
  QVERIFY(!details->isVisible());
  QCOMPARE(details->LogText(), std::string("kept\r\n"));
  sink.Show();
  details->Button2->click();
  QVERIFY(!details->isVisible());
  QCOMPARE(details->LogText(), std::string());
}

void WindowsTest::runFailureShownInMessageBox() {
  const QString good = MakeFile("good.txt", "abc\r\n");
  const QString gone = MakeFile("gone.txt", "abc\r\n");
  Drop(shell_->MainForm, LocalUrls({good, gone}));
  QVERIFY(QFile::remove(gone));
  shell_->FormRun->SetText("before");
  shell_->FormRun->NRQRun->trigger();
  // The run stops at the file it cannot read; the message names it; the editor stays.
  QCOMPARE(dialogs_->Messages.size(), std::size_t{1});
  QCOMPARE(dialogs_->Messages[0].Caption, QString("Karvolin"));
  QCOMPARE(dialogs_->Messages[0].Icon, QMessageBox::Critical);
  QVERIFY(dialogs_->Messages[0].Text.contains(gone));
  QCOMPARE(shell_->FormRun->Text(), std::string("before"));
  QVERIFY(shell_->FormProX->LogText().find("good.txt") != std::string::npos);
}

QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
