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
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = SongFont(24);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x40, 0x80));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return QIcon(pixmap);
}

}  // namespace

void EditorWindow::BuildCommands() {
  menuBar()->setObjectName("menuBar");
  const QStyle& s = *style();
  FindReplace& find = *findReplace_;
  platform::GbkEdit& text = *editor;
  using Kind = CommandRow::Kind;
  using Icon = QStyle::StandardPixmap;
  auto icon = [&s](Icon which) { return s.standardIcon(which); };
  // Where a command stands twice (menu bar and context menu), the menu bar's shortcut fires it.
  karvolin::BuildCommands(
      *this,
      {
          {Kind::BarMenu, u"文件(&F)", "fileMenu"},
          {Kind::Item, u"读取列表文件(&W)", "readListAction", "", [this] { ReadFileList(); }},
          {Kind::Separator, u"", "fileSeparator1"},
          {Kind::Item, u"添加文件…", "addFilesAction", "", [this] { app_.AddFilesFromDialog(); }},
          {Kind::Item, u"显示当前列表(&T)", "showListAction", "", [this] { app_.ShowFileList(); }},
          {Kind::Item, u"清除当前列表(&C)", "clearListAction", "",
           [this] {
             if (!ConfirmDiscard()) return;
             app_.ClearFileList();
             app_.ShowFileList();
           }},
          {Kind::Separator, u"", "fileSeparator2"},
          {Kind::Item, u"打开文件(&O)", "openAction", "", [this] { OpenFile(); }},
          {Kind::Item, u"保存文件(&S)", "saveAction", "Ctrl+S", [this] { SaveFile(); }},
          {Kind::Separator, u"", "fileSeparator3"},
          {Kind::Item, u"关闭窗口(&Q)", "closeWindowAction", "Ctrl+Q", [this] { CloseWindow(); }},
          {Kind::Item, u"退出程序(&X)", "exitAction", "", [this] { ExitProgram(); }},

          {Kind::BarMenu, u"编辑(&E)", "editMenu"},
          {Kind::Item, u"撤销(&U)", "undoAction", "Ctrl+Z", [&text] { text.Undo(); }},
          {Kind::Item, u"更新(&R) ", "clearUndoAction", "Ctrl+N", [&text] { text.ClearUndo(); }},
          {Kind::Separator, u"", "editSeparator"},
          {Kind::Item, u"剪切(&T)", "cutAction", "Ctrl+X", [&text] { text.CutToClipboard(); }},
          {Kind::Item, u"复制(&C)", "copyAction", "Ctrl+C", [&text] { text.CopyToClipboard(); }},
          {Kind::Item, u"粘贴(&P) ", "pasteAction", "Ctrl+V",
           [&text] { text.PasteFromClipboard(); }},
          {Kind::Item, u"全选(&A)", "selectAllAction", "Ctrl+A", [&text] { text.SelectAllText(); }},

          {Kind::BarMenu, u"搜索(&S)", "searchMenu"},
          {Kind::Item, u"查找(&F)", "findAction", "Ctrl+F", [&find] { find.ShowFind(); }},
          {Kind::Item, u"替换(&H)", "replaceAction", "Ctrl+H", [&find] { find.ShowReplace(); }},
          {Kind::Item, u"搜索下一个(&N)", "findNextAction", "F3", [&find] { find.FindNext(); }},

          {Kind::BarMenu, u"处理(&P)", "processMenu"},
          {Kind::Item, u"快速处理(&Q)", "quickRunAction", "", [this] { QuickRun(); }},
          {Kind::Item, u"定制处理(&B)", "customRunAction", "",
           [this] { app_.ShowCustomProcessing(); }},
          {Kind::Separator, u"", "processSeparator"},
          {Kind::Item, u"字体设置(&E)", "fontAction", "", [this] { ChooseFont(); }},
          {Kind::Item, u"处理设置(&I)", "settingsAction", "", [this] { app_.ShowSettings(); }},

          {Kind::BarMenu, u"帮助(&H)", "helpMenu"},
          {Kind::Item, u"使用帮助(&H)", "helpAction", "F1", [this] { app_.ShowHelp(); }},
          {Kind::Item, u"关于(&A)", "aboutAction", "", [this] { app_.ShowAbout(); }},

          {Kind::PopupMenu, u"", "contextMenu"},
          {Kind::Item, u"快速处理(&Q)", "contextQuickRunAction", "", [this] { QuickRun(); }},
          {Kind::Item, u"定制处理(&B)", "contextCustomRunAction", "",
           [this] { app_.ShowCustomProcessing(); }},
          {Kind::Separator, u"", "contextSeparator2"},
          {Kind::Item, u"查找(&F)", "contextFindAction", "Ctrl+F", [&find] { find.ShowFind(); }},
          {Kind::Item, u"替换(&H)", "contextReplaceAction", "Ctrl+H",
           [&find] { find.ShowReplace(); }},
          {Kind::Item, u"搜索下一个", "contextFindNextAction", "F3", [&find] { find.FindNext(); }},
          {Kind::Separator, u"", "contextSeparator3"},
          {Kind::Item, u"撤销(&U)", "contextUndoAction", "Ctrl+Z", [&text] { text.Undo(); }},
          {Kind::Item, u"更新(&R) ", "contextClearUndoAction", "Ctrl+R",
           [&text] { text.ClearUndo(); }},
          {Kind::Separator, u"", "contextSeparator1"},
          {Kind::Item, u"剪切(&T)", "contextCutAction", "Ctrl+X",
           [&text] { text.CutToClipboard(); }},
          {Kind::Item, u"复制(&C)", "contextCopyAction", "Ctrl+C",
           [&text] { text.CopyToClipboard(); }},
          {Kind::Item, u"粘贴(&P) ", "contextPasteAction", "Ctrl+V",
           [&text] { text.PasteFromClipboard(); }},
          {Kind::Item, u"全选(&A)", "contextSelectAllAction", "Ctrl+A",
           [&text] { text.SelectAllText(); }},

          {Kind::ToolBar, u"toolBar", "toolBar"},
          {Kind::Separator},
          {Kind::Item, u"打开文件", "openTool", "", [this] { OpenFile(); },
           icon(Icon::SP_DialogOpenButton)},
          {Kind::Item, u"保存当前文件", "saveTool", "", [this] { SaveFile(); },
           icon(Icon::SP_DialogSaveButton)},
          {Kind::Separator},
          {Kind::Item, u"快速处理（将按定制处理的要求处理文章）", "quickRunTool", "",
           [this] { QuickRun(); }, icon(Icon::SP_MediaPlay)},
          {Kind::Item, u"定制处理", "customRunTool", "", [this] { app_.ShowCustomProcessing(); },
           icon(Icon::SP_FileDialogDetailedView)},
          {Kind::Item, u"显示字体设置", "fontTool", "", [this] { ChooseFont(); },
           GlyphIcon(QStringLiteral("字"))},
          {Kind::Item, u"处理及文件设置", "settingsTool", "", [this] { app_.ShowSettings(); },
           icon(Icon::SP_FileDialogContentsView)},
          {Kind::Separator},
          {Kind::Item, u"撤销", "undoTool", "", [&text] { text.Undo(); }, icon(Icon::SP_ArrowBack)},
          {Kind::Item, u"更新", "clearUndoTool", "", [&text] { text.ClearUndo(); },
           icon(Icon::SP_BrowserReload)},
          {Kind::Separator},
          {Kind::Item, u"关于", "aboutTool", "", [this] { app_.ShowAbout(); },
           icon(Icon::SP_MessageBoxInformation)},
      });

  contextMenu = findChild<QMenu*>("contextMenu");
  toolBar = findChild<QToolBar*>("toolBar");
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(20, 20));
  toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  // Ctrl+R is the context menu's own shortcut and works while the editor has the focus.
  QAction* clearUndo = Command("contextClearUndoAction");
  clearUndo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  editor->addAction(clearUndo);
}

}  // namespace karvolin
