/*
 * Takes dropped files into the shared file list in app_.State and opens the program's other
 * windows on command. The tray icon and the group box share one menu, so both reach the same
 * slots. DropFiles and NRMClearClick change the state first and then call UpdateLabels, which only
 * copies the totals to the screen. Mouse events on the group box and labels come in through
 * eventFilter, those on the bare body through the overrides, and both use the same drag state. The
 * commands use the other windows through app_ without a null check, so those must exist before a
 * command runs.
 */
#include "TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <optional>

#include "Encoding.h"
#include "GbkCodec.h"
#include "GbkEdit.h"
#include "Numbers.h"
#include "Shell.h"
#include "TFormAbout.h"
#include "TFormProX.h"
#include "TFormRun.h"
#include "TFormSet.h"

namespace karvolin {
namespace {

// The window's left edge on a screen 1024 pixels wide; wider screens move it right.
constexpr int kDesignLeft = 830;
constexpr int kDesignTop = 110;
// The width kDesignLeft is measured against; also assumed when no screen is found.
constexpr int kDesignScreenWidth = 1024;

// Menu owns the action, so nobody else has to delete it.
QAction* MenuItem(const QString& Caption, const char* Name, QMenu* Menu) {
  auto* action = new QAction(Caption, Menu);
  action->setObjectName(Name);
  Menu->addAction(action);
  return action;
}

}  // namespace

TMainForm::TMainForm(Shell& App) : QWidget(nullptr), app_(App) {
  setObjectName("MainForm");
  setWindowTitle(QStringLiteral("KVL"));
  setWindowIcon(AppIcon());
  // A tool window has no taskbar entry; single-line border with system menu and minimize box.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(SongFont(12));
  setFixedSize(104, 80);

  GroupBox1 = new QGroupBox(QStringLiteral("请把文件拖入"), this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(7, 8, 90, 65);
  Label1 = new QLabel(GroupBox1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 24, 73, 13);
  Label2 = new QLabel(GroupBox1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(8, 40, 73, 13);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  NRMShow = MenuItem(QStringLiteral("显示/隐藏窗口(&S)"), "NRMShow", PopupMenu1);
  NRMRun = MenuItem(QStringLiteral("打开处理窗口(&O)"), "NRMRun", PopupMenu1);
  NRMList = MenuItem(QStringLiteral("显示文件列表(&L)"), "NRMList", PopupMenu1);
  NRMClear = MenuItem(QStringLiteral("清除文件列表(&C)"), "NRMClear", PopupMenu1);
  NRMSet = MenuItem(QStringLiteral("处理设置(&I)"), "NRMSet", PopupMenu1);
  NRMAbout = MenuItem(QStringLiteral("关于(&A)"), "NRMAbout", PopupMenu1);
  NRMExit = MenuItem(QStringLiteral("退出(&X)"), "NRMExit", PopupMenu1);
  connect(NRMShow, &QAction::triggered, this, &TMainForm::NRMShowClick);
  connect(NRMRun, &QAction::triggered, this, &TMainForm::NRMRunClick);
  connect(NRMList, &QAction::triggered, this, &TMainForm::NRMListClick);
  connect(NRMClear, &QAction::triggered, this, &TMainForm::NRMClearClick);
  connect(NRMSet, &QAction::triggered, this, &TMainForm::NRMSetClick);
  connect(NRMAbout, &QAction::triggered, this, &TMainForm::NRMAboutClick);
  connect(NRMExit, &QAction::triggered, this, &TMainForm::NRMExitClick);

  // With this policy the box emits a signal instead of letting the request travel on to
  // contextMenuEvent, which would open the editor's menu. Pos is relative to the box, hence the
  // mapping to screen coordinates.
  GroupBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GroupBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { PopupMenu1->popup(GroupBox1->mapToGlobal(Pos)); });
  for (QWidget* part : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(Label1),
                        static_cast<QWidget*>(Label2)}) {
    // These three cover most of the window and get the mouse events first; the filter lets a drag
    // or double-click begin on them too.
    part->installEventFilter(this);
  }

  UpdateLabels();
  // Comes last because the tray icon takes PopupMenu1, which must exist by then.
  FormCreate();
}

void TMainForm::FormCreate() {
  // Where the desktop has no notification area the program runs on without the icon: the
  // window's own menu offers the same commands.
  if (app_.TrayAvailable && app_.TrayAvailable()) {
    // tray_ stays null when this branch is skipped; CanHide and closeEvent both depend on that.
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setObjectName("TrayIcon");
    tray_->setToolTip(QStringLiteral("显示/隐藏 Karvolin 拖放窗口"));
    tray_->setContextMenu(PopupMenu1);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason Reason) {
              if (Reason == QSystemTrayIcon::DoubleClick) NRMShowClick();
            });
    tray_->show();
  }
  setAcceptDrops(true);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->geometry().width() : kDesignScreenWidth;
  // Keeps the distance to the right edge: on a screen 1920 wide the left edge is 1920 + 830 - 1024
  // = 1726, which leaves 194 pixels, as 830 does on 1024.
  move(screenWidth + kDesignLeft - kDesignScreenWidth, kDesignTop);
}

