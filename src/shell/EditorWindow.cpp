#include "shell/EditorWindow.h"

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

#include "engine/LineList.h"
#include "engine/Numbers.h"
#include "processing/Encoding.h"
#include "processing/Naming.h"
#include "processing/Run.h"
#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/FindReplaceDialogs.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/Shell.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

using platform::Gbk;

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
  setFont(SongFont(12));
  move(274, 134);
  resize(541, 498);  // outer 549 x 525 with a frame

  editor = new platform::GbkEdit(this);
  editor->setObjectName("editor");
  editor->setFont(SongFont(16, true));
  editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor->SetText("\xA1\xA1");  // 　 one ideographic space
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  editor->installEventFilter(this);
  setCentralWidget(editor);

  helpHintLabel = new QLabel(QStringLiteral("查看帮助请按 F1"), this);
  helpHintLabel->setObjectName("helpHintLabel");
  helpHintLabel->setFixedWidth(100);
  statusLabel = new QLabel(this);
  statusLabel->setObjectName("statusLabel");
  statusLabel->setMinimumWidth(150);  // the size line is longer: the panel takes the rest
  statusBar()->setObjectName("statusBar");
  statusBar()->setFixedHeight(22);
  statusBar()->setSizeGripEnabled(true);
  statusBar()->addWidget(helpHintLabel);
  statusBar()->addWidget(statusLabel, 1);

  findDialog = new FindDialog(this);
  replaceDialog = new ReplaceDialog(this);
  connect(findDialog, &FindDialog::OnFind, this, &EditorWindow::FindNext);
  connect(replaceDialog, &ReplaceDialog::OnFind, this, &EditorWindow::FindNext);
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

  QMenu* process = bar->addMenu(QStringLiteral("处理(&S)"));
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
      QtFilter(QStringLiteral("本本文件(*.txt)"), QStringLiteral("*.txt")),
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
  app_.dropWindow->hide();
}

void EditorWindow::OnHidden() {
  if (app_.Ending()) return;
  app_.dropWindow->ClearFileList();
  app_.dropWindow->show();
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
  app_.Guarded(this, [&] {
    DetailsWindow& log = *app_.detailsWindow;
    log.SetProgressMax(static_cast<std::int32_t>(n + 1));
    log.SetProgressPosition(1);
    LineList temporary;
    ResetEditorFont();
    std::string accumulator;
    for (const std::string& entry : files.Lines()) {
      if (entry.empty()) continue;
      temporary.SetText(app_.files.ReadFile(entry));
      accumulator += temporary.Text();
      accumulator += "\r\n";
      log.StepProgress();
    }
    log.StepProgress();
    editor->SetText(accumulator);
    const auto len = static_cast<std::int64_t>(accumulator.size());
    const std::string line =
        Format(Gbk(u"文件大小： %d byte（%.1f KB）"), {len, KilobytesOneDecimal(len)});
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
  app_.dropWindow->ClearFileList();
  ShowFileList();
}

void EditorWindow::OpenFile() {
  const QString chosen = app_.dialogs.OpenFile(this, OpenFilters());
  if (chosen.isEmpty()) return;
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
    editor->SetText(app_.files.ReadFile(*path));
    loaded = true;
  });
  if (!loaded) return;
  app_.state.totalKb = static_cast<std::int32_t>(KilobytesRounded(editor->TextLength()));
  ShowFileList();
}

void EditorWindow::SaveFile() {
  ProposeSaveName();
  const QString chosen = app_.dialogs.SaveFile(this, PathForDialog(app_.state.currentFileName),
                                               SaveFilters(), QStringLiteral("txt"));
  if (chosen.isEmpty()) return;
  const std::optional<std::string> path = PathFromDialog(chosen);
  if (!path) {
    app_.ShowError(this, QStringLiteral("文件名无法转换：") + chosen);
    return;
  }
  app_.Guarded(this, [&] {
    if (app_.files.FileExists(*path)) {
      const auto answer =
          app_.dialogs.Message(this, QMessageBox::Question, QString::fromUtf16(AppTitle),
                               QStringLiteral("文件名已存在，是否覆盖？"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer != QMessageBox::Yes) return;
    }
    app_.files.SaveFile(*path, editor->Text());
  });
}

void EditorWindow::CloseWindow() {
  hide();
}

void EditorWindow::ExitProgram() {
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
  if (std::optional<QFont> font = app_.dialogs.ChooseFont(this, editor->font())) {
    editor->setFont(*font);
  }
}

// Other windows ------------------------------------------------------------------------------

namespace {
void ShowWindow(QWidget* window) {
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
  app_.Guarded(this, [this] {
    const ProcessingOptions options = app_.Options();
    const RunOutcome outcome =
        karvolin::RunConversion(app_.state, options, *app_.detailsWindow, *this, app_.files);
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

void EditorWindow::FindNext() {
  // Find next always uses the find dialog's text and always matches case.
  const std::ptrdiff_t selLength = editor->SelLength();
  const std::ptrdiff_t start = selLength > 0 ? editor->SelStart() + selLength : 0;
  const std::ptrdiff_t length = editor->TextLength() - start;
  const std::string find = Gbk(findDialog->FindTextValue());
  const std::ptrdiff_t position = editor->FindText(find, start, length, platform::stMatchCase);
  if (position == -1) {
    NotFound(editor, QStringLiteral("查找文字"));
    return;
  }
  editor->setFocus();
  editor->SetSelStart(position);
  editor->SetSelLength(static_cast<std::ptrdiff_t>(find.size()));
}

void EditorWindow::ReplaceMatches() {
  platform::SearchTypes types = 0;
  if (replaceDialog->matchCase->isChecked()) types |= platform::stMatchCase;
  if (replaceDialog->wholeWord->isChecked()) types |= platform::stWholeWord;
  const std::string find = Gbk(replaceDialog->FindTextValue());
  const std::string with = Gbk(replaceDialog->ReplaceTextValue());
  const auto findLength = static_cast<std::ptrdiff_t>(find.size());
  const auto withLength = static_cast<std::ptrdiff_t>(with.size());

  if (replaceDialog->LastAction() == ReplaceDialog::Action::Replace) {
    const std::ptrdiff_t start = editor->SelStart() + editor->SelLength();
    const std::ptrdiff_t position = editor->FindText(find, start, editor->TextLength(), types);
    if (position == -1) {
      NotFound(this, QStringLiteral("替换文字"));
      return;
    }
    editor->setFocus();
    editor->SetSelStart(position);
    editor->SetSelLength(findLength);
    editor->ReplaceBytes(position, findLength, with);
    editor->SetSelStart(position);
    editor->SetSelLength(withLength);
    return;
  }

  // Replace All: the whole text in one edit, the same result as replacing match after match
  // with each search going on right after the text just inserted.
  const platform::ReplaceAllResult result =
      platform::ReplaceAllIn(editor->Text(), find, with, types);
  if (result.count > 0) {
    editor->setFocus();
    editor->SelectAllText();
    editor->SetSelText(result.text);
    editor->SetSelStart(result.lastEnd);
  }
  app_.dialogs.Message(this, QMessageBox::NoIcon, QStringLiteral("替换文字"),
                       QStringLiteral("成功完成全文本的替换"), QMessageBox::Ok);
}

}  // namespace karvolin
