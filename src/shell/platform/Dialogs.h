// The seam between the windows and the modal dialogs they ask (open, save, font, message
// box), so that tests can answer them without blocking.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

namespace karvolin::platform {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen file, or an empty string when the user cancels. Filters are Qt name filters
  // ("描述 (*.txt *.htm)"), the first one selected.
  [[nodiscard]] virtual QString OpenFile(QWidget* parent, const QStringList& filters) = 0;
  // The chosen files (several may be selected), or none when the user cancels.
  [[nodiscard]] virtual QStringList OpenFiles(QWidget* parent, const QStringList& filters) = 0;
  // The chosen folder, or an empty string when the user cancels.
  [[nodiscard]] virtual QString OpenFolder(QWidget* parent) = 0;
  // The chosen file name, or an empty string when the user cancels. Proposed is the name
  // offered at first; DefaultSuffix ("txt") is added to a name typed without one.
  [[nodiscard]] virtual QString SaveFile(QWidget* parent, const QString& proposed,
                                         const QStringList& filters,
                                         const QString& defaultSuffix) = 0;
  // The chosen font, or nothing when the user cancels.
  [[nodiscard]] virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
  // A message box; returns the button pressed.
  virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon,
                                              const QString& caption, const QString& text,
                                              QMessageBox::StandardButtons buttons) = 0;
};

// Names the buttons of a box that asks about an unsaved text (保存, 不保存, 取消), each with
// its access key; a box without a Discard button stays as it is.
void NameUnsavedTextButtons(QMessageBox& box);

// The real dialogs of Qt.
class QtDialogs final : public Dialogs {
 public:
  [[nodiscard]] QString OpenFile(QWidget* parent, const QStringList& filters) override;
  [[nodiscard]] QStringList OpenFiles(QWidget* parent, const QStringList& filters) override;
  [[nodiscard]] QString OpenFolder(QWidget* parent) override;
  [[nodiscard]] QString SaveFile(QWidget* parent, const QString& proposed,
                                 const QStringList& filters, const QString& defaultSuffix) override;
  [[nodiscard]] std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override;
  QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icon,
                                      const QString& caption, const QString& text,
                                      QMessageBox::StandardButtons buttons) override;
};

}  // namespace karvolin::platform
