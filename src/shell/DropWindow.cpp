#include "shell/DropWindow.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include "shell/CommandTable.h"
#include "shell/SettingsStore.h"
#include "shell/Shell.h"
#include "shell/WindowParts.h"
#include "shell/WindowPlacement.h"

namespace karvolin {
namespace {

// The window's left edge on a screen 1024 pixels wide; wider screens move it right.
constexpr int DesignLeft = 830;
constexpr int DesignTop = 110;
constexpr int DesignScreenWidth = 1024;

}  // namespace

DropWindow::DropWindow(Shell& app) : QWidget(nullptr), app_(app) {
  // A tool window has no taskbar entry; single-line border with system menu and minimize box.
  DressWindow(*this, "dropWindow", QStringLiteral("KVL"),
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint);

  // The title bar of so small a window leaves little room for its caption: the body shows the
  // program's short name too, in a larger type, so it can be read at every scale.
  titleLabel = new QLabel(QStringLiteral("KVL"), this);
  titleLabel->setObjectName("titleLabel");
  QFont titleFont = titleLabel->font();
  titleFont.setBold(true);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleLabel->setFont(titleFont);
  titleLabel->setAlignment(Qt::AlignCenter);

  dropArea = new QGroupBox(QStringLiteral("请把文件拖入"), this);
  dropArea->setObjectName("dropArea");
  fileCountLabel = new QLabel(dropArea);
  fileCountLabel->setObjectName("fileCountLabel");
  sizeLabel = new QLabel(dropArea);
  sizeLabel->setObjectName("sizeLabel");
  auto* counters = new QVBoxLayout(dropArea);
  counters->addWidget(fileCountLabel);
  counters->addWidget(sizeLabel);
  // Room for the longest counts ("共 9999 个文件", "共 999999 KB") without the window growing.
  fileCountLabel->setMinimumWidth(
      fileCountLabel->fontMetrics().horizontalAdvance(QStringLiteral("共 9999 个文件")));

  auto* layout = new QVBoxLayout(this);
  const int margin = fontMetrics().height() / 3;
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(margin);
  layout->addWidget(titleLabel);
  layout->addWidget(dropArea);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

  using Kind = CommandRow::Kind;
  BuildCommands(
      *this,
      {
          {Kind::PopupMenu, u"", "trayMenu"},
          {Kind::Item, u"显示/隐藏窗口(&S)", "showHideAction", "", [this] { ToggleShown(); }},
          {Kind::Item, u"打开处理窗口(&O)", "openEditorAction", "", [this] { app_.OpenEditor(); }},
          {Kind::Item, u"添加文件(&D)…", "addFilesAction", "",
           [this] { app_.AddFilesFromDialog(); }},
          {Kind::Item, u"添加文件夹(&F)…", "addFolderAction", "",
           [this] { app_.AddFolderFromDialog(); }},
          {Kind::Item, u"显示文件列表(&L)", "showListAction", "", [this] { app_.ShowFileList(); }},
          // Clearing the list also empties the editor: an unsaved text there is asked about first.
          {Kind::Item, u"清除文件列表(&C)", "clearListAction", "",
           [this] {
             if (app_.ConfirmDiscard()) app_.ClearFileList();
           }},
          {Kind::Item, u"处理设置(&I)", "settingsAction", "", [this] { app_.ShowSettings(); }},
          {Kind::Item, u"关于(&A)", "aboutAction", "", [this] { app_.ShowAbout(); }},
          {Kind::Item, u"退出(&X)", "exitAction", "", [this] { app_.ExitProgram(); }},
      });
  trayMenu = findChild<QMenu*>("trayMenu");

  // The keyboard reaches what the mouse does: the menu key and Shift+F10 open the window's own
  // menu, Enter the editor, as a double-click does.
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this,
            &DropWindow::ShowMenuFromKeyboard);
  }
  for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
            [this] { app_.OpenEditor(); });
  }

  dropArea->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dropArea, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { trayMenu->popup(dropArea->mapToGlobal(pos)); });
  for (QWidget* part : {static_cast<QWidget*>(dropArea), static_cast<QWidget*>(fileCountLabel),
                        static_cast<QWidget*>(sizeLabel), static_cast<QWidget*>(titleLabel)}) {
    part->installEventFilter(this);
  }

  ShowCounts();
  Initialize();
}

void DropWindow::Initialize() {
  // Where the desktop has no notification area the program runs on without the icon: the
  // window's own menu offers the same commands.
  if (app_.trayAvailable && app_.trayAvailable()) {
    tray_ = new QSystemTrayIcon(AppIcon(), this);
    tray_->setObjectName("trayIcon");
    tray_->setToolTip(QStringLiteral("显示/隐藏 Karvolin 拖放窗口"));
    tray_->setContextMenu(trayMenu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::DoubleClick) ToggleShown();
            });
    tray_->show();
  }
  setAcceptDrops(true);
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->geometry().width() : DesignScreenWidth;
  move(screenWidth + DesignLeft - DesignScreenWidth, DesignTop);
  adjustSize();
  KeepOnScreen(*this);
}

QAction* DropWindow::Command(const char* name) const {
  return FindCommand(*this, name);
}

