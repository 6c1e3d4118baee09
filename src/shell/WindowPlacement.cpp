#include "shell/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace karvolin {

namespace {

// The title bar a window manager adds above a window whose frame is not known yet. Qt's own
// figure is a style's, often lower than a desktop's title bar; a line and a half of the
// window's text is nearer, and at a higher scale grows with it.
int TitleBarAllowance(const QWidget& window) {
  return std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight),
                  window.fontMetrics().height() * 3 / 2);
}

// The window's frame: as the window manager reported it, or with a title bar and thin borders
// allowed for.
QRect FrameOf(const QWidget& window) {
  const QRect inner = window.geometry();
  QRect frame = window.frameGeometry();
  if (!window.testAttribute(Qt::WA_WState_Created) || frame == inner) {
    const int titleBar = TitleBarAllowance(window);
    const int border = std::max(2, titleBar / 8);
    frame = inner.adjusted(-border, -titleBar, border, border);
  }
  return frame;
}

QScreen* ScreenOf(const QWidget& window, const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen;
}

class HideWatch final : public QObject {
 public:
  HideWatch(QWidget& window, std::function<void()> keep)
      : QObject(&window), keep_(std::move(keep)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && watched == parent()) keep_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> keep_;
};

}  // namespace

void KeepOnScreen(QWidget& window) {
  const QRect inner = window.geometry();
  const QRect frame = FrameOf(window);
  const QScreen* screen = ScreenOf(window, frame);
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  const int extraWidth = frame.width() - inner.width();
  const int extraHeight = frame.height() - inner.height();

  const int width =
      std::max(std::min(inner.width(), available.width() - extraWidth), window.minimumWidth());
  const int height =
      std::max(std::min(inner.height(), available.height() - extraHeight), window.minimumHeight());
  if (width != inner.width() || height != inner.height()) window.resize(width, height);

  const int frameWidth = width + extraWidth;
  const int frameHeight = height + extraHeight;
  const int left = std::clamp(frame.left(), available.left(),
                              std::max(available.left(), available.right() + 1 - frameWidth));
  const int top = std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - frameHeight));
  // move() places the frame's top left corner for a top-level window.
  if (left != frame.left() || top != frame.top()) window.move(left, top);
}

void BringForward(QWidget& window) {
  if (!window.isVisible()) KeepOnScreen(window);
  window.show();
  window.raise();
  window.activateWindow();
}

void PlaceOver(QWidget& window, const QWidget* owner) {
  // Measured at the size it will show with: a window never shown takes its layout's size only
  // as it shows, and one too high for the screen would then be placed by the window manager,
  // its title bar above the screen's top.
  window.ensurePolished();
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();

  QRect area;
  if (owner != nullptr && owner->isVisible()) {
    area = FrameOf(*owner);
  } else {
    const QScreen* screen = owner != nullptr ? owner->screen() : window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    area = screen->availableGeometry();
  }
  QRect frame = FrameOf(window);
  frame.moveCenter(area.center());
  window.move(frame.topLeft());
  KeepOnScreen(window);
}

void BringForward(QWidget& window, const QWidget* owner) {
  if (!window.isVisible()) PlaceOver(window, owner);
  window.show();
  window.raise();
  window.activateWindow();
}

void WhenHidden(QWidget& window, std::function<void()> keep) {
  new HideWatch(window, std::move(keep));
}

}  // namespace karvolin
