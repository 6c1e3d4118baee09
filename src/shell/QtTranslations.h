// Qt's own texts in Chinese: the file, font and message dialogs and the standard buttons come
// from Qt, which speaks English unless its translation is loaded.
#pragma once

#include <QString>

class QTranslator;

namespace karvolin {

// The folder of Qt's translation files (qt6-translations-l10n puts them there).
[[nodiscard]] QString QtTranslationsPath();

// The folder of the copy of Qt's Chinese translation that `cmake --install` puts beside the
// program (share/karvolin/translations), for systems without qt6-translations-l10n.
[[nodiscard]] QString OwnTranslationsPath();

// Loads qtbase_zh_CN (the system's, else the program's own copy) into translator and installs
// it on the application. False, and nothing installed, where both are missing: Qt's dialogs then
// stay in English.
bool InstallQtChinese(QTranslator& translator);

}  // namespace karvolin
