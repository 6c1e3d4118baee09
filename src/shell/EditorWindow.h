// The editor window: menus, tool bar, context menu and status bar around the GBK editor; it
// reads the listed files, opens and saves files, edits, finds and replaces, and starts runs,
// whose results it shows.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace karvolin {

namespace platform {
class GbkEdit;
}
class EditorFinder;
class HelpWindow;
class Shell;
struct SearchRequest;
class FindDialog;
class ReplaceDialog;

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit EditorWindow(Shell& app);
  ~EditorWindow() override;

  // The editor's text (GBK bytes, CR LF breaks).
  [[nodiscard]] std::string Text() const;
  // A run's result becomes the editor's text: the program's own, not saved yet.
  void SetText(std::string text);
  // Forces the editor's Chinese font.
  void ResetEditorFont();
  // The text of the status bar's second panel (GBK).
  void SetStatusText(std::string_view text);
  // The name the Save command proposes (GB18030).
  [[nodiscard]] std::string ProposedSaveName() const;

  // The caption the window takes at creation.
  static QString Caption();
  // The five filters of the open dialog and the one of the save dialog.
  static QStringList OpenFilters();
  static QStringList SaveFilters();

  // Edited, or filled by a run, by reading the list or by opening a file, and not saved since.
  [[nodiscard]] bool IsModified() const;
  // Before the text is replaced or thrown away: true when that may happen now (nothing
  // unsaved, or the user saved it or chose 不保存); false when the user cancelled.
  bool ConfirmDiscard();
  // The editor's font as at the first start: 宋体, 16 pixels, fixed pitch.
  void RestoreDefaultEditorFont();
  // Whether the window has been shown since the start (only then is its place worth keeping).
  [[nodiscard]] bool WasShown() const { return placed_; }

  platform::GbkEdit* editor;
  QToolBar* toolBar;
  QLabel* helpHintLabel;
  QLabel* statusLabel;
  // The charset the open file was read in.
  QLabel* charsetLabel;
  QMenu* contextMenu;
  FindDialog* findDialog;
  ReplaceDialog* replaceDialog;
  HelpWindow* helpWindow = nullptr;

  // Menu bar items.
  QAction* readListAction;
  QAction* addFilesAction;
  QAction* showListAction;
  QAction* clearListAction;
  QAction* openAction;
  QAction* saveAction;
  QAction* closeWindowAction;
  QAction* exitAction;
  QAction* undoAction;
  QAction* clearUndoAction;
  QAction* cutAction;
  QAction* copyAction;
  QAction* pasteAction;
  QAction* selectAllAction;
  QAction* findAction;
  QAction* replaceAction;
  QAction* findNextAction;
  QAction* quickRunAction;
  QAction* customRunAction;
  QAction* fontAction;
  QAction* settingsAction;
  QAction* helpAction;
  QAction* aboutAction;
  // Context menu items.
  QAction* contextQuickRunAction;
  QAction* contextCustomRunAction;
  QAction* contextFindAction;
  QAction* contextReplaceAction;
  QAction* contextFindNextAction;
  QAction* contextUndoAction;
  QAction* contextClearUndoAction;
  QAction* contextCutAction;
  QAction* contextCopyAction;
  QAction* contextPasteAction;
  QAction* contextSelectAllAction;
  // Tool buttons.
  QAction* openTool;
  QAction* saveTool;
  QAction* quickRunTool;
  QAction* customRunTool;
  QAction* fontTool;
  QAction* settingsTool;
  QAction* undoTool;
  QAction* clearUndoTool;
  QAction* aboutTool;

 public slots:
  void Initialize();
  void ReadFileList();
  // "添加文件…": files chosen in a multi-select dialog join the list; the list is kept.
  void AddFiles();
  void ShowFileList();
  void ClearFileList();
  void OpenFile();
  void SaveFile();
  void CloseWindow();
  void ExitProgram();
  void Undo();
  void ClearUndo();
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  void ChooseFont();
  void ShowSettings();
  void ShowCustomProcessing();
  void ShowAbout();
  void ShowHelp();
  void QuickRun();
  void ShowFind();
  void ShowReplace();
  void FindNext();
  void ReplaceMatches();
  // Find Next of the find dialog and of the replace dialog: each with its own text and boxes.
  void FindWithFindDialog();
  void FindWithReplaceDialog();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildContextMenu();
  void OnShown();
  void OnHidden();
  void NotFound(QWidget* owner, const QString& caption);
  // Saves the text through the save dialog; false when nothing was saved.
  bool SaveText();
  [[nodiscard]] SearchRequest FindDialogRequest() const;
  [[nodiscard]] SearchRequest ReplaceDialogRequest() const;

  Shell& app_;
  std::unique_ptr<EditorFinder> finder_;
  QWidget* lastSearchDialog_ = nullptr;
  bool placed_ = false;  // the kept geometry is applied at the first showing
  // The last run's last item and page title, which the Save command names its proposal from.
  std::string lastItemName_;
  std::string lastPageTitle_;
};

}  // namespace karvolin
