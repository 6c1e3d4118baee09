// The editor window's commands: one table builds its menu bar, context menu and tool bar.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

#include "shell/CommandTable.h"
#include "shell/EditorWindow.h"
#include "shell/FindReplace.h"
#include "shell/Shell.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

// A tool-bar picture drawn from a character, for the commands the style has no icon for.
QIcon GlyphIcon(const QString& glyph) {
  QPixmap pixmap(32, 32);
  // A new QPixmap starts with undefined pixels, so it is cleared first; what the glyph does not
  // cover then stays see-through on the tool bar.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = SongFont(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x40, 0x80));
  // The glyph is centred in the whole 32 by 32 square. The tool bar shows icons at 20 by 20, so Qt
  // scales the picture down rather than up and its edges stay smooth.
  painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

}  // namespace

// Turns the table into actions owned by this window, then looks some of them up by object name to
// finish what a row cannot express: extra shortcuts, a status tip, and enabling that follows the
// editor. The constructor calls it once, after the editor and findReplace_ exist, because their
// pointers are captured here. It also fills contextMenu and toolBar, which stay unset until then,
// so the context menu signal is connected only afterwards.
void EditorWindow::BuildCommands() {
  menuBar()->setObjectName("menuBar");
  const QStyle& s = *style();
  // Takes the style by reference, which is enough because it is called only while the table below
  // is being built; no handler keeps it.
  auto icon = [&s](QStyle::StandardPixmap which) { return s.standardIcon(which); };
  // The handlers copy these two pointers, not the members they come from. Replacing findReplace_
  // or editor later would leave the commands working on the old object, so both must stay the same
  // for as long as the actions can fire.
  FindReplace* find = findReplace_.get();
  platform::GbkEdit* text = editor;
  // What each command does, once; the table below places it in the menus and the tool bar.
  const Handler open = [this] { OpenFile(); };
  // SaveFile drops the result of SaveText, so a cancelled dialog simply ends the command.
  // ConfirmDiscard calls SaveText itself because it has to know whether the text was saved.
  const Handler save = [this] { SaveFile(); };
  // The editing commands go straight to the editor. Their keys arrive here too: the window's
  // eventFilter keeps the editor from claiming them, so key, menu item and tool button run the
  // same handler.
  const Handler undo = [text] { text->Undo(); };
  const Handler redo = [text] { text->Redo(); };
  // Asks first when there is anything to undo or redo, since the history cannot be brought back.
  const Handler clearUndo = [this] { ForgetUndoHistory(); };
  const Handler cut = [text] { text->Cut(); };
  const Handler copy = [text] { text->Copy(); };
  const Handler paste = [text] { text->Paste(); };
  const Handler selectAll = [text] { text->SelectAll(); };
  const Handler showFind = [find] { find->ShowFind(); };
  const Handler showReplace = [find] { find->ShowReplace(); };
  const Handler findNext = [find] { find->FindNext(); };
  const Handler quickRun = [this] { app_.StartRun(); };
  const Handler customRun = [this] { app_.ShowCustomProcessing(); };
  const Handler font = [this] { ChooseFont(); };
  const Handler settings = [this] { app_.ShowSettings(); };
  const Handler about = [this] { app_.ShowAbout(); };
  // Makes one handler for each conversion. The value is captured by copy because the parameter is
  // gone long before the command fires: convert(ScriptConversion::T2s) yields a handler that
  // carries T2s with it.
  auto convert = [this](ScriptConversion conversion) {
    return Handler([this, conversion] { ConvertTextScript(conversion); });
  };
  // Built like convert, with the quote style captured by copy for the same reason.
  auto quotes = [this](QuoteStyle style) {
    return Handler([this, style] { ConvertTextQuotes(style); });
  };
  // ConfirmDiscard asks only when the window is visible and its text modified. Cancel stops here,
  // and so does choosing Save and then leaving the save dialog, so the list is cleared only once
  // the text is saved or given up. ShowFileList comes last so that it shows the emptied list.
  const Handler clearList = [this] {
    if (!ConfirmDiscard()) return;
    app_.ClearFileList();
    app_.ShowFileList();
  };

  using Kind = CommandRow::Kind;
  // Where a command stands twice (menu bar and context menu), the menu bar's shortcut fires it.
  karvolin::BuildCommands(
      *this,
      {
          {Kind::BarMenu, u"文件(&F)", "fileMenu"},
          {Kind::Item, u"读取列表文件(&W)", "readListAction", "", [this] { app_.ReadFileList(); }},
          {Kind::Separator, u"", "fileSeparator1"},
          {Kind::Item, u"添加文件(&D)…", "addFilesAction", "",
           [this] { app_.AddFilesFromDialog(); }},
          {Kind::Item, u"添加文件夹(&F)…", "addFolderAction", "",
           [this] { app_.AddFolderFromDialog(); }},
          {Kind::Item, u"显示当前列表(&T)", "showListAction", "", [this] { app_.ShowFileList(); }},
          {Kind::Item, u"清除当前列表(&C)", "clearListAction", "", clearList},
          {Kind::Separator, u"", "fileSeparator2"},
          {Kind::Item, u"打开文件(&O)", "openAction", "", open},
          {Kind::Item, u"保存文件(&S)", "saveAction", "Ctrl+S", save},
          {Kind::Item, u"保存为电子书（EPUB）(&B)…", "saveBookAction", "", [this] { SaveBook(); }},
          {Kind::Separator, u"", "fileSeparator3"},
          {Kind::Item, u"关闭窗口(&Q)", "closeWindowAction", "Ctrl+Q", [this] { CloseWindow(); }},
          {Kind::Item, u"退出程序(&X)", "exitAction", "", [this] { ExitProgram(); }},

          {Kind::BarMenu, u"编辑(&E)", "editMenu"},
          {Kind::Item, u"撤销(&U)", "undoAction", "Ctrl+Z", undo},
          {Kind::Item, u"重做(&Y)", "redoAction", "Ctrl+Y", redo},
          {Kind::Item, u"更新(&R) ", "clearUndoAction", "Ctrl+N", clearUndo},
          {Kind::Separator, u"", "editSeparator"},
          {Kind::Item, u"剪切(&T)", "cutAction", "Ctrl+X", cut},
          {Kind::Item, u"复制(&C)", "copyAction", "Ctrl+C", copy},
          {Kind::Item, u"粘贴(&P) ", "pasteAction", "Ctrl+V", paste},
          {Kind::Item, u"全选(&A)", "selectAllAction", "Ctrl+A", selectAll},

          {Kind::BarMenu, u"搜索(&S)", "searchMenu"},
          {Kind::Item, u"查找(&F)", "findAction", "Ctrl+F", showFind},
          {Kind::Item, u"替换(&H)", "replaceAction", "Ctrl+H", showReplace},
          {Kind::Item, u"搜索下一个(&N)", "findNextAction", "F3", findNext},

          {Kind::BarMenu, u"处理(&P)", "processMenu"},
          {Kind::Item, u"快速处理(&Q)", "quickRunAction", "", quickRun},
          {Kind::Item, u"定制处理(&B)", "customRunAction", "", customRun},
          {Kind::Separator, u"", "processSeparator"},
          {Kind::Item, u"字体设置(&E)", "fontAction", "", font},
          {Kind::Item, u"处理设置(&I)", "settingsAction", "", settings},
          {Kind::Separator, u"", "processSeparator2"},
          // The editor's text converted at once, as one step that Undo takes back; the
          // captions are the settings window's (ScriptConversionCaption) with a key.
          {Kind::SubMenu, u"繁简转换(&J)", "scriptMenu"},
          {Kind::Item, u"繁体 → 简体（t2s）(&T)", "t2sAction", "", convert(ScriptConversion::T2s)},
          {Kind::Item, u"台湾繁体 → 简体，含词汇（tw2sp）(&W)", "tw2spAction", "",
           convert(ScriptConversion::Tw2sp)},
          {Kind::Item, u"香港繁体 → 简体（hk2s）(&G)", "hk2sAction", "",
           convert(ScriptConversion::Hk2s)},
          {Kind::Item, u"简体 → 繁体（s2t）(&F)", "s2tAction", "", convert(ScriptConversion::S2t)},
          {Kind::Item, u"简体 → 台湾繁体，含词汇（s2twp）(&A)", "s2twpAction", "",
           convert(ScriptConversion::S2twp)},
          {Kind::Item, u"简体 → 香港繁体（s2hk）(&K)", "s2hkAction", "",
           convert(ScriptConversion::S2hk)},
          {Kind::Separator, u"", "scriptSeparator"},
          {Kind::Item, u"直角引号「」『』(&Z)", "cornerQuotesAction", "",
           quotes(QuoteStyle::Corner)},
          {Kind::Item, u"弯引号“”‘’(&C)", "curlyQuotesAction", "", quotes(QuoteStyle::Curly)},
          {Kind::SubMenuEnd},

          {Kind::BarMenu, u"帮助(&H)", "helpMenu"},
          {Kind::Item, u"使用帮助(&H)", "helpAction", "F1", [this] { app_.ShowHelp(); }},
          {Kind::Item, u"关于(&A)", "aboutAction", "", about},

          // The context menu offers some of the menu bar's commands again, as items of its own:
          // names of their own, and Ctrl+R where the menu bar's 更新 has Ctrl+N.
          {Kind::PopupMenu, u"", "contextMenu"},
          {Kind::Item, u"快速处理(&Q)", "contextQuickRunAction", "", quickRun},
          {Kind::Item, u"定制处理(&B)", "contextCustomRunAction", "", customRun},
          {Kind::Separator, u"", "contextSeparator2"},
          {Kind::Item, u"查找(&F)", "contextFindAction", "Ctrl+F", showFind},
          {Kind::Item, u"替换(&H)", "contextReplaceAction", "Ctrl+H", showReplace},
          {Kind::Item, u"搜索下一个(&N)", "contextFindNextAction", "F3", findNext},
          {Kind::Separator, u"", "contextSeparator3"},
          {Kind::Item, u"撤销(&U)", "contextUndoAction", "Ctrl+Z", undo},
          {Kind::Item, u"重做(&Y)", "contextRedoAction", "Ctrl+Y", redo},
          {Kind::Item, u"更新(&R) ", "contextClearUndoAction", "Ctrl+R", clearUndo},
          {Kind::Separator, u"", "contextSeparator1"},
          {Kind::Item, u"剪切(&T)", "contextCutAction", "Ctrl+X", cut},
          {Kind::Item, u"复制(&C)", "contextCopyAction", "Ctrl+C", copy},
          {Kind::Item, u"粘贴(&P) ", "contextPasteAction", "Ctrl+V", paste},
          {Kind::Item, u"全选(&A)", "contextSelectAllAction", "Ctrl+A", selectAll},

          {Kind::ToolBar, u"toolBar", "toolBar"},
          {Kind::Separator},
          {Kind::Item, u"打开文件", "openTool", "", open, icon(QStyle::SP_DialogOpenButton)},
          {Kind::Item, u"保存当前文件", "saveTool", "", save, icon(QStyle::SP_DialogSaveButton)},
          {Kind::Separator},
          {Kind::Item, u"快速处理（将按定制处理的要求处理文章）", "quickRunTool", "", quickRun,
           icon(QStyle::SP_MediaPlay)},
          {Kind::Item, u"定制处理", "customRunTool", "", customRun,
           icon(QStyle::SP_FileDialogDetailedView)},
          {Kind::Item, u"显示字体设置", "fontTool", "", font, GlyphIcon(QStringLiteral("字"))},
          {Kind::Item, u"处理及文件设置", "settingsTool", "", settings,
           icon(QStyle::SP_FileDialogContentsView)},
          {Kind::Separator},
          {Kind::Item, u"撤销", "undoTool", "", undo, icon(QStyle::SP_ArrowBack)},
          {Kind::Item, u"重做", "redoTool", "", redo, icon(QStyle::SP_ArrowForward)},
          {Kind::Item, u"更新", "clearUndoTool", "", clearUndo, icon(QStyle::SP_BrowserReload)},
          {Kind::Separator},
          {Kind::Item, u"关于", "aboutTool", "", about, icon(QStyle::SP_MessageBoxInformation)},
      });

  // Both lookups go by the object names given in the table's PopupMenu and ToolBar rows. A name
  // changed in one place only makes findChild return null, and the toolBar calls below would then
  // crash.
  contextMenu = findChild<QMenu*>("contextMenu");
  toolBar = findChild<QToolBar*>("toolBar");
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(20, 20));
  toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // PreventContextMenu also keeps a right click from being passed on to the main window, whose
  // standard menu would let the user hide the tool bar.
  toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  // Ctrl+R is the context menu's own shortcut and works while the editor has the focus.
  QAction* contextClearUndo = Command("contextClearUndoAction");
  // This context limits the key to widgets that hold the action, and to their children. It
  // therefore needs the addAction below: without it the editor would not be one of them and Ctrl+R
  // would do nothing there.
  contextClearUndo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  editor->addAction(contextClearUndo);
  // What reading the list does, where the menu's short name leaves it open.
  Command("readListAction")
      ->setStatusTip(QStringLiteral("把列表中的文件按输入编码读入编辑区（不做处理）"));
  // Redo answers both keys desktops use for it.
  for (const char* name : {"redoAction", "contextRedoAction"}) {
    // setShortcuts replaces the whole list, so the table's Ctrl+Y has to be named again. The first
    // entry, Ctrl+Shift+Z, is the one menus display. The window's eventFilter reads redoAction's
    // list, so both keys are withheld from the editor.
    Command(name)->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
  }
  // Cut and copy need a selection; undo and redo something to take back or bring again.
  for (const char* name : {"cutAction", "copyAction", "contextCutAction", "contextCopyAction"}) {
    QAction* action = Command(name);
    // copyAvailable reports changes only, so the state before the first selection must be set by
    // hand.
    action->setEnabled(false);
    connect(editor, &QPlainTextEdit::copyAvailable, action, &QAction::setEnabled);
  }
  // Each place has an action of its own, so all three names are needed; one left out would stay
  // enabled with nothing to undo.
  for (const char* name : {"undoAction", "contextUndoAction", "undoTool"}) {
    QAction* action = Command(name);
    action->setEnabled(false);
    connect(editor, &QPlainTextEdit::undoAvailable, action, &QAction::setEnabled);
  }
  for (const char* name : {"redoAction", "contextRedoAction", "redoTool"}) {
    QAction* action = Command(name);
    action->setEnabled(false);
    // The signal also turns redo off again: after typing and one undo it sends true, and typing
    // anew drops the undone step and sends false, which greys all three actions.
    connect(editor, &QPlainTextEdit::redoAvailable, action, &QAction::setEnabled);
  }
}

}  // namespace karvolin
