// The settings window: the line-end marks of smart paragraphs and the minimum line length,
// set only with the spin arrows minLengthArrows (20 to 100 in steps of 5), the user's ad
// phrases, the charsets and the main-content choice. It hands its values to the Shell at every
// change; the Shell runs with them.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "processing/run/ProcessingOptions.h"
#include "processing/text/Charset.h"
#include "processing/text/OutputEncoding.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace karvolin {

class Shell;

// Spin arrows attached to an edit field: each change writes the position into the field.
class SpinArrows : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int minimum READ Min)
  Q_PROPERTY(int maximum READ Max)
  Q_PROPERTY(int increment READ Increment)
  Q_PROPERTY(int position READ Position)

 public:
  SpinArrows(int min, int max, int increment, int position, QWidget* parent);
  [[nodiscard]] int Min() const { return min_; }
  [[nodiscard]] int Max() const { return max_; }
  [[nodiscard]] int Increment() const { return increment_; }
  [[nodiscard]] int Position() const { return position_; }
  // The field the position is written into; its Up and Down keys act like the arrows.
  void AttachField(QLineEdit* field);
  // Held between the minimum and the maximum; written into the field.
  void SetPosition(int position);

  QToolButton* upButton;
  QToolButton* downButton;

 public slots:
  void StepUp();
  void StepDown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int min_;
  int max_;
  int increment_;
  int position_;
  QLineEdit* field_ = nullptr;
};

class SettingsDialog : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsDialog(Shell& app);

  // The field's text read as a decimal integer: always a multiple of 5 from 20 to 100.
  [[nodiscard]] int MinParagraphBytes() const;
  // "输入编码", "输出编码" and "换行符": how files are read and results written.
  [[nodiscard]] InputCharsetChoice InputCharset() const;
  [[nodiscard]] OutputFormat Output() const;
  // "只提取正文", the same choice as the custom-processing window's box.
  [[nodiscard]] bool MainContent() const;
  // "繁简转换" and "引号样式": what a run does to the text's script and its quote marks.
  [[nodiscard]] ScriptConversion Conversion() const;
  [[nodiscard]] QuoteStyle Quotes() const;
  // "广告行词语": the listed phrases as GBK bytes, in the list's order.
  [[nodiscard]] std::vector<std::string> AdPhrases() const;
  // Shows the minimum line length (held from 20 to 100, as the arrows would), the ad phrases
  // (without blank ones and repeats, as typing would), the charset choices, the script
  // conversion, the quote style and the main-content choice of options (the rest is the
  // custom-processing window's), and hands them to the Shell. A default charset choice shows
  // 自动检测, GB18030 and CR LF.
  void SetOptions(const ProcessingOptions& options);
  // Shows the main-content choice made in the custom-processing window, without handing it
  // back: the Shell already holds it.
  void ShowMainContent(bool on);

  QGroupBox* marksGroup;
  QLabel* marksLabel;
  QListWidget* wideMarkList;
  QListWidget* narrowMarkList;
  QLineEdit* minLengthField;
  QLabel* minLengthLabel;
  SpinArrows* minLengthArrows;
  QGroupBox* adPhrasesGroup;
  QLineEdit* adPhraseField;
  QPushButton* addAdPhraseButton;
  QListWidget* adPhrasesList;
  QPushButton* removeAdPhraseButton;
  QPushButton* restoreDefaultsButton;
  QPushButton* closeButton;
  QGroupBox* charsetGroup;
  QComboBox* inputCharsetBox;
  QComboBox* outputCharsetBox;
  QComboBox* lineEndsBox;
  QCheckBox* mainContentBox;
  QGroupBox* scriptGroup;
  QComboBox* scriptConversionBox;
  QComboBox* quotesBox;

 public slots:
  void CloseWindow();
  // A typed charset name that iconv does not know is refused, and detection chosen again.
  void CheckInputCharset();
  // "添加": the phrase in adPhraseField joins the list, unless it is blank or already listed;
  // either way a listed phrase ends up the selected row and the field is emptied.
  void AddTypedPhrase();
  // "删除": the selected phrase leaves the list.
  void RemoveSelectedPhrase();

 private:
  void SetCharsetChoices(const InputCharsetChoice& input, const OutputFormat& output);
  // 添加 is offered while something is typed, 删除 while a phrase is selected.
  void EnablePhraseButtons();
  // The minimum line length, the ad phrases, the charsets, the script conversion, the quote
  // style and the main-content choice as the controls hold them now, to the Shell.
  void HandOver();

  Shell& app_;
};

}  // namespace karvolin