// The heading is made in GBK so that it matches the names after it, which DropFiles stores as
// GB18030 bytes; the result is not UTF-8.
std::string TMainForm::ListSummary() const {
  std::string summary =
      Format(platform::Gbk(u"本次处理文件共有：%d 个，共计 %d KB"),
             {std::int64_t{app_.State.FileCount}, std::int64_t{app_.State.TotalKB}});
  summary += "\r\n";
  summary += app_.State.FileList.Text();
  return summary;
}

// Each URL ends either in the file list or in refused, and one bad item does not stop the rest. An
// empty reason means that no check has failed so far. Repeated paths are not filtered out here.
void TMainForm::DropFiles(const QList<QUrl>& Urls) {
  QStringList refused;
  for (const QUrl& url : Urls) {
    if (!url.isLocalFile()) {
      refused << url.toDisplayString() + QStringLiteral("：不是本地文件");
      continue;
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    QString reason;
    qint64 size = 0;
    // Measured with read access only: a read-only file is an ordinary input.
    if (!info.exists()) {
      reason = QStringLiteral("文件不存在");
    } else if (info.isDir()) {
      reason = QStringLiteral("是文件夹，不是文件");
    } else if (!info.isFile()) {
      reason = QStringLiteral("不是普通文件");
    } else {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly)) {
        size = file.size();
      } else {
        reason = QStringLiteral("无法读取（%1）").arg(file.errorString());
      }
    }
    std::optional<std::string> bytes;
    if (reason.isEmpty()) {
      // Tried only when the file itself passed, so the first reason found is the one shown. A name
      // that cannot be converted is refused rather than stored damaged.
      bytes = Utf8ToGb18030(QFile::encodeName(path).toStdString());
      if (!bytes) reason = QStringLiteral("文件名无法转换");
    }
    if (!reason.isEmpty()) {
      refused << QDir::toNativeSeparators(path) + QStringLiteral("：") + reason;
      continue;
    }
    // bytes surely has a value here: a failed conversion would have set reason and skipped this
    // line.
    app_.State.AddFile(std::move(*bytes), size);
  }
  // Done before the message box, so the window already shows the new totals while the box waits
  // for an answer.
  UpdateLabels();
  if (!refused.isEmpty()) {
    app_.Dlg.Message(this, QMessageBox::Warning, QString::fromUtf16(AppTitle),
                     QStringLiteral("以下项目没有加入文件列表：\n") + refused.join(u'\n'),
                     QMessageBox::Ok);
  }
}

bool TMainForm::CanHide() const {
  // Without a tray icon a hidden drop window could come back only through the editor: while
  // the editor is hidden it stays in view, or the program would run on out of reach.
  return tray_ != nullptr || app_.FormRun == nullptr || app_.FormRun->isVisible();
}

void TMainForm::NRMShowClick() {
  if (isVisible()) {
    // When hiding is refused, the command leaves the window as it is.
    if (CanHide()) hide();
  } else {
    show();
    raise();
  }
}

void TMainForm::NRMRunClick() {
  app_.FormProX->ReplaceText(ListSummary());
  app_.FormRun->show();
  app_.FormRun->raise();
  app_.FormRun->activateWindow();
  // A single file is opened straight away; with none or several the editor just comes to the
  // front. The editor is shown before its command runs.
  if (app_.State.FileCount == 1) app_.FormRun->NShowFileClick();
}

void TMainForm::NRMListClick() {
  app_.FormProX->Show();
  app_.FormProX->ReplaceText(ListSummary());
}

void TMainForm::NRMClearClick() {
  app_.State.ClearFiles();
  app_.FormRun->Editor->ClearLines();
  app_.FormProX->Clear();
  // Reads the totals from the state, so it must follow ClearFiles.
  UpdateLabels();
}

void TMainForm::NRMSetClick() {
  app_.FormSet->show();
  app_.FormSet->raise();
  app_.FormSet->activateWindow();
}