bool DropWindow::CanHide() const {
  // Without a tray icon a hidden drop window could come back only through the editor: while
  // the editor is hidden it stays in view, or the program would run on out of reach.
  return tray_ != nullptr || app_.EditorVisible();
}

void DropWindow::ToggleShown() {
  if (isVisible()) {
    if (CanHide()) hide();
  } else {
    show();
    KeepOnScreen(*this);
    raise();
  }
}

void DropWindow::Quit() {
  quitting_ = true;
  close();
  // Kept open by the question about unsaved text: a later × hides again.
  if (!app_.Ending()) quitting_ = false;
}

void DropWindow::ShowMenuFromKeyboard() {
  trayMenu->popup(dropArea->mapToGlobal(dropArea->rect().center()));
}

void DropWindow::closeEvent(QCloseEvent* event) {
  // With a tray icon, × hides the window as the tray's own users expect; the icon brings it
  // back and its 退出 ends the program. A desktop's logout still ends it.
  if (tray_ != nullptr && !quitting_ && !app_.Ending() && !qGuiApp->isSavingSession()) {
    event->ignore();
    hide();
    ShowTrayNotice();
    return;
  }
  // Closing ends the program, and with it the editor's text: an unsaved one is asked about.
  if (!app_.Ending() && !app_.ConfirmDiscard()) {
    event->ignore();
    return;
  }
  app_.SaveSettings();
  // FormClose: the icon goes first, then the program ends, whichever way the window closed.
  if (tray_ != nullptr) tray_->hide();
  app_.SetEnding();
  event->accept();
  if (app_.terminate) app_.terminate();
}

void DropWindow::ShowTrayNotice() {
  // Once: a user who closed the window once knows where it went.
  constexpr const char* Notice = "hidden-to-tray";
  if (trayNoticeShown_ ||
      (app_.settings != nullptr && app_.settings->NoticeShown(QLatin1String(Notice)))) {
    return;
  }
  trayNoticeShown_ = true;
  if (app_.settings != nullptr) app_.settings->MarkNoticeShown(QLatin1String(Notice));
  app_.dialogs.Message(
      nullptr, QMessageBox::Information, QString::fromUtf16(AppTitle),
      QStringLiteral("Karvolin 仍在运行：拖放窗口已隐藏到通知区域的图标中。\n"
                     "双击图标可以重新显示它；要退出程序，请在图标的菜单中选“退出”。"),
      QMessageBox::Ok);
}

void DropWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange &&
      (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    // The window has a fixed size: a window manager that maximizes it anyway is undone.
    QTimer::singleShot(0, this, [this] {
      setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    });
  }
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
    // Minimizing hides the window instead; it comes back where it was.
    QTimer::singleShot(0, this, [this] {
      setWindowState(windowState() & ~Qt::WindowMinimized);
      if (CanHide()) hide();
    });
  }
}

void DropWindow::dragEnterEvent(QDragEnterEvent* event) {
  Shell::AcceptFileDrag(event);
}

void DropWindow::dropEvent(QDropEvent* event) {
  app_.DropFiles(event);
}

void DropWindow::mousePressEvent(QMouseEvent* event) {
  StartMove(event);
  QWidget::mousePressEvent(event);
}

void DropWindow::mouseMoveEvent(QMouseEvent* event) {
  ContinueMove(event);
  QWidget::mouseMoveEvent(event);
}

void DropWindow::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void DropWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) app_.OpenEditor();
}

void DropWindow::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard, the window's own menu: the hidden editor's would open out of place.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    ShowMenuFromKeyboard();
    return;
  }
  // The window's body (outside the group box) offers the editor's context menu.
  app_.ShowEditorMenu(event->globalPos());
}

bool DropWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dropArea || watched == fileCountLabel || watched == sizeLabel ||
      watched == titleLabel) {
    if (event->type() == QEvent::MouseButtonPress) {
      StartMove(static_cast<QMouseEvent*>(event));
    } else if (event->type() == QEvent::MouseMove) {
      ContinueMove(static_cast<QMouseEvent*>(event));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      app_.OpenEditor();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DropWindow::StartMove(QMouseEvent* event) {
  // The left button drags the window by its body; the right one is left to the context menus.
  dragging_ = event->button() == Qt::LeftButton;
  pressPos_ = event->globalPosition().toPoint();
  pressTopLeft_ = pos();
}

void DropWindow::ContinueMove(QMouseEvent* event) {
  // The move starts only once the mouse has moved: a window manager that takes over the
  // pointer at the press would swallow the double-click that opens the editor.
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint delta = event->globalPosition().toPoint() - pressPos_;
  if (delta.manhattanLength() < QApplication::startDragDistance()) return;
  if (windowHandle() != nullptr && windowHandle()->startSystemMove()) {
    dragging_ = false;
    return;
  }
  move(pressTopLeft_ + delta);  // no system move here: follow the mouse ourselves
}

void DropWindow::ShowCounts() {
  // Files still being measured count already; their sizes join the total as they are measured.
  fileCountLabel->setText(QStringLiteral("共 %1 个文件").arg(app_.ListCount()));
  sizeLabel->setText(QStringLiteral("共 %1 KB").arg(app_.state.TotalKb()));
}

}  // namespace karvolin
