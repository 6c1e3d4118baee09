// Windows open wholly on the screen: a window placed or restored off the available area (a
// smaller screen, a higher scale, a panel) is moved, and shrunk where it is too large.
#pragma once

#include <functional>

class QWidget;

namespace karvolin {

// Moves window (a top-level widget) so that its frame lies within the available geometry of
// its screen, shrinking it first where it does not fit. Before the window is first shown its
// frame is not known yet; a title bar's height is allowed for then.
void KeepOnScreen(QWidget& window);

// Shows window (kept on the screen when it was hidden), raises it and gives it the focus.
void BringForward(QWidget& window);

// Centres window (a top-level widget not shown yet) over owner, or over the screen where owner
// is hidden or none, at the size it will show with, and keeps it on the screen.
void PlaceOver(QWidget& window, const QWidget* owner);

// As BringForward, but a hidden window opens over owner (PlaceOver); a shown one stays where
// the user put it.
void BringForward(QWidget& window, const QWidget* owner);

// Runs keep whenever window hides: the place to remember its size.
void WhenHidden(QWidget& window, std::function<void()> keep);

}  // namespace karvolin
