#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace karvolin {

QString QtTranslationsPath() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString OwnTranslationsPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/karvolin/translations");
}

bool InstallQtChinese(QTranslator& translator) {
  // The whole program speaks Chinese, so Qt's part does too, whatever the session's locale; where
  // the system lacks Qt's translation, the copy installed with the program is read.
  const QString name = QStringLiteral("qtbase_zh_CN");
  if (!translator.load(name, QtTranslationsPath()) &&
      !translator.load(name, OwnTranslationsPath())) {
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace karvolin
