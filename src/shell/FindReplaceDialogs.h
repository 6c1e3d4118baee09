// The two modeless dialogs of the editor: find (no direction buttons) and replace. They only
// hold their texts and boxes and report their buttons; FindReplace does the work.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace karvolin {

// What the two dialogs share: the text to find, the two boxes, Find Next and Cancel.
class SearchDialog : public QDialog {
  Q_OBJECT

 public:
  [[nodiscard]] QString FindTextValue() const;
  void SetFindText(const QString& text);
  // Shows the dialog, or brings it forward when it is open, with the text to find selected.
  void ShowOrRaise();

  QLineEdit* findWhat = nullptr;
  QCheckBox* matchCase = nullptr;
  QCheckBox* wholeWord = nullptr;
  QPushButton* findNext = nullptr;
  QPushButton* cancel = nullptr;

 signals:
  // Find Next was pressed.
  void FindRequested();

 protected:
  // name: the objectName; the controls are made by each dialog, in its own tab order.
  SearchDialog(QWidget* parent, const char* name, const QString& title);
};

class FindDialog : public SearchDialog {
  Q_OBJECT

 public:
  explicit FindDialog(QWidget* parent);
};

class ReplaceDialog : public SearchDialog {
  Q_OBJECT

 public:
  // Which button started ReplaceMatches.
  enum class Action { Replace, ReplaceAll };

  explicit ReplaceDialog(QWidget* parent);

  [[nodiscard]] QString ReplaceTextValue() const;
  // Replace or ReplaceAll: the button last pressed.
  [[nodiscard]] Action LastAction() const { return action_; }

  QLineEdit* replaceWith;
  QRadioButton* directionUp;
  QRadioButton* directionDown;
  QPushButton* replace;
  QPushButton* replaceAll;

 signals:
  // Replace or Replace All was pressed; LastAction says which.
  void ReplaceRequested();

 private:
  Action action_ = Action::Replace;
};

}  // namespace karvolin
