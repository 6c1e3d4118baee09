#include "shell/WindowParts.h"

#include <QBoxLayout>
#include <QShortcut>
#include <QWidget>

#include "shell/Shell.h"

namespace karvolin {

void DressWindow(QWidget& window, const char* name, const QString& title, Qt::WindowFlags flags) {
  window.setObjectName(name);
  window.setWindowTitle(title);
  window.setWindowIcon(AppIcon());
  if (flags != Qt::WindowFlags()) window.setWindowFlags(flags);
}

void CloseOnEscape(QWidget& window, const std::function<void()>& close) {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  QObject::connect(escape, &QShortcut::activated, &window, close);
}

QHBoxLayout* ButtonRow(std::initializer_list<QWidget*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QWidget* button : buttons) row->addWidget(button);
  return row;
}

}  // namespace karvolin
