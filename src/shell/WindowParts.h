// What every window of the program is built with: its name, title, emblem and frame; Esc that
// closes it; named controls; and a row of buttons at its right edge.
#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QHBoxLayout;
class QWidget;

namespace karvolin {

// Names window (its objectName), titles it and gives it the program's emblem; flags, where
// given, set its frame and title-bar buttons.
void DressWindow(QWidget& window, const char* name, const QString& title,
                 Qt::WindowFlags flags = {});

// Esc anywhere in window runs close.
void CloseOnEscape(QWidget& window, const std::function<void()>& close);

// widget, given its objectName, by which tests and the windows themselves find it.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The buttons side by side at the right of a row.
[[nodiscard]] QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons);

// "只提取正文", named mainContentBox, with its tip: the custom-processing and settings windows
// both offer the choice, and one making keeps their two boxes alike.
[[nodiscard]] QCheckBox* MainContentBox(QWidget* parent);

}  // namespace karvolin
