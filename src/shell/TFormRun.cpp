/*
 * Builds the editor window and turns its commands into work on the GBK editor, the file list in
 * app_.State and the program's other windows. Menu bar, tool bar and context menu hold separate
 * actions that end in the same slots, so a change to a slot shows wherever its command is offered.
 * Text and paths are held as GBK or GB18030 bytes and become QString only for display and dialogs.
 * Showing this window hides the main form, and hiding it clears the list and brings the main form
 * back, so the two take turns on the screen.
 */
#include "TFormRun.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <optional>

#include "Encoding.h"
#include "FindReplaceDialogs.h"
#include "GbkCodec.h"
#include "GbkEdit.h"
#include "HelpWindow.h"
#include "LineList.h"
#include "Naming.h"
#include "Numbers.h"
#include "Run.h"
#include "Shell.h"
#include "TFormADRun.h"
#include "TFormAbout.h"
#include "TFormProX.h"
#include "TFormSet.h"
#include "TMainForm.h"

namespace karvolin {
namespace {

using platform::Gbk;

// The menu is the action's parent, so deleting the menu deletes its items. The pointers kept in
// the window's fields only refer to them and must not be deleted separately.
QAction* Item(const QString& Caption, const char* Name, QMenu* Menu,
              const QKeySequence& Shortcut = {}) {
  auto* action = new QAction(Caption, Menu);
  action->setObjectName(Name);
  if (!Shortcut.isEmpty()) action->setShortcut(Shortcut);
  Menu->addAction(action);
  return action;
}

void Separator(const char* Name, QMenu* Menu) {
  Menu->addSeparator()->setObjectName(Name);
}

// A tool-bar picture drawn from a character, for the commands the style has no icon for.
QIcon GlyphIcon(const QString& Glyph) {
  QPixmap pixmap(32, 32);
  // A new QPixmap holds undefined pixels, so it has to be filled before painting; otherwise the
  // character could stand on a random background.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = SongFont(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x40, 0x80));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, Glyph);
  return QIcon(pixmap);
}

// A path held as GB18030 bytes, for a dialog.
QString PathForDialog(const std::string& Path) {
  // The path goes by way of UTF-8 into the form Qt's file functions expect. Bytes that do not
  // convert take the second route, through PathFromGb18030.
  if (std::optional<std::string> utf8 = Gb18030ToUtf8(Path)) {
    return QFile::decodeName(QByteArray::fromStdString(*utf8));
  }
  return platform::PathFromGb18030(Path);
}

// A path from a dialog, as the GB18030 bytes the processing layer holds.
std::optional<std::string> PathFromDialog(const QString& Path) {
  // The result is empty when the name cannot be converted. Callers have to test it before use, as
  // NOpenFileClick and NSaveFileClick do with an error message.
  return Utf8ToGb18030(QFile::encodeName(Path).toStdString());
}

// Filters as the platform gives them ("description", "*.a;*.b") turned into Qt's form. A
// name like view*.* matches every name that begins with view, dot or not.
QString QtFilter(const QString& Description, const QString& Patterns) {
  QStringList qtPatterns;
  for (QString pattern : Patterns.split(u';')) {
    // Dropping the last two characters turns "*.*" into "*" and "view*.*" into "view*". Qt takes
    // the dot literally, so a name without an extension would not match otherwise. "*.txt" does
    // not end in "*.*" and stays as it is.
    if (pattern.endsWith(QStringLiteral("*.*"))) pattern.chop(2);
    qtPatterns << pattern;
  }
  // Qt reads the patterns from the closing pair of parentheses, separated by spaces. The
  // description may therefore have parentheses of its own: the HTML filter becomes
  // "HTML文件(*.htm;*.html) (*.htm *.html)".
  return Description + QStringLiteral(" (") + qtPatterns.join(u' ') + u')';
}

}  // namespace

// The order of the steps matters: BuildContextMenu adds an action to Editor, so the editor must
// exist by then, and FormCreate comes last to set the final caption and typeface. The widgets made
// here have this window as parent and are deleted with it.
TFormRun::TFormRun(Shell& App) : QMainWindow(nullptr), app_(App) {
  setObjectName("FormRun");
  setWindowTitle(QString::fromUtf16(AppTitle));
  setWindowIcon(AppIcon());
  setFont(SongFont(12));
  move(274, 134);
  resize(541, 498);  // outer 549 x 525 with a frame

  Editor = new platform::GbkEdit(this);
  Editor->setObjectName("Editor");
  Editor->setFont(SongFont(16, true));
  Editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Editor->SetText("\xA1\xA1");  // 　 one ideographic space
  Editor->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter is installed before the menus exist. Events that arrive during construction do no
  // harm, because eventFilter reads the menu actions only for ShortcutOverride, which comes with a
  // key press.
  Editor->installEventFilter(this);
  setCentralWidget(Editor);

  StatusPanel0 = new QLabel(QStringLiteral("查看帮助请按 F1"), this);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel0->setFixedWidth(100);
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setMinimumWidth(150);  // the size line is longer: the panel takes the rest
  statusBar()->setObjectName("StatusBar1");
  statusBar()->setFixedHeight(22);
  statusBar()->setSizeGripEnabled(true);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->addWidget(StatusPanel1, 1);

  FindDialog1 = new TFindDialog(this);
  ReplaceDialog1 = new TReplaceDialog(this);
  connect(FindDialog1, &TFindDialog::OnFind, this, &TFormRun::ReplaceDialog1Find);
  connect(ReplaceDialog1, &TReplaceDialog::OnFind, this, &TFormRun::ReplaceDialog1Find);
  connect(ReplaceDialog1, &TReplaceDialog::OnReplace, this, &TFormRun::ReplaceDialog1Replace);

  BuildMenus();
  BuildContextMenu();
  BuildToolBar();
  connect(Editor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PopupMenu1->popup(Editor->viewport()->mapToGlobal(Pos)); });

