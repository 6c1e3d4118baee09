/*
 * Turns the boxes of the two search dialogs into requests, runs them through one shared finder and
 * reports the outcome. Button signals enter through the lambdas of the constructor, and F3 enters
 * through FindNext, which repeats the request the finder kept. A plain search tries the onward
 * direction first, then starts again from the other end, and only then shows the message. The
 * dialog used last is remembered, because a repeated search takes its message owner and caption
 * from it.
 */
#include "shell/FindReplace.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>

#include "shell/FindReplaceDialogs.h"
#include "shell/platform/Dialogs.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {
namespace {

// How long the status bar says that a search went on from the other end.
constexpr int NoticeMs = 5000;

QString WrappedText(const SearchRequest& request) {
  return request.backward ? QStringLiteral("已从尾部开始查找") : QStringLiteral("已从头开始查找");
}

}  // namespace

// The dialogs are children of window, so Qt deletes them with it. This class is no QObject, so
// each dialog is the context of its own connections; the lambdas use this object, which must
// therefore live as long as a dialog can send a signal.
FindReplace::FindReplace(QWidget& window, platform::GbkEdit& editor, platform::Dialogs& dialogs)
    : findDialog(new FindDialog(&window)),
      replaceDialog(new ReplaceDialog(&window)),
      window_(window),
      editor_(editor),
      dialogs_(dialogs),
      finder_(editor) {
  QObject::connect(findDialog, &FindDialog::FindRequested, findDialog,
                   [this] { FindWithFindDialog(); });
  QObject::connect(replaceDialog, &ReplaceDialog::FindRequested, replaceDialog,
                   [this] { FindWithReplaceDialog(); });
  QObject::connect(replaceDialog, &ReplaceDialog::ReplaceRequested, replaceDialog,
                   [this] { ReplaceMatches(); });
}

void FindReplace::Seed(SearchDialog& dialog) {
  // A selection wins even over text in an open dialog. The last search text is put in only while
  // the dialog is hidden, so reopening by command leaves what the user has typed in an open one.
  if (editor_.SelectionLength() > 0) {
    dialog.SetFindText(platform::DisplayFromGbk(editor_.SelectedText()));
  } else if (!dialog.isVisible() && finder_.LastRequest()) {
    // What was searched for last, in either dialog, is what the user most likely goes on with.
    dialog.SetFindText(finder_.LastRequest()->findText);
  }
}

void FindReplace::ShowFind() {
  Seed(*findDialog);
  findDialog->ShowOrRaise();
}

void FindReplace::ShowReplace() {
  Seed(*replaceDialog);
  replaceDialog->ShowOrRaise();
}

bool FindReplace::Search(const SearchRequest& request, QWidget* owner, const QString& caption) {
  if (finder_.FindNext(request)) {
    WrapNotice(QString());
    return true;
  }
  // Reached only when nothing lies onward of the caret, so a match found here always deserves the
  // notice. The direct hit above clears the notice of an earlier search instead.
  if (finder_.FindFromEnd(request)) {
    WrapNotice(WrappedText(request));
    return true;
  }
  NotFound(owner, caption);
  return false;
}

void FindReplace::WrapNotice(const QString& text) {
  auto* window = qobject_cast<QMainWindow*>(&window_);
  // Only a QMainWindow has the status bar used here; with another kind of window the notice is
  // dropped.
  if (window == nullptr) return;
  if (text.isEmpty()) {
    window->statusBar()->clearMessage();
  } else {
    window->statusBar()->showMessage(text, NoticeMs);
  }
}

void FindReplace::NotFound(QWidget* owner, const QString& caption) {
  dialogs_.Message(owner, QMessageBox::Warning, caption, QStringLiteral("未发现匹配文本"),
                   QMessageBox::Ok);
}

// Leaves backward at the request's default, since this dialog has no direction buttons.
SearchRequest FindReplace::FindDialogRequest() const {
  SearchRequest request;
  request.findText = findDialog->FindTextValue();
  request.options.setFlag(platform::SearchOption::MatchCase, findDialog->matchCase->isChecked());
  request.options.setFlag(platform::SearchOption::WholeWord, findDialog->wholeWord->isChecked());
  return request;
}

SearchRequest FindReplace::ReplaceDialogRequest() const {
  SearchRequest request;
  request.findText = replaceDialog->FindTextValue();
  request.options.setFlag(platform::SearchOption::MatchCase, replaceDialog->matchCase->isChecked());
  request.options.setFlag(platform::SearchOption::WholeWord, replaceDialog->wholeWord->isChecked());
  request.backward = replaceDialog->directionUp->isChecked();
  return request;
}

void FindReplace::FindWithFindDialog() {
  // The focus stays in the dialog, so Enter there finds again and never types into the text.
  lastSearchDialog_ = findDialog;
  Search(FindDialogRequest(), findDialog, QStringLiteral("查找文字"));
}

void FindReplace::FindWithReplaceDialog() {
  // Set before the search, so that F3 afterwards uses this dialog's caption.
  lastSearchDialog_ = replaceDialog;
  Search(ReplaceDialogRequest(), replaceDialog, QStringLiteral("替换文字"));
}

void FindReplace::FindNext() {
  if (!finder_.LastRequest()) {
    ShowFind();
    return;
  }
  // A dialog that was closed since, or none at all, cannot carry the message, so the editor window
  // does.
  QWidget* owner =
      lastSearchDialog_ != nullptr && lastSearchDialog_->isVisible() ? lastSearchDialog_ : &window_;
  // Copied, so the search does not work on a reference to the finder's own stored request. The
  // boxes are not read again: F3 repeats the search as it was made.
  const SearchRequest request = *finder_.LastRequest();
  Search(
      request, owner,
      lastSearchDialog_ == replaceDialog ? QStringLiteral("替换文字") : QStringLiteral("查找文字"));
}

void FindReplace::ReplaceMatches() {
  const SearchRequest request = ReplaceDialogRequest();
  const QString with = replaceDialog->ReplaceTextValue();
  lastSearchDialog_ = replaceDialog;
  if (replaceDialog->LastAction() == ReplaceDialog::Action::Replace) {
    const EditorFinder::ReplaceOutcome outcome = finder_.Replace(request, with);
    if (outcome.foundNext) {
      // Replace already looks for the next match itself; only when it finds none does the search
      // go round from the other end.
      WrapNotice(QString());
    } else if (finder_.FindFromEnd(request)) {
      WrapNotice(WrappedText(request));
    } else {
      NotFound(replaceDialog, QStringLiteral("替换文字"));
    }
    return;
  }
  const int count = finder_.ReplaceAll(request, with);
  if (count == 0) {
    NotFound(replaceDialog, QStringLiteral("替换文字"));
    return;
  }
  dialogs_.Message(replaceDialog, QMessageBox::Information, QStringLiteral("替换文字"),
                   QStringLiteral("已替换 %1 处").arg(count), QMessageBox::Ok);
}

}  // namespace karvolin
