#include "pages/dot_to_decimal_filter.h"

#include <QKeyEvent>
#include <QLineEdit>

DotToDecimalFilter::DotToDecimalFilter(QLineEdit *line_edit, const QString &decimal_char, QObject *parent)
    : QObject(parent)
    , le(line_edit)
    , dec(decimal_char) {}

bool DotToDecimalFilter::eventFilter(QObject *obj, QEvent *event) {
    // A spin box keeps the keyboard focus for its line edit and hands the keys on past the line
    // edit's filters, so the dot is also caught on the widget the line edit sends its focus to.
    // Only key presses are looked at: a spin box being destroyed still sends events here after
    // its line edit is gone.
    if (event->type() != QEvent::KeyPress || !le || (obj != le && obj != le->focusProxy()))
        return false;
    if (static_cast<QKeyEvent *>(event)->text() != QLatin1String("."))
        return false;
    // Inserted at the cursor; a selection is deliberately not replaced.
    const int p = le->cursorPosition();
    const QString t = le->text();
    le->setText(t.left(p) + dec + t.mid(p));
    le->setCursorPosition(p + 1);
    return true;
}
