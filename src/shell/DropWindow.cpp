#include "shell/DropWindow.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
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

#include "engine/Numbers.h"
#include "processing/Encoding.h"
#include "shell/AboutDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/EditorWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/Shell.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

// The window's left edge on a screen 1024 pixels wide; wider screens move it right.
constexpr int kDesignLeft = 830;
constexpr int kDesignTop = 110;
constexpr int kDesignScreenWidth = 1024;

QAction* MenuItem(const QString& caption, const char* name, QMenu* menu) {
  auto* action = new QAction(caption, menu);
  action->setObjectName(name);
  menu->addAction(action);
  return action;
}

}  // namespace

DropWindow::DropWindow(Shell& app) : QWidget(nullptr), app_(app) {
  setObjectName("dropWindow");
  setWindowTitle(QStringLiteral("KVL"));
  setWindowIcon(AppIcon());
  // A tool window has no taskbar entry; single-line border with system menu and minimize box.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                 Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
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

  trayMenu = new QMenu(this);
  trayMenu->setObjectName("trayMenu");
  showHideAction = MenuItem(QStringLiteral("显示/隐藏窗口(&S)"), "showHideAction", trayMenu);
  openEditorAction = MenuItem(QStringLiteral("打开处理窗口(&O)"), "openEditorAction", trayMenu);
  addFilesAction = MenuItem(QStringLiteral("添加文件…"), "addFilesAction", trayMenu);
  showListAction = MenuItem(QStringLiteral("显示文件列表(&L)"), "showListAction", trayMenu);
  clearListAction = MenuItem(QStringLiteral("清除文件列表(&C)"), "clearListAction", trayMenu);
  settingsAction = MenuItem(QStringLiteral("处理设置(&I)"), "settingsAction", trayMenu);
  aboutAction = MenuItem(QStringLiteral("关于(&A)"), "aboutAction", trayMenu);
  exitAction = MenuItem(QStringLiteral("退出(&X)"), "exitAction", trayMenu);
  connect(showHideAction, &QAction::triggered, this, &DropWindow::ToggleShown);
  connect(openEditorAction, &QAction::triggered, this, &DropWindow::OpenEditor);
  connect(showListAction, &QAction::triggered, this, &DropWindow::ShowFileList);
  connect(addFilesAction, &QAction::triggered, this, &DropWindow::AddFilesFromDialog);
  // Clearing the list also empties the editor: an unsaved text there is asked about first.
  connect(clearListAction, &QAction::triggered, this, [this] {
    if (app_.editorWindow->ConfirmDiscard()) ClearFileList();
  });
  connect(settingsAction, &QAction::triggered, this, &DropWindow::ShowSettings);
  connect(aboutAction, &QAction::triggered, this, &DropWindow::ShowAbout);
  connect(exitAction, &QAction::triggered, this, &DropWindow::ExitProgram);

  dropArea->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dropArea, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { trayMenu->popup(dropArea->mapToGlobal(pos)); });
  for (QWidget* part : {static_cast<QWidget*>(dropArea), static_cast<QWidget*>(fileCountLabel),
                        static_cast<QWidget*>(sizeLabel), static_cast<QWidget*>(titleLabel)}) {
    part->installEventFilter(this);
  }

  UpdateLabels();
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
  const int screenWidth = screen != nullptr ? screen->geometry().width() : kDesignScreenWidth;
  move(screenWidth + kDesignLeft - kDesignScreenWidth, kDesignTop);
  adjustSize();
  KeepOnScreen(*this);
}

void DropWindow::AddFiles(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  if (!urls.isEmpty()) DropFiles(urls);
}

void DropWindow::AddFilesFromDialog() {
  QWidget* owner = isVisible() || !app_.editorWindow->isVisible()
                       ? static_cast<QWidget*>(this)
                       : static_cast<QWidget*>(app_.editorWindow);
  AddFiles(app_.dialogs.OpenFiles(owner, EditorWindow::OpenFilters()));
}

