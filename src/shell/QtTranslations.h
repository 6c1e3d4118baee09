// Qt's own texts in Chinese: the file, font and message dialogs and the standard buttons come
// from Qt, which speaks English unless its translation is loaded.
#pragma once

#include <QString>

class QTranslator;

namespace karvolin {

// The folder of Qt's translation files (qt6-translations-l10n puts them there).
[[nodiscard]] QString QtTranslationsPath();

// Loads qtbase_zh_CN into translator and installs it on the application. False, and nothing
// installed, where the file is missing: Qt's dialogs then stay in English.
bool InstallQtChinese(QTranslator& translator);

}  // namespace karvolin
