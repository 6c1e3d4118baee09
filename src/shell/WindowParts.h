// What every window of the program is built with: its name, title, emblem and frame; Esc that
// closes it; and a row of buttons at its right edge.
#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace karvolin {

// Names window (its objectName), titles it and gives it the program's emblem; flags, where
// given, set its frame and title-bar buttons.
void DressWindow(QWidget& window, const char* name, const QString& title,
                 Qt::WindowFlags flags = {});

// Esc anywhere in window runs close.
void CloseOnEscape(QWidget& window, const std::function<void()>& close);

// The buttons side by side at the right of a row.
[[nodiscard]] QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);

}  // namespace karvolin
