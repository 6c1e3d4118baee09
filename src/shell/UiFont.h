// The windows' font: the desktop's own UI font, with a Simplified-Chinese sans behind it for the
// Han characters the UI face lacks; and sizes derived from it rather than fixed pixels.
#pragma once

#include <QFont>
#include <QSize>

class QWidget;

namespace karvolin {

// The desktop's general UI font (family and size as the desktop sets them), falling back to a
// Simplified-Chinese sans for the captions' Han characters.
[[nodiscard]] QFont DesktopUiFont();

// The size of a block of text in widget's font: columns Han characters wide (the widest
// characters of our captions) and lines lines high.
[[nodiscard]] QSize TextBlockSize(const QWidget& widget, qreal columns, qreal lines);

}  // namespace karvolin
