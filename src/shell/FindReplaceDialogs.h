// The two modeless dialogs of the editor: find (no direction buttons) and replace. They only
// hold their texts and boxes and report their buttons; the editor window does the work.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace karvolin {

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);

  [[nodiscard]] QString FindTextValue() const;
  void SetFindText(const QString& text);
  // Shows the dialog, or brings it forward when it is open.
  void Execute();

  QLineEdit* findWhat;
  QCheckBox* matchCase;
  QCheckBox* wholeWord;
  QPushButton* findNext;
  QPushButton* cancel;

 signals:
  void OnFind();
};

class ReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  // Which button started ReplaceMatches.
  enum class Action { Replace, ReplaceAll };

  explicit ReplaceDialog(QWidget* parent);

  [[nodiscard]] QString FindTextValue() const;
  void SetFindText(const QString& text);
  [[nodiscard]] QString ReplaceTextValue() const;
  void Execute();
  // frReplace or frReplaceAll: the button last pressed.
  [[nodiscard]] Action LastAction() const { return action_; }

  QLineEdit* findWhat;
  QLineEdit* replaceWith;
  QCheckBox* matchCase;
  QCheckBox* wholeWord;
  QRadioButton* directionUp;
  QRadioButton* directionDown;
  QPushButton* findNext;
  QPushButton* replace;
  QPushButton* replaceAll;
  QPushButton* cancel;

 signals:
  void OnFind();
  void OnReplace();

 private:
  Action action_ = Action::Replace;
};

}  // namespace karvolin
