// The editor window: menus, tool bar, context menu and status bar around the GBK editor; it
// reads the listed files, opens and saves files, edits, finds and replaces, and starts runs.
// It is the EditorPort through which a run and output naming see the editor.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

#include "Ports.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace karvolin {

namespace platform {
class GbkEdit;
}
class HelpWindow;
class Shell;
class TFindDialog;
class TReplaceDialog;

class TFormRun : public QMainWindow, public EditorPort {
  Q_OBJECT

 public:
  explicit TFormRun(Shell& App);
  ~TFormRun() override;

  // EditorPort
  [[nodiscard]] std::string Text() const override;
  void SetText(std::string Text) override;
  void RichEdit_FIX() override;
  void SetStatusPanel1(std::string_view Text) override;
  [[nodiscard]] std::string FirstLine() const override;

  // The caption the window takes at creation.
  static QString Caption();
  // The five filters of the open dialog and the one of the save dialog.
  static QStringList OpenFilters();
  static QStringList SaveFilters();

  platform::GbkEdit* Editor;
  QToolBar* ToolBar1;
  QLabel* StatusPanel0;
  QLabel* StatusPanel1;
  QMenu* PopupMenu1;
  TFindDialog* FindDialog1;
  TReplaceDialog* ReplaceDialog1;
  HelpWindow* Help = nullptr;

  // Menu bar items.
  QAction* NShowFile;
  QAction* NShowList;
  QAction* NClearList;
  QAction* NOpenFile;
  QAction* NSaveFile;
  QAction* NQuitWin;
  QAction* NExit;
  QAction* NUnDo;
  QAction* NReNew;
  QAction* NCut;
  QAction* NCopy;
  QAction* NPaste;
  QAction* NSelectall;
  QAction* NFind;
  QAction* NReplace;
  QAction* NNext;
  QAction* NStartRun;
  QAction* NADRun;
  QAction* NFont;
  QAction* NSetupINI;
  QAction* NHelp;
  QAction* NAbout;
  // Context menu items.
  QAction* NRQRun;
  QAction* NRADRun;
  QAction* NRFind;
  QAction* NRReplace;
  QAction* NRNext;
  QAction* NRUnDo;
  QAction* NRReNew;
  QAction* NRCut;
  QAction* NRCopy;
  QAction* NRPaste;
  QAction* NRSelectall;
  // Tool buttons.
  QAction* ToolBTOpen;
  QAction* ToolBTSave;
  QAction* ToolBTStartRun;
  QAction* ToolBTBatRun;
  QAction* ToolBTFont;
  QAction* ToolBTSet;
  QAction* ToolBTUndo;
  QAction* ToolBTRenew;
  QAction* ToolBTAbout;

 public slots:
  void FormCreate();
  void NShowFileClick();
  void NShowListClick();
  void NClearListClick();
  void NOpenFileClick();
  void NSaveFileClick();
  void NQuitWinClick();
  void NExitClick();
  void NRUnDoClick();
  void NRReNewClick();
  void NRCutClick();
  void NRCopyClick();
  void NRPasteClick();
  void NRSelectallClick();
  void NFontClick();
  void NSetupINIClick();
  void NADRunClick();
  void NAboutClick();
  void NHelpClick();
  void NStartRunClick();
  void DFileSaveName();
  void NFindClick();
  void NReplaceClick();
  void ReplaceDialog1Find();
  void ReplaceDialog1Replace();

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void BuildContextMenu();
  void FormShow();
  void FormHide();
  void NotFound(QWidget* Owner, const QString& Caption);

  Shell& app_;
};

}  // namespace karvolin
