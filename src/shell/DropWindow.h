// The drop window: a tiny always-on-top window that collects dropped files into the file
// list, shows their count and size, and carries the tray icon and its seven-item menu.
// Closing it ends the program.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QSystemTrayIcon;

namespace karvolin {

class Shell;

class DropWindow : public QWidget {
  Q_OBJECT

 public:
  explicit DropWindow(Shell& app);

  // "本次处理文件共有：%d 个，共计 %d KB", CR LF, then every listed path with CR LF (GBK).
  [[nodiscard]] std::string ListSummary() const;
  // Adds every dropped local file that can be read to the list; names the others in one
  // message box with the reason.
  void DropFiles(const QList<QUrl>& urls);
  // The same for paths: the command line's, a later start's and the add-files dialog's.
  void AddFiles(const QStringList& paths);
  // The tray icon, or none where the desktop has no notification area.
  [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return tray_; }
  // Whether the window may hide itself (show/hide command, minimizing): only where the tray
  // icon or the editor window can bring it back.
  [[nodiscard]] bool CanHide() const;

  QLabel* titleLabel;
  QGroupBox* dropArea;
  QLabel* fileCountLabel;
  QLabel* sizeLabel;
  QMenu* trayMenu;
  QAction* showHideAction;
  QAction* openEditorAction;
  QAction* addFilesAction;
  QAction* showListAction;
  QAction* clearListAction;
  QAction* settingsAction;
  QAction* aboutAction;
  QAction* exitAction;

 public slots:
  void Initialize();
  void ToggleShown();
  void OpenEditor();
  // "添加文件…": files chosen in a multi-select dialog join the list.
  void AddFilesFromDialog();
  void ShowFileList();
  void ClearFileList();
  void ShowSettings();
  void ShowAbout();
  void ExitProgram();
  // Local files dragged here or onto the editor window are accepted and join the list.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartMove(QMouseEvent* event);
  void ContinueMove(QMouseEvent* event);
  void UpdateLabels();

  Shell& app_;
  QSystemTrayIcon* tray_ = nullptr;
  bool dragging_ = false;
  QPoint pressPos_;
  QPoint pressTopLeft_;
};

}  // namespace karvolin
