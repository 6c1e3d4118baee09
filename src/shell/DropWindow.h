// The drop window: a tiny always-on-top window that collects dropped files into the file
// list, shows their count and size, and carries the tray icon and its seven-item menu.
// Closing it hides it to the tray icon where there is one, and ends the program where there
// is none; 退出 ends it always.
#pragma once

#include <QWidget>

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

  // The tray icon, or none where the desktop has no notification area.
  [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return tray_; }
  // Whether the window may hide itself (show/hide command, minimizing): only where the tray
  // icon or the editor window can bring it back.
  [[nodiscard]] bool CanHide() const;
  // The list's count and size, as they stand now.
  void ShowCounts();
  // The menu command named name ("showHideAction", "exitAction", ...).
  [[nodiscard]] QAction* Command(const char* name) const;
  // Ends the program by closing the window, after the question about unsaved text.
  void Quit();
  // The window's own menu, below the middle of the drop area: the keyboard's way to it.
  void ShowMenuFromKeyboard();

  QLabel* titleLabel;
  QGroupBox* dropArea;
  QLabel* fileCountLabel;
  QLabel* sizeLabel;
  QMenu* trayMenu;

 public slots:
  void Initialize();
  void ToggleShown();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Local files dragged here join the list.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The first time × hides the window: where it went and how the program ends.
  void ShowTrayNotice();
  void StartMove(QMouseEvent* event);
  void ContinueMove(QMouseEvent* event);

  Shell& app_;
  QSystemTrayIcon* tray_ = nullptr;
  bool dragging_ = false;
  // Set by Quit: the close that follows ends the program even with a tray icon.
  bool quitting_ = false;
  // The notice about hiding to the tray, once per start where no settings keep it.
  bool trayNoticeShown_ = false;
  QPoint pressPos_;
  QPoint pressTopLeft_;
};

}  // namespace karvolin
