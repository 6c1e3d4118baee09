// What the desktop program keeps between starts: the processing options, the settings
// window's choice, the editor font and the windows' places, in one file at the standard place
// ($XDG_CONFIG_HOME/karvolin/karvolin.conf). Missing or unusable entries read as the defaults,
// so a first start behaves as the program always did.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

#include <memory>
#include <optional>

#include "processing/run/ProcessingOptions.h"

class QSettings;

namespace karvolin {

class SettingsStore {
 public:
  // The user's settings file at the standard place.
  SettingsStore();
  // A settings file of its own, for tests.
  explicit SettingsStore(const QString& filePath);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Output mode, a batch's result form, naming rule, the eight flags, the main-content choice,
  // paragraph repair, ad-line deletion with the user's phrases, chapter headings, the
  // Traditional/Simplified conversion and quote style, the minimum paragraph length and the
  // charsets. Flags that break the lock rules (a hand-edited file) come back with the rules
  // applied; blank or repeated phrases are left out.
  [[nodiscard]] ProcessingOptions LoadOptions() const;
  void SaveOptions(const ProcessingOptions& options);

  // The folder a batch saves its results under, as the system names it (a name need not be
  // UTF-8); empty: beside each input.
  [[nodiscard]] QByteArray LoadOutputFolder() const;
  void SaveOutputFolder(const QByteArray& folder);

  // The font the user chose for the editor, or nothing when none was chosen.
  [[nodiscard]] std::optional<QFont> LoadEditorFont() const;
  void SaveEditorFont(const QFont& font);

  // A window's QWidget::saveGeometry(), by the window's objectName; empty when none is kept.
  [[nodiscard]] QByteArray LoadGeometry(const QString& window) const;
  void SaveGeometry(const QString& window, const QByteArray& geometry);

  // Whether the one-time notice named notice has been shown; marking it writes at once.
  [[nodiscard]] bool NoticeShown(const QString& notice) const;
  void MarkNoticeShown(const QString& notice);

  // Forgets everything: the next start (and the next Load) sees the defaults.
  void Reset();
  // Writes pending changes to the file.
  void Sync();
  [[nodiscard]] QString FilePath() const;

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace karvolin
