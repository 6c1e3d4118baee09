// The built-in help: a short guide to the program, shown by F1 and "使用帮助(&H)".
#pragma once

#include <QWidget>

class QTextBrowser;

namespace karvolin {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  HelpWindow();
  QTextBrowser* browser;
};

}  // namespace karvolin
