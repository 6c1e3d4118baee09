// The drop window: a tiny always-on-top window that collects dropped files into the file
// list, shows their count and size, and carries the tray icon and its seven-item menu.
// Closing it ends the program.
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
  void StartMove(QMouseEvent* event);
  void ContinueMove(QMouseEvent* event);

  Shell& app_;
  QSystemTrayIcon* tray_ = nullptr;
  bool dragging_ = false;
  QPoint pressPos_;
  QPoint pressTopLeft_;
};

}  // namespace karvolin
