// The two modeless dialogs of the editor: find (no direction buttons) and replace. They only
// hold their texts and boxes and report their buttons; the editor window does the work.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace karvolin {

class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* Parent);

  [[nodiscard]] QString FindTextValue() const;
  void SetFindText(const QString& Text);
  // Shows the dialog, or brings it forward when it is open.
  void Execute();

  QLineEdit* FindWhat;
  QCheckBox* MatchCase;
  QCheckBox* WholeWord;
  QPushButton* FindNext;
  QPushButton* Cancel;

 signals:
  void OnFind();
};

class TReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  // Which button started ReplaceDialog1Replace.
  enum class Action { Replace, ReplaceAll };

  explicit TReplaceDialog(QWidget* Parent);

  [[nodiscard]] QString FindTextValue() const;
  void SetFindText(const QString& Text);
  [[nodiscard]] QString ReplaceTextValue() const;
  void Execute();
  // frReplace or frReplaceAll: the button last pressed.
  [[nodiscard]] Action LastAction() const { return action_; }

  QLineEdit* FindWhat;
  QLineEdit* ReplaceWith;
  QCheckBox* MatchCase;
  QCheckBox* WholeWord;
  QRadioButton* DirectionUp;
  QRadioButton* DirectionDown;
  QPushButton* FindNext;
  QPushButton* Replace;
  QPushButton* ReplaceAll;
  QPushButton* Cancel;

 signals:
  void OnFind();
  void OnReplace();

 private:
  Action action_ = Action::Replace;
};

}  // namespace karvolin
