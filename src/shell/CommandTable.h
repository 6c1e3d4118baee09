// A window's commands as data: one table of rows builds its menus, tool bar and context menu,
// so each command's caption, objectName, shortcut and handler stand side by side, once.
#pragma once

#include <QIcon>

#include <functional>
#include <initializer_list>
#include <utility>

class QAction;
class QWidget;

namespace karvolin {

using Handler = std::function<void()>;

struct CommandRow {
  enum class Kind {
    BarMenu,     // a menu of the window's menu bar; the items below go into it
    PopupMenu,   // a context menu of the window's own; the items below go into it
    ToolBar,     // the window's tool bar; the items below become its buttons
    SubMenu,     // a menu within the menu begun last; the items below go into it
    SubMenuEnd,  // the items below go into the menu the submenu stands in again
    Item,        // a command of the menu or tool bar begun last
    Separator,   // a line between commands
  };
  // Rows are written positionally; what a row does not need may be left off its end.
  CommandRow(Kind k, const char16_t* c = u"", const char* n = "", const char* keys = "",
             Handler h = {}, QIcon i = {})
      : kind(k), caption(c), name(n), shortcut(keys), handler(std::move(h)), icon(std::move(i)) {}

  Kind kind;
  const char16_t* caption;  // a menu's title, an item's caption, a tool button's hint
  const char* name;         // the objectName by which tests and the window find it
  const char* shortcut;     // portable text ("Ctrl+S"); empty for none
  Handler handler;          // what an item runs
  QIcon icon;               // a tool button's picture
};

// Builds the rows into window, in their order. Menu-bar menus and the tool bar need a
// QMainWindow. Every menu, item and tool button is a child of window, named as its row says.
void BuildCommands(QWidget& window, std::initializer_list<CommandRow> rows);

// The command named name among window's children; a missing one is a fault of the table.
[[nodiscard]] QAction* FindCommand(const QWidget& window, const char* name);

}  // namespace karvolin