void TMainForm::NRMAboutClick() {
  app_.FormAbout->show();
  app_.FormAbout->raise();
  app_.FormAbout->activateWindow();
}

void TMainForm::NRMExitClick() {
  // Goes through closeEvent, so the menu command and the title bar's button end the program by the
  // same steps.
  close();
}

void TMainForm::closeEvent(QCloseEvent* Event) {
  // FormClose: the icon goes first, then the program ends, whichever way the window closed.
  if (tray_ != nullptr) tray_->hide();
  // Called before Terminate, so that whatever ending the program sets off comes after it.
  app_.SetEnding();
  Event->accept();
  if (app_.Terminate) app_.Terminate();
}

void TMainForm::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
    // Minimizing hides the window instead; it comes back where it was.
    QTimer::singleShot(0, this, [this] {
      // Runs from the event loop, once the current state change has been dealt with. The minimized
      // flag is cleared even when hiding is refused, so the window then returns to view instead of
      // staying minimized.
      setWindowState(windowState() & ~Qt::WindowMinimized);
      if (CanHide()) hide();
    });
  }
}

// Qt delivers no drop unless the drag was accepted here. One local file among the URLs is enough;
// DropFiles names the others to the user.
void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  const QMimeData* mime = Event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) {
      Event->acceptProposedAction();
      return;
    }
  }
}

void TMainForm::dropEvent(QDropEvent* Event) {
  const QMimeData* mime = Event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  Event->acceptProposedAction();
  DropFiles(mime->urls());
}

void TMainForm::mousePressEvent(QMouseEvent* Event) {
  FormMouseDown(Event);
  QWidget::mousePressEvent(Event);
}

void TMainForm::mouseMoveEvent(QMouseEvent* Event) {
  FormMouseMove(Event);
  QWidget::mouseMoveEvent(Event);
}

void TMainForm::mouseReleaseEvent(QMouseEvent* Event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(Event);
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent* Event) {
  // The base class is not called: its default handling passes a double-click to mousePressEvent,
  // which would start a drag.
  if (Event->button() == Qt::LeftButton) NRMRunClick();
}

void TMainForm::contextMenuEvent(QContextMenuEvent* Event) {
  // The window's body (outside the group box) offers the editor's context menu.
  app_.FormRun->PopupMenu1->popup(Event->globalPos());
}

// Apart from the double-click, events go on after being noted. A press that a label ignores is
// offered to its parent, so FormMouseDown may run more than once for one click; it stores the same
// values each time.
bool TMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == GroupBox1 || Watched == Label1 || Watched == Label2) {
    if (Event->type() == QEvent::MouseButtonPress) {
      FormMouseDown(static_cast<QMouseEvent*>(Event));
    } else if (Event->type() == QEvent::MouseMove) {
      FormMouseMove(static_cast<QMouseEvent*>(Event));
    } else if (Event->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
    } else if (Event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
      NRMRunClick();
      // Stops the double-click here, or it could travel up to mouseDoubleClickEvent and run the
      // command again.
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TMainForm::FormMouseDown(QMouseEvent* Event) {
  // The left button drags the window by its body; the right one is left to the context menus.
  dragging_ = Event->button() == Qt::LeftButton;
  // Kept in screen coordinates, because positions relative to the window would shift as the window
  // moves.
  pressPos_ = Event->globalPosition().toPoint();
  pressTopLeft_ = pos();
}

void TMainForm::FormMouseMove(QMouseEvent* Event) {
  // The move starts only once the mouse has moved: a window manager that takes over the
  // pointer at the press would swallow the double-click that opens the editor.
  if (!dragging_ || !(Event->buttons() & Qt::LeftButton)) return;
  const QPoint delta = Event->globalPosition().toPoint() - pressPos_;
  // Small jitters during a click are not a drag: with a drag distance of 10, a shift of (4, 3)
  // counts 7 and is ignored, while (6, 5) counts 11 and moves the window.
  if (delta.manhattanLength() < QApplication::startDragDistance()) return;
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
    // The window manager has the pointer now; clearing the flag keeps later move events from
    // starting a second move.
    dragging_ = false;
    return;
  }
  // Measured from the press, not from the last event: a window pressed at (900, 110) with the
  // mouse moved by (20, 5) goes to (920, 115), and rounding cannot add up.
  move(pressTopLeft_ + delta);  // no system move here: follow the mouse ourselves
}

void TMainForm::UpdateLabels() {
  Label1->setText(QStringLiteral("共 %1 个文件").arg(app_.State.FileCount));
  Label2->setText(QStringLiteral("共 %1 KB").arg(app_.State.TotalKB));
}

}  // namespace karvolin
