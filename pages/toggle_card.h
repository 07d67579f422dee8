#pragma once

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QPushButton;

/// One criterion on the CRITERIA page: a big checkable button with the criterion's title and,
/// depending on the kind, its weight ("mult") or the event's average speed ("regularity").
/// The button's object name is `toggleBtn` (the card's own is `card`), the average speed's
/// `speedSpin`; the weight is a MultiplierControl.
class ToggleCard : public QWidget {
    Q_OBJECT
public:
    ToggleCard(const QString &title, const QString &kind, QWidget *parent = nullptr);

    /// The weight or speed shown by the control; 0.0 for a card without one.
    double control_value() const;
    /// Sets the weight or speed; the control keeps it within its range. Ignored without a control.
    void set_control_value(double value);

    /// The largest bold type size (12 at least) at which text fits a button of w by h.
    int largest_fitting_size(const QString &text, int w, int h) const;

    /// The criterion is chosen: the button is checked.
    bool is_on() const;
    /// Checks or unchecks the button; toggled follows a change.
    void set_on(bool on);

signals:
    /// The button was checked or unchecked, by a click or by set_on.
    void toggled(bool on);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fit_button_font();

    QPushButton *button = nullptr;
    /// A MultiplierControl ("mult"), a QDoubleSpinBox ("regularity") or null.
    QWidget *control = nullptr;
    QString kind;
};
