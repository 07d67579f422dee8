#include "app/date_field.h"

DateField::DateField(QWidget *parent)
    : QLineEdit(parent) {}

int DateField::first_empty_position() const {
    // The mask shows an untyped digit as a blank; the slashes are fixed.
    const QString shown = displayText();
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i) == QLatin1Char(' '))
            return i;
    }
    return -1;
}

void DateField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    _to_first_empty();
}

// The base class puts the cursor where the click fell, in the middle of the mask; a complete date
// keeps that, so one digit can be corrected in place.
void DateField::mousePressEvent(QMouseEvent *event) {
    QLineEdit::mousePressEvent(event);
    _to_first_empty();
}

void DateField::_to_first_empty() {
    if (isReadOnly())
        return;
    const int at = first_empty_position();
    if (at >= 0)
        setCursorPosition(at);
}
