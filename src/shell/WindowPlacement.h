// Windows open wholly on the screen: a window placed or restored off the available area (a
// smaller screen, a higher scale, a panel) is moved, and shrunk where it is too large.
#pragma once

class QWidget;

namespace karvolin {

// Moves window (a top-level widget) so that its frame lies within the available geometry of
// its screen, shrinking it first where it does not fit. Before the window is first shown its
// frame is not known yet; a title bar's height is allowed for then.
void KeepOnScreen(QWidget& window);

// Shows window (kept on the screen when it was hidden), raises it and gives it the focus.
void BringForward(QWidget& window);

}  // namespace karvolin
