// The editor window: menus, tool bar, context menu and status bar around the GBK editor; it
// opens and saves files and edits. Its commands are one table (EditorCommands.cpp); find and
// replace are FindReplace's. Reading the list and runs are the Shell's, which hands their
// texts to this window.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

#include "processing/run/ChineseScript.h"

class QAction;
class QFont;
class QLabel;
class QMenu;
class QToolBar;

namespace karvolin {

namespace platform {
class GbkEdit;
}
class FindDialog;
class FindReplace;
class ReplaceDialog;
class Shell;
struct RunResult;

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit EditorWindow(Shell& app);
  ~EditorWindow() override;

  // The editor's text (GBK bytes, CR LF breaks).
  [[nodiscard]] std::string Text() const;
  // A run's result becomes the editor's text: the program's own, not saved yet.
  void SetText(std::string_view text);
  // The listed files' texts, read in, become the editor's text, not saved yet; the charset of
  // the file opened last stays named.
  void SetReadText(std::string_view text);
  // A run's result: a merge or edit run's text replaces the editor's, with its figures in the
  // status bar; the last item's name and page title name the next Save proposal.
  void ShowRunResult(const RunResult& result);
  // Forces the editor's Chinese font.
  void ResetEditorFont();
  // The editor's font, as the font dialog or the kept settings set it.
  [[nodiscard]] QFont EditorFont() const;
  void SetEditorFont(const QFont& font);
  // The context menu at a point of the screen.
  void ShowContextMenu(const QPoint& globalPos);
  // The text of the status bar's second panel (GBK).
  void SetStatusText(std::string_view text);
  // The name the Save command proposes (GB18030).
  [[nodiscard]] std::string ProposedSaveName() const;

  // The caption the window takes at creation.
  static QString Caption();
  // The five filters of the open dialog, the one of the save dialog and the one of the book's.
  static QStringList OpenFilters();
  static QStringList SaveFilters();
  static QStringList BookFilters();

  // Edited, or filled by a run, by reading the list or by opening a file, and not saved since.
  [[nodiscard]] bool IsModified() const;
  // Before the text is replaced or thrown away: true when that may happen now (nothing
  // unsaved, or the user saved it or chose 不保存); false when the user cancelled.
  bool ConfirmDiscard();
  // Empties the editor without asking (the list it was read from is gone).
  void ClearText();
  // The title bar: the text's file name (未命名 for none) with the unsaved mark, and the caption.
  void ShowFileName(const QString& name);
  // "更新": forgets the undo history, asking first when there is something it would forget.
  void ForgetUndoHistory();
  // The editor's font as at the first start: 宋体, 16 pixels, fixed pitch.
  void RestoreDefaultEditorFont();
  // Whether the window has been shown since the start (only then is its place worth keeping).
  [[nodiscard]] bool WasShown() const { return placed_; }
  // The menu item, context-menu item or tool button named name ("saveAction", "openTool", ...).
  [[nodiscard]] QAction* Command(const char* name) const;

  platform::GbkEdit* editor;
  QToolBar* toolBar;
  QLabel* helpHintLabel;
  QLabel* statusLabel;
  // The charset the open file was read in.
  QLabel* charsetLabel;
  QMenu* contextMenu;
  FindDialog* findDialog;
  ReplaceDialog* replaceDialog;

 public slots:
  void Initialize();
  // The commands of the menus, the context menu and the tool bar that are the editor's own.
  void OpenFile();
  void SaveFile();
  // "保存为电子书（EPUB）…": the whole text as an EPUB book, its chapters at the headings found
  // in it, under a name asked in the save dialog. The text itself is not saved by it.
  void SaveBook();
  void CloseWindow();
  void ExitProgram();
  void ChooseFont();
  // "繁简转换": the whole text converted with Conversion's OpenCC configuration, or its quote
  // marks turned into Style's, as one edit that Undo takes back. A missing OpenCC data file is
  // named in a message box and the text stays as it was.
  void ConvertTextScript(ScriptConversion conversion);
  void ConvertTextQuotes(QuoteStyle style);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Builds the menus, the context menu and the tool bar from the command table.
  void BuildCommands();
  // Shown by a command: the kept place at the first showing; the drop window makes way.
  void OnShown();
  // The whole text replaced as one undo step, the caret and the view left where they were.
  void ReplaceTextKeepingPlace(std::string_view text);
  // Saves the text through the save dialog; false when nothing was saved.
  bool SaveText();
  // True when Path names no file, or the user agrees to replace the one it names.
  bool MayReplace(const std::string& path);

  Shell& app_;
  std::unique_ptr<FindReplace> findReplace_;
  bool placed_ = false;  // the kept geometry is applied at the first showing
  // The last run's last item and page title, which the Save command names its proposal from.
  std::string lastItemName_;
  std::string lastPageTitle_;
};

}  // namespace karvolin
