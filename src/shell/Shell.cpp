#include "shell/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QMimeData>
#include <QSystemTrayIcon>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/Numbers.h"
#include "processing/run/RunObserver.h"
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
#include "shell/platform/GbkEdit.h"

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
}

ProcessingOptions Shell::Options() const {
  ProcessingOptions options;
  options.mode = customProcessingDialog->Mode();
  options.naming = customProcessingDialog->Naming();
  options.flags = customProcessingDialog->Flags();
  options.minParagraphBytes = settingsDialog->MinParagraphBytes();
  options.inputCharset = settingsDialog->InputCharset();
  options.output = settingsDialog->Output();
  return options;
}

void Shell::LoadSettings() {
  if (settings == nullptr) return;
  const ProcessingOptions options = settings->LoadOptions();
  customProcessingDialog->SetOptions(options);
  settingsDialog->SetMinParagraphBytes(options.minParagraphBytes);
  settingsDialog->SetCharsetChoices(options.inputCharset, options.output);
  if (const std::optional<QFont> font = settings->LoadEditorFont()) {
    editorWindow->editor->setFont(*font);
    editorWindow->ResetEditorFont();
  }
  const QByteArray dropPlace = settings->LoadGeometry(dropWindow->objectName());
  if (!dropPlace.isEmpty()) dropWindow->restoreGeometry(dropPlace);
}

void Shell::SaveSettings() {
  if (settings == nullptr) return;
  settings->SaveOptions(Options());
  settings->SaveEditorFont(editorWindow->editor->font());
  settings->SaveGeometry(dropWindow->objectName(), dropWindow->saveGeometry());
  if (editorWindow->WasShown()) {
    settings->SaveGeometry(editorWindow->objectName(), editorWindow->saveGeometry());
  }
  settings->Sync();
}

void Shell::RestoreDefaults() {
  const ProcessingOptions defaults;
  customProcessingDialog->SetOptions(defaults);
  settingsDialog->SetMinParagraphBytes(defaults.minParagraphBytes);
  settingsDialog->SetCharsetChoices(defaults.inputCharset, defaults.output);
  editorWindow->RestoreDefaultEditorFont();
  if (settings != nullptr) settings->Reset();
}

RunObserver& Shell::Log() {
  return *detailsWindow;
}

void Shell::ShowError(QWidget* parent, const QString& text) {
  dialogs.Message(parent, QMessageBox::Critical, QString::fromUtf16(AppTitle), text,
                  QMessageBox::Ok);
}

void Shell::Guarded(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
  } catch (const FileError& error) {
    ShowError(parent, QString::fromStdString(error.Message()));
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

void Shell::AddFiles(const QByteArrayList& systemPaths, QStringList refused) {
  for (const QByteArray& path : systemPaths) {
    // Measured with read access only: a read-only file is an ordinary input. A FIFO is never
    // opened, as its open would wait for a writer.
    QString reason;
    std::int64_t size = 0;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
      reason =
          errno == ENOENT
              ? QStringLiteral("文件不存在")
              : QStringLiteral("无法读取（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (S_ISDIR(info.st_mode)) {
      reason = QStringLiteral("是文件夹，不是文件");
    } else if (!S_ISREG(info.st_mode)) {
      reason = QStringLiteral("不是普通文件");
    } else if (const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC); fd < 0) {
      reason = QStringLiteral("无法读取（%1）").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else {
      ::close(fd);
      size = info.st_size;
    }
    if (!reason.isEmpty()) {
      refused << ShownSystemPath(path) + QStringLiteral("：") + reason;
      continue;
    }
    state.AddFile(
        PathFromSystem(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))),
        size);
  }
  dropWindow->ShowCounts();
  if (!refused.isEmpty()) {
    // Over the window the files came through: the drop window, or the editor while it hides.
    dialogs.Message(FrontWindow(), QMessageBox::Warning, QString::fromUtf16(AppTitle),
                    QStringLiteral("以下项目没有加入文件列表：\n") + refused.join(u'\n'),
                    QMessageBox::Ok);
  }
}

void Shell::AddFilesFromDialog() {
  QByteArrayList paths;
  for (const QString& path : dialogs.OpenFiles(FrontWindow(), EditorWindow::OpenFilters())) {
    paths << SystemPathOf(path);
  }
  AddFiles(paths);
}

std::string Shell::ListSummary() const {
  std::string summary = Format(GbkText("本次处理文件共有：%d 个，共计 %d KB"),
                               {std::int64_t{state.FileCount()}, std::int64_t{state.TotalKb()}});
  summary += "\r\n";
  summary += state.FileList().Text();
  return summary;
}

void Shell::ShowFileList() {
  detailsWindow->Show();
  detailsWindow->ReplaceText(ListSummary());
}

void Shell::ClearFileList() {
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
  detailsWindow->ReplaceText(ListSummary());
  editorWindow->show();
  editorWindow->raise();
  editorWindow->activateWindow();
  if (state.FileCount() == 1) editorWindow->ReadFileList();
}

void Shell::ShowEditorMenu(const QPoint& globalPos) {
  editorWindow->contextMenu->popup(globalPos);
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

void Shell::ShowSettings() {
  BringForward(*settingsDialog);
}

void Shell::ShowAbout() {
  BringForward(*aboutDialog);
}

void Shell::ShowCustomProcessing() {
  BringForward(*customProcessingDialog);
}

void Shell::ShowHelp() {
  if (helpWindow == nullptr) helpWindow = new HelpWindow;
  BringForward(*helpWindow);
}

void Shell::StartRun() {
  editorWindow->QuickRun();
}

void Shell::ExitProgram() {
  dropWindow->close();
}

QIcon AppIcon() {
  // The emblem installed for the desktop, built into the program at each size; where the
  // desktop's icon theme has it too, the theme's copy is the same picture.
  static const bool registered = (InitShellResources(), true);
  (void)registered;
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
