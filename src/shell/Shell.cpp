#include "shell/Shell.h"

#include <QCoreApplication>
#include <QFont>
#include <QSystemTrayIcon>

#include <exception>

#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/SettingsDialog.h"
#include "shell/SettingsStore.h"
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
