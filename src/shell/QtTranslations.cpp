#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace karvolin {

QString QtTranslationsPath() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtChinese(QTranslator& translator) {
  // The whole program speaks Chinese, so Qt's part does too, whatever the session's locale.
  if (!translator.load(QStringLiteral("qtbase_zh_CN"), QtTranslationsPath())) return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace karvolin
