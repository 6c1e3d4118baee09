#include "Shell.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <exception>

#include "TFormADRun.h"
#include "TFormAbout.h"
#include "TFormProX.h"
#include "TFormRun.h"
#include "TFormSet.h"
#include "TMainForm.h"

namespace karvolin {

Shell::Shell(platform::Dialogs& Dialogs, FileSystemPort& FileSystem)
    : Terminate([] { QCoreApplication::quit(); }),
      TrayAvailable([] { return QSystemTrayIcon::isSystemTrayAvailable(); }),
      Dlg(Dialogs),
      Files(FileSystem) {
  RegisterFontSubstitutes();
}

Shell::~Shell() {
  // Windows hidden while the program ends run no commands on windows already gone.
  ending_ = true;
  delete FormProX;
  delete FormADRun;
  delete FormAbout;
  delete FormSet;
  delete FormRun;
  delete MainForm;
}

void Shell::CreateForms() {
  MainForm = new TMainForm(*this);
  FormRun = new TFormRun(*this);
  FormSet = new TFormSet(*this);
  FormAbout = new TFormAbout(*this);
  FormADRun = new TFormADRun(*this);
  FormProX = new TFormProX(*this);
}

ProcessingOptions Shell::Options() const {
  ProcessingOptions options;
  options.Mode = FormADRun->Mode();
  options.Naming = FormADRun->Naming();
  options.Flags = FormADRun->Flags();
  options.MinParagraphBytes = FormSet->MinParagraphBytes();
  return options;
}

void Shell::ShowError(QWidget* Parent, const QString& Text) {
  Dlg.Message(Parent, QMessageBox::Critical, QString::fromUtf16(AppTitle), Text, QMessageBox::Ok);
}

void Shell::Guarded(QWidget* Parent, const std::function<void()>& Command) {
  try {
    Command();
  } catch (const FileError& error) {
    ShowError(Parent, QString::fromStdString(error.Message()));
  } catch (const std::exception& error) {
    ShowError(Parent, QString::fromLocal8Bit(error.what()));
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

QFont SongFont(int PixelSize, bool FixedPitch) {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(PixelSize);
  font.setFixedPitch(FixedPitch);
  if (FixedPitch) font.setStyleHint(QFont::TypeWriter);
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
