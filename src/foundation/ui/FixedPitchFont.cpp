/*
 * Measures whether a font really draws at one pitch, and swaps in the system's fixed font when the
 * requested family does not.
 */
#include "foundation/ui/FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QString>

namespace korvi {

bool DrawsAtFixedPitch(const QFont& font) {
    const QFontMetricsF metrics(font);
    const QString sample = QStringLiteral("iWM-. 0l");
    const qreal pitch = metrics.horizontalAdvance(sample.front());
    for (const QChar c : sample)
        if (metrics.horizontalAdvance(c) != pitch) return false;
    // Glyphs that all measure zero would pass the loop, so a zero pitch is refused here.
    return pitch > 0;
}

QFont FixedPitchFont(const QString& family, double points) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    if (DrawsAtFixedPitch(font)) return font;
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fallback.setPointSizeF(points);
    return fallback;
}

}  // namespace korvi
