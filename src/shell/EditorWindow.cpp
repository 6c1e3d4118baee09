#include "shell/EditorWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Chapters.h"
#include "engine/LineList.h"
#include "engine/Paths.h"
#include "processing/book/Epub.h"
#include "processing/run/Books.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/LoadText.h"
#include "processing/run/Run.h"
#include "processing/storage/Naming.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "processing/text/OutputEncoding.h"
#include "shell/CommandTable.h"
#include "shell/DetailsWindow.h"
#include "shell/FindReplace.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/SystemPaths.h"
#include "shell/UiFont.h"
#include "shell/UnsavedTextPrompt.h"
#include "shell/WindowParts.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

// How long a notice stays in the status bar.
constexpr int NoticeMs = 10000;

// A path of the processing layer, for a dialog.
QString PathForDialog(const std::string& path) {
  if (const std::optional<std::string> system = SystemFromPath(path)) {
    return ShownSystemPath(QByteArray::fromStdString(*system));
  }
  return QString::fromStdString(ShownPath(path));
}

// A path from a dialog as the processing layer holds it.
std::string PathFromDialog(const QString& path) {
  return ProgramPath(SystemPathOf(path));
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
  DressWindow(*this, "editorWindow", QString::fromUtf16(AppTitle));
  setAcceptDrops(true);  // files dropped here join the list, as on the drop window

  editor = new platform::GbkEdit(this);
  editor->setObjectName("editor");
  RestoreDefaultEditorFont();
  editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  editor->SetText("\xA1\xA1");  // 　 one ideographic space
  editor->document()->setModified(false);
  connect(editor->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
  editor->setContextMenuPolicy(Qt::CustomContextMenu);
  editor->installEventFilter(this);
  setCentralWidget(editor);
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

  findReplace_ = std::make_unique<FindReplace>(*this, *editor, app_.dialogs);
  findDialog = findReplace_->findDialog;
  replaceDialog = findReplace_->replaceDialog;

  BuildCommands();
  connect(editor, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { ShowContextMenu(editor->viewport()->mapToGlobal(pos)); });

  Initialize();
}

EditorWindow::~EditorWindow() = default;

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

QStringList EditorWindow::BookFilters() {
  return {QtFilter(QStringLiteral("电子书"), QStringLiteral("*.epub"))};
}

// The editor's text -----------------------------------------------------------------------------

std::string EditorWindow::Text() const {
  return editor->Text();
}

void EditorWindow::SetText(std::string_view text) {
  // One edit: Undo brings back the text the run replaced, Redo the run's result.
  editor->ReplaceAllText(text);
  // A run's result is the program's own text, no longer the file that was opened.
  charsetLabel->clear();
  editor->document()->setModified(true);  // filled by a run: not saved yet
  ShowFileName(QString());
}

void EditorWindow::SetReadText(std::string_view text) {
  editor->ReplaceAllText(text);
  editor->document()->setModified(true);  // read from the list: not saved yet
  // A single listed file names the text; several make a text of no one file.
  const LineList& list = app_.state.FileList();
  ShowFileName(list.Count() == 1 ? QFileInfo(PathForDialog(list[0])).fileName() : QString());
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

QFont EditorWindow::EditorFont() const {
  return editor->font();
}

void EditorWindow::SetEditorFont(const QFont& font) {
  editor->setFont(font);
}

void EditorWindow::ShowContextMenu(const QPoint& globalPos) {
  contextMenu->popup(globalPos);
}

// Window events ------------------------------------------------------------------------------

void EditorWindow::Initialize() {
  ShowFileName(QString());
  ResetEditorFont();
}

void EditorWindow::ShowFileName(const QString& name) {
  // The file the text came from or went to; the mark shows while it is not saved.
  const QString shown = name.isEmpty() ? QStringLiteral("未命名") : name;
  setWindowTitle(shown + QStringLiteral("[*] - ") + Caption());
  setWindowModified(IsModified());
}

void EditorWindow::ForgetUndoHistory() {
  QTextDocument* document = editor->document();
  if (document->isUndoAvailable() || document->isRedoAvailable()) {
    const auto answer = app_.dialogs.Message(
        this, QMessageBox::Question, QString::fromUtf16(AppTitle),
        QStringLiteral("更新将清除撤销记录，此前的修改将不能再撤销或重做。是否继续？"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  editor->ClearUndoHistory();
}

void EditorWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window the system merely restores or maps again is not being shown by a command.
  if (!event->spontaneous()) OnShown();
}

void EditorWindow::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // Minimizing hides spontaneously and must not clear anything.
  if (!event->spontaneous()) app_.EditorHidden();
}

void EditorWindow::OnShown() {
  ResetEditorFont();
  if (!placed_) {
    placed_ = true;
    if (app_.settings != nullptr) restoreGeometry(app_.settings->LoadGeometry(objectName()));
  }
  KeepOnScreen(*this);
  app_.EditorShown();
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
  Shell::AcceptFileDrag(event);
}

void EditorWindow::dropEvent(QDropEvent* event) {
  app_.DropFiles(event);
}

void EditorWindow::RestoreDefaultEditorFont() {
  editor->setFont(SongFont(16, true));
}

void EditorWindow::ClearText() {
  editor->ClearText();
  // The figures and the charset were those of the text that is gone.
  statusLabel->clear();
  charsetLabel->clear();
  editor->document()->setModified(false);
  ShowFileName(QString());
}

QAction* EditorWindow::Command(const char* name) const {
  return FindCommand(*this, name);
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
    for (const char* name : {"undoAction", "redoAction", "cutAction", "copyAction", "pasteAction",
                             "selectAllAction"}) {
      if (Command(name)->shortcuts().contains(pressed)) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// File commands ------------------------------------------------------------------------------

void EditorWindow::OpenFile() {
  if (!ConfirmDiscard()) return;
  const QString chosen = app_.dialogs.OpenFile(this, OpenFilters());
  if (chosen.isEmpty()) return;
  // The opened file becomes the whole list: files the user gathered are not lost unasked.
  if (const std::int32_t listed = app_.ListCount(); listed > 0) {
    const auto answer = app_.dialogs.Message(
        this, QMessageBox::Question, QString::fromUtf16(AppTitle),
        QStringLiteral("打开文件将替换当前列表中的 %1 个文件，是否继续？").arg(listed),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
  }
  editor->document()->setModified(false);  // answered above
  app_.ClearFileList();
  app_.detailsWindow->Show();
  const std::string path = PathFromDialog(chosen);
  app_.state.AddFile(path, 0);  // the opened text's size is counted once it is read
  ResetEditorFont();
  bool loaded = false;
  app_.Guarded(this, [&] {
    const DecodedText file = LoadText(app_.files, path, app_.Options().inputCharset);
    editor->SetText(file.text);
    editor->document()->setModified(true);
    charsetLabel->setText(QString::fromStdString(CharsetStatusText(file.charset, file.replaced)));
    ShowFileName(QFileInfo(chosen).fileName());
    loaded = true;
  });
  if (!loaded) return;
  app_.state.CountOpenedText(editor->TextLength());
  app_.ShowFileList();
}

void EditorWindow::SaveFile() {
  SaveText();
}

bool EditorWindow::MayReplace(const std::string& path) {
  if (!app_.files.FileExists(path)) return true;
  return app_.dialogs.Message(this, QMessageBox::Question, QString::fromUtf16(AppTitle),
                              QStringLiteral("文件名已存在，是否覆盖？"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) ==
         QMessageBox::Yes;
}

bool EditorWindow::SaveText() {
  const QString chosen = app_.dialogs.SaveFile(this, PathForDialog(ProposedSaveName()),
                                               SaveFilters(), QStringLiteral("txt"));
  if (chosen.isEmpty()) return false;
  const std::string path = PathFromDialog(chosen);
  bool saved = false;
  app_.Guarded(this, [&] {
    if (!MayReplace(path)) return;
    app_.files.SaveFile(path, EncodeOutput(editor->Text(), app_.Options().output).bytes);
    editor->document()->setModified(false);
    ShowFileName(QFileInfo(chosen).fileName());
    saved = true;
  });
  return saved;
}

void EditorWindow::SaveBook() {
  const QString chosen = app_.dialogs.SaveFile(
      this, PathForDialog(BookFileName(ProposedSaveName())), BookFilters(), QStringLiteral("epub"));
  if (chosen.isEmpty()) return;
  const std::string path = PathFromDialog(chosen);
  app_.Guarded(this, [&] {
    if (!MayReplace(path)) return;
    // The book's title comes from the page title or the text's first line, as a batch's does.
    const std::string text = editor->Text();
    const std::vector<ChapterHeading> headings = FindChapterHeadings(text);
    const BookPart part{text, headings, lastPageTitle_, {}, lastItemName_};
    BookDetails details;
    details.modified = static_cast<std::int64_t>(std::time(nullptr));
    std::string book;
    try {
      book = MakeBook({&part, 1}, details, app_.Options().scriptConversion);
    } catch (const BookError& error) {
      app_.ShowError(
          this,
          QStringLiteral("无法保存电子书“%1”：%2").arg(chosen, QString::fromUtf8(error.what())));
      return;
    }
    app_.files.SaveFile(path, book);
    // The text stays as it was, unsaved if it was: a book is a copy in another form.
    statusBar()->showMessage(QStringLiteral("已保存电子书：") + chosen, NoticeMs);
  });
}

void EditorWindow::CloseWindow() {
  if (!ConfirmDiscard()) return;
  hide();
}

void EditorWindow::ExitProgram() {
  if (!ConfirmDiscard()) return;
  editor->document()->setModified(false);  // answered: the drop window does not ask again
  hide();
  app_.ExitProgram();
}

// Font -----------------------------------------------------------------------------------------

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

// Traditional and Simplified -------------------------------------------------------------------

void EditorWindow::ConvertTextScript(ScriptConversion conversion) {
  const std::string text = editor->Text();
  std::string converted;
  try {
    converted = ConvertScript(text, conversion);
  } catch (const ScriptDataError& error) {
    app_.ShowScriptDataError(this, error);
    return;
  }
  const QString caption = platform::DisplayFromGbk(ScriptConversionCaption(conversion));
  if (converted == text) {
    // No undo step that changes nothing.
    statusBar()->showMessage(QStringLiteral("没有需要转换的文字：") + caption, NoticeMs);
    return;
  }
  ReplaceTextKeepingPlace(converted);
  statusBar()->showMessage(QStringLiteral("已转换：") + caption, NoticeMs);
}

void EditorWindow::ConvertTextQuotes(QuoteStyle style) {
  std::string text = editor->Text();
  const std::size_t changed = ConvertQuotes(text, style);
  const QString name =
      style == QuoteStyle::Corner ? QStringLiteral("直角引号") : QStringLiteral("弯引号");
  if (changed == 0) {
    statusBar()->showMessage(QStringLiteral("没有需要改为%1的引号").arg(name), NoticeMs);
    return;
  }
  ReplaceTextKeepingPlace(text);
  statusBar()->showMessage(QStringLiteral("已改为%1：%2 处").arg(name).arg(changed), NoticeMs);
}

void EditorWindow::ReplaceTextKeepingPlace(std::string_view text) {
  // A conversion changes characters, not the text's shape: the caret and the view stay about
  // where the user was reading.
  const int caret = editor->textCursor().position();
  const int scrolled = editor->verticalScrollBar()->value();
  editor->ReplaceAllText(text);
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(std::min(caret, editor->document()->characterCount() - 1));
  editor->setTextCursor(cursor);
  editor->verticalScrollBar()->setValue(scrolled);
}

// Runs -----------------------------------------------------------------------------------------

void EditorWindow::ShowRunResult(const RunResult& result) {
  if (result.lastItemName) lastItemName_ = *result.lastItemName;
  if (result.pageTitle) lastPageTitle_ = *result.pageTitle;
  if (!result.text) return;
  SetText(*result.text);
  ResetEditorFont();
  SetStatusText(RunStatusText(result.statistics));
}

std::string EditorWindow::ProposedSaveName() const {
  const ProcessingOptions options = app_.Options();
  // The Save command names from the list's first entry; its fallback has no folder. After a
  // batch run the first-line rule has no result left to name by.
  const LineList& list = app_.state.FileList();
  const std::string folder = list.Empty() ? std::string() : FolderPart(list[0]);
  // The first line that can name the text, among the lines a result's name is looked for in.
  const std::string head =
      options.naming == NamingRule::FirstLine && options.mode != OutputMode::Batch
          ? editor->FirstLines(50)
          : std::string();
  const std::string_view firstLine = NameLineOf(head);
  return OutputName(options.naming, {lastItemName_, lastPageTitle_, firstLine, folder, 0, false});
}

}  // namespace karvolin
