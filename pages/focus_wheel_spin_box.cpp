#include "pages/focus_wheel_spin_box.h"

#include <QWheelEvent>

FocusWheelSpinBox::FocusWheelSpinBox(QWidget *parent)
    : QSpinBox(parent) {
    // The default wheel focus would hand the focus to the box under a passing wheel first.
    setFocusPolicy(Qt::StrongFocus);
}

void FocusWheelSpinBox::wheelEvent(QWheelEvent *event) {
    if (!hasFocus()) {
        event->ignore(); // on to the parent: the scroll area scrolls
        return;
    }
    QSpinBox::wheelEvent(event);
}
