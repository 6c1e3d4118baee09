/*
 * Walks the rows once, keeping the menu or tool bar begun last as the place where the following
 * items go. A row that begins a new menu or bar resets that state, so the order of the rows
 * decides the structure. The object names set on the way are what FindCommand later searches for.
 */
#include "shell/CommandTable.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtGlobal>

namespace karvolin {

void BuildCommands(QWidget& window, std::initializer_list<CommandRow> rows) {
  // Null for a plain widget, which can then have popup menus only; the asserts below guard the
  // rows that need a main window.
  auto* mainWindow = qobject_cast<QMainWindow*>(&window);
  QMenu* menu = nullptr;
  QMenu* outerMenu = nullptr;  // the menu a submenu stands in, while its items are built
  QToolBar* toolBar = nullptr;
  for (const CommandRow& row : rows) {
    const QString caption = QString::fromUtf16(row.caption);
    QAction* action = nullptr;
    switch (row.kind) {
      case CommandRow::Kind::BarMenu:
        Q_ASSERT(mainWindow != nullptr);
        menu = mainWindow->menuBar()->addMenu(caption);
        menu->setObjectName(row.name);
        outerMenu = nullptr;
        toolBar = nullptr;
        continue;
      case CommandRow::Kind::PopupMenu:
        menu = new QMenu(&window);
        menu->setObjectName(row.name);
        outerMenu = nullptr;
        toolBar = nullptr;
        continue;
      case CommandRow::Kind::SubMenu:
        // Only one outer menu is remembered, so submenus cannot nest and each needs its SubMenuEnd
        // before the next.
        Q_ASSERT(menu != nullptr && outerMenu == nullptr);
        outerMenu = menu;
        menu = outerMenu->addMenu(caption);
        menu->setObjectName(row.name);
        // FindCommand looks for actions, so the submenu's own action is named too.
        menu->menuAction()->setObjectName(row.name);
        continue;
      case CommandRow::Kind::SubMenuEnd:
        Q_ASSERT(outerMenu != nullptr);
        menu = outerMenu;
        outerMenu = nullptr;
        continue;
      case CommandRow::Kind::ToolBar:
        Q_ASSERT(mainWindow != nullptr);
        toolBar = mainWindow->addToolBar(caption);
        toolBar->setObjectName(row.name);
        menu = nullptr;
        outerMenu = nullptr;
        continue;
      case CommandRow::Kind::Separator:
        action = toolBar != nullptr ? toolBar->addSeparator() : menu->addSeparator();
        if (*row.name != '\0') action->setObjectName(row.name);
        continue;
      case CommandRow::Kind::Item:
        break;
    }
    if (toolBar != nullptr) {
      action = toolBar->addAction(row.icon, caption);
      action->setToolTip(caption);
      toolBar->widgetForAction(action)->setObjectName(row.name);
    } else {
      action = new QAction(caption, menu);
      menu->addAction(action);
    }
    action->setObjectName(row.name);
    if (*row.shortcut != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
    // The handler is copied, because the rows need not outlive this call. With window as context,
    // the connection ends when the window is destroyed.
    QObject::connect(action, &QAction::triggered, &window, [handler = row.handler] { handler(); });
  }
}

// Never returns null: qFatal ends the program on an unknown name.
QAction* FindCommand(const QWidget& window, const char* name) {
  auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
  if (action == nullptr)
    qFatal("%s has no command named %s", qPrintable(window.objectName()), name);
  return action;
}

}  // namespace karvolin
