#include "shell/Shell.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <exception>

#include "shell/AboutDialog.h"
#include "shell/CustomProcessingDialog.h"
#include "shell/DetailsWindow.h"
#include "shell/DropWindow.h"
#include "shell/EditorWindow.h"
#include "shell/SettingsDialog.h"

namespace karvolin {

Shell::Shell(platform::Dialogs& dialogSeam, FileSystemPort& fileSystem)
    : terminate([] { QCoreApplication::quit(); }),
      trayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      dialogs(dialogSeam),
      files(fileSystem) {
  RegisterFontSubstitutes();
}

Shell::~Shell() {
  // Windows hidden while the program ends run no commands on windows already gone.
  ending_ = true;
  delete detailsWindow;
  delete customProcessingDialog;
  delete aboutDialog;
  delete settingsDialog;
  delete editorWindow;
  delete dropWindow;
}

void Shell::CreateWindows() {
  dropWindow = new DropWindow(*this);
  editorWindow = new EditorWindow(*this);
  settingsDialog = new SettingsDialog(*this);
  aboutDialog = new AboutDialog(*this);
  customProcessingDialog = new CustomProcessingDialog(*this);
  detailsWindow = new DetailsWindow(*this);
}

ProcessingOptions Shell::Options() const {
  ProcessingOptions options;
  options.mode = customProcessingDialog->Mode();
  options.naming = customProcessingDialog->Naming();
  options.flags = customProcessingDialog->Flags();
  options.minParagraphBytes = settingsDialog->MinParagraphBytes();
  return options;
}

void Shell::ShowError(QWidget* parent, const QString& text) {
  dialogs.Message(parent, QMessageBox::Critical, QString::fromUtf16(AppTitle), text,
                  QMessageBox::Ok);
}

void Shell::Guarded(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
  } catch (const FileError& error) {
    ShowError(parent, QString::fromStdString(error.Message()));
  } catch (const std::exception& error) {
    ShowError(parent, QString::fromLocal8Bit(error.what()));
  }
}

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A sheet of paper with a folded corner and the character 文.
    QPainterPath sheet;
    sheet.moveTo(s * 0.16, s * 0.06);
    sheet.lineTo(s * 0.64, s * 0.06);
    sheet.lineTo(s * 0.86, s * 0.28);
    sheet.lineTo(s * 0.86, s * 0.94);
    sheet.lineTo(s * 0.16, s * 0.94);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x2B, 0x4C, 0x7E), s / 24.0));
    painter.setBrush(QColor(0xFD, 0xFB, 0xF2));
    painter.drawPath(sheet);
    QFont font = SongFont(static_cast<int>(s * 0.5));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0xB0, 0x24, 0x1C));
    painter.drawText(QRectF(s * 0.16, s * 0.2, s * 0.7, s * 0.74), Qt::AlignCenter,
                     QStringLiteral("文"));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QFont SongFont(int pixelSize, bool fixedPitch) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(pixelSize);
  font.setFixedPitch(fixedPitch);
  if (fixedPitch) font.setStyleHint(QFont::TypeWriter);
  return font;
}

void RegisterFontSubstitutes() {
  // 宋体 is a Song (Ming) face; Noto Serif CJK SC is its nearest relative among the fonts of
  // a Debian machine (fonts-noto-cjk). Where 宋体 or SimSun is installed it is used itself.
  const QStringList substitutes = {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                   QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("WenQuanYi Zen Hei")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), substitutes);
}

}  // namespace karvolin
