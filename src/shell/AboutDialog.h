// The About window: the program's name, version, distribution, author and a notice.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace karvolin {

class Shell;

class AboutDialog : public QWidget {
  Q_OBJECT

 public:
  explicit AboutDialog(Shell& app);

  QLabel* emblem;
  QLabel* nameLabel;
  QLabel* versionLabel;
  QLabel* distributionLabel;
  QLabel* authorLabel;
  QLabel* contactLabel;
  QPlainTextEdit* noticeView;
  QPushButton* okButton;

 public slots:
  void Initialize();
  void CloseWindow();
};

}  // namespace karvolin
