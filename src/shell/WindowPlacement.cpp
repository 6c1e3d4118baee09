#include "shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace karvolin {

void KeepOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();

  const QRect inner = window.geometry();
  QRect frame = window.frameGeometry();
  if (!window.testAttribute(Qt::WA_WState_Created) || frame == inner) {
    // No frame yet: the window manager will add a title bar above the client area.
    frame.setTop(inner.top() - window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
  }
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

}  // namespace karvolin
