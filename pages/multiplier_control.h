#pragma once

#include <QtWidgets/QWidget>

class QDoubleSpinBox;
class QPushButton;

/// A criterion's weight: "-", a 0.25 to 1.75 spin box, "+". The spin box's object name is
/// `multiplierSpin`; the two buttons share `pmBtn` (the style sheet's) and show "-" and "+".
class MultiplierControl : public QWidget {
    Q_OBJECT
public:
    explicit MultiplierControl(double value = 1.0, QWidget *parent = nullptr);

    double value() const;
    /// Kept within the spin box's range and rounded to its 2 decimals.
    void setValue(double value);
    /// What a screen reader calls the spin box and the two buttons.
    void set_accessible_names(const QString &spin_name, const QString &minus_name, const QString &plus_name);

private:
    QDoubleSpinBox *spin = nullptr;
    QPushButton *btn_minus = nullptr;
    QPushButton *btn_plus = nullptr;
};
