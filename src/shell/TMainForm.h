// The drop window: a tiny always-on-top window that collects dropped files into the file
// list, shows their count and size, and carries the tray icon and its seven-item menu.
// Closing it ends the program.
#pragma once

#include <QList>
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

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(Shell& App);

  // "本次处理文件共有：%d 个，共计 %d KB", CR LF, then every listed path with CR LF (GBK).
  [[nodiscard]] std::string ListSummary() const;
  // Adds every dropped local file that can be read to the list; names the others in one
  // message box with the reason.
  void DropFiles(const QList<QUrl>& Urls);
  // The tray icon, or none where the desktop has no notification area.
  [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return tray_; }
  // Whether the window may hide itself (show/hide command, minimizing): only where the tray
  // icon or the editor window can bring it back.
  [[nodiscard]] bool CanHide() const;

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QLabel* Label2;
  QMenu* PopupMenu1;
  QAction* NRMShow;
  QAction* NRMRun;
  QAction* NRMList;
  QAction* NRMClear;
  QAction* NRMSet;
  QAction* NRMAbout;
  QAction* NRMExit;

 public slots:
  void FormCreate();
  void NRMShowClick();
  void NRMRunClick();
  void NRMListClick();
  void NRMClearClick();
  void NRMSetClick();
  void NRMAboutClick();
  void NRMExitClick();

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void FormMouseDown(QMouseEvent* Event);
  void FormMouseMove(QMouseEvent* Event);
  void UpdateLabels();

  Shell& app_;
  QSystemTrayIcon* tray_ = nullptr;
  bool dragging_ = false;
  QPoint pressPos_;
  QPoint pressTopLeft_;
};

}  // namespace karvolin
