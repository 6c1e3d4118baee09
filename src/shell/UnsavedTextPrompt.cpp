/*
 * Puts the save question to the user and turns the button pressed into an UnsavedAnswer.
 */
#include "shell/UnsavedTextPrompt.h"

#include "shell/platform/Dialogs.h"

namespace karvolin {

UnsavedAnswer AskAboutUnsavedText(platform::Dialogs& dialogs, QWidget* parent) {
  const QMessageBox::StandardButton answer =
      dialogs.Message(parent, QMessageBox::Question, QStringLiteral("Karvolin"),
                      QStringLiteral("当前文本尚未保存，是否保存？"),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  switch (answer) {
    case QMessageBox::Save:
      return UnsavedAnswer::Save;
    case QMessageBox::Discard:
      return UnsavedAnswer::Discard;
    // Whatever is neither Save nor Discard counts as Cancel, so an unexpected answer never
    // discards the text.
    default:
      return UnsavedAnswer::Cancel;
  }
}

}  // namespace karvolin
