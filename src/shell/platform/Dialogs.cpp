/*
 * Each call builds a modal Qt dialog on the stack, blocks in it, and turns its outcome into plain
 * values. Cancelling comes back as an empty string, an empty list or no font, so callers need no
 * Qt result codes. Opening one file and opening several share a helper that differs by file mode
 * alone, while the folder and save dialogs are set up on their own. Message boxes pass through the
 * button naming before they are shown. Nothing is kept from one call to the next.
 */
#include "shell/platform/Dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>

namespace karvolin::platform {
namespace {

// The files chosen in an open dialog (one or several, as mode allows); none when cancelled.
QStringList ChooseFilesToOpen(QWidget* parent, const QStringList& filters,
                              QFileDialog::FileMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(mode);
  // The descriptions already name their patterns.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(filters);
  // front() needs a non-empty list, so a caller may pass no filters at all.
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace

QString QtDialogs::OpenFile(QWidget* parent, const QStringList& filters) {
  // ExistingFile lets the user pick one file, so the list holds one name, or none after a cancel.
  const QStringList chosen = ChooseFilesToOpen(parent, filters, QFileDialog::ExistingFile);
  return chosen.isEmpty() ? QString() : chosen.front();
}

QStringList QtDialogs::OpenFiles(QWidget* parent, const QStringList& filters) {
  return ChooseFilesToOpen(parent, filters, QFileDialog::ExistingFiles);
}

QString QtDialogs::OpenFolder(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("添加文件夹"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  // Qt heeds this option in Directory mode only, so it depends on the file mode set above.
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString QtDialogs::SaveFile(QWidget* parent, const QString& proposed, const QStringList& filters,
                            const QString& defaultSuffix) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile accepts a name that does not exist yet, which a first save needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  if (!filters.isEmpty()) dialog.selectNameFilter(filters.front());
  dialog.setDefaultSuffix(defaultSuffix);
  // The question about an existing file is the window's own, asked after the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposed.isEmpty()) dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* parent, const QFont& initial) {
  bool ok = false;
  // On a cancel getFont still returns a font (the initial one), so only ok tells a cancel from
  // choosing the same font again.
  const QFont font = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  return font;
}

QMessageBox::StandardButton QtDialogs::Message(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, caption, text, buttons, parent);
  // The buttons exist once the box is constructed, and exec() blocks, so the renaming has to stand
  // between the two.
  NameUnsavedTextButtons(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void NameUnsavedTextButtons(QMessageBox& box) {
  // The question about an unsaved text names its answers plainly, with keys of their own;
  // Qt's "Discard" does not.
  QAbstractButton* discard = box.button(QMessageBox::Discard);
  // Message sends every box through here; one with just Save and Cancel keeps Qt's own labels.
  if (discard == nullptr) return;
  // Only the label changes: the button keeps its standard value, so exec() still reports Discard.
  discard->setText(QStringLiteral("不保存(&N)"));
  if (QAbstractButton* save = box.button(QMessageBox::Save)) {
    save->setText(QStringLiteral("保存(&S)"));
  }
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) {
    cancel->setText(QStringLiteral("取消(&C)"));
  }
}

}  // namespace karvolin::platform
