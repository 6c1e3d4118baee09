#include "shell/SettingsStore.h"

#include <QSettings>
#include <QStringList>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "processing/text/Charset.h"
#include "processing/text/OutputEncoding.h"
#include "shell/AdPhrases.h"
#include "shell/platform/GbkCodec.h"

namespace karvolin {
namespace {

// The keys name the options as the command line does, so the file reads like karvolin-cli's
// options.
struct FlagKey {
  const char* key;
  bool ProcessingFlags::*flag;
};
constexpr std::array FlagKeys = {
    FlagKey{"processing/delete-line-spaces", &ProcessingFlags::deleteLineSpaces},
    FlagKey{"processing/blank-line", &ProcessingFlags::blankLine},
    FlagKey{"processing/indent", &ProcessingFlags::indent},
    FlagKey{"processing/keep-title", &ProcessingFlags::keepTitle},
    FlagKey{"processing/delete-links", &ProcessingFlags::deleteLinks},
    FlagKey{"processing/smart-paragraphs", &ProcessingFlags::smartParagraphs},
    FlagKey{"processing/delete-useless", &ProcessingFlags::deleteUseless},
    FlagKey{"processing/delete-all-spaces", &ProcessingFlags::deleteAllSpaces},
};
// Not one of the eight flags, but stored beside them under karvolin-cli's --main-content.
constexpr const char* MainContentKey = "processing/main-content";
// Likewise under karvolin-cli's --repair-paragraphs, --delete-ad-lines and --chapters.
constexpr const char* RepairParagraphsKey = "processing/repair-paragraphs";
constexpr const char* DeleteAdLinesKey = "processing/delete-ad-lines";
constexpr const char* FindChaptersKey = "processing/find-chapters";
// The phrases of --ad-phrase, as the text the user typed (UTF-8 in the file, readable and
// editable there) rather than as their GBK bytes.
constexpr const char* AdPhrasesKey = "processing/ad-phrases";
// --convert and --quotes, by the names the command line takes ("t2s", "corner").
constexpr const char* ScriptConversionKey = "processing/script-conversion";
constexpr const char* QuotesKey = "processing/quotes";
// --output-format: a batch's results as texts or as e-books.
constexpr const char* OutputFormatKey = "processing/output-format";
// Kept as bytes: a folder's name is the system's, and need not be UTF-8.
constexpr const char* OutputFolderKey = "processing/output-folder";

constexpr std::array<std::pair<const char*, OutputMode>, 3> ModeNames = {{
    {"merge", OutputMode::Merge},
    {"batch", OutputMode::Batch},
    {"edit", OutputMode::Edit},
}};
constexpr std::array<std::pair<const char*, ResultForm>, 2> FormNames = {{
    {"text", ResultForm::Text},
    {"epub", ResultForm::Epub},
}};
constexpr std::array<std::pair<const char*, NamingRule>, 3> NamingNames = {{
    {"file", NamingRule::InputName},
    {"title", NamingRule::Title},
    {"line", NamingRule::FirstLine},
}};

template <typename Enum, std::size_t N>
Enum FromName(const QString& name, const std::array<std::pair<const char*, Enum>, N>& names,
              Enum fallback) {
  for (const auto& [text, value] : names) {
    if (name == QLatin1String(text)) return value;
  }
  return fallback;
}

template <typename Enum, std::size_t N>
QString ToName(Enum value, const std::array<std::pair<const char*, Enum>, N>& names) {
  for (const auto& [text, candidate] : names) {
    if (candidate == value) return QLatin1String(text);
  }
  return {};
}

// "true"/"false" as QSettings writes them; anything else keeps the default.
bool ReadBool(const QSettings& settings, const char* key, bool fallback) {
  const QString text = settings.value(QLatin1String(key)).toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return fallback;
}

QString GeometryKey(const QString& window) {
  return QStringLiteral("geometry/") + window;
}

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("karvolin"),
                                            QStringLiteral("karvolin"))) {}

SettingsStore::SettingsStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

