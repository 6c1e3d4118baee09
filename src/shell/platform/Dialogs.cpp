#include "Dialogs.h"

#include <QFileDialog>
#include <QFontDialog>

namespace karvolin::platform {

QString QtDialogs::OpenFile(QWidget* Parent, const QStringList& Filters) {
  QFileDialog dialog(Parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // The descriptions already name their patterns.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(Filters);
  if (!Filters.isEmpty()) dialog.selectNameFilter(Filters.front());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

QString QtDialogs::SaveFile(QWidget* Parent, const QString& Proposed, const QStringList& Filters,
                            const QString& DefaultSuffix) {
  QFileDialog dialog(Parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(Filters);
  if (!Filters.isEmpty()) dialog.selectNameFilter(Filters.front());
  dialog.setDefaultSuffix(DefaultSuffix);
  // The question about an existing file is the window's own, asked after the dialog.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!Proposed.isEmpty()) dialog.selectFile(Proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* Parent, const QFont& Initial) {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, Initial, Parent);
  if (!ok) return std::nullopt;
  return font;
}

QMessageBox::StandardButton QtDialogs::Message(QWidget* Parent, QMessageBox::Icon Icon,
                                               const QString& Caption, const QString& Text,
                                               QMessageBox::StandardButtons Buttons) {
  QMessageBox box(Icon, Caption, Text, Buttons, Parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace karvolin::platform