  FormCreate();
}

TFormRun::~TFormRun() {
  // NHelpClick creates the help window without a parent, so Qt does not delete it with this
  // window. If help was never opened the pointer is null, and deleting null does nothing.
  delete Help;
}

// Makes the items first and connects them at the end. The shortcuts given here to NUnDo, NCut,
// NCopy, NPaste and NSelectall are also read by eventFilter, so changing one of them changes which
// key is held back from the editor without any edit there.
void TFormRun::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");

  QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
  file->setObjectName("NFileMenu");
  NShowFile = Item(QStringLiteral("读取列表文件(&W)"), "NShowFile", file);
  Separator("NL1", file);
  NShowList = Item(QStringLiteral("显示当前列表(&T)"), "NShowList", file);
  NClearList = Item(QStringLiteral("清除当前列表(&C)"), "NClearList", file);
  Separator("NL2", file);
  NOpenFile = Item(QStringLiteral("打开文件(&O)"), "NOpenFile", file);
  NSaveFile = Item(QStringLiteral("保存文件(&S)"), "NSaveFile", file,
                   QKeySequence(QStringLiteral("Ctrl+S")));
  Separator("NL3", file);
  NQuitWin = Item(QStringLiteral("关闭窗口(&Q)"), "NQuitWin", file,
                  QKeySequence(QStringLiteral("Ctrl+Q")));
  NExit = Item(QStringLiteral("退出程序(&X)"), "NExit", file);

  QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
  edit->setObjectName("NEditMenu");
  NUnDo = Item(QStringLiteral("撤销(&U)"), "NUnDo", edit, QKeySequence(QStringLiteral("Ctrl+Z")));
  NReNew =
      Item(QStringLiteral("更新(&R) "), "NReNew", edit, QKeySequence(QStringLiteral("Ctrl+N")));
  Separator("NL4", edit);
  NCut = Item(QStringLiteral("剪切(&T)"), "NCut", edit, QKeySequence(QStringLiteral("Ctrl+X")));
  NCopy = Item(QStringLiteral("复制(&C)"), "NCopy", edit, QKeySequence(QStringLiteral("Ctrl+C")));
  NPaste =
      Item(QStringLiteral("粘贴(&P) "), "NPaste", edit, QKeySequence(QStringLiteral("Ctrl+V")));
  NSelectall =
      Item(QStringLiteral("全选(&A)"), "NSelectall", edit, QKeySequence(QStringLiteral("Ctrl+A")));

  QMenu* search = bar->addMenu(QStringLiteral("搜索(&S)"));
  search->setObjectName("NSearchMenu");
  NFind = Item(QStringLiteral("查找(&F)"), "NFind", search, QKeySequence(QStringLiteral("Ctrl+F")));
  NReplace =
      Item(QStringLiteral("替换(&H)"), "NReplace", search, QKeySequence(QStringLiteral("Ctrl+H")));
  NNext =
      Item(QStringLiteral("搜索下一个(&N)"), "NNext", search, QKeySequence(QStringLiteral("F3")));

  QMenu* process = bar->addMenu(QStringLiteral("处理(&S)"));
  process->setObjectName("NProcessMenu");
  NStartRun = Item(QStringLiteral("快速处理(&Q)"), "NStartRun", process);
  NADRun = Item(QStringLiteral("定制处理(&B)"), "NADRun", process);
  Separator("NL5", process);
  NFont = Item(QStringLiteral("字体设置(&E)"), "NFont", process);
  NSetupINI = Item(QStringLiteral("处理设置(&I)"), "NSetupINI", process);

  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  help->setObjectName("NHelpMenu");
  NHelp = Item(QStringLiteral("使用帮助(&H)"), "NHelp", help, QKeySequence(QStringLiteral("F1")));
  NAbout = Item(QStringLiteral("关于(&A)"), "NAbout", help);

  connect(NShowFile, &QAction::triggered, this, &TFormRun::NShowFileClick);
  connect(NShowList, &QAction::triggered, this, &TFormRun::NShowListClick);
  connect(NClearList, &QAction::triggered, this, &TFormRun::NClearListClick);
  connect(NOpenFile, &QAction::triggered, this, &TFormRun::NOpenFileClick);
  connect(NSaveFile, &QAction::triggered, this, &TFormRun::NSaveFileClick);
  connect(NQuitWin, &QAction::triggered, this, &TFormRun::NQuitWinClick);
  connect(NExit, &QAction::triggered, this, &TFormRun::NExitClick);
  connect(NUnDo, &QAction::triggered, this, &TFormRun::NRUnDoClick);
  connect(NReNew, &QAction::triggered, this, &TFormRun::NRReNewClick);
  connect(NCut, &QAction::triggered, this, &TFormRun::NRCutClick);
  connect(NCopy, &QAction::triggered, this, &TFormRun::NRCopyClick);
  connect(NPaste, &QAction::triggered, this, &TFormRun::NRPasteClick);
  connect(NSelectall, &QAction::triggered, this, &TFormRun::NRSelectallClick);
  connect(NFind, &QAction::triggered, this, &TFormRun::NFindClick);
  connect(NReplace, &QAction::triggered, this, &TFormRun::NReplaceClick);
  connect(NNext, &QAction::triggered, this, &TFormRun::ReplaceDialog1Find);
  connect(NStartRun, &QAction::triggered, this, &TFormRun::NStartRunClick);
  connect(NADRun, &QAction::triggered, this, &TFormRun::NADRunClick);
  connect(NFont, &QAction::triggered, this, &TFormRun::NFontClick);
  connect(NSetupINI, &QAction::triggered, this, &TFormRun::NSetupINIClick);
  connect(NHelp, &QAction::triggered, this, &TFormRun::NHelpClick);
  connect(NAbout, &QAction::triggered, this, &TFormRun::NAboutClick);
}

