// The desktop program's application object: the shared state, the ports the windows use, and
// the six windows, created once in their order and afterwards only shown and hidden.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <string_view>

#include "Dialogs.h"
#include "Ports.h"
#include "ProcessingOptions.h"
#include "SharedState.h"

class QWidget;

namespace karvolin {

class TMainForm;
class TFormRun;
class TFormSet;
class TFormAbout;
class TFormADRun;
class TFormProX;

// The title of the program and of its message boxes.
inline constexpr char16_t AppTitle[] = u"Karvolin";
inline constexpr char16_t AppVersion[] = u"0.78.0510";

class Shell {
 public:
  Shell(platform::Dialogs& Dialogs, FileSystemPort& Files);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the six windows in order: drop window, editor, settings, About, custom
  // processing, details. Only the drop window is meant to be shown afterwards.
  void CreateForms();

  // The options as the custom-processing and settings windows hold them now.
  [[nodiscard]] ProcessingOptions Options() const;

  // Shows a failure's message (UTF-8) in an error box titled "Karvolin".
  void ShowError(QWidget* Parent, const QString& Text);
  // Runs Command; a file failure (or any other exception) is shown as ShowError shows it and
  // the program carries on with the state as it stands.
  void Guarded(QWidget* Parent, const std::function<void()>& Command);

  // Ends the program; QCoreApplication::quit unless a test replaces it.
  std::function<void()> Terminate;
  // Whether the desktop has a notification area for the tray icon; asked once, when the drop
  // window is created. A test may stand in for one.
  std::function<bool()> TrayAvailable;
  // True once the program is ending: windows hidden on the way out run no commands.
  [[nodiscard]] bool Ending() const { return ending_; }
  void SetEnding() { ending_ = true; }

  SharedState State;
  platform::Dialogs& Dlg;
  FileSystemPort& Files;

  TMainForm* MainForm = nullptr;
  TFormRun* FormRun = nullptr;
  TFormSet* FormSet = nullptr;
  TFormAbout* FormAbout = nullptr;
  TFormADRun* FormADRun = nullptr;
  TFormProX* FormProX = nullptr;

 private:
  bool ending_ = false;
};

// The program's emblem, drawn rather than loaded, for the windows and the tray icon.
[[nodiscard]] QIcon AppIcon();

// The font the windows ask for: "宋体" at PixelSize; fontconfig (or the substitutions the
// program registers) picks an installed CJK face where 宋体 is missing.
[[nodiscard]] QFont SongFont(int PixelSize, bool FixedPitch = false);

// Registers the CJK faces that stand in for 宋体 on systems without it (Noto CJK).
void RegisterFontSubstitutes();

}  // namespace karvolin
