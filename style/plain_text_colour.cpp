/*
 * Sets a widget's text colour through its palette, leaving the Disabled group as it was.
 */
#include "style/plain_text_colour.h"

#include "style/look.h"

#include <QPalette>
#include <QWidget>

void set_plain_text_colour(QWidget *w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, PLAIN_TEXT_COLOR);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, PLAIN_TEXT_COLOR);
    w->setPalette(pal);
}
