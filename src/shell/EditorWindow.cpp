#include "shell/EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <optional>

#include "engine/LineList.h"
#include "engine/Numbers.h"
#include "processing/Charset.h"
#include "processing/Encoding.h"
#include "processing/Naming.h"
#include "processing/Run.h"
#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorFinder.h"
#include "shell/FindReplaceDialogs.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "shell/UnsavedTextPrompt.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

QAction* Item(const QString& caption, const char* name, QMenu* menu,
              const QKeySequence& shortcut = {}) {
  auto* action = new QAction(caption, menu);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  menu->addAction(action);
  return action;
}

void Separator(const char* name, QMenu* menu) {
  menu->addSeparator()->setObjectName(name);
}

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

// A path held as GB18030 bytes, for a dialog.
QString PathForDialog(const std::string& path) {
  if (std::optional<std::string> utf8 = Gb18030ToUtf8(path)) {
    return QFile::decodeName(QByteArray::fromStdString(*utf8));
  }
  return platform::PathFromGb18030(path);
}

// A path from a dialog, as the GB18030 bytes the processing layer holds.
std::optional<std::string> PathFromDialog(const QString& path) {
  return Utf8ToGb18030(QFile::encodeName(path).toStdString());
}

// Filters as the platform gives them ("description", "*.a;*.b") turned into Qt's form. A
// name like view*.* matches every name that begins with view, dot or not.
QString QtFilter(const QString& description, const QString& patterns) {
  QStringList qtPatterns;
  for (QString pattern : patterns.split(u';')) {
    if (pattern.endsWith(QStringLiteral("*.*"))) pattern.chop(2);
    qtPatterns << pattern;
  }
  return description + QStringLiteral(" (") + qtPatterns.join(u' ') + u')';
}

}  // namespace

EditorWindow::EditorWindow(Shell& app) : QMainWindow(nullptr), app_(app) {
  setObjectName("editorWindow");
  setWindowTitle(QString::fromUtf16(AppTitle));
  setWindowIcon(AppIcon());
  setAcceptDrops(true);  // files dropped here join the list, as on the drop window

  editor = new platform::GbkEdit(this);
  editor->setObjectName("editor");
  RestoreDefaultEditorFont();
  editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor->SetText("\xA1\xA1");  // 　 one ideographic space
  editor->document()->setModified(false);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  editor->installEventFilter(this);
  setCentralWidget(editor);
  finder_ = std::make_unique<EditorFinder>(*editor);
  // About 36 characters of the editor's font by 24 lines; the screen may make it smaller.
  resize(TextBlockSize(*editor, 36, 24) + QSize(0, 6 * fontMetrics().lineSpacing()));

  helpHintLabel = new QLabel(QStringLiteral("查看帮助请按 F1"), this);
  helpHintLabel->setObjectName("helpHintLabel");
  helpHintLabel->setMinimumWidth(helpHintLabel->sizeHint().width());
  statusLabel = new QLabel(this);
  statusLabel->setObjectName("statusLabel");
  statusBar()->setObjectName("statusBar");
  statusBar()->setSizeGripEnabled(true);
  statusBar()->addWidget(helpHintLabel);
  statusBar()->addWidget(statusLabel, 1);
  charsetLabel = new QLabel(this);
  charsetLabel->setObjectName("charsetLabel");
  statusBar()->addPermanentWidget(charsetLabel);

  findDialog = new FindDialog(this);
  replaceDialog = new ReplaceDialog(this);
  connect(findDialog, &FindDialog::OnFind, this, &EditorWindow::FindWithFindDialog);
  connect(replaceDialog, &ReplaceDialog::OnFind, this, &EditorWindow::FindWithReplaceDialog);
  connect(replaceDialog, &ReplaceDialog::OnReplace, this, &EditorWindow::ReplaceMatches);

  BuildMenus();
  BuildContextMenu();
  BuildToolBar();
  connect(editor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { contextMenu->popup(editor->viewport()->mapToGlobal(pos)); });

  Initialize();
}

