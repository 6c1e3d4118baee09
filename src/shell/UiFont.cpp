/*
 * Picks a font that covers Han characters and turns text measures into pixel sizes.
 */
#include "shell/UiFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <QWidget>

#include <cmath>

namespace karvolin {

QFont DesktopUiFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Without these, fontconfig may take a Japanese or Traditional face for the Han characters.
  QStringList families{font.family(), QStringLiteral("Noto Sans CJK SC"),
                       QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                       QStringLiteral("Droid Sans Fallback")};
  // The desktop's font may itself be one of the fallbacks; it keeps its first place.
  families.removeDuplicates();
  font.setFamilies(families);
  return font;
}

// Both sides round up so the last character is not cut: 10.5 columns of 13.5 pixels make 141.75,
// so 142.
QSize TextBlockSize(const QWidget& widget, qreal columns, qreal lines) {
  const QFontMetricsF metrics(widget.font());
  const qreal han = metrics.horizontalAdvance(QChar(0x6587));  // 文
  return {static_cast<int>(std::ceil(columns * han)),
          static_cast<int>(std::ceil(lines * metrics.lineSpacing()))};
}

}  // namespace karvolin