void TFormRun::BuildContextMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  NRQRun = Item(QStringLiteral("快速处理(&Q)"), "NRQRun", PopupMenu1);
  NRADRun = Item(QStringLiteral("定制处理(&B)"), "NRADRun", PopupMenu1);
  Separator("NRL2", PopupMenu1);
  NRFind = Item(QStringLiteral("查找(&F)"), "NRFind", PopupMenu1,
                QKeySequence(QStringLiteral("Ctrl+F")));
  NRReplace = Item(QStringLiteral("替换(&H)"), "NRReplace", PopupMenu1,
                   QKeySequence(QStringLiteral("Ctrl+H")));
  NRNext =
      Item(QStringLiteral("搜索下一个"), "NRNext", PopupMenu1, QKeySequence(QStringLiteral("F3")));
  Separator("NRL3", PopupMenu1);
  NRUnDo = Item(QStringLiteral("撤销(&U)"), "NRUnDo", PopupMenu1,
                QKeySequence(QStringLiteral("Ctrl+Z")));
  NRReNew = Item(QStringLiteral("更新(&R) "), "NRReNew", PopupMenu1,
                 QKeySequence(QStringLiteral("Ctrl+R")));
  Separator("NRL1", PopupMenu1);
  NRCut =
      Item(QStringLiteral("剪切(&T)"), "NRCut", PopupMenu1, QKeySequence(QStringLiteral("Ctrl+X")));
  NRCopy = Item(QStringLiteral("复制(&C)"), "NRCopy", PopupMenu1,
                QKeySequence(QStringLiteral("Ctrl+C")));
  NRPaste = Item(QStringLiteral("粘贴(&P) "), "NRPaste", PopupMenu1,
                 QKeySequence(QStringLiteral("Ctrl+V")));
  NRSelectall = Item(QStringLiteral("全选(&A)"), "NRSelectall", PopupMenu1,
                     QKeySequence(QStringLiteral("Ctrl+A")));

  // The context menu's shortcuts that the menu bar also has fire once, through the menu bar;
  // Ctrl+R is the context menu's own and works while the editor has the focus.
  NRReNew->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // With this shortcut context the key works only while a widget that owns the action, or a child
  // of it, has the focus. The popup menu alone would not give that during typing, so the editor
  // owns the action as well.
  Editor->addAction(NRReNew);

  connect(NRQRun, &QAction::triggered, this, &TFormRun::NStartRunClick);
  connect(NRADRun, &QAction::triggered, this, &TFormRun::NADRunClick);
  connect(NRFind, &QAction::triggered, this, &TFormRun::NFindClick);
  connect(NRReplace, &QAction::triggered, this, &TFormRun::NReplaceClick);
  connect(NRNext, &QAction::triggered, this, &TFormRun::ReplaceDialog1Find);
  connect(NRUnDo, &QAction::triggered, this, &TFormRun::NRUnDoClick);
  connect(NRReNew, &QAction::triggered, this, &TFormRun::NRReNewClick);
  connect(NRCut, &QAction::triggered, this, &TFormRun::NRCutClick);
  connect(NRCopy, &QAction::triggered, this, &TFormRun::NRCopyClick);
  connect(NRPaste, &QAction::triggered, this, &TFormRun::NRPasteClick);
  connect(NRSelectall, &QAction::triggered, this, &TFormRun::NRSelectallClick);
}