EditorWindow::~EditorWindow() {
  delete helpWindow;
}

void EditorWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("menuBar");

  QMenu* file = bar->addMenu(QStringLiteral("文件(&F)"));
  file->setObjectName("fileMenu");
  readListAction = Item(QStringLiteral("读取列表文件(&W)"), "readListAction", file);
  Separator("fileSeparator1", file);
  addFilesAction = Item(QStringLiteral("添加文件…"), "addFilesAction", file);
  showListAction = Item(QStringLiteral("显示当前列表(&T)"), "showListAction", file);
  clearListAction = Item(QStringLiteral("清除当前列表(&C)"), "clearListAction", file);
  Separator("fileSeparator2", file);
  openAction = Item(QStringLiteral("打开文件(&O)"), "openAction", file);
  saveAction = Item(QStringLiteral("保存文件(&S)"), "saveAction", file,
                    QKeySequence(QStringLiteral("Ctrl+S")));
  Separator("fileSeparator3", file);
  closeWindowAction = Item(QStringLiteral("关闭窗口(&Q)"), "closeWindowAction", file,
                           QKeySequence(QStringLiteral("Ctrl+Q")));
  exitAction = Item(QStringLiteral("退出程序(&X)"), "exitAction", file);

  QMenu* edit = bar->addMenu(QStringLiteral("编辑(&E)"));
  edit->setObjectName("editMenu");
  undoAction =
      Item(QStringLiteral("撤销(&U)"), "undoAction", edit, QKeySequence(QStringLiteral("Ctrl+Z")));
  clearUndoAction = Item(QStringLiteral("更新(&R) "), "clearUndoAction", edit,
                         QKeySequence(QStringLiteral("Ctrl+N")));
  Separator("editSeparator", edit);
  cutAction =
      Item(QStringLiteral("剪切(&T)"), "cutAction", edit, QKeySequence(QStringLiteral("Ctrl+X")));
  copyAction =
      Item(QStringLiteral("复制(&C)"), "copyAction", edit, QKeySequence(QStringLiteral("Ctrl+C")));
  pasteAction = Item(QStringLiteral("粘贴(&P) "), "pasteAction", edit,
                     QKeySequence(QStringLiteral("Ctrl+V")));
  selectAllAction = Item(QStringLiteral("全选(&A)"), "selectAllAction", edit,
                         QKeySequence(QStringLiteral("Ctrl+A")));

  QMenu* search = bar->addMenu(QStringLiteral("搜索(&S)"));
  search->setObjectName("searchMenu");
  findAction = Item(QStringLiteral("查找(&F)"), "findAction", search,
                    QKeySequence(QStringLiteral("Ctrl+F")));
  replaceAction = Item(QStringLiteral("替换(&H)"), "replaceAction", search,
                       QKeySequence(QStringLiteral("Ctrl+H")));
  findNextAction = Item(QStringLiteral("搜索下一个(&N)"), "findNextAction", search,
                        QKeySequence(QStringLiteral("F3")));

  QMenu* process = bar->addMenu(QStringLiteral("处理(&P)"));
  process->setObjectName("processMenu");
  quickRunAction = Item(QStringLiteral("快速处理(&Q)"), "quickRunAction", process);
  customRunAction = Item(QStringLiteral("定制处理(&B)"), "customRunAction", process);
  Separator("processSeparator", process);
  fontAction = Item(QStringLiteral("字体设置(&E)"), "fontAction", process);
  settingsAction = Item(QStringLiteral("处理设置(&I)"), "settingsAction", process);

  QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
  help->setObjectName("helpMenu");
  helpAction =
      Item(QStringLiteral("使用帮助(&H)"), "helpAction", help, QKeySequence(QStringLiteral("F1")));
  aboutAction = Item(QStringLiteral("关于(&A)"), "aboutAction", help);

  connect(readListAction, &QAction::triggered, this, &EditorWindow::ReadFileList);
  connect(addFilesAction, &QAction::triggered, this, &EditorWindow::AddFiles);
  connect(showListAction, &QAction::triggered, this, &EditorWindow::ShowFileList);
  connect(clearListAction, &QAction::triggered, this, &EditorWindow::ClearFileList);
  connect(openAction, &QAction::triggered, this, &EditorWindow::OpenFile);
  connect(saveAction, &QAction::triggered, this, &EditorWindow::SaveFile);
  connect(closeWindowAction, &QAction::triggered, this, &EditorWindow::CloseWindow);
  connect(exitAction, &QAction::triggered, this, &EditorWindow::ExitProgram);
  connect(undoAction, &QAction::triggered, this, &EditorWindow::Undo);
  connect(clearUndoAction, &QAction::triggered, this, &EditorWindow::ClearUndo);
  connect(cutAction, &QAction::triggered, this, &EditorWindow::Cut);
  connect(copyAction, &QAction::triggered, this, &EditorWindow::Copy);
  connect(pasteAction, &QAction::triggered, this, &EditorWindow::Paste);
  connect(selectAllAction, &QAction::triggered, this, &EditorWindow::SelectAll);
  connect(findAction, &QAction::triggered, this, &EditorWindow::ShowFind);
  connect(replaceAction, &QAction::triggered, this, &EditorWindow::ShowReplace);
  connect(findNextAction, &QAction::triggered, this, &EditorWindow::FindNext);
  connect(quickRunAction, &QAction::triggered, this, &EditorWindow::QuickRun);
  connect(customRunAction, &QAction::triggered, this, &EditorWindow::ShowCustomProcessing);
  connect(fontAction, &QAction::triggered, this, &EditorWindow::ChooseFont);
  connect(settingsAction, &QAction::triggered, this, &EditorWindow::ShowSettings);
  connect(helpAction, &QAction::triggered, this, &EditorWindow::ShowHelp);
  connect(aboutAction, &QAction::triggered, this, &EditorWindow::ShowAbout);
}

