#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QLineEdit;

/// Turns a typed "." in a fractional field into the locale's decimal separator, so the
/// operator can use the keypad's dot whatever the system language. Install it on the line edit
/// and, for a spin box's line edit, on the spin box too: the spin box receives the keys.
class DotToDecimalFilter : public QObject {
    Q_OBJECT
public:
    DotToDecimalFilter(QLineEdit *le, const QString &decimal_char, QObject *parent = nullptr);

    bool eventFilter(QObject *obj, QEvent *event) override;

    /// Guarded: the spin box it also watches outlives its line edit while it is destroyed.
    QPointer<QLineEdit> le;
    QString dec;
};
