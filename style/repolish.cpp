/*
 * Unpolishes, then polishes, so the style evaluates the widget afresh.
 */
#include "style/repolish.h"

#include <QStyle>
#include <QWidget>

void repolish(QWidget *w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}
