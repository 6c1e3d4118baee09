// The settings window: the line-end marks of smart paragraphs and the minimum line length,
// set only with the spin arrows UpDown1 (20 to 100 in steps of 5).
#pragma once

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace karvolin {

class Shell;

// Spin arrows attached to an edit field: each change writes the position into the field.
class TUpDown : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int minimum READ Min)
  Q_PROPERTY(int maximum READ Max)
  Q_PROPERTY(int increment READ Increment)
  Q_PROPERTY(int position READ Position)

 public:
  TUpDown(int Min, int Max, int Increment, int Position, QWidget* Parent);
  [[nodiscard]] int Min() const { return min_; }
  [[nodiscard]] int Max() const { return max_; }
  [[nodiscard]] int Increment() const { return increment_; }
  [[nodiscard]] int Position() const { return position_; }
  // The field the position is written into; its Up and Down keys act like the arrows.
  void Associate(QLineEdit* Field);

  QToolButton* UpButton;
  QToolButton* DownButton;

 public slots:
  void StepUp();
  void StepDown();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void SetPosition(int Position);

  int min_;
  int max_;
  int increment_;
  int position_;
  QLineEdit* field_ = nullptr;
};

// The height of an item of the two mark lists, in pixels.
inline constexpr int ListItemHeight = 12;

class TFormSet : public QWidget {
  Q_OBJECT

 public:
  explicit TFormSet(Shell& App);

  // The field's text read as a decimal integer: always a multiple of 5 from 20 to 100.
  [[nodiscard]] int MinParagraphBytes() const;

  QGroupBox* GroupBox2;
  QLabel* Label1;
  QListWidget* ListBox1;
  QListWidget* ListBox2;
  QLineEdit* LabeledEdit1;
  QLabel* LabeledEdit1Label;
  TUpDown* UpDown1;
  QPushButton* Button1;

 public slots:
  void Button1Click();
};

}  // namespace karvolin
