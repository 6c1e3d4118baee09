#include "shell/SystemPaths.h"

#include <QDir>
#include <QFile>

#include <cstddef>
#include <string_view>

#include "processing/text/FileNames.h"

namespace karvolin {

QByteArray SystemPathOfUrl(const QUrl& url) {
  QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A host other than this one's is kept as toLocalFile keeps it: //host/path.
  const QString host = url.host();
  if (!host.isEmpty() && host != QLatin1String("localhost")) {
    path.prepend(QByteArray("//") + host.toUtf8());
  }
  return path;
}

QByteArray SystemPathOf(const QString& path) {
  return QFile::encodeName(path);
}

std::string ProgramPath(const QByteArray& systemPath) {
  return PathFromSystem(
      std::string_view(systemPath.constData(), static_cast<std::size_t>(systemPath.size())));
}

QString ShownSystemPath(const QByteArray& systemPath) {
  return QFile::decodeName(systemPath);
}

QByteArray AbsoluteSystemPath(const QByteArray& path, const QByteArray& workingDir) {
  // Latin-1 maps each byte to one character and back, so QDir's path rules work on the bytes.
  const QString absolute =
      QDir(QString::fromLatin1(workingDir)).absoluteFilePath(QString::fromLatin1(path));
  return QDir::cleanPath(absolute).toLatin1();
}

}  // namespace karvolin
