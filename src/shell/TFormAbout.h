// The About window: the program's name, version, distribution, author and a notice.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace karvolin {

class Shell;

class TFormAbout : public QWidget {
  Q_OBJECT

 public:
  explicit TFormAbout(Shell& App);

  QLabel* Image1;
  QLabel* StaticText1;
  QLabel* LabelVER;
  QLabel* StaticText3;
  QLabel* StaticText4;
  QLabel* StaticText5;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;

 public slots:
  void FormCreate();
  void Button1Click();
};

}  // namespace karvolin