void TFormRun::BuildToolBar() {
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  ToolBar1->setIconSize(QSize(20, 20));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Without this, a right click on the bar would reach the main window, whose standard popup lets
  // the user switch tool bars off.
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  const QStyle* s = style();
  // The action and the button that the bar makes for it get the same object name, so a search by
  // name finds either one. widgetForAction has a button to return only once the action is on the
  // bar, which is why addAction comes first.
  auto button = [this](const QIcon& Icon, const QString& Hint, const char* Name) {
    QAction* action = ToolBar1->addAction(Icon, Hint);
    action->setObjectName(Name);
    action->setToolTip(Hint);
    ToolBar1->widgetForAction(action)->setObjectName(Name);
    return action;
  };
  ToolBar1->addSeparator();
  ToolBTOpen = button(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("打开文件"),
                      "ToolBTOpen");
  ToolBTSave = button(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存当前文件"),
                      "ToolBTSave");
  ToolBar1->addSeparator();
  ToolBTStartRun =
      button(s->standardIcon(QStyle::SP_MediaPlay),
             QStringLiteral("快速处理（将按定制处理的要求处理文章）"), "ToolBTStartRun");
  ToolBTBatRun = button(s->standardIcon(QStyle::SP_FileDialogDetailedView),
                        QStringLiteral("定制处理"), "ToolBTBatRun");
  ToolBTFont =
      button(GlyphIcon(QStringLiteral("字")), QStringLiteral("显示字体设置"), "ToolBTFont");
  ToolBTSet = button(s->standardIcon(QStyle::SP_FileDialogContentsView),
                     QStringLiteral("处理及文件设置"), "ToolBTSet");
  ToolBar1->addSeparator();
  ToolBTUndo = button(s->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("撤销"), "ToolBTUndo");
  ToolBTRenew =
      button(s->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("更新"), "ToolBTRenew");
  ToolBar1->addSeparator();
  ToolBTAbout = button(s->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("关于"),
                       "ToolBTAbout");

  connect(ToolBTOpen, &QAction::triggered, this, &TFormRun::NOpenFileClick);
  connect(ToolBTSave, &QAction::triggered, this, &TFormRun::NSaveFileClick);
  connect(ToolBTStartRun, &QAction::triggered, this, &TFormRun::NStartRunClick);
  connect(ToolBTBatRun, &QAction::triggered, this, &TFormRun::NADRunClick);
  connect(ToolBTFont, &QAction::triggered, this, &TFormRun::NFontClick);
  connect(ToolBTSet, &QAction::triggered, this, &TFormRun::NSetupINIClick);
  connect(ToolBTUndo, &QAction::triggered, this, &TFormRun::NRUnDoClick);
  connect(ToolBTRenew, &QAction::triggered, this, &TFormRun::NRReNewClick);
  connect(ToolBTAbout, &QAction::triggered, this, &TFormRun::NAboutClick);
}

