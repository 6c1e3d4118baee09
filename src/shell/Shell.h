// The desktop program's application object: the shared state, the options of the next run, the
// ports the windows use, the six windows, created once in their order and afterwards only shown
// and hidden, and the commands that reach more than one window (reading the list, runs), so
// that no window reaches into another: a window talks to the Shell, and the Shell to windows.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Version.h"
#include "processing/run/ProcessingOptions.h"
#include "processing/run/SharedState.h"
#include "processing/storage/FileSystemPort.h"
#include "shell/platform/Dialogs.h"

class QDragEnterEvent;
class QDropEvent;
class QPoint;
class QTimer;
class QWidget;

namespace karvolin {

class SettingsStore;
class DropWindow;
class EditorWindow;
class SettingsDialog;
class AboutDialog;
class CustomProcessingDialog;
class DetailsWindow;
class HelpWindow;

// The title of the program and of its message boxes.
inline constexpr char16_t AppTitle[] = u"Karvolin";
inline constexpr const char16_t* AppVersion = ProgramVersionUtf16;

class Shell {
 public:
  Shell(platform::Dialogs& dialogSeam, FileSystemPort& fileSystem);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the six windows in order: drop window, editor, settings, About, custom
  // processing, details. Only the drop window is meant to be shown afterwards.
  void CreateWindows();

  // The options that runs, reading and saving take, as the custom-processing and settings
  // windows last handed them over.
  [[nodiscard]] ProcessingOptions Options() const { return options_; }
  // The two windows hand over their part of the options at every change of their controls,
  // and again once they show options they were given. Both offer the main-content choice; the
  // one that hands it over has the other window show it. Paragraph repair, the alternative to
  // the smart-paragraphs flag, is offered beside that flag only, and so are ad-line deletion and
  // chapter headings; the user's ad phrases, a list to edit, are the settings window's.
  // A batch's results are texts or e-books as Form says; other modes leave Form aside.
  void CustomProcessingChanged(OutputMode mode, ResultForm form, NamingRule naming,
                               const ProcessingFlags& flags, bool mainContent,
                               bool repairParagraphs, bool deleteAdLines, bool findChapters);
  void SettingsChanged(int minParagraphBytes, const InputCharsetChoice& inputCharset,
                       const OutputFormat& output, bool mainContent,
                       const std::vector<std::string>& adPhrases, ScriptConversion scriptConversion,
                       QuoteStyle quotes);

  // Puts the kept options, settings and editor font into the windows (after CreateWindows).
  void LoadSettings();
  // Writes the options to the settings file at once (each change of a choice does).
  void KeepOptions();
  // Keeps the options, the settings, the editor font and the windows' places (none without
  // a Settings store).
  void SaveSettings();
  // "恢复默认设置": asks first, then puts back the defaults of what the settings window shows
  // (the custom-processing choices and the editor's font stay), and keeps them.
  void RestoreDefaults();

  // Shows a failure's message (UTF-8) in an error box titled "Karvolin".
  void ShowError(QWidget* parent, const QString& text);
  // A missing or unreadable OpenCC data file, named in an error box: nothing was converted.
  void ShowScriptDataError(QWidget* parent, const ScriptDataError& error);
  // Runs Command; a file failure (or any other exception) is shown as ShowError shows it and
  // the program carries on with the state as it stands.
  void Guarded(QWidget* parent, const std::function<void()>& command);

  // Ends the program; QCoreApplication::quit unless a test replaces it.
  std::function<void()> terminate;
  // Whether the desktop has a notification area for the tray icon; asked once, when the drop
  // window is created. A test may stand in for one.
  std::function<bool()> trayAvailable;
  // True once the program is ending: windows hidden on the way out run no commands.
  [[nodiscard]] bool Ending() const { return ending_; }
  void SetEnding() { ending_ = true; }

  // The file list. Every local file that can be read joins it; the others are named in one
  // message box with the reason. A folder gives the pages and texts of its tree in natural order
  // (see ListFolderTree), in its place among the files, leaving out the folder results are saved
  // under; a folder with none is told in the status bar and the log, a folder that cannot be
  // read is named with the reason. A long list is counted at once and measured a chunk at a
  // time from the event loop, so the window stays usable; the notices come at its end.
  void AddFiles(const QList<QUrl>& urls);
  // The same for paths as the system's bytes: the command line's, a later start's.
  void AddFiles(const QByteArrayList& systemPaths);
  // "添加文件…": files chosen in a multi-select dialog join the list.
  void AddFilesFromDialog();
  // "添加文件夹…": the tree of the folder chosen in a folder dialog joins the list.
  void AddFolderFromDialog();
  // The files of the list, those still being measured included: what the drop window counts.
  [[nodiscard]] std::int32_t ListCount() const;
  // Whether files given are still being measured.
  [[nodiscard]] bool Adding() const { return waitingCount_ > 0; }
  // Measures and lists every file still waiting, at once: what reads the list calls it first.
  void CompleteFileList();
  // "本次处理文件共有：%d 个，共计 %d KB", CR LF, then every listed path with CR LF (GBK).
  [[nodiscard]] std::string ListSummary() const;
  // The summary in the details window, brought forward.
  void ShowFileList();
  // Empties the list, the editor and the log; asks nothing.
  void ClearFileList();
  // Drags and drops of files, on the drop window or the editor: local files are accepted.
  static void AcceptFileDrag(QDragEnterEvent* event);
  void DropFiles(QDropEvent* event);

