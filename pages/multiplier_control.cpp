/*
 * Lays out a minus button, a number field and a plus button in a row, with the field holding the
 * one copy of the value. The buttons step the field, and value() and setValue() go straight to it,
 * so its range and rounding bind clicks and code alike.
 */
#include "pages/multiplier_control.h"

#include "pages/dot_to_decimal_filter.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

MultiplierControl::MultiplierControl(double value, QWidget *parent)
    : QWidget(parent) {
    spin = new QDoubleSpinBox(this);
    spin->setObjectName(QStringLiteral("multiplierSpin"));
    spin->setDecimals(2);
    spin->setSingleStep(0.25);
    spin->setRange(0.25, 1.75);
    spin->setValue(value);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setFixedWidth(80);
    spin->setAlignment(Qt::AlignCenter);
    // The spin box keeps its line edit to itself; it is its one QLineEdit child.
    auto *spin_edit = spin->findChild<QLineEdit *>();
    // The decimal point is read from the default locale once, here; a later change of locale does
    // not reach the filter.
    auto *dot = new DotToDecimalFilter(spin_edit, QLocale().decimalPoint(), this);
    spin_edit->installEventFilter(dot);
    spin->installEventFilter(dot);

    btn_minus = new QPushButton(QStringLiteral("-"), this);
    btn_minus->setObjectName(QStringLiteral("pmBtn"));
    btn_minus->setFixedSize(32, 32);
    // stepBy() stops at the ends of the range: from 0.25 a click on minus stays at 0.25, and from
    // 1.60 a click on plus gives 1.75.
    connect(btn_minus, &QPushButton::clicked, spin, [this] { spin->stepBy(-1); });

    btn_plus = new QPushButton(QStringLiteral("+"), this);
    btn_plus->setObjectName(QStringLiteral("pmBtn"));
    btn_plus->setFixedSize(32, 32);
    connect(btn_plus, &QPushButton::clicked, spin, [this] { spin->stepBy(1); });

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    lay->addWidget(btn_minus);
    lay->addWidget(spin);
    lay->addWidget(btn_plus);
}

double MultiplierControl::value() const {
    return spin->value();
}

void MultiplierControl::setValue(double value) {
    spin->setValue(value);
}

void MultiplierControl::set_accessible_names(const QString &spin_name, const QString &minus_name,
                                             const QString &plus_name) {
    spin->setAccessibleName(spin_name);
    btn_minus->setAccessibleName(minus_name);
    btn_plus->setAccessibleName(plus_name);
}
