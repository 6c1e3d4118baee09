// The editor's find and replace commands: the two dialogs, the searches their buttons start,
// F3's repeat of the last one, and the message when nothing matches. EditorFinder searches and
// edits; this class turns the dialogs' boxes into requests and answers the user.
#pragma once

#include "shell/EditorFinder.h"

class QString;
class QWidget;

namespace karvolin {

namespace platform {
class Dialogs;
class GbkEdit;
}  // namespace platform
class FindDialog;
class ReplaceDialog;
class SearchDialog;

class FindReplace {
 public:
  // window: the editor window, which owns the dialogs and carries the message before either
  // dialog has been used.
  FindReplace(QWidget& window, platform::GbkEdit& editor, platform::Dialogs& dialogs);

  // Open the dialog, seeded with the selection when there is one.
  void ShowFind();
  void ShowReplace();
  // F3 and "搜索下一个": the last search again; before any, the find dialog opens.
  void FindNext();

  FindDialog* findDialog;
  ReplaceDialog* replaceDialog;

 private:
  // Find Next of the find dialog and of the replace dialog: each with its own text and boxes.
  void FindWithFindDialog();
  void FindWithReplaceDialog();
  // Replace or Replace All, as the replace dialog's button says.
  void ReplaceMatches();
  // FindNext, or around the end with a notice when nothing is found before it; the message
  // over owner only when the text holds no match at all.
  bool Search(const SearchRequest& request, QWidget* owner, const QString& caption);
  // The search went on from the other end: the status bar says so (an empty text clears it).
  void WrapNotice(const QString& text);
  void NotFound(QWidget* owner, const QString& caption);
  // Opening a dialog: the selection, or else the last search text, becomes its text to find.
  void Seed(SearchDialog& dialog);
  [[nodiscard]] SearchRequest FindDialogRequest() const;
  [[nodiscard]] SearchRequest ReplaceDialogRequest() const;

  QWidget& window_;
  platform::GbkEdit& editor_;
  platform::Dialogs& dialogs_;
  EditorFinder finder_;
  QWidget* lastSearchDialog_ = nullptr;
};

}  // namespace karvolin