std::string DropWindow::ListSummary() const {
  std::string summary =
      Format(GbkText("本次处理文件共有：%d 个，共计 %d KB"),
             {std::int64_t{app_.state.fileCount}, std::int64_t{app_.state.totalKb}});
  summary += "\r\n";
  summary += app_.state.fileList.Text();
  return summary;
}

void DropWindow::DropFiles(const QList<QUrl>& urls) {
  QStringList refused;
  for (const QUrl& url : urls) {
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
      bytes = Utf8ToGb18030(QFile::encodeName(path).toStdString());
      if (!bytes) reason = QStringLiteral("文件名无法转换");
    }
    if (!reason.isEmpty()) {
      refused << QDir::toNativeSeparators(path) + QStringLiteral("：") + reason;
      continue;
    }
    app_.state.AddFile(std::move(*bytes), size);
  }
  UpdateLabels();
  if (!refused.isEmpty()) {
    // Over the window the files came through: this one, or the editor while this one hides.
    QWidget* owner = isVisible() || app_.editorWindow == nullptr || !app_.editorWindow->isVisible()
                         ? static_cast<QWidget*>(this)
                         : static_cast<QWidget*>(app_.editorWindow);
    app_.dialogs.Message(owner, QMessageBox::Warning, QString::fromUtf16(AppTitle),
                         QStringLiteral("以下项目没有加入文件列表：\n") + refused.join(u'\n'),
                         QMessageBox::Ok);
  }
}

bool DropWindow::CanHide() const {
  // Without a tray icon a hidden drop window could come back only through the editor: while
  // the editor is hidden it stays in view, or the program would run on out of reach.
  return tray_ != nullptr || app_.editorWindow == nullptr || app_.editorWindow->isVisible();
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

void DropWindow::OpenEditor() {
  app_.detailsWindow->ReplaceText(ListSummary());
  app_.editorWindow->show();
  app_.editorWindow->raise();
  app_.editorWindow->activateWindow();
  if (app_.state.fileCount == 1) app_.editorWindow->ReadFileList();
}

void DropWindow::ShowFileList() {
  app_.detailsWindow->Show();
  app_.detailsWindow->ReplaceText(ListSummary());
}

void DropWindow::ClearFileList() {
  app_.state.ClearFiles();
  app_.editorWindow->editor->ClearLines();
  app_.detailsWindow->Clear();
  UpdateLabels();
}

void DropWindow::ShowSettings() {
  if (!app_.settingsDialog->isVisible()) KeepOnScreen(*app_.settingsDialog);
  app_.settingsDialog->show();
  app_.settingsDialog->raise();
  app_.settingsDialog->activateWindow();
}

void DropWindow::ShowAbout() {
  if (!app_.aboutDialog->isVisible()) KeepOnScreen(*app_.aboutDialog);
  app_.aboutDialog->show();
  app_.aboutDialog->raise();
  app_.aboutDialog->activateWindow();
}

void DropWindow::ExitProgram() {
  close();
}

void DropWindow::closeEvent(QCloseEvent* event) {
  // Closing ends the program, and with it the editor's text: an unsaved one is asked about.
  if (!app_.Ending() && !app_.editorWindow->ConfirmDiscard()) {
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

void DropWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
    // Minimizing hides the window instead; it comes back where it was.
    QTimer::singleShot(0, this, [this] {
      setWindowState(windowState() & ~Qt::WindowMinimized);
      if (CanHide()) hide();
    });
  }
}

void DropWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void DropWindow::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  event->acceptProposedAction();
  DropFiles(mime->urls());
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
  if (event->button() == Qt::LeftButton) OpenEditor();
}

void DropWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The window's body (outside the group box) offers the editor's context menu.
  app_.editorWindow->contextMenu->popup(event->globalPos());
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
      OpenEditor();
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

void DropWindow::UpdateLabels() {
  fileCountLabel->setText(QStringLiteral("共 %1 个文件").arg(app_.state.fileCount));
  sizeLabel->setText(QStringLiteral("共 %1 KB").arg(app_.state.totalKb));
}

}  // namespace karvolin
