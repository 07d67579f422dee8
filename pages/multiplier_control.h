#pragma once

#include <QtWidgets/QWidget>

class QDoubleSpinBox;
class QPushButton;

/// A criterion's weight: "-", a 0.25 to 1.75 spin box, "+".
class MultiplierControl : public QWidget {
    Q_OBJECT
public:
    explicit MultiplierControl(double value = 1.0, QWidget *parent = nullptr);

    double value() const;
    /// Kept within the spin box's range and rounded to its 2 decimals.
    void setValue(double value);

    QDoubleSpinBox *spin = nullptr;
    QPushButton *btn_minus = nullptr;
    QPushButton *btn_plus = nullptr;
};