// Static, so the caption can be had without a window. FormCreate puts it in place of the plain
// AppTitle that the constructor sets at its start.
QString TFormRun::Caption() {
  return QString::fromUtf16(AppTitle) + QStringLiteral(" - Tessaril v ") +
         QString::fromUtf16(AppVersion);
}

// Each description repeats its patterns for the user to read, while the second argument is what
// the dialog matches. The two must be changed together.
QStringList TFormRun::OpenFilters() {
  return {
      QtFilter(QStringLiteral("支持的文件(*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*)"),
               QStringLiteral("*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*")),
      QtFilter(QStringLiteral("本本文件(*.txt)"), QStringLiteral("*.txt")),
      QtFilter(QStringLiteral("HTML文件(*.htm;*.html)"), QStringLiteral("*.htm;*.html")),
      QtFilter(QStringLiteral("论坛文件(*.php;*.cgi;*.asp;view*.*)"),
               QStringLiteral("*.php;*.cgi;*.asp;view*.*")),
      QtFilter(QStringLiteral("显示所有文件(*.*)"), QStringLiteral("*.*")),
  };
}

QStringList TFormRun::SaveFilters() {
  return {QtFilter(QStringLiteral("文本文件"), QStringLiteral("*.txt"))};
}

// EditorPort ---------------------------------------------------------------------------------

std::string TFormRun::Text() const {
  return Editor->Text();
}

void TFormRun::SetText(std::string Text) {
  Editor->SetText(Text);
}

void TFormRun::RichEdit_FIX() {
  // Only the typeface goes back to 宋体; size, style and colour stay as the user chose them.
  QFont font = Editor->font();
  font.setFamily(QStringLiteral("宋体"));
  Editor->setFont(font);
}

void TFormRun::SetStatusPanel1(std::string_view Text) {
  StatusPanel1->setText(platform::DisplayFromGbk(Text));
}

std::string TFormRun::FirstLine() const {
  return Editor->FirstLine();
}

// Window events ------------------------------------------------------------------------------

void TFormRun::FormCreate() {
  setWindowTitle(Caption());
  RichEdit_FIX();
}

void TFormRun::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // A window the system merely restores or maps again is not being shown by a command.
  if (!Event->spontaneous()) FormShow();
}

void TFormRun::hideEvent(QHideEvent* Event) {
  QMainWindow::hideEvent(Event);
  // Minimizing hides spontaneously and must not clear anything.
  if (!Event->spontaneous()) FormHide();
}

// Runs when code shows the window. The typeface is reset here, so one picked in NFontClick lasts
// at most until the next show, while the chosen size and style stay.
void TFormRun::FormShow() {
  RichEdit_FIX();
  app_.MainForm->hide();
}

void TFormRun::FormHide() {
  // While the program is ending, a hide must neither clear the list nor put the main form back on
  // the screen.
  if (app_.Ending()) return;
  // The list is cleared before the main form appears, so it does not come up with the files of the
  // editing session just left.
  app_.MainForm->NRMClearClick();
  app_.MainForm->show();
}

