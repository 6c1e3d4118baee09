#include "shell/Shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/LineList.h"
#include "engine/Numbers.h"
#include "processing/run/ChineseScript.h"
#include "processing/run/LoadText.h"
#include "processing/run/Run.h"
#include "processing/run/RunObserver.h"
#include "processing/storage/FolderTree.h"
#include "processing/text/Charset.h"
#include "processing/text/Encoding.h"
#include "processing/text/FileNames.h"
#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/HelpWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
#include "shell/SystemPaths.h"
#include "shell/WindowPlacement.h"
#include "shell/platform/GbkCodec.h"

// The emblem's resources live in this static library; a program that links it must register
// them itself, or the linker may leave them out.
static void InitShellResources() {
  Q_INIT_RESOURCE(karvolin);
}

namespace karvolin {

Shell::Shell(platform::Dialogs& dialogSeam, FileSystemPort& fileSystem)
    : terminate([] { QCoreApplication::quit(); }),
      trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      dialogs(dialogSeam),
      files(fileSystem) {
  RegisterFontSubstitutes();
}

Shell::~Shell() {
  // Windows hidden while the program ends run no commands on windows already gone.
  ending_ = true;
  delete helpWindow;
  delete detailsWindow;
  delete customProcessingDialog;
  delete aboutDialog;
  delete settingsDialog;
  delete editorWindow;
  delete dropWindow;
}

void Shell::CreateWindows() {
  dropWindow = new DropWindow(*this);
  editorWindow = new EditorWindow(*this);
  settingsDialog = new SettingsDialog(*this);
  aboutDialog = new AboutDialog(*this);
  customProcessingDialog = new CustomProcessingDialog(*this);
  detailsWindow = new DetailsWindow(*this, editorWindow);
  KeepSize(*detailsWindow);
}

// The options ----------------------------------------------------------------------------------

void Shell::CustomProcessingChanged(OutputMode mode, ResultForm form, NamingRule naming,
                                    const ProcessingFlags& flags, bool mainContent,
                                    bool repairParagraphs, bool deleteAdLines, bool findChapters) {
  options_.mode = mode;
  options_.resultForm = form;
  options_.naming = naming;
  options_.flags = flags;
  options_.mainContent = mainContent;
  options_.repairParagraphs = repairParagraphs;
  options_.deleteAdLines = deleteAdLines;
  options_.findChapters = findChapters;
  // The settings window is made first, so it is there whenever this window hands over.
  if (settingsDialog != nullptr) settingsDialog->ShowMainContent(mainContent);
  KeepOptions();
}

void Shell::KeepOptions() {
  // Written as each choice is made: a session that ends without a normal exit (a logout's
  // SIGTERM) keeps it. QSettings writes the file whole under a temporary name and renames it.
  if (settings == nullptr) return;
  settings->SaveOptions(options_);
  settings->Sync();
}

void Shell::SettingsChanged(int minParagraphBytes, const InputCharsetChoice& inputCharset,
                            const OutputFormat& output, bool mainContent,
                            const std::vector<std::string>& adPhrases,
                            ScriptConversion scriptConversion, QuoteStyle quotes) {
  options_.minParagraphBytes = minParagraphBytes;
  options_.scriptConversion = scriptConversion;
  options_.quotes = quotes;
  options_.inputCharset = inputCharset;
  options_.output = output;
  options_.mainContent = mainContent;
  options_.adPhrases = adPhrases;
  // Not yet there while the settings window is being made.
  if (customProcessingDialog != nullptr) customProcessingDialog->ShowMainContent(mainContent);
  KeepOptions();
}

void Shell::ShowOptions(const ProcessingOptions& options) {
  // Each window hands back what it shows, after the lock rules and the arrows' limits, so the
  // kept options are the ones the user sees.
  customProcessingDialog->SetOptions(options);
  settingsDialog->SetOptions(options);
}

void Shell::LoadSettings() {
  if (settings == nullptr) return;
  ShowOptions(settings->LoadOptions());
  outputFolder_ = settings->LoadOutputFolder();
  customProcessingDialog->ShowOutputFolder(outputFolder_);
  if (const std::optional<QFont> font = settings->LoadEditorFont()) {
    editorWindow->SetEditorFont(*font);
    editorWindow->ResetEditorFont();
  }
  const QByteArray dropPlace = settings->LoadGeometry(dropWindow->objectName());
  if (!dropPlace.isEmpty()) dropWindow->restoreGeometry(dropPlace);
  const QByteArray detailsPlace = settings->LoadGeometry(detailsWindow->objectName());
  if (!detailsPlace.isEmpty()) detailsWindow->restoreGeometry(detailsPlace);
}

void Shell::SaveSettings() {
  if (settings == nullptr) return;
  settings->SaveOptions(Options());
  settings->SaveOutputFolder(outputFolder_);
  settings->SaveEditorFont(editorWindow->EditorFont());
  settings->SaveGeometry(dropWindow->objectName(), dropWindow->saveGeometry());
  if (editorWindow->WasShown()) {
    settings->SaveGeometry(editorWindow->objectName(), editorWindow->saveGeometry());
  }
  for (QWidget* window :
       {static_cast<QWidget*>(detailsWindow), static_cast<QWidget*>(helpWindow)}) {
    if (window != nullptr && window->testAttribute(Qt::WA_WState_Created)) {
      settings->SaveGeometry(window->objectName(), window->saveGeometry());
    }
  }
  settings->Sync();
}

void Shell::RestoreDefaults() {
  // Only what the settings window shows goes back; the custom-processing choices (batch mode, the
  // naming rule, the flags) and the editor's font stay as the user set them.
  const QMessageBox::StandardButton answer = dialogs.Message(
      settingsDialog, QMessageBox::Question, QString::fromUtf16(AppTitle),
      QStringLiteral("将恢复本窗口中的默认设置：分段的最小字数、输入编码、输出编码、换行符、"
                     "只提取正文、广告行词语、繁简转换和引号样式。\n"
                     "高级定制处理中的选择和编辑器字体保持不变。\n\n是否继续？"),
      QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  const ProcessingOptions defaults;
  ProcessingOptions options = options_;
  options.minParagraphBytes = defaults.minParagraphBytes;
  options.inputCharset = defaults.inputCharset;
  options.output = defaults.output;
  options.mainContent = defaults.mainContent;
  options.adPhrases = defaults.adPhrases;
  options.scriptConversion = defaults.scriptConversion;
  options.quotes = defaults.quotes;
  ShowOptions(options);
  KeepOptions();
}

void Shell::SetOutputFolder(const QByteArray& folder) {
  outputFolder_ = folder;
  customProcessingDialog->ShowOutputFolder(folder);
  if (settings == nullptr) return;
  settings->SaveOutputFolder(folder);
  settings->Sync();
}

void Shell::ShowError(QWidget* parent, const QString& text) {
  dialogs.Message(parent, QMessageBox::Critical, QString::fromUtf16(AppTitle), text,
                  QMessageBox::Ok);
}

void Shell::ShowScriptDataError(QWidget* parent, const ScriptDataError& error) {
  // The file and the reason are what the user can act on.
  ShowError(parent, QStringLiteral("无法读取繁简转换所需的数据文件，未做任何转换：\n") +
                        QString::fromStdString(error.Detail()));
}

void Shell::Guarded(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
  } catch (const FileError& error) {
    // In the program's words, with the file's name: "无法读取“…”：文件不存在".
    ShowError(parent, platform::DisplayFromGbk(FileErrorText(error)));
  } catch (const std::exception& error) {
    ShowError(parent, QString::fromLocal8Bit(error.what()));
  }
}

// The file list ---------------------------------------------------------------------------------

void Shell::AddFiles(const QList<QUrl>& urls) {
  QByteArrayList paths;
  QStringList refused;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) {
      paths << SystemPathOfUrl(url);
    } else {
      refused << url.toDisplayString() + QStringLiteral("：不是本地文件");
    }
  }
  AddFiles(paths, refused);
}

