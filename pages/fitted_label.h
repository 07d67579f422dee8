#pragma once

#include <QLabel>

/// A one-line label that never cuts its text: in a box too narrow for it the text is drawn in a
/// smaller size of the label's font (never below MIN_READABLE_PT), and only at that size is it
/// elided with "…". Where the text fits it is drawn exactly as a plain label draws it.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(const QString &text, QWidget *parent = nullptr);

    /// The label's font (from the style sheet) times scale; 1 by default.
    void set_type_scale(double scale);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont _full_font() const;
    double type_scale = 1.0;
};
