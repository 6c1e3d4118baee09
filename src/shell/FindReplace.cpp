#include "shell/FindReplace.h"

#include <QCheckBox>
#include <QRadioButton>

#include "shell/FindReplaceDialogs.h"
#include "shell/platform/Dialogs.h"
#include "shell/platform/GbkCodec.h"
#include "shell/platform/GbkEdit.h"

namespace karvolin {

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

void FindReplace::ShowFind() {
  if (editor_.SelectionLength() > 0)
    findDialog->SetFindText(platform::DisplayFromGbk(editor_.SelectedText()));
  findDialog->ShowOrRaise();
}

void FindReplace::ShowReplace() {
  if (editor_.SelectionLength() > 0) {
    replaceDialog->SetFindText(platform::DisplayFromGbk(editor_.SelectedText()));
  }
  replaceDialog->ShowOrRaise();
}

void FindReplace::NotFound(QWidget* owner, const QString& caption) {
  dialogs_.Message(owner, QMessageBox::Warning, caption, QStringLiteral("未发现匹配文本"),
                   QMessageBox::Ok);
}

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
  if (!finder_.FindNext(FindDialogRequest())) NotFound(findDialog, QStringLiteral("查找文字"));
}

void FindReplace::FindWithReplaceDialog() {
  lastSearchDialog_ = replaceDialog;
  if (!finder_.FindNext(ReplaceDialogRequest())) {
    NotFound(replaceDialog, QStringLiteral("替换文字"));
  }
}

void FindReplace::FindNext() {
  const std::optional<bool> found = finder_.FindAgain();
  if (!found) {
    ShowFind();
    return;
  }
  if (!*found) {
    QWidget* owner = lastSearchDialog_ != nullptr && lastSearchDialog_->isVisible()
                         ? lastSearchDialog_
                         : &window_;
    NotFound(owner, lastSearchDialog_ == replaceDialog ? QStringLiteral("替换文字")
                                                       : QStringLiteral("查找文字"));
  }
}

void FindReplace::ReplaceMatches() {
  const SearchRequest request = ReplaceDialogRequest();
  const QString with = replaceDialog->ReplaceTextValue();
  lastSearchDialog_ = replaceDialog;
  if (replaceDialog->LastAction() == ReplaceDialog::Action::Replace) {
    const EditorFinder::ReplaceOutcome outcome = finder_.Replace(request, with);
    if (!outcome.foundNext) NotFound(replaceDialog, QStringLiteral("替换文字"));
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
