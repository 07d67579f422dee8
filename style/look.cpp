/*
 * Builds the fonts for the board and the PDF, and makes text fit its box by shrinking the font
 * first and eliding only as a last resort. The named fonts differ only in family and point size.
 * fit_text measures on the given device, because the same point size spans different pixel widths
 * at different resolutions.
 */
#include "style/look.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {
QFont font_pt(const QString &family, int pt) {
    QFont f(family);
    f.setPointSize(pt);
    return f;
}
} // namespace

QFont board_position_font() {
    return font_pt(QStringLiteral("Arial Black"), 20);
}
QFont board_team_font() {
    return font_pt(QStringLiteral("Arial"), 24);
}
QFont board_value_font() {
    return font_pt(QStringLiteral("Arial"), 24);
}
QFont pdf_title_font() {
    return font_pt(QStringLiteral("Arial Black"), 18);
}
QFont pdf_header_font() {
    return font_pt(QStringLiteral("Arial Black"), 15);
}
QFont pdf_row_font() {
    return font_pt(QStringLiteral("Arial"), 12);
}

QFont scaled_font(const QFont &f, double scale) {
    if (scale == 1.0)
        return f;
    QFont out = f;
    out.setPointSizeF(f.pointSizeF() * scale);
    return out;
}

FittedText fit_text(const QFont &font, const QString &text, int width, double min_pt,
                    const QPaintDevice *device) {
    const auto advance = [&](const QFont &f) { return QFontMetricsF(f, device).horizontalAdvance(text); };
    const qreal full = advance(font);
    // An empty text has advance 0 and returns here, before the division below.
    if (full <= width || full <= 0)
        return {font, text};
    // Glyph widths do not shrink exactly in proportion (hinting rounds them): start from the
    // proportional size and step down until the text fits.
    QFont f = font;
    // A 24 pt text 300 wide in a box of 200 starts at 16 pt.
    double pt = std::max(min_pt, font.pointSizeF() * width / full);
    for (int tries = 0; tries < 20; ++tries) {
        f.setPointSizeF(pt);
        if (advance(f) <= width || pt <= min_pt)
            break;
        pt = std::max(min_pt, pt * 0.97);
    }
    // The twenty tries can run out above min_pt, so the width is measured again.
    if (advance(f) <= width)
        return {f, text};
    const QFontMetricsF fm(f, device);
    return {f, fm.elidedText(text, Qt::ElideRight, width)};
}
