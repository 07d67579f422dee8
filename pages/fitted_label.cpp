/*
 * Measures a label's text at its scaled font and paints it at whatever size fits the width. The
 * size hints and paintEvent all start from _full_font, so the layout reserves room for the same
 * size that painting tries first. With the scale at 1, hint and painting fall back to QLabel where
 * they can.
 */
#include "pages/fitted_label.h"

#include "style/look.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

FittedLabel::FittedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent) {}

void FittedLabel::set_type_scale(double scale) {
    if (scale == type_scale)
        return;
    type_scale = scale;
    // The hints depend on the scale, so the layout has to ask again; update() alone would repaint
    // in the old box.
    updateGeometry();
    update();
}

QFont FittedLabel::_full_font() const {
    return scaled_font(font(), type_scale);
}

QSize FittedLabel::sizeHint() const {
    if (type_scale == 1.0)
        return QLabel::sizeHint();
    const QFontMetrics fm(_full_font());
    const QMargins m = contentsMargins();
    return {fm.horizontalAdvance(text()) + m.left() + m.right() + 2 * margin(),
            fm.height() + m.top() + m.bottom() + 2 * margin()};
}

// Narrow enough for the text at the smallest readable size: the layout may give less only when
// the window itself is too small, and then the text is elided, not cut.
QSize FittedLabel::minimumSizeHint() const {
    QFont smallest = font();
    smallest.setPointSizeF(MIN_READABLE_PT);
    const QMargins m = contentsMargins();
    const int w = QFontMetrics(smallest).horizontalAdvance(text()) + m.left() + m.right() + 2 * margin();
    // If the label's font is already smaller than the readable minimum, the preferred width is the
    // lesser one, so the minimum never exceeds it.
    return {std::min(w, sizeHint().width()), sizeHint().height()};
}

void FittedLabel::paintEvent(QPaintEvent *event) {
    const QRect box = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const FittedText fitted = fit_text(_full_font(), text(), box.width(), MIN_READABLE_PT, this);
    if (type_scale == 1.0 && fitted.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(fitted.font);
    QStyleOption opt;
    opt.initFrom(this);
    // visualAlignment mirrors left and right in right-to-left layouts.
    style()->drawItemText(&p, box, int(QStyle::visualAlignment(layoutDirection(), alignment())), opt.palette,
                          isEnabled(), fitted.text, foregroundRole());
}