ProcessingOptions SettingsStore::LoadOptions() const {
  ProcessingOptions options;
  options.mode = FromName(settings_->value(QStringLiteral("processing/mode")).toString(), ModeNames,
                          options.mode);
  // A file from before books were offered has no such key and keeps saving texts.
  options.resultForm = FromName(settings_->value(QLatin1String(OutputFormatKey)).toString(),
                                FormNames, options.resultForm);
  options.naming = FromName(settings_->value(QStringLiteral("processing/name-from")).toString(),
                            NamingNames, options.naming);
  for (const FlagKey& entry : FlagKeys) {
    options.flags.*entry.flag = ReadBool(*settings_, entry.key, options.flags.*entry.flag);
  }
  if (!SatisfiesLockRules(options.flags)) ApplyLockRules(options.flags);
  // A file from before the choice existed has no such key and keeps whole-page conversion.
  options.mainContent = ReadBool(*settings_, MainContentKey, options.mainContent);
  // Nor one for paragraph repair: such a file keeps smart paragraphs.
  options.repairParagraphs = ReadBool(*settings_, RepairParagraphsKey, options.repairParagraphs);
  // Nor for ad lines or chapter headings: such a file leaves the text as it was.
  options.deleteAdLines = ReadBool(*settings_, DeleteAdLinesKey, options.deleteAdLines);
  options.findChapters = ReadBool(*settings_, FindChaptersKey, options.findChapters);
  // A hand-edited file may hold blank phrases or one twice; they are dropped as typing them would
  // be.
  for (const QString& phrase : settings_->value(QLatin1String(AdPhrasesKey)).toStringList()) {
    AddAdPhrase(options.adPhrases, phrase);
  }
  // A missing key or a name the program does not know leaves the text's script and quotes alone.
  const std::string conversion =
      settings_->value(QLatin1String(ScriptConversionKey)).toString().toStdString();
  options.scriptConversion = ParseScriptConversion(conversion).value_or(options.scriptConversion);
  const std::string quotes = settings_->value(QLatin1String(QuotesKey)).toString().toStdString();
  options.quotes = ParseQuoteStyle(quotes).value_or(options.quotes);

  bool isNumber = false;
  const int minLength =
      settings_->value(QStringLiteral("smart-paragraphs/min-length")).toInt(&isNumber);
  if (isNumber && IsValidMinParagraphBytes(minLength)) options.minParagraphBytes = minLength;

  const std::string input =
      settings_->value(QStringLiteral("charset/input")).toString().toStdString();
  if (!input.empty()) {
    if (std::optional<InputCharsetChoice> choice = ParseInputCharset(input)) {
      options.inputCharset = *choice;
    }
  }
  const std::string output =
      settings_->value(QStringLiteral("charset/output")).toString().toStdString();
  if (std::optional<OutputCharset> charset = ParseOutputCharset(output)) {
    options.output.charset = *charset;
  }
  if (settings_->value(QStringLiteral("charset/line-ends")).toString() == QStringLiteral("lf")) {
    options.output.lineEnds = LineEnds::Lf;
  }
  return options;
}

void SettingsStore::SaveOptions(const ProcessingOptions& options) {
  settings_->setValue(QStringLiteral("processing/mode"), ToName(options.mode, ModeNames));
  settings_->setValue(QLatin1String(OutputFormatKey), ToName(options.resultForm, FormNames));
  settings_->setValue(QStringLiteral("processing/name-from"), ToName(options.naming, NamingNames));
  for (const FlagKey& entry : FlagKeys) {
    settings_->setValue(QLatin1String(entry.key), options.flags.*entry.flag);
  }
  settings_->setValue(QLatin1String(MainContentKey), options.mainContent);
  settings_->setValue(QLatin1String(RepairParagraphsKey), options.repairParagraphs);
  settings_->setValue(QLatin1String(DeleteAdLinesKey), options.deleteAdLines);
  settings_->setValue(QLatin1String(FindChaptersKey), options.findChapters);
  QStringList phrases;
  for (const std::string& phrase : options.adPhrases) {
    phrases << platform::DisplayFromGbk(phrase);
  }
  settings_->setValue(QLatin1String(AdPhrasesKey), phrases);
  settings_->setValue(QLatin1String(ScriptConversionKey),
                      QString::fromLatin1(ScriptConversionName(options.scriptConversion)));
  settings_->setValue(QLatin1String(QuotesKey),
                      QString::fromLatin1(QuoteStyleName(options.quotes)));
  settings_->setValue(QStringLiteral("smart-paragraphs/min-length"), options.minParagraphBytes);
  // An empty input charset means detection.
  settings_->setValue(QStringLiteral("charset/input"),
                      QString::fromStdString(options.inputCharset.name));
  settings_->setValue(QStringLiteral("charset/output"),
                      options.output.charset == OutputCharset::Utf8 ? QStringLiteral("utf-8")
                                                                    : QStringLiteral("gb18030"));
  settings_->setValue(QStringLiteral("charset/line-ends"), options.output.lineEnds == LineEnds::Lf
                                                               ? QStringLiteral("lf")
                                                               : QStringLiteral("crlf"));
}

QByteArray SettingsStore::LoadOutputFolder() const {
  return settings_->value(QLatin1String(OutputFolderKey)).toByteArray();
}

void SettingsStore::SaveOutputFolder(const QByteArray& folder) {
  settings_->setValue(QLatin1String(OutputFolderKey), folder);
}

std::optional<QFont> SettingsStore::LoadEditorFont() const {
  const QString description = settings_->value(QStringLiteral("editor/font")).toString();
  QFont font;
  if (description.isEmpty() || !font.fromString(description)) return std::nullopt;
  return font;
}

void SettingsStore::SaveEditorFont(const QFont& font) {
  settings_->setValue(QStringLiteral("editor/font"), font.toString());
}

QByteArray SettingsStore::LoadGeometry(const QString& window) const {
  return settings_->value(GeometryKey(window)).toByteArray();
}

void SettingsStore::SaveGeometry(const QString& window, const QByteArray& geometry) {
  settings_->setValue(GeometryKey(window), geometry);
}

bool SettingsStore::NoticeShown(const QString& notice) const {
  return settings_->value(QStringLiteral("notices/") + notice).toBool();
}

void SettingsStore::MarkNoticeShown(const QString& notice) {
  settings_->setValue(QStringLiteral("notices/") + notice, true);
  settings_->sync();
}

void SettingsStore::Reset() {
  settings_->clear();
  settings_->sync();
}

void SettingsStore::Sync() {
  settings_->sync();
}

QString SettingsStore::FilePath() const {
  return settings_->fileName();
}

}  // namespace karvolin