void EditorWindow::BuildContextMenu() {
  contextMenu = new QMenu(this);
  contextMenu->setObjectName("contextMenu");
  contextQuickRunAction =
      Item(QStringLiteral("快速处理(&Q)"), "contextQuickRunAction", contextMenu);
  contextCustomRunAction =
      Item(QStringLiteral("定制处理(&B)"), "contextCustomRunAction", contextMenu);
  Separator("contextSeparator2", contextMenu);
  contextFindAction = Item(QStringLiteral("查找(&F)"), "contextFindAction", contextMenu,
                           QKeySequence(QStringLiteral("Ctrl+F")));
  contextReplaceAction = Item(QStringLiteral("替换(&H)"), "contextReplaceAction", contextMenu,
                              QKeySequence(QStringLiteral("Ctrl+H")));
  contextFindNextAction = Item(QStringLiteral("搜索下一个"), "contextFindNextAction", contextMenu,
                               QKeySequence(QStringLiteral("F3")));
  Separator("contextSeparator3", contextMenu);
  contextUndoAction = Item(QStringLiteral("撤销(&U)"), "contextUndoAction", contextMenu,
                           QKeySequence(QStringLiteral("Ctrl+Z")));
  contextClearUndoAction = Item(QStringLiteral("更新(&R) "), "contextClearUndoAction", contextMenu,
                                QKeySequence(QStringLiteral("Ctrl+R")));
  Separator("contextSeparator1", contextMenu);
  contextCutAction = Item(QStringLiteral("剪切(&T)"), "contextCutAction", contextMenu,
                          QKeySequence(QStringLiteral("Ctrl+X")));
  contextCopyAction = Item(QStringLiteral("复制(&C)"), "contextCopyAction", contextMenu,
                           QKeySequence(QStringLiteral("Ctrl+C")));
  contextPasteAction = Item(QStringLiteral("粘贴(&P) "), "contextPasteAction", contextMenu,
                            QKeySequence(QStringLiteral("Ctrl+V")));
  contextSelectAllAction = Item(QStringLiteral("全选(&A)"), "contextSelectAllAction", contextMenu,
                                QKeySequence(QStringLiteral("Ctrl+A")));

  // The context menu's shortcuts that the menu bar also has fire once, through the menu bar;
  // Ctrl+R is the context menu's own and works while the editor has the focus.
  contextClearUndoAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  editor->addAction(contextClearUndoAction);

  connect(contextQuickRunAction, &QAction::triggered, this, &EditorWindow::QuickRun);
  connect(contextCustomRunAction, &QAction::triggered, this, &EditorWindow::ShowCustomProcessing);
  connect(contextFindAction, &QAction::triggered, this, &EditorWindow::ShowFind);
  connect(contextReplaceAction, &QAction::triggered, this, &EditorWindow::ShowReplace);
  connect(contextFindNextAction, &QAction::triggered, this, &EditorWindow::FindNext);
  connect(contextUndoAction, &QAction::triggered, this, &EditorWindow::Undo);
  connect(contextClearUndoAction, &QAction::triggered, this, &EditorWindow::ClearUndo);
  connect(contextCutAction, &QAction::triggered, this, &EditorWindow::Cut);
  connect(contextCopyAction, &QAction::triggered, this, &EditorWindow::Copy);
  connect(contextPasteAction, &QAction::triggered, this, &EditorWindow::Paste);
  connect(contextSelectAllAction, &QAction::triggered, this, &EditorWindow::SelectAll);
}