// Qt sends ShortcutOverride before it tries a shortcut, and a widget that accepts it gets the key
// as ordinary input. Returning true stops the event before the editor can accept it, so Ctrl+Z, X,
// C, V and A go on to the menu actions. Other keys and other events take the normal path.
bool TFormRun::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Editor && Event->type() == QEvent::ShortcutOverride) {
    // The editor would take these keys for itself; leaving them to the menu bar runs the
    // same handlers as the menu items and tool buttons.
    const auto* key = static_cast<QKeyEvent*>(Event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action : {NUnDo, NCut, NCopy, NPaste, NSelectall}) {
      if (action->shortcut() == pressed) return true;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

// File commands ------------------------------------------------------------------------------

void TFormRun::NShowFileClick() {
  // A reference to the shared list, not a copy, so nothing in the loop below may change the list
  // while it is being walked.
  const LineList& files = app_.State.FileList;
  const std::size_t n = files.Count();
  if (n == 0) return;
  app_.Guarded(this, [&] {
    TFormProX& log = *app_.FormProX;
    // The range has one step more than there are files. With 3 files it is 0 to 4: the bar starts
    // at 1, three reads bring it to 4, and the closing step is held at 4. With one empty entry
    // among the 3, two reads reach 3 and the closing step fills the bar.
    log.SetProgressMax(static_cast<std::int32_t>(n + 1));
    log.SetProgressPosition(1);
    LineList temporary;
    RichEdit_FIX();
    std::string accumulator;
    for (const std::string& entry : files.Lines()) {
      if (entry.empty()) continue;
      temporary.SetText(app_.Files.ReadFile(entry));
      accumulator += temporary.Text();
      accumulator += "\r\n";
      log.StepProgress();
    }
    log.StepProgress();
    // The editor is filled once, after the last file is read. A read that throws leaves before
    // this line, so the editor keeps its earlier text.
    Editor->SetText(accumulator);
    // This is the size of the joined text in bytes, including the CR LF added after each file, and
    // not the sum of the sizes on disk.
    const auto len = static_cast<std::int64_t>(accumulator.size());
    const std::string line =
        Format(Gbk(u"文件大小： %d byte（%.1f KB）"), {len, KilobytesOneDecimal(len)});
    log.AddLine(line);
    log.AddLine("");
    SetStatusPanel1(line);
    temporary.Clear();
    log.SetProgressPosition(0);
  });
}

// Replaces the whole log with the summary, so lines logged earlier are gone after this command.
void TFormRun::NShowListClick() {
  app_.FormProX->Show();
  app_.FormProX->ReplaceText(app_.MainForm->ListSummary());
}

// The main form clears the list first, and the summary shown afterwards reflects the cleared
// state. The details window comes up as part of this command.
void TFormRun::NClearListClick() {
  app_.MainForm->NRMClearClick();
  NShowListClick();
}

// Makes the chosen file the only one in the list. The old list is dropped only after a file has
// been chosen, so a cancelled dialog changes nothing; a name that cannot be converted is reported
// after the list is already cleared.
void TFormRun::NOpenFileClick() {
  const QString chosen = app_.Dlg.OpenFile(this, OpenFilters());
  if (chosen.isEmpty()) return;
  NClearListClick();
  const std::optional<std::string> path = PathFromDialog(chosen);
  if (!path) {
    app_.ShowError(this, QStringLiteral("文件名无法转换：") + chosen);
    return;
  }
  app_.State.FileList.Add(*path);
  app_.State.FileCount = 1;
  RichEdit_FIX();
  // Set as the last act of the guarded block, so it stays false if the read does not get through.
  // In that case the size and the list summary are not updated.
  bool loaded = false;
  app_.Guarded(this, [&] {
    Editor->SetText(app_.Files.ReadFile(*path));
    loaded = true;
  });
  if (!loaded) return;
  // The editor's length in bytes is turned into whole kilobytes, with halves going to the even
  // number: 2560 bytes are 2.5 and give 2, while 3584 bytes are 3.5 and give 4.
  app_.State.TotalKB =
      static_cast<std::int32_t>(RoundHalfEven(static_cast<double>(Editor->TextLength()) / 1024.0));
  NShowListClick();
}

void TFormRun::NSaveFileClick() {
  // Has to run before the dialog opens, because CurrentFileName in the shared state is read on the
  // next line as the proposed name.
  DFileSaveName();
  const QString chosen = app_.Dlg.SaveFile(this, PathForDialog(app_.State.CurrentFileName),
                                           SaveFilters(), QStringLiteral("txt"));
  if (chosen.isEmpty()) return;
  const std::optional<std::string> path = PathFromDialog(chosen);
  if (!path) {
    app_.ShowError(this, QStringLiteral("文件名无法转换：") + chosen);
    return;
  }
  app_.Guarded(this, [&] {
    if (app_.Files.FileExists(*path)) {
      const auto answer =
          app_.Dlg.Message(this, QMessageBox::Question, QString::fromUtf16(AppTitle),
                           QStringLiteral("文件名已存在，是否覆盖？"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      // No and Cancel have the same effect: the block ends, nothing is written, and the file
      // dialog does not open again.
      if (answer != QMessageBox::Yes) return;
    }
    app_.Files.SaveFile(*path, Editor->Text());
  });
}

void TFormRun::NQuitWinClick() {
  // Hiding is enough to go back: hideEvent calls FormHide, which clears the list and shows the
  // main form.
  hide();
}

void TFormRun::NExitClick() {
  // The hide runs FormHide at once, so unless the program is already ending the main form is
  // visible again when it is told to close.
  hide();
  app_.MainForm->close();
}

// Edit commands ------------------------------------------------------------------------------

void TFormRun::NRUnDoClick() {
  Editor->Undo();
}

void TFormRun::NRReNewClick() {
  Editor->ClearUndo();
}

void TFormRun::NRCutClick() {
  Editor->CutToClipboard();
}

void TFormRun::NRCopyClick() {
  Editor->CopyToClipboard();
}

void TFormRun::NRPasteClick() {
  Editor->PasteFromClipboard();
}

void TFormRun::NRSelectallClick() {
  Editor->SelectAllText();
}

// An empty result leaves the font alone. The typeface chosen here is also set back to 宋体 by
// RichEdit_FIX when files are loaded or the window is shown again; size and style survive.
void TFormRun::NFontClick() {
  if (std::optional<QFont> font = app_.Dlg.ChooseFont(this, Editor->font())) {
    Editor->setFont(*font);
  }
}

// Other windows ------------------------------------------------------------------------------

namespace {
// show() alone does nothing for a window that is already open behind others, so it is also raised
// and given the focus.
void ShowWindow(QWidget* Window) {
  Window->show();
  Window->raise();
  Window->activateWindow();
}
}  // namespace

void TFormRun::NSetupINIClick() {
  ShowWindow(app_.FormSet);
}

void TFormRun::NADRunClick() {
  ShowWindow(app_.FormADRun);
}

void TFormRun::NAboutClick() {
  ShowWindow(app_.FormAbout);
}

void TFormRun::NHelpClick() {
  // Created at the first request and kept, so later requests bring up the same window. The
  // destructor deletes it.
  if (Help == nullptr) Help = new HelpWindow;
  ShowWindow(Help);
}

// Processing ---------------------------------------------------------------------------------

void TFormRun::NStartRunClick() {
  app_.Guarded(this, [this] {
    // The options are fetched for each run, so a run works with the settings as they are when it
    // starts.
    const ProcessingOptions options = app_.Options();
    const RunOutcome outcome =
        karvolin::NStartRunClick(app_.State, options, *app_.FormProX, *this, app_.Files);
    // A run can also fail by returning an outcome that is not completed, with no exception thrown,
    // so this must be tested separately. fromStdString reads UTF-8, so ErrorMessage has to be
    // UTF-8 and not GBK like the editor's text.
    if (!outcome.Completed) app_.ShowError(this, QString::fromStdString(outcome.ErrorMessage));
  });
}

void TFormRun::DFileSaveName() {
  // The namespace is spelled out because the plain name would find this method itself. The window
  // goes in as a const EditorPort, so the naming code can read the text but not change it.
  karvolin::DFileSaveName(app_.State, app_.Options(), static_cast<const EditorPort&>(*this));
}

// Find and replace ---------------------------------------------------------------------------

void TFormRun::NFindClick() {
  // A selection becomes the search text. Without one the dialog keeps the text it had, so an
  // earlier search can be repeated.
  if (Editor->SelLength() > 0)
    FindDialog1->SetFindText(platform::DisplayFromGbk(Editor->SelText()));
  FindDialog1->Execute();
}

void TFormRun::NReplaceClick() {
  if (Editor->SelLength() > 0) {
    ReplaceDialog1->SetFindText(platform::DisplayFromGbk(Editor->SelText()));
  }
  ReplaceDialog1->Execute();
}

void TFormRun::NotFound(QWidget* Owner, const QString& Caption) {
  app_.Dlg.Message(Owner, QMessageBox::Warning, Caption, QStringLiteral("未发现匹配文本"),
                   QMessageBox::Ok);
}

void TFormRun::ReplaceDialog1Find() {
  // Find next always uses the find dialog's text and always matches case.
  const std::ptrdiff_t selLength = Editor->SelLength();
  // With a selection the search goes on right behind it: a 4-byte match at position 10 makes the
  // next search start at 14 and cover the remaining TextLength - 14 bytes. Without a selection it
  // starts at the top of the text, wherever the caret is.
  const std::ptrdiff_t start = selLength > 0 ? Editor->SelStart() + selLength : 0;
  const std::ptrdiff_t length = Editor->TextLength() - start;
  const std::string find = Gbk(FindDialog1->FindTextValue());
  const std::ptrdiff_t position = Editor->FindText(find, start, length, platform::stMatchCase);
  // The selection is left as it was, and the search does not wrap round, so repeating it gives the
  // same message until the selection changes.
  if (position == -1) {
    NotFound(Editor, QStringLiteral("查找文字"));
    return;
  }
  Editor->setFocus();
  Editor->SetSelStart(position);
  // Selecting the match also marks the place for the next call, which starts at the end of the
  // selection.
  Editor->SetSelLength(static_cast<std::ptrdiff_t>(find.size()));
}

void TFormRun::ReplaceDialog1Replace() {
  platform::SearchTypes types = 0;
  if (ReplaceDialog1->MatchCase->isChecked()) types |= platform::stMatchCase;
  if (ReplaceDialog1->WholeWord->isChecked()) types |= platform::stWholeWord;
  const std::string find = Gbk(ReplaceDialog1->FindTextValue());
  const std::string with = Gbk(ReplaceDialog1->ReplaceTextValue());
  // Lengths are counted in GBK bytes, like the editor's positions. A Chinese character takes 2
  // bytes, so three of them give a length of 6.
  const auto findLength = static_cast<std::ptrdiff_t>(find.size());
  const auto withLength = static_cast<std::ptrdiff_t>(with.size());

  if (ReplaceDialog1->LastAction() == TReplaceDialog::Action::Replace) {
    // Without a selection this is the caret position, unlike ReplaceDialog1Find, which then starts
    // at the top.
    const std::ptrdiff_t start = Editor->SelStart() + Editor->SelLength();
    const std::ptrdiff_t position = Editor->FindText(find, start, Editor->TextLength(), types);
    if (position == -1) {
      NotFound(this, QStringLiteral("替换文字"));
      return;
    }
    Editor->setFocus();
    Editor->SetSelStart(position);
    Editor->SetSelLength(findLength);
    Editor->ReplaceBytes(position, findLength, with);
    // The inserted text is selected so that the next Replace starts behind it. If 2 bytes at
    // position 10 are replaced by 6, the selection runs from 10 to 16 and the next search begins
    // at 16. A replacement that contains the search text is thus not matched again.
    Editor->SetSelStart(position);
    Editor->SetSelLength(withLength);
    return;
  }

  // Replace All: the whole text in one edit, the same result as replacing match after match
  // with each search going on right after the text just inserted.
  const platform::ReplaceAllResult result =
      platform::ReplaceAllIn(Editor->Text(), find, with, types);
  // With no match the text, the selection and the focus are left untouched.
  if (result.Count > 0) {
    Editor->setFocus();
    Editor->SelectAllText();
    Editor->SetSelText(result.Text);
    // Writing the whole text back loses the old caret position, so the caret is put at the end of
    // the last replacement.
    Editor->SetSelStart(result.LastEnd);
  }
  app_.Dlg.Message(this, QMessageBox::NoIcon, QStringLiteral("替换文字"),
                   QStringLiteral("成功完成全文本的替换"), QMessageBox::Ok);
}

}  // namespace karvolin