  // The editor. ConfirmDiscard asks about its unsaved text: true when the text may go now.
  bool ConfirmDiscard();
  [[nodiscard]] bool EditorVisible() const;
  // The drop window's double-click and "打开处理窗口": the editor with the list, a single
  // listed file read at once.
  void OpenEditor();
  // "读取列表文件": the listed files, read in the input charset, become the editor's text; the
  // details window logs each file's charset and the size.
  void ReadFileList();
  // The editor's context menu at a point of the screen, offered by the drop window's body.
  void ShowEditorMenu(const QPoint& globalPos);
  // The editor window shown or hidden by a command (not by minimizing or restoring): the drop
  // window makes way for it, and comes back, with an empty list, when it goes.
  void EditorShown();
  void EditorHidden();

  // The other windows, brought forward (help is made at its first showing).
  void ShowSettings();
  void ShowAbout();
  void ShowCustomProcessing();
  void ShowHelp();
  // The window a secondary window opens over: the main window the user works in.
  [[nodiscard]] QWidget* OwnerWindow() const;
  // A run with the kept options, from the Start button and the quick-run commands alike: the
  // listed files (or the editor's text) go in; the details window follows it; its result goes
  // to the editor, and a batch's saved names to the log. A batch of e-books finds the chapter
  // headings, which make each book's table of contents, and dates its books now.
  void StartRun();
  // Closes the drop window, which ends the program.
  void ExitProgram();

  // The folder a batch saves its results under, as the system names it; empty: beside each
  // input. A file from a dropped folder goes to its place in that folder's tree, any other at
  // the top.
  [[nodiscard]] const QByteArray& OutputFolder() const { return outputFolder_; }
  // Takes Folder (empty: beside the inputs), shows it in the custom-processing window and
  // keeps it.
  void SetOutputFolder(const QByteArray& folder);

  SharedState state;
  platform::Dialogs& dialogs;
  FileSystemPort& files;
  // Where options and places are kept between starts; none in tests that do not ask for it.
  SettingsStore* settings = nullptr;

  DropWindow* dropWindow = nullptr;
  EditorWindow* editorWindow = nullptr;
  SettingsDialog* settingsDialog = nullptr;
  AboutDialog* aboutDialog = nullptr;
  CustomProcessingDialog* customProcessingDialog = nullptr;
  DetailsWindow* detailsWindow = nullptr;
  HelpWindow* helpWindow = nullptr;

 private:
  // Adds the readable files of SystemPaths; names the others, after those Refused already, in one
  // message box.
  void AddFiles(const QByteArrayList& givenPaths, const QStringList& refused);
  // The inputs of Folder's tree join the files waiting to be measured; its unreadable folders
  // are refused, and Folder itself is told when the tree has no page or text. Each is logged.
  void ListFolder(const QByteArray& folder);
  // Measures and lists up to Count waiting files; the notices of the add once none waits.
  void AddWaitingFiles(std::size_t count);
  // One file: listed when it can be read and is not listed yet, else refused or told. Lookup
  // finds it in its folder.
  class FolderLookup;
  void AddOneFile(FolderLookup& lookup, const std::string& systemPath, std::uint32_t root);
  // The notices of an add whose files are all listed: status bar, log and message box.
  void TellAddNotices();
  // A batch into the output folder: the folder each input's result goes in, and the inputs
  // when files of a given folder that lie in the output folder are left out (told in the log).
  struct OutputPlan {
    std::vector<std::string> folders;
    std::vector<std::string> inputs;
    bool inputsLeftOut = false;
  };
  // The plan, its folders made; none when a folder could not be made, which is told: nothing
  // may run then.
  std::optional<OutputPlan> PlanOutputFolders();
  // The window in front for a message or a dialog: the drop window, or the editor while the
  // drop window hides.
  [[nodiscard]] QWidget* FrontWindow() const;
  // Window keeps its size between openings and starts: the kept size given back now, the new
  // one kept whenever it hides.
  void KeepSize(QWidget& window);
  // The custom-processing and settings windows show Options; each hands its part back.
  void ShowOptions(const ProcessingOptions& options);

  ProcessingOptions options_;
  bool ending_ = false;
  QByteArray outputFolder_;

  // Files given but not yet measured, in the order given: a folder's listing as it came, or the
  // single files given between folders. Root indexes folderRoots_.
  struct WaitingFiles {
    std::vector<std::string> systemPaths;
    std::uint32_t root = 0;
  };
  std::deque<WaitingFiles> waiting_;
  std::size_t nextWaiting_ = 0;  // in waiting_.front()
  std::int32_t waitingCount_ = 0;
  std::unique_ptr<QTimer> addTimer_;
  // What the add tells at its end.
  QStringList refused_;
  QStringList emptyFolders_;
  QStringList duplicates_;
  std::int32_t duplicateCount_ = 0;
  std::string duplicateLog_;
  // The folder each listed file came from, as an index into folderRoots_ (the folders given, in
  // the program's form; 0 for none), so that a batch can place its results in the same tree.
  // Entries past its end (a file the editor opened) came from no folder.
  std::vector<std::uint32_t> listedRoots_;
  std::vector<std::string> folderRoots_;
};

// The program's emblem, drawn rather than loaded, for the windows and the tray icon.
[[nodiscard]] QIcon AppIcon();

// The font the windows ask for: "宋体" at PixelSize; fontconfig (or the substitutions the
// program registers) picks an installed CJK face where 宋体 is missing.
[[nodiscard]] QFont SongFont(int pixelSize, bool fixedPitch = false);

// Registers the CJK faces that stand in for 宋体 on systems without it (Noto CJK).
void RegisterFontSubstitutes();

}  // namespace karvolin
