// The custom-processing window: output mode (a batch's results as texts or e-books), naming
// rule, the main-content choice, the eight flags and the long-text choices (paragraph repair, ad
// lines, chapter headings), with the rules by which some flags lock others, the folder a batch
// saves its results under, and the Start and Close buttons. It hands its choices to the Shell at
// every change; the Shell runs with them.
#pragma once

#include <QByteArray>
#include <QWidget>

#include "processing/run/ProcessingOptions.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace karvolin {

class Shell;

class CustomProcessingDialog : public QWidget {
  Q_OBJECT

 public:
  explicit CustomProcessingDialog(Shell& app);

  // The options as the controls hold them (a locked flag counts as on; 智能分段, greyed while
  // paragraphs are repaired, keeps its state).
  [[nodiscard]] OutputMode Mode() const;
  [[nodiscard]] NamingRule Naming() const;
  [[nodiscard]] ProcessingFlags Flags() const;
  [[nodiscard]] bool MainContent() const;
  [[nodiscard]] bool RepairParagraphs() const;
  [[nodiscard]] bool DeleteAdLines() const;
  [[nodiscard]] bool FindChapters() const;
  // Epub while 保存为电子书 is ticked, whatever the mode: only a batch reads it.
  [[nodiscard]] ResultForm Form() const;
  // Shows the mode, the result form, the naming rule, the main-content choice, the flags and the
  // long-text choices of options (the rest is the settings window's) and hands them, after the
  // lock rules, to the Shell.
  void SetOptions(const ProcessingOptions& options);
  // Shows the main-content choice made in the settings window, without handing it back: the
  // Shell already holds it.
  void ShowMainContent(bool on);
  // Shows where a batch saves its results: beside each input (Folder empty), or under Folder
  // (the system's bytes).
  void ShowOutputFolder(const QByteArray& folder);

  QGroupBox* outputModeGroup;
  QRadioButton* mergeButton;
  QRadioButton* batchButton;
  QRadioButton* editButton;
  QCheckBox* epubBox;
  QGroupBox* namingRuleGroup;
  QRadioButton* nameFromFileButton;
  QRadioButton* nameFromTitleButton;
  QRadioButton* nameFromLineButton;
  QGroupBox* flagsGroup;
  QCheckBox* mainContentBox;
  QCheckBox* deleteLineSpacesBox;
  QCheckBox* indentBox;
  QCheckBox* blankLineBox;
  QCheckBox* keepTitleBox;
  QCheckBox* deleteLinksBox;
  QCheckBox* smartParagraphsBox;
  QCheckBox* repairParagraphsBox;
  QCheckBox* deleteUselessBox;
  QCheckBox* deleteAllSpacesBox;
  QCheckBox* deleteAdLinesBox;
  QCheckBox* findChaptersBox;
  QLabel* outputFolderLabel;
  QPushButton* saveToFolderButton;
  QPushButton* besideInputsButton;
  QPushButton* startButton;
  QPushButton* closeButton;

 public slots:
  void ApplyFlagLocks();
  // "保存到文件夹…": a folder chosen in a folder dialog takes a batch's results, so the batch
  // mode is chosen with it. "原文件旁": each result beside its input again.
  void ChooseOutputFolder();
  void SaveBesideInputs();
  void Start();
  void CloseWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The mode, the result form, the naming rule, the main-content choice, the flags and the
  // long-text choices as the controls hold them now, to the Shell.
  void HandOver();

  Shell& app_;
};

}  // namespace karvolin
