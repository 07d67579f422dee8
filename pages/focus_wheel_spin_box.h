#pragma once

#include <QSpinBox>

/// A spin box that takes wheel steps only while it has the keyboard focus. Without the focus the
/// wheel passes to the parent, so a page that scrolls keeps scrolling when the pointer crosses a
/// counter, and a value changes only where the operator chose to change it (click or Tab first).
class FocusWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit FocusWheelSpinBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