void Shell::AddFiles(const QByteArrayList& systemPaths) {
  AddFiles(systemPaths, {});
}

namespace {

// Files measured at a time: a chunk takes a few milliseconds, so a list of 100,000 files leaves
// the window answering between chunks, and one of up to a thousand is whole when AddFiles
// returns.
constexpr std::size_t AddChunkFiles = 1000;
// What the notices of an add name at most; the rest are counted.
constexpr qsizetype NoticeNames = 20;
constexpr qsizetype RefusedNames = 40;

// The wait cursor while a folder's tree is listed or a list is completed at once: that is one
// call, and a large tree on a slow disk takes a while, so the user sees that the window is busy
// rather than frozen.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

bool IsFolder(const QByteArray& path) {
  struct stat info {};
  return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QByteArray BytesOf(std::string_view bytes) {
  return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// Names, at most Limit of them and then how many more, for a notice.
QString NamesOf(const QStringList& names, qsizetype total, qsizetype limit, const QString& joint) {
  QString text = names.mid(0, limit).join(joint);
  if (total > limit) text += QStringLiteral("等 %1 个文件").arg(total);
  return text;
}

}  // namespace

void Shell::ListFolder(const QByteArray& folder) {
  FolderListing listing;
  {
    const BusyCursor busy;
    // The folder results are saved under is no input, wherever it lies in the tree.
    listing = ListFolderTree(folder.toStdString(), outputFolder_.toStdString());
  }
  // A URL or a dialog may end the name with '/': the listing's root is without it.
  const QByteArray root = BytesOf(listing.root);
  // A folder that could not be read is named in the program's words, with the reason; what the
  // rest of the tree gives is still listed.
  for (const auto& [path, error] : listing.unreadable) {
    const std::string text =
        FileErrorText(FileError(FileError::Action::Read, ProgramPath(BytesOf(path)), error));
    detailsWindow->AddLine(text);
    refused_ << platform::DisplayFromGbk(text);
  }
  if (listing.files.empty()) {
    if (listing.unreadable.empty()) {
      detailsWindow->AddLine(GbkText("文件夹中没有可处理的文件：") + ProgramPath(root));
      emptyFolders_ << ShownSystemPath(root);
    }
    return;
  }
  // The root as the list holds paths, kept once however often the folder is given.
  if (folderRoots_.empty()) folderRoots_.emplace_back();
  const std::string programRoot = ProgramPath(root);
  auto known = std::find(folderRoots_.begin() + 1, folderRoots_.end(), programRoot);
  if (known == folderRoots_.end()) known = folderRoots_.insert(known, programRoot);
  waitingCount_ += static_cast<std::int32_t>(listing.files.size());
  // The listing's names are taken over, not copied: a tree of 100,000 files is held once.
  waiting_.push_back(
      {std::move(listing.files), static_cast<std::uint32_t>(known - folderRoots_.begin())});
}

void Shell::AddFiles(const QByteArrayList& givenPaths, const QStringList& refused) {
  refused_ << refused;
  // A folder stands for the pages and texts of its tree, in their order, where it was given.
  for (const QByteArray& path : givenPaths) {
    if (IsFolder(path)) {
      ListFolder(path);
      continue;
    }
    if (waiting_.empty() || waiting_.back().root != 0) waiting_.emplace_back();
    waiting_.back().systemPaths.push_back(path.toStdString());
    ++waitingCount_;
  }
  // The count is whole at once; the sizes follow as the files are measured.
  dropWindow->ShowCounts();
  const bool more = waitingCount_ > static_cast<std::int32_t>(AddChunkFiles);
  AddWaitingFiles(AddChunkFiles);
  if (more && Adding()) {
    if (!addTimer_) {
      addTimer_ = std::make_unique<QTimer>();
      QObject::connect(addTimer_.get(), &QTimer::timeout, addTimer_.get(),
                       [this] { AddWaitingFiles(AddChunkFiles); });
    }
    addTimer_->start(0);
  }
}

// Looks files up in their folder, kept open while the files of one folder follow each other, as
// those of a tree do: each is then found by its name, not by walking its whole path again.
class Shell::FolderLookup {
 public:
  FolderLookup() = default;
  ~FolderLookup() { Close(); }
  FolderLookup(const FolderLookup&) = delete;
  FolderLookup& operator=(const FolderLookup&) = delete;

  // The file's status, as stat gives it (0, or -1 with errno), and whether this process may read
  // it (checked only for a regular file).
  int Stat(const std::string& path, struct stat& info, bool& readable) {
    const std::size_t slash = path.rfind('/');
    int folder = AT_FDCWD;
    const char* name = path.c_str();
    if (slash != std::string::npos && slash > 0) {
      if (std::string_view(path).substr(0, slash) != folder_) {
        Close();
        folder_ = path.substr(0, slash);
        fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      }
      // A folder that cannot be opened is looked through along the whole path, for its reason.
      if (fd_ >= 0) {
        folder = fd_;
        name += slash + 1;
      }
    }
    if (::fstatat(folder, name, &info, 0) != 0) return -1;
    readable = S_ISREG(info.st_mode) && ::faccessat(folder, name, R_OK, AT_EACCESS) == 0;
    return 0;
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string folder_;
  int fd_ = -1;
};

void Shell::AddWaitingFiles(std::size_t count) {
  FolderLookup lookup;
  for (std::size_t done = 0; done < count && !waiting_.empty(); ++done) {
    WaitingFiles& front = waiting_.front();
    std::string& path = front.systemPaths[nextWaiting_];
    AddOneFile(lookup, path, front.root);
    // Each name goes as soon as the list holds its own form.
    std::string().swap(path);
    --waitingCount_;
    if (++nextWaiting_ == front.systemPaths.size()) {
      waiting_.pop_front();
      nextWaiting_ = 0;
    }
  }
  if (!duplicateLog_.empty()) {
    // The chunk's duplicates in one line of the log's text: a line each would cost a layout each.
    duplicateLog_.resize(duplicateLog_.size() - 2);
    detailsWindow->AddLine(duplicateLog_);
    duplicateLog_.clear();
  }
  dropWindow->ShowCounts();
  if (Adding()) return;
  if (addTimer_) addTimer_->stop();
  TellAddNotices();
}

void Shell::AddOneFile(FolderLookup& lookup, const std::string& systemPath, std::uint32_t root) {
  // Asked for read access only: a read-only file is an ordinary input. Nothing is opened, so a
  // FIFO never waits for a writer.
  QString reason;
  std::int64_t size = 0;
  struct stat info {};
  bool readable = false;
  if (lookup.Stat(systemPath, info, readable) != 0) {
    reason =
        errno == ENOENT
            ? QStringLiteral("文件不存在")
            : QStringLiteral("无法读取（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
  } else if (S_ISDIR(info.st_mode)) {
    reason = QStringLiteral("是文件夹，不是文件");
  } else if (!S_ISREG(info.st_mode)) {
    reason = QStringLiteral("不是普通文件");
  } else if (!readable) {
    reason = QStringLiteral("无法读取（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
  } else {
    size = info.st_size;
  }
  if (!reason.isEmpty()) {
    refused_ << ShownSystemPath(BytesOf(systemPath)) + QStringLiteral("：") + reason;
    return;
  }
  // The device and inode name the file however it is spelled: a link, "..", a bind mount.
  std::string sameFile = std::to_string(info.st_dev);
  sameFile += ':';
  sameFile += std::to_string(info.st_ino);
  if (state.AddFileOnce(PathFromSystem(systemPath), size, sameFile)) {
    // Entries past the end came from no folder (a file the editor opened).
    listedRoots_.resize(state.FileList().Count() - 1, 0);
    listedRoots_.push_back(root);
    return;
  }
  duplicateLog_ += GbkText("已忽略重复的文件：");
  duplicateLog_ += PathFromSystem(systemPath);
  duplicateLog_ += "\r\n";
  if (duplicates_.size() < NoticeNames) duplicates_ << ShownSystemPath(BytesOf(systemPath));
  ++duplicateCount_;
}

void Shell::TellAddNotices() {
  QStringList notices;
  if (!emptyFolders_.isEmpty()) {
    notices << QStringLiteral("文件夹中没有可处理的文件：") +
                   emptyFolders_.join(QStringLiteral("、"));
  }
  if (duplicateCount_ > 0) {
    notices << QStringLiteral("已忽略重复的文件：") +
                   NamesOf(duplicates_, duplicateCount_, NoticeNames, QStringLiteral("、"));
  }
  if (!notices.isEmpty()) {
    constexpr int NoticeMs = 10000;
    editorWindow->statusBar()->showMessage(notices.join(QStringLiteral("；")), NoticeMs);
  }
  const QStringList refused = refused_;
  emptyFolders_.clear();
  duplicates_.clear();
  duplicateCount_ = 0;
  refused_.clear();
  if (!refused.isEmpty()) {
    // Over the window the files came through: the drop window, or the editor while it hides.
    QString text = refused.mid(0, RefusedNames).join(u'\n');
    if (refused.size() > RefusedNames) {
      text += QStringLiteral("\n……共 %1 项").arg(refused.size());
    }
    dialogs.Message(FrontWindow(), QMessageBox::Warning, QString::fromUtf16(AppTitle),
                    QStringLiteral("以下项目没有加入文件列表：\n") + text, QMessageBox::Ok);
  }
}

std::int32_t Shell::ListCount() const {
  return state.FileCount() + waitingCount_;
}

void Shell::CompleteFileList() {
  if (!Adding()) return;
  const BusyCursor busy;
  AddWaitingFiles(static_cast<std::size_t>(waitingCount_));
}

void Shell::AddFilesFromDialog() {
  QByteArrayList paths;
  for (const QString& path : dialogs.OpenFiles(FrontWindow(), EditorWindow::OpenFilters())) {
    paths << SystemPathOf(path);
  }
  AddFiles(paths);
}

void Shell::AddFolderFromDialog() {
  const QString folder = dialogs.OpenFolder(FrontWindow());
  if (folder.isEmpty()) return;
  AddFiles(QByteArrayList{SystemPathOf(folder)});
}

std::string Shell::ListSummary() const {
  std::string summary = Format(GbkText("本次处理文件共有：%d 个，共计 %d KB"),
                               {std::int64_t{state.FileCount()}, std::int64_t{state.TotalKb()}});
  summary += "\r\n";
  summary += state.FileList().Text();
  return summary;
}

void Shell::ShowFileList() {
  CompleteFileList();
  detailsWindow->Show();
  // The last run's log stays above the summary until the next run starts.
  if (!detailsWindow->LogText().empty()) detailsWindow->AddLine("");
  const std::string summary = ListSummary();
  detailsWindow->AddLine(std::string_view(summary).substr(0, summary.size() - 2));
}

void Shell::ClearFileList() {
  // Files still being measured go too, and what their add would have told.
  if (addTimer_) addTimer_->stop();
  waiting_.clear();
  nextWaiting_ = 0;
  waitingCount_ = 0;
  refused_.clear();
  emptyFolders_.clear();
  duplicates_.clear();
  duplicateCount_ = 0;
  duplicateLog_.clear();
  listedRoots_.clear();
  folderRoots_.clear();
  state.ClearFiles();
  editorWindow->ClearText();
  detailsWindow->Clear();
  dropWindow->ShowCounts();
}

void Shell::AcceptFileDrag(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void Shell::DropFiles(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime == nullptr || !mime->hasUrls()) return;
  event->acceptProposedAction();
  AddFiles(mime->urls());
}

// The editor ---------------------------------------------------------------------------------

bool Shell::ConfirmDiscard() {
  return editorWindow->ConfirmDiscard();
}

bool Shell::EditorVisible() const {
  return editorWindow != nullptr && editorWindow->isVisible();
}

void Shell::OpenEditor() {
  CompleteFileList();
  detailsWindow->ReplaceText(ListSummary());
  editorWindow->show();
  editorWindow->raise();
  editorWindow->activateWindow();
  if (state.FileCount() == 1) ReadFileList();
}

void Shell::ReadFileList() {
  CompleteFileList();
  const LineList& list = state.FileList();
  const std::size_t n = list.Count();
  if (n == 0) {
    constexpr int NoticeMs = 10000;
    editorWindow->statusBar()->showMessage(
        QStringLiteral("文件列表是空的：请先把文件拖入或用“添加文件”加入列表"), NoticeMs);
    return;
  }
  if (!editorWindow->ConfirmDiscard()) return;
  Guarded(editorWindow, [&] {
    RunObserver& log = *detailsWindow;
    log.SetProgressMax(static_cast<std::int32_t>(n + 1));
    log.SetProgressPosition(1);
    LineList temporary;
    editorWindow->ResetEditorFont();
    std::string accumulator;
    const InputCharsetChoice choice = options_.inputCharset;
    for (const std::string& entry : list.Lines()) {
      if (entry.empty()) continue;
      const DecodedText loaded = LoadText(files, entry, choice);
      const std::string charsetLine =
          CharsetLogLine(loaded.charset, loaded.replaced, options_.output.charset);
      if (!charsetLine.empty()) log.AddLine(std::string(entry).append(": ").append(charsetLine));
      temporary.SetText(loaded.text);
      accumulator += temporary.Text();
      accumulator += "\r\n";
      log.StepProgress();
    }
    log.StepProgress();
    editorWindow->SetReadText(accumulator);
    const auto len = static_cast<std::int64_t>(accumulator.size());
    const std::string line =
        Format(GbkText("文件大小： %d byte（%.1f KB）"), {len, KilobytesOneDecimal(len)});
    log.AddLine(line);
    log.AddLine("");
    editorWindow->SetStatusText(line);
    temporary.Clear();
    log.SetProgressPosition(0);
  });
}

void Shell::ShowEditorMenu(const QPoint& globalPos) {
  editorWindow->ShowContextMenu(globalPos);
}

void Shell::EditorShown() {
  dropWindow->hide();
}

void Shell::EditorHidden() {
  if (Ending()) return;
  SaveSettings();
  ClearFileList();
  dropWindow->show();
}

QWidget* Shell::FrontWindow() const {
  if (dropWindow->isVisible() || !EditorVisible()) return dropWindow;
  return editorWindow;
}

// The other windows ----------------------------------------------------------------------------

QWidget* Shell::OwnerWindow() const {
  // The window the command came from, where it is one of the two main windows.
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && (active == editorWindow || active == dropWindow)) return active;
  if (EditorVisible()) return editorWindow;
  return dropWindow;
}

void Shell::ShowSettings() {
  BringForward(*settingsDialog, OwnerWindow());
}

void Shell::ShowAbout() {
  BringForward(*aboutDialog, OwnerWindow());
}

void Shell::ShowCustomProcessing() {
  BringForward(*customProcessingDialog, OwnerWindow());
}

void Shell::ShowHelp() {
  if (helpWindow == nullptr) {
    helpWindow = new HelpWindow;
    KeepSize(*helpWindow);
  }
  BringForward(*helpWindow, OwnerWindow());
}

void Shell::KeepSize(QWidget& window) {
  // The size the user gave it comes back at the next start; where it opens follows its owner.
  if (settings != nullptr) {
    const QByteArray kept = settings->LoadGeometry(window.objectName());
    if (!kept.isEmpty()) window.restoreGeometry(kept);
  }
  WhenHidden(window, [this, &window] {
    if (settings == nullptr || ending_) return;
    settings->SaveGeometry(window.objectName(), window.saveGeometry());
    settings->Sync();
  });
}

void Shell::StartRun() {
  // The run takes the whole list, the files still being measured included.
  CompleteFileList();
  // A run in merge or edit mode replaces the editor's text.
  if (options_.mode != OutputMode::Batch && !editorWindow->ConfirmDiscard()) return;
  // OpenCC's data is read before the run: a missing file stops it before any file is touched,
  // rather than failing every file alike.
  try {
    LoadScriptConversion(options_.scriptConversion);
  } catch (const ScriptDataError& error) {
    ShowScriptDataError(editorWindow, error);
    return;
  }
  // Whichever window started it, the run belongs to the editor: failures show over it.
  Guarded(editorWindow, [this] {
    // The run sees the options as they stood when it started.
    ProcessingOptions options = options_;
    if (options.mode == OutputMode::Batch && options.resultForm == ResultForm::Epub) {
      // A book's table of contents is made of the headings, so they are looked for.
      options.findChapters = true;
      options.book.modified = static_cast<std::int64_t>(std::time(nullptr));
    } else {
      // A merge or edit run gives the editor its text, whatever a batch would save.
      options.resultForm = ResultForm::Text;
    }
    // The run's log starts afresh, with the list as it stands now when there is one.
    if (state.FileCount() > 0) {
      detailsWindow->ReplaceText(ListSummary());
    } else {
      detailsWindow->Clear();
    }
    editorWindow->ResetEditorFont();
    const std::string editText =
        options.mode == OutputMode::Edit ? editorWindow->Text() : std::string();
    RunInput input;
    input.files = state.FileList().Lines();
    // A batch into the output folder: each result's folder, made before the run.
    std::optional<OutputPlan> plan;
    if (options.mode == OutputMode::Batch && !outputFolder_.isEmpty()) {
      plan = PlanOutputFolders();
      if (!plan) return;
      if (plan->inputsLeftOut) input.files = plan->inputs;
      input.outputFolders = plan->folders;
    }
    input.totalKb = state.TotalKb();
    input.editText = editText;
    // Files convert on every core; this thread names, saves and shows them in order.
    input.jobs = std::max(1, QThread::idealThreadCount());
    const RunResult outcome = RunConversion(input, options, *detailsWindow, files);
    editorWindow->ShowRunResult(outcome);
    detailsWindow->ShowSavedFiles(outcome.saved);
    // The files that failed were left out; the results of the others are shown above.
    if (!outcome.completed) {
      QStringList lines;
      for (const std::string& line : FailureSummaryLines(outcome)) {
        lines << platform::DisplayFromGbk(line);
      }
      ShowError(editorWindow, lines.join(QLatin1Char('\n')));
    }
  });
}

namespace {

// Whether Path lies inside Folder (both without a trailing '/', but for the root).
bool InsideFolder(std::string_view path, std::string_view folder) {
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The real path of Path (program form to program form), or Path itself where it has none.
std::string RealProgramPath(const std::string& path) {
  const std::optional<std::string> system = SystemFromPath(path);
  if (!system) return path;
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(system->c_str(), nullptr),
                                                         &std::free);
  return real ? PathFromSystem(real.get()) : path;
}

}  // namespace

std::optional<Shell::OutputPlan> Shell::PlanOutputFolders() {
  QByteArray chosen = outputFolder_;
  while (chosen.size() > 1 && chosen.endsWith('/')) chosen.chop(1);
  const std::string base = ProgramPath(chosen);
  const std::string top = base == "/" ? base : base + '/';
  // Each tree the files came from, and where the output folder lies in it, if it does: by real
  // paths, as a tree or the folder may be named through a link.
  const std::string realBase = RealProgramPath(base);
  std::vector<FolderListing> trees(folderRoots_.size());
  std::vector<std::optional<std::string>> outputInTree(folderRoots_.size());
  for (std::size_t k = 1; k < folderRoots_.size(); ++k) {
    trees[k].root = folderRoots_[k];
    const std::string realRoot = RealProgramPath(folderRoots_[k]);
    if (realBase == realRoot) {
      outputInTree[k] = std::string();
    } else if (InsideFolder(realBase, realRoot)) {
      outputInTree[k] = realBase.substr(realRoot == "/" ? 1 : realRoot.size() + 1) + '/';
    }
  }
  OutputPlan plan;
  const std::vector<std::string>& listed = state.FileList().Lines();
  std::vector<bool> leftOut(listed.size(), false);
  std::size_t leftOutCount = 0;
  plan.folders.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const std::uint32_t root = i < listedRoots_.size() ? listedRoots_[i] : 0;
    if (root == 0) {
      plan.folders.push_back(top);
      continue;
    }
    const std::string_view inTree = FolderInTree(trees[root], listed[i]);
    // A file of a given folder that lies in the output folder is an earlier result, not input.
    if (outputInTree[root] && inTree.starts_with(*outputInTree[root])) {
      leftOut[i] = true;
      ++leftOutCount;
      continue;
    }
    plan.folders.push_back(top + std::string(inTree));
  }
  if (leftOutCount > 0) {
    detailsWindow->AddLine(Format(GbkText("保存结果的文件夹中的 %d 个文件不作为输入处理："),
                                  {static_cast<std::int64_t>(leftOutCount)}) +
                           base);
    plan.inputsLeftOut = true;
    plan.inputs.reserve(listed.size() - leftOutCount);
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (!leftOut[i]) plan.inputs.push_back(listed[i]);
    }
  }
  // The folders are made first, each once (a tree's files come folder by folder); the input
  // tree is never written.
  for (std::size_t k = 0; k < plan.folders.size(); ++k) {
    if (k > 0 && plan.folders[k] == plan.folders[k - 1]) continue;
    // Named without its last '/': a file in its place is then "not a folder", not "exists".
    std::string folder = plan.folders[k];
    if (folder.size() > 1) folder.pop_back();
    const std::optional<std::string> system = SystemFromPath(folder);
    std::error_code error;
    if (system) std::filesystem::create_directories(*system, error);
    if (!system || error) {
      const int reason = !system ? EILSEQ : error.value();
      ShowError(editorWindow, QStringLiteral("无法创建保存结果的文件夹，没有处理任何文件：\n") +
                                  platform::DisplayFromGbk(FileErrorText(
                                      FileError(FileError::Action::Save, folder, reason))));
      return std::nullopt;
    }
  }
  return plan;
}

void Shell::ExitProgram() {
  dropWindow->Quit();
}

QIcon AppIcon() {
  // The emblem installed for the desktop, built into the program at each size; where the
  // desktop's icon theme has it too, the theme's copy is the same picture.
  static const bool Registered = (InitShellResources(), true);
  (void)Registered;
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/karvolin.png").arg(size), QSize(size, size));
  }
  return icon;
}

QFont SongFont(int pixelSize, bool fixedPitch) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(pixelSize);
  font.setFixedPitch(fixedPitch);
  if (fixedPitch) font.setStyleHint(QFont::TypeWriter);
  return font;
}

void RegisterFontSubstitutes() {
  // 宋体 is a Song (Ming) face; Noto Serif CJK SC is its nearest relative among the fonts of
  // a Debian machine (fonts-noto-cjk). Where 宋体 or SimSun is installed it is used itself.
  const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                   QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("WenQuanYi Zen Hei")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}

}  // namespace karvolin
