// The desktop program's application object: the shared state, the ports the windows use, and
// the six windows, created once in their order and afterwards only shown and hidden.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <string_view>

#include "app/Version.h"
#include "processing/Ports.h"
#include "processing/ProcessingOptions.h"
#include "processing/SharedState.h"
#include "shell/platform/Dialogs.h"

class QWidget;

namespace karvolin {

class SettingsStore;
class DropWindow;
class EditorWindow;
class SettingsDialog;
class AboutDialog;
class CustomProcessingDialog;
class DetailsWindow;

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

  // The options as the custom-processing and settings windows hold them now.
  [[nodiscard]] ProcessingOptions Options() const;

  // Puts the kept options, settings and editor font into the windows (after CreateWindows).
  void LoadSettings();
  // Keeps the options, the settings, the editor font and the windows' places (none without
  // a Settings store).
  void SaveSettings();
  // "恢复默认设置": the windows show the defaults again and nothing is kept any more.
  void RestoreDefaults();

  // Shows a failure's message (UTF-8) in an error box titled "Karvolin".
  void ShowError(QWidget* parent, const QString& text);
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

 private:
  bool ending_ = false;
};

// The program's emblem, drawn rather than loaded, for the windows and the tray icon.
[[nodiscard]] QIcon AppIcon();

// The font the windows ask for: "宋体" at PixelSize; fontconfig (or the substitutions the
// program registers) picks an installed CJK face where 宋体 is missing.
[[nodiscard]] QFont SongFont(int pixelSize, bool fixedPitch = false);

// Registers the CJK faces that stand in for 宋体 on systems without it (Noto CJK).
void RegisterFontSubstitutes();

}  // namespace karvolin
