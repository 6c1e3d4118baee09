/*
 * Shows the processing settings and reports them to the Shell as soon as one changes, so there is
 * no step to apply or cancel them. The controls themselves hold the values: HandOver reads them
 * all through the getters and passes the full set on. In the other direction SetOptions fills the
 * controls from kept options and ends with one hand-over. The paragraph length goes through
 * SpinArrows, which writes its number into a read-only field whose text change starts the same
 * path. Ad phrases are shown as display text and exchanged as GBK bytes.
 */
#include "shell/SettingsDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "processing/run/ChineseScript.h"
#include "processing/run/ProcessingOptions.h"
#include "shell/AdPhrases.h"
#include "shell/Shell.h"
#include "shell/UiFont.h"
#include "shell/WindowParts.h"
#include "shell/platform/GbkCodec.h"

namespace karvolin {

// The starting position is taken as given and only later ones are held to the range, so the caller
// must pass one between min and max, with min not above max.
SpinArrows::SpinArrows(int min, int max, int increment, int position, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), increment_(increment), position_(position) {
  upButton = new QToolButton(this);
  upButton->setObjectName("upButton");
  upButton->setArrowType(Qt::UpArrow);
  downButton = new QToolButton(this);
  downButton->setObjectName("downButton");
  downButton->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {upButton, downButton}) {
    // Holding a button down keeps stepping. Without focus of their own, the buttons leave it in
    // the field, where the Up and Down keys work.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(upButton, &QToolButton::clicked, this, &SpinArrows::StepUp);
  connect(downButton, &QToolButton::clicked, this, &SpinArrows::StepDown);
}

// The field belongs to the caller. Until it is attached the position changes without being shown;
// from here on the field shows each new position and its key presses pass through eventFilter.
void SpinArrows::AttachField(QLineEdit* field) {
  field_ = field;
  field_->installEventFilter(this);
  field_->setText(QString::number(position_));
}

void SpinArrows::StepUp() {
  SetPosition(position_ + increment_);
}

void SpinArrows::StepDown() {
  SetPosition(position_ - increment_);
}

void SpinArrows::SetPosition(int position) {
  // No wrap-around: at either end a further step changes nothing.
  position_ = std::clamp(position, min_, max_);
  // QLineEdit reports a change only when the text differs. With a range of 20 to 100 and a step of
  // 10, a step up from 95 gives 105, is held at 100 and is reported; the next step gives 100 again
  // and reports nothing.
  if (field_ != nullptr) field_->setText(QString::number(position_));
}

bool SpinArrows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up) {
      StepUp();
      // True ends the handling of the key here; other keys go on to the field as usual.
      return true;
    }
    if (key->key() == Qt::Key_Down) {
      StepDown();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// A list of line-end marks, rows as high as their text, about four rows in view.
QListWidget* MarkList(const char* name, const std::vector<std::string>& marks, QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setUniformItemSizes(true);
  for (const std::string& mark : marks) {
    // Given the list as parent, the item appends itself and is deleted with the list.
    new QListWidgetItem(platform::DisplayFromGbk(mark), list);
  }
  const QSize block = TextBlockSize(*list, 4, 4.5);
  // As wide as its marks need, as high as the window lets it be.
  list->setFixedWidth(block.width() + list->frameWidth() * 2 +
                      list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  // A minimum only, so the list can take up spare height from the layout, while the width set
  // above stays fixed.
  list->setMinimumHeight(block.height() + list->frameWidth() * 2);
  return list;
}

}  // namespace

// Builds all controls first, then the layouts, then the connections to HandOver. The order
// matters: filling a combo box changes its current index, and a hand-over at that moment would
// read controls that do not exist yet.
SettingsDialog::SettingsDialog(Shell& app) : QWidget(nullptr), app_(app) {
  // With CustomizeWindowHint the title bar gets just the parts listed, so there is no maximize
  // button.
  DressWindow(*this, "settingsDialog", QStringLiteral("处理设置"),
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                  Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint);

  marksGroup = new QGroupBox(QStringLiteral("智能分段设置"), this);
  marksGroup->setObjectName("marksGroup");

  marksLabel = new QLabel(QStringLiteral("行尾字符："), marksGroup);
  marksLabel->setObjectName("marksLabel");

  wideMarkList = MarkList("wideMarkList", DefaultWideMarks(), marksGroup);
  narrowMarkList = MarkList("narrowMarkList", DefaultNarrowMarks(), marksGroup);

  minLengthField = new QLineEdit(marksGroup);
  minLengthField->setObjectName("minLengthField");
  minLengthField->setReadOnly(true);
  // Read-only, so nothing is typed; Qt would cut the arrows' "100" at a limit of two.
  minLengthField->setMaxLength(3);
  minLengthField->setAlignment(Qt::AlignRight);
  // Room for four digits plus one text height for the frame and margins, measured in the field's
  // font so that it follows the font size.
  minLengthField->setFixedWidth(
      minLengthField->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
      minLengthField->fontMetrics().height());

  minLengthLabel = new QLabel(QStringLiteral("分段的最小字数："), marksGroup);
  minLengthLabel->setObjectName("minLengthLabel");
  minLengthLabel->setBuddy(minLengthField);

  minLengthArrows = new SpinArrows(MinParagraphBytesLowest, MinParagraphBytesHighest,
                                   MinParagraphBytesStep, MinParagraphBytesDefault, marksGroup);
  minLengthArrows->setObjectName("minLengthArrows");
  auto* arrows = new QVBoxLayout(minLengthArrows);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  arrows->addWidget(minLengthArrows->upButton);
  arrows->addWidget(minLengthArrows->downButton);
  // Two stacked arrows come to about the height of the field: at 25 pixels, whole-number division
  // gives 12 for each and 24 together, and each is 24 wide.
  const int arrowHeight = minLengthField->sizeHint().height() / 2;
  for (QToolButton* button : {minLengthArrows->upButton, minLengthArrows->downButton}) {
    button->setFixedSize(arrowHeight * 2, arrowHeight);
  }
  // Fills the field with the default, so MinParagraphBytes never reads an empty text. HandOver is
  // connected later, so this reports nothing.
  minLengthArrows->AttachField(minLengthField);

  auto* lists = new QHBoxLayout;
  lists->addWidget(wideMarkList);
  lists->addWidget(narrowMarkList);
  auto* length = new QHBoxLayout;
  length->addStretch();
  length->addWidget(minLengthLabel);
  length->addWidget(minLengthField);
  length->addWidget(minLengthArrows);
  auto* groupLayout = new QVBoxLayout(marksGroup);
  groupLayout->addWidget(marksLabel);
  // The stretch gives spare height to the lists and none to the label or the length row.
  groupLayout->addLayout(lists, 1);
  groupLayout->addLayout(length);

  // The user's ad phrases beside the marks, in the room the narrow mark lists leave free, so the
  // window grows no higher. Unlike the fixed marks they are the user's own: typed into the field
  // and added, or selected and removed.
  adPhrasesGroup = Named(new QGroupBox(QStringLiteral("广告行词语"), this), "adPhrasesGroup");
  adPhrasesGroup->setToolTip(QStringLiteral("勾选“删除广告行”时，含有其中任一词语的行也会删除。"));
  adPhraseField = Named(new QLineEdit(adPhrasesGroup), "adPhraseField");
  addAdPhraseButton =
      Named(new QPushButton(QStringLiteral("添加"), adPhrasesGroup), "addAdPhraseButton");
  adPhrasesList = Named(new QListWidget(adPhrasesGroup), "adPhrasesList");
  adPhrasesList->setUniformItemSizes(true);
  // Only the height of the block is used here, hence the width of 0.
  adPhrasesList->setMinimumHeight(TextBlockSize(*adPhrasesList, 0, 3.5).height() +
                                  adPhrasesList->frameWidth() * 2);
  removeAdPhraseButton =
      Named(new QPushButton(QStringLiteral("删除"), adPhrasesGroup), "removeAdPhraseButton");
  for (QPushButton* button : {addAdPhraseButton, removeAdPhraseButton}) {
    button->setAutoDefault(false);
  }
  connect(addAdPhraseButton, &QPushButton::clicked, this, &SettingsDialog::AddTypedPhrase);
  // Enter in the field does the same as the button.
  connect(adPhraseField, &QLineEdit::returnPressed, this, &SettingsDialog::AddTypedPhrase);
  connect(removeAdPhraseButton, &QPushButton::clicked, this, &SettingsDialog::RemoveSelectedPhrase);
  auto* deleteKey = new QShortcut(QKeySequence::Delete, adPhrasesList);
  // Delete removes a phrase only while the list has the focus; in the text field it still deletes
  // characters.
  deleteKey->setContext(Qt::WidgetShortcut);
  connect(deleteKey, &QShortcut::activated, this, &SettingsDialog::RemoveSelectedPhrase);
  connect(adPhraseField, &QLineEdit::textChanged, this, &SettingsDialog::EnablePhraseButtons);
  connect(adPhrasesList, &QListWidget::itemSelectionChanged, this,
          &SettingsDialog::EnablePhraseButtons);
  // Sets the first state: with an empty field and no selection both buttons start disabled.
  EnablePhraseButtons();
  auto* entry = new QHBoxLayout;
  entry->addWidget(adPhraseField, 1);
  entry->addWidget(addAdPhraseButton);
  auto* phrasesLayout = new QVBoxLayout(adPhrasesGroup);
  phrasesLayout->addLayout(entry);
  phrasesLayout->addWidget(adPhrasesList, 1);
  phrasesLayout->addLayout(ButtonRow({removeAdPhraseButton}));

  restoreDefaultsButton = new QPushButton(QStringLiteral("恢复默认设置"), this);
  restoreDefaultsButton->setObjectName("restoreDefaultsButton");
  restoreDefaultsButton->setAutoDefault(false);
  // The Shell does the restoring; nothing in this window is changed directly here.
  connect(restoreDefaultsButton, &QPushButton::clicked, this, [this] { app_.RestoreDefaults(); });
  closeButton = new QPushButton(QStringLiteral("关闭"), this);
  closeButton->setObjectName("closeButton");
  connect(closeButton, &QPushButton::clicked, this, &SettingsDialog::CloseWindow);

  charsetGroup = new QGroupBox(QStringLiteral("字符编码"), this);
  charsetGroup->setObjectName("charsetGroup");
  auto* form = new QFormLayout(charsetGroup);
  inputCharsetBox = new QComboBox(charsetGroup);
  inputCharsetBox->setObjectName("inputCharsetBox");
  // The first entry detects; any other name iconv knows may be typed.
  inputCharsetBox->addItems(
      {QStringLiteral("自动检测"), "GBK", "GB18030", "UTF-8", "UTF-16", "Big5"});
  // A typed name need not be in the list. NoInsert keeps it from being added there, so the rows
  // stay as set above and row 0 remains the detecting entry.
  inputCharsetBox->setEditable(true);
  inputCharsetBox->setInsertPolicy(QComboBox::NoInsert);
  // Checked when the editing ends and not at each keystroke, or half a name would already bring up
  // the error message.
  connect(inputCharsetBox->lineEdit(), &QLineEdit::editingFinished, this,
          &SettingsDialog::CheckInputCharset);
  outputCharsetBox = new QComboBox(charsetGroup);
  outputCharsetBox->setObjectName("outputCharsetBox");
  // Output and SetCharsetChoices go by row here and for the line ends below: row 1 must stay
  // UTF-8, and row 1 of the next box LF.
  outputCharsetBox->addItems({"GB18030", "UTF-8"});
  lineEndsBox = new QComboBox(charsetGroup);
  lineEndsBox->setObjectName("lineEndsBox");
  lineEndsBox->addItems({"CR LF", "LF"});
  form->addRow(QStringLiteral("输入编码"), inputCharsetBox);
  form->addRow(QStringLiteral("输出编码"), outputCharsetBox);
  form->addRow(QStringLiteral("换行符"), lineEndsBox);
  mainContentBox = MainContentBox(this);

  // What a run does to the text's script and quote marks, beside the charsets: both change the
  // characters of every file converted.
  scriptGroup = Named(new QGroupBox(QStringLiteral("文字转换"), this), "scriptGroup");
  scriptConversionBox = Named(new QComboBox(scriptGroup), "scriptConversionBox");
  // Each entry carries its enum value as data. Reading and setting go by that value, so the rows
  // may be reordered freely.
  for (const ScriptConversion conversion : ScriptConversions) {
    scriptConversionBox->addItem(platform::DisplayFromGbk(ScriptConversionCaption(conversion)),
                                 static_cast<int>(conversion));
  }
  scriptConversionBox->setToolTip(
      QStringLiteral("读入文件后先在繁体与简体之间转换；“繁体自动转简体”只转换繁体中文的文本。"));
  quotesBox = Named(new QComboBox(scriptGroup), "quotesBox");
  quotesBox->addItem(QStringLiteral("不改变"), static_cast<int>(QuoteStyle::Unchanged));
  quotesBox->addItem(QStringLiteral("直角引号「」『』"), static_cast<int>(QuoteStyle::Corner));
  quotesBox->addItem(QStringLiteral("弯引号“”‘’"), static_cast<int>(QuoteStyle::Curly));
  quotesBox->setToolTip(QStringLiteral("处理结束时把引号统一为一种样式，外层与内层分开。"));
  auto* scriptForm = new QFormLayout(scriptGroup);
  scriptForm->addRow(QStringLiteral("繁简转换(&J)"), scriptConversionBox);
  scriptForm->addRow(QStringLiteral("引号样式(&Y)"), quotesBox);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(restoreDefaultsButton);
  buttons->addStretch();
  buttons->addWidget(closeButton);

  auto* layout = new QVBoxLayout(this);
  auto* textRules = new QHBoxLayout;
  textRules->addWidget(marksGroup);
  // The phrases take the spare width, while both groups share the spare height.
  textRules->addWidget(adPhrasesGroup, 1);
  layout->addLayout(textRules, 1);
  // The script choices and the main-content box beside the charsets, the other choices of how
  // a file is converted. The box stands under the script group, outside it (its title does not
  // fit the box), in the height the charsets' three rows take anyway: a row of its own would
  // make the window too high, and one more column too wide, for a small screen at scale 2.
  auto* scriptColumn = new QVBoxLayout;
  scriptColumn->addWidget(scriptGroup);
  scriptColumn->addWidget(mainContentBox);
  auto* conversion = new QHBoxLayout;
  conversion->addWidget(charsetGroup, 1);
  conversion->addLayout(scriptColumn, 1);
  layout->addLayout(conversion);
  layout->addLayout(buttons);

  // Every change of a value, by the arrows, by typing or by a choice, reaches the Shell.
  connect(minLengthField, &QLineEdit::textChanged, this, &SettingsDialog::HandOver);
  // Typing changes the text but not the index, so both signals are needed. One choice from the
  // list can set off both, so the Shell may be told the same values twice.
  connect(inputCharsetBox, &QComboBox::editTextChanged, this, &SettingsDialog::HandOver);
  connect(inputCharsetBox, &QComboBox::currentIndexChanged, this, &SettingsDialog::HandOver);
  connect(outputCharsetBox, &QComboBox::currentIndexChanged, this, &SettingsDialog::HandOver);
  connect(lineEndsBox, &QComboBox::currentIndexChanged, this, &SettingsDialog::HandOver);
  connect(mainContentBox, &QCheckBox::toggled, this, &SettingsDialog::HandOver);
  connect(scriptConversionBox, &QComboBox::currentIndexChanged, this, &SettingsDialog::HandOver);
  connect(quotesBox, &QComboBox::currentIndexChanged, this, &SettingsDialog::HandOver);
  // Reports the starting values. This call reaches the Shell before the constructor has returned,
  // so SettingsChanged must work from its arguments and not rely on a finished dialog.
  HandOver();

  // Escape takes the same way out as the close button.
  CloseOnEscape(*this, [this] { CloseWindow(); });
  resize(sizeHint());
}

// Goes by the text shown and not by the index, since a typed name has no row. The first entry
// gives the default choice, which detects; so does a name that ParseInputCharset refuses, as
// happens when a hand-over comes in the middle of typing.
InputCharsetChoice SettingsDialog::InputCharset() const {
  const QString shown = inputCharsetBox->currentText().trimmed();
  if (shown == inputCharsetBox->itemText(0)) return {};
  return ParseInputCharset(shown.toStdString()).value_or(InputCharsetChoice{});
}

// Row 0 leaves the defaults of OutputFormat in place, so these must agree with the first entries,
// GB18030 and CR LF.
OutputFormat SettingsDialog::Output() const {
  OutputFormat format;
  if (outputCharsetBox->currentIndex() == 1) format.charset = OutputCharset::Utf8;
  if (lineEndsBox->currentIndex() == 1) format.lineEnds = LineEnds::Lf;
  return format;
}

void SettingsDialog::CheckInputCharset() {
  const QString typed = inputCharsetBox->currentText().trimmed();
  if (typed == inputCharsetBox->itemText(0) || ParseInputCharset(typed.toStdString())) return;
  app_.ShowError(this, QStringLiteral("不支持的编码：") + typed);
  // Back to detection. The text matters as much as the index, because InputCharset reads the text;
  // setting it also hands the new choice over.
  inputCharsetBox->setCurrentIndex(0);
  inputCharsetBox->setEditText(inputCharsetBox->itemText(0));
}

void SettingsDialog::SetCharsetChoices(const InputCharsetChoice& input,
                                       const OutputFormat& output) {
  if (input.Detects()) {
    inputCharsetBox->setCurrentIndex(0);
    inputCharsetBox->setEditText(inputCharsetBox->itemText(0));
  } else {
    const QString name = QString::fromStdString(input.name);
    // MatchFixedString ignores case: "big5" finds row 5 and is shown in the list's spelling,
    // "Big5". A name not listed gives -1; then the index stays and only the text is set.
    const int listed = inputCharsetBox->findText(name, Qt::MatchFixedString);
    if (listed >= 0) inputCharsetBox->setCurrentIndex(listed);
    inputCharsetBox->setEditText(listed >= 0 ? inputCharsetBox->itemText(listed) : name);
  }
  outputCharsetBox->setCurrentIndex(output.charset == OutputCharset::Utf8 ? 1 : 0);
  lineEndsBox->setCurrentIndex(output.lineEnds == LineEnds::Lf ? 1 : 0);
}

void SettingsDialog::SetOptions(const ProcessingOptions& options) {
  minLengthArrows->SetPosition(options.minParagraphBytes);
  std::vector<std::string> phrases;
  // AddAdPhrase also filters here: blank phrases are left out and repeated ones kept once, as for
  // typed phrases.
  for (const std::string& phrase : options.adPhrases) {
    AddAdPhrase(phrases, platform::DisplayFromGbk(phrase));
  }
  adPhrasesList->clear();
  for (const std::string& phrase : phrases) {
    new QListWidgetItem(platform::DisplayFromGbk(phrase), adPhrasesList);
  }
  // Clearing the rows took the selection with them, so the remove button has to be disabled again.
  EnablePhraseButtons();
  SetCharsetChoices(options.inputCharset, options.output);
  mainContentBox->setChecked(options.mainContent);
  {
    // One hand-over below for all of them, not one for each box.
    const QSignalBlocker quietConversion(scriptConversionBox);
    const QSignalBlocker quietQuotes(quotesBox);
    // The row is looked up by enum value. A value without an entry would give -1, which leaves the
    // box with no choice.
    scriptConversionBox->setCurrentIndex(
        scriptConversionBox->findData(static_cast<int>(options.scriptConversion)));
    quotesBox->setCurrentIndex(quotesBox->findData(static_cast<int>(options.quotes)));
  }
  // Changing the phrase list sends nothing by itself, and the two boxes above were silenced, so
  // this call is what reports them.
  HandOver();
}

// Changes the box without a hand-over. The Shell is not told, so the caller must already have the
// new value on its side.
void SettingsDialog::ShowMainContent(bool on) {
  const QSignalBlocker quiet(mainContentBox);
  mainContentBox->setChecked(on);
}

bool SettingsDialog::MainContent() const {
  return mainContentBox->isChecked();
}

ScriptConversion SettingsDialog::Conversion() const {
  // With no row chosen the data is empty and toInt gives 0, so the result is then the enum value
  // 0.
  return static_cast<ScriptConversion>(scriptConversionBox->currentData().toInt());
}

QuoteStyle SettingsDialog::Quotes() const {
  return static_cast<QuoteStyle>(quotesBox->currentData().toInt());
}

std::vector<std::string> SettingsDialog::AdPhrases() const {
  std::vector<std::string> phrases;
  phrases.reserve(static_cast<std::size_t>(adPhrasesList->count()));
  // Kept in row order, so an index into the result is also the row in the list; AddTypedPhrase
  // relies on that.
  for (int row = 0; row < adPhrasesList->count(); ++row) {
    phrases.push_back(platform::GbkFromDisplay(adPhrasesList->item(row)->text()));
  }
  return phrases;
}

void SettingsDialog::AddTypedPhrase() {
  std::vector<std::string> phrases = AdPhrases();
  const std::size_t listed = phrases.size();
  // AddAdPhrase gives the row of the phrase, new or already listed, and appends only a new one.
  // With three phrases listed, a new one makes the size 4 and gives row 3; repeating the second
  // leaves the size at 3 and gives row 1, which is then just selected, with no hand-over.
  const std::optional<std::size_t> row = AddAdPhrase(phrases, adPhraseField->text());
  // Blank: nothing to add, and what was typed (white space) stays.
  if (!row) return;
  if (phrases.size() > listed) {
    new QListWidgetItem(platform::DisplayFromGbk(phrases.back()), adPhrasesList);
  }
  // A phrase listed before is shown rather than listed twice.
  adPhrasesList->setCurrentRow(static_cast<int>(*row));
  adPhrasesList->scrollToItem(adPhrasesList->currentItem());
  adPhraseField->clear();
  if (phrases.size() > listed) HandOver();
}

void SettingsDialog::RemoveSelectedPhrase() {
  const QList<QListWidgetItem*> chosen = adPhrasesList->selectedItems();
  if (chosen.isEmpty()) return;
  // Deleting an item also takes it out of the list widget. The pointers in chosen are dead from
  // here on.
  qDeleteAll(chosen);
  // The row that moves up is not taken for chosen: a second 删除 removes nothing unasked.
  adPhrasesList->clearSelection();
  EnablePhraseButtons();
  HandOver();
}

// Must be called by hand after changes made in code that may not send a selection signal. White
// space alone does not enable adding, in line with AddAdPhrase, which refuses it.
void SettingsDialog::EnablePhraseButtons() {
  addAdPhraseButton->setEnabled(!adPhraseField->text().trimmed().isEmpty());
  removeAdPhraseButton->setEnabled(!adPhrasesList->selectedItems().isEmpty());
}

// Sends the complete set whichever value changed, so the Shell need not know which control it was.
// All controls must exist before the first call. The connected signals' arguments are dropped, and
// the values are read afresh.
void SettingsDialog::HandOver() {
  app_.SettingsChanged(MinParagraphBytes(), InputCharset(), Output(), MainContent(), AdPhrases(),
                       Conversion(), Quotes());
}

int SettingsDialog::MinParagraphBytes() const {
  // The field is read-only and written by the arrows, so its text is a number within their range.
  return minLengthField->text().toInt();
}

void SettingsDialog::CloseWindow() {
  // Hidden and not destroyed: the controls keep their values for the next showing. Nothing has to
  // be saved here, as each change was handed over when it was made.
  hide();
}

}  // namespace karvolin