void EditorWindow::BuildToolBar() {
  toolBar = addToolBar(QStringLiteral("toolBar"));
  toolBar->setObjectName("toolBar");
  toolBar->setMovable(false);
  toolBar->setFloatable(false);
  toolBar->setIconSize(QSize(20, 20));
  toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
  const QStyle* s = style();
  auto button = [this](const QIcon& icon, const QString& hint, const char* name) {
    QAction* action = toolBar->addAction(icon, hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    toolBar->widgetForAction(action)->setObjectName(name);
    return action;
  };
  toolBar->addSeparator();
  openTool =
      button(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("打开文件"), "openTool");
  saveTool = button(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存当前文件"),
                    "saveTool");
  toolBar->addSeparator();
  quickRunTool = button(s->standardIcon(QStyle::SP_MediaPlay),
                        QStringLiteral("快速处理（将按定制处理的要求处理文章）"), "quickRunTool");
  customRunTool = button(s->standardIcon(QStyle::SP_FileDialogDetailedView),
                         QStringLiteral("定制处理"), "customRunTool");
  fontTool = button(GlyphIcon(QStringLiteral("字")), QStringLiteral("显示字体设置"), "fontTool");
  settingsTool = button(s->standardIcon(QStyle::SP_FileDialogContentsView),
                        QStringLiteral("处理及文件设置"), "settingsTool");
  toolBar->addSeparator();
  undoTool = button(s->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("撤销"), "undoTool");
  clearUndoTool =
      button(s->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("更新"), "clearUndoTool");
  toolBar->addSeparator();
  aboutTool = button(s->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("关于"),
                     "aboutTool");

  connect(openTool, &QAction::triggered, this, &EditorWindow::OpenFile);
  connect(saveTool, &QAction::triggered, this, &EditorWindow::SaveFile);
  connect(quickRunTool, &QAction::triggered, this, &EditorWindow::QuickRun);
  connect(customRunTool, &QAction::triggered, this, &EditorWindow::ShowCustomProcessing);
  connect(fontTool, &QAction::triggered, this, &EditorWindow::ChooseFont);
  connect(settingsTool, &QAction::triggered, this, &EditorWindow::ShowSettings);
  connect(undoTool, &QAction::triggered, this, &EditorWindow::Undo);
  connect(clearUndoTool, &QAction::triggered, this, &EditorWindow::ClearUndo);
  connect(aboutTool, &QAction::triggered, this, &EditorWindow::ShowAbout);
}

QString EditorWindow::Caption() {
  return QString::fromUtf16(AppTitle) + QStringLiteral(" - Tessaril v ") +
         QString::fromUtf16(AppVersion);
}

QStringList EditorWindow::OpenFilters() {
  return {
      QtFilter(QStringLiteral("支持的文件(*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*)"),
               QStringLiteral("*.txt;*.htm;*.html;*.php;*.cgi;*.asp;view*.*")),
      QtFilter(QStringLiteral("文本文件(*.txt)"), QStringLiteral("*.txt")),
      QtFilter(QStringLiteral("HTML文件(*.htm;*.html)"), QStringLiteral("*.htm;*.html")),
      QtFilter(QStringLiteral("论坛文件(*.php;*.cgi;*.asp;view*.*)"),
               QStringLiteral("*.php;*.cgi;*.asp;view*.*")),
      QtFilter(QStringLiteral("显示所有文件(*.*)"), QStringLiteral("*.*")),
  };
}

QStringList EditorWindow::SaveFilters() {
  return {QtFilter(QStringLiteral("文本文件"), QStringLiteral("*.txt"))};
}

// EditorPort ---------------------------------------------------------------------------------

std::string EditorWindow::Text() const {
  return editor->Text();
}

void EditorWindow::SetText(std::string text) {
  editor->SetText(text);
  // A run's result is the program's own text, no longer the file that was opened.
  charsetLabel->clear();
  editor->document()->setModified(true);  // filled by a run: not saved yet
}

void EditorWindow::ResetEditorFont() {
  // Only the typeface goes back to 宋体; size, style and colour stay as the user chose them.
  QFont font = editor->font();
  font.setFamily(QStringLiteral("宋体"));
  editor->setFont(font);
}

void EditorWindow::SetStatusText(std::string_view text) {
  statusLabel->setText(platform::DisplayFromGbk(text));
}

std::string EditorWindow::FirstLine() const {
  return editor->FirstLine();
}

// Window events ------------------------------------------------------------------------------

void EditorWindow::Initialize() {
  setWindowTitle(Caption());
  ResetEditorFont();
}

void EditorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window the system merely restores or maps again is not being shown by a command.
  if (!event->spontaneous()) OnShown();
}

void EditorWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // Minimizing hides spontaneously and must not clear anything.
  if (!event->spontaneous()) OnHidden();
}

void EditorWindow::OnShown() {
  ResetEditorFont();
  if (!placed_) {
    placed_ = true;
    if (app_.settings != nullptr) restoreGeometry(app_.settings->LoadGeometry(objectName()));
  }
  KeepOnScreen(*this);
  app_.dropWindow->hide();
}

void EditorWindow::OnHidden() {
  if (app_.Ending()) return;
  app_.SaveSettings();
  app_.dropWindow->ClearFileList();
  app_.dropWindow->show();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  // The close button and Alt+F4 hide the window, which empties the editor: ask first.
  if (!app_.Ending() && !ConfirmDiscard()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

// Files dropped on the editor join the list as they would on the drop window.
void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  app_.dropWindow->dragEnterEvent(event);
}

void EditorWindow::dropEvent(QDropEvent* event) {
  app_.dropWindow->dropEvent(event);
}

void EditorWindow::RestoreDefaultEditorFont() {
  editor->setFont(SongFont(16, true));
}

bool EditorWindow::IsModified() const {
  return editor->document()->isModified();
}

bool EditorWindow::ConfirmDiscard() {
  if (!isVisible() || !IsModified()) return true;
  switch (AskAboutUnsavedText(app_.dialogs, this)) {
    case UnsavedAnswer::Save:
      return SaveText();
    case UnsavedAnswer::Discard:
      return true;
    case UnsavedAnswer::Cancel:
      break;
  }
  return false;
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor && event->type() == QEvent::ShortcutOverride) {
    // The editor would take these keys for itself; leaving them to the menu bar runs the
    // same handlers as the menu items and tool buttons.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const QAction* action :
         {undoAction, cutAction, copyAction, pasteAction, selectAllAction}) {
      if (action->shortcut() == pressed) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// File commands ------------------------------------------------------------------------------

void EditorWindow::ReadFileList() {
  const LineList& files = app_.state.fileList;
  const std::size_t n = files.Count();
  if (n == 0) return;
  if (!ConfirmDiscard()) return;
  app_.Guarded(this, [&] {
    DetailsWindow& log = *app_.detailsWindow;
    log.SetProgressMax(static_cast<std::int32_t>(n + 1));
    log.SetProgressPosition(1);
    LineList temporary;
    ResetEditorFont();
    std::string accumulator;
    const InputCharsetChoice choice = app_.Options().inputCharset;
    for (const std::string& entry : files.Lines()) {
      if (entry.empty()) continue;
      std::string bytes = app_.files.ReadFile(entry);
      const bool webPage = IsWebPage(entry, bytes);
      const DecodedText decoded = DecodeText(std::move(bytes), webPage, choice);
      const std::string charsetLine = CharsetLogLine(decoded);
      if (!charsetLine.empty()) log.AddLine(std::string(entry).append(": ").append(charsetLine));
      temporary.SetText(decoded.text);
      accumulator += temporary.Text();
      accumulator += "\r\n";
      log.StepProgress();
    }
    log.StepProgress();
    editor->SetText(accumulator);
    editor->document()->setModified(true);
    const auto len = static_cast<std::int64_t>(accumulator.size());
    const std::string line =
        Format(GbkText("文件大小： %d byte（%.1f KB）"), {len, KilobytesOneDecimal(len)});
    log.AddLine(line);
    log.AddLine("");
    SetStatusText(line);
    temporary.Clear();
    log.SetProgressPosition(0);
  });
}

void EditorWindow::ShowFileList() {
  app_.detailsWindow->Show();
  app_.detailsWindow->ReplaceText(app_.dropWindow->ListSummary());
}

void EditorWindow::ClearFileList() {
  if (!ConfirmDiscard()) return;
  app_.dropWindow->ClearFileList();
  ShowFileList();
}

void EditorWindow::AddFiles() {
  const QStringList chosen = app_.dialogs.OpenFiles(this, OpenFilters());
  QList<QUrl> urls;
  for (const QString& path : chosen) urls << QUrl::fromLocalFile(path);
  if (!urls.isEmpty()) app_.dropWindow->DropFiles(urls);
}

void EditorWindow::OpenFile() {
  if (!ConfirmDiscard()) return;
  const QString chosen = app_.dialogs.OpenFile(this, OpenFilters());
  if (chosen.isEmpty()) return;
  editor->document()->setModified(false);  // answered above
  ClearFileList();
  const std::optional<std::string> path = PathFromDialog(chosen);
  if (!path) {
    app_.ShowError(this, QStringLiteral("文件名无法转换：") + chosen);
    return;
  }
  app_.state.fileList.Add(*path);
  app_.state.fileCount = 1;
  ResetEditorFont();
  bool loaded = false;
  app_.Guarded(this, [&] {
    std::string bytes = app_.files.ReadFile(*path);
    const bool webPage = IsWebPage(*path, bytes);
    DecodedText decoded = DecodeText(std::move(bytes), webPage, app_.Options().inputCharset);
    editor->SetText(decoded.text);
    editor->document()->setModified(true);
    std::string shown = "编码：" + decoded.charset.Describe();
    if (decoded.replaced > 0) shown += "，" + std::to_string(decoded.replaced) + " 处 U+FFFD";
    charsetLabel->setText(QString::fromStdString(shown));
    loaded = true;
  });
  if (!loaded) return;
  app_.state.totalKb = static_cast<std::int32_t>(KilobytesRounded(editor->TextLength()));
  ShowFileList();
}

void EditorWindow::SaveFile() {
  SaveText();
}

bool EditorWindow::SaveText() {
  ProposeSaveName();
  const QString chosen = app_.dialogs.SaveFile(this, PathForDialog(app_.state.currentFileName),
                                               SaveFilters(), QStringLiteral("txt"));
  if (chosen.isEmpty()) return false;
  const std::optional<std::string> path = PathFromDialog(chosen);
  if (!path) {
    app_.ShowError(this, QStringLiteral("文件名无法转换：") + chosen);
    return false;
  }
  bool saved = false;
  app_.Guarded(this, [&] {
    if (app_.files.FileExists(*path)) {
      const auto answer =
          app_.dialogs.Message(this, QMessageBox::Question, QString::fromUtf16(AppTitle),
                               QStringLiteral("文件名已存在，是否覆盖？"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer != QMessageBox::Yes) return;
    }
    app_.files.SaveFile(*path, EncodeOutput(editor->Text(), app_.Options().output).bytes);
    editor->document()->setModified(false);
    saved = true;
  });
  return saved;
}

void EditorWindow::CloseWindow() {
  if (!ConfirmDiscard()) return;
  hide();
}

void EditorWindow::ExitProgram() {
  if (!ConfirmDiscard()) return;
  editor->document()->setModified(false);  // answered: the drop window does not ask again
  hide();
  app_.dropWindow->close();
}

// Edit commands ------------------------------------------------------------------------------

void EditorWindow::Undo() {
  editor->Undo();
}

void EditorWindow::ClearUndo() {
  editor->ClearUndo();
}

void EditorWindow::Cut() {
  editor->CutToClipboard();
}

void EditorWindow::Copy() {
  editor->CopyToClipboard();
}

void EditorWindow::Paste() {
  editor->PasteFromClipboard();
}

void EditorWindow::SelectAll() {
  editor->SelectAllText();
}

void EditorWindow::ChooseFont() {
  // The dialog knows only installed families and point sizes: offer the face that stands in
  // for 宋体 at its size in points, so that OK without a change keeps the editor as it is.
  const QFontInfo shown(editor->font());
  QFont initial = editor->font();
  initial.setFamily(shown.family());
  initial.setPointSizeF(shown.pointSizeF());
  if (std::optional<QFont> font = app_.dialogs.ChooseFont(this, initial)) {
    editor->setFont(*font);
    app_.SaveSettings();
  }
}

// Other windows ------------------------------------------------------------------------------

namespace {
void ShowWindow(QWidget* window) {
  if (!window->isVisible()) KeepOnScreen(*window);
  window->show();
  window->raise();
  window->activateWindow();
}
}  // namespace

void EditorWindow::ShowSettings() {
  ShowWindow(app_.settingsDialog);
}

void EditorWindow::ShowCustomProcessing() {
  ShowWindow(app_.customProcessingDialog);
}

void EditorWindow::ShowAbout() {
  ShowWindow(app_.aboutDialog);
}

void EditorWindow::ShowHelp() {
  if (helpWindow == nullptr) helpWindow = new HelpWindow;
  ShowWindow(helpWindow);
}

// Processing ---------------------------------------------------------------------------------

void EditorWindow::QuickRun() {
  // A run in merge or edit mode replaces the editor's text.
  if (app_.Options().mode != OutputMode::Batch && !ConfirmDiscard()) return;
  app_.Guarded(this, [this] {
    const ProcessingOptions options = app_.Options();
    const RunOutcome outcome =
        karvolin::RunConversion(app_.state, options, *app_.detailsWindow, *this, app_.files);
    // A batch says what it saved, and where a file it replaced went.
    if (!outcome.saved.empty()) {
      app_.detailsWindow->AddLine("");
      for (const SavedResult& saved : outcome.saved) {
        app_.detailsWindow->AddLine(GbkText("已保存：") + saved.name);
        if (!saved.backup.empty()) {
          app_.detailsWindow->AddLine(GbkText("　原有同名文件已改名为：") + saved.backup);
        }
      }
    }
    if (!outcome.completed) app_.ShowError(this, QString::fromStdString(outcome.errorMessage));
  });
}

void EditorWindow::ProposeSaveName() {
  karvolin::AssignOutputName(app_.state, app_.Options(), static_cast<const EditorPort&>(*this));
}

// Find and replace ---------------------------------------------------------------------------

void EditorWindow::ShowFind() {
  if (editor->SelLength() > 0) findDialog->SetFindText(platform::DisplayFromGbk(editor->SelText()));
  findDialog->Execute();
}

void EditorWindow::ShowReplace() {
  if (editor->SelLength() > 0) {
    replaceDialog->SetFindText(platform::DisplayFromGbk(editor->SelText()));
  }
  replaceDialog->Execute();
}

void EditorWindow::NotFound(QWidget* owner, const QString& caption) {
  app_.dialogs.Message(owner, QMessageBox::Warning, caption, QStringLiteral("未发现匹配文本"),
                       QMessageBox::Ok);
}

SearchRequest EditorWindow::FindDialogRequest() const {
  SearchRequest request;
  request.findText = findDialog->FindTextValue();
  if (findDialog->matchCase->isChecked()) request.types |= platform::stMatchCase;
  if (findDialog->wholeWord->isChecked()) request.types |= platform::stWholeWord;
  return request;
}

SearchRequest EditorWindow::ReplaceDialogRequest() const {
  SearchRequest request;
  request.findText = replaceDialog->FindTextValue();
  if (replaceDialog->matchCase->isChecked()) request.types |= platform::stMatchCase;
  if (replaceDialog->wholeWord->isChecked()) request.types |= platform::stWholeWord;
  request.backward = replaceDialog->directionUp->isChecked();
  return request;
}

void EditorWindow::FindWithFindDialog() {
  // The focus stays in the dialog, so Enter there finds again and never types into the text.
  lastSearchDialog_ = findDialog;
  if (!finder_->FindNext(FindDialogRequest())) NotFound(findDialog, QStringLiteral("查找文字"));
}

void EditorWindow::FindWithReplaceDialog() {
  lastSearchDialog_ = replaceDialog;
  if (!finder_->FindNext(ReplaceDialogRequest())) {
    NotFound(replaceDialog, QStringLiteral("替换文字"));
  }
}

void EditorWindow::FindNext() {
  // F3 and "搜索下一个": the last search again; before any, the find dialog opens.
  const std::optional<bool> found = finder_->FindAgain();
  if (!found) {
    ShowFind();
    return;
  }
  if (!*found) {
    QWidget* owner = lastSearchDialog_ != nullptr && lastSearchDialog_->isVisible()
                         ? lastSearchDialog_
                         : static_cast<QWidget*>(this);
    NotFound(owner, lastSearchDialog_ == replaceDialog ? QStringLiteral("替换文字")
                                                       : QStringLiteral("查找文字"));
  }
}

void EditorWindow::ReplaceMatches() {
  const SearchRequest request = ReplaceDialogRequest();
  const QString with = replaceDialog->ReplaceTextValue();
  lastSearchDialog_ = replaceDialog;
  if (replaceDialog->LastAction() == ReplaceDialog::Action::Replace) {
    const EditorFinder::ReplaceOutcome outcome = finder_->Replace(request, with);
    if (!outcome.foundNext) NotFound(replaceDialog, QStringLiteral("替换文字"));
    return;
  }
  const int count = finder_->ReplaceAll(request, with);
  if (count == 0) {
    NotFound(replaceDialog, QStringLiteral("替换文字"));
    return;
  }
  app_.dialogs.Message(replaceDialog, QMessageBox::Information, QStringLiteral("替换文字"),
                       QStringLiteral("已替换 %1 处").arg(count), QMessageBox::Ok);
}

}  // namespace karvolin
