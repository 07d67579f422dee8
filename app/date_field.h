#pragma once

#include <QtWidgets/QLineEdit>

/// The header's date field ("99/99/99"): a click or the focus puts the cursor at the first
/// position not typed yet, so that typing the six digits always fills the date from its start.
class DateField : public QLineEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

    /// Index of the first position not typed yet; -1 when the date is complete.
    int first_empty_position() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _to_first_empty();
};
