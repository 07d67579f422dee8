#include "pages/toggle_card.h"

#include "pages/dot_to_decimal_filter.h"
#include "pages/multiplier_control.h"

#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ToggleCard::ToggleCard(const QString &title, const QString &kind_, QWidget *parent)
    : QWidget(parent)
    , kind(kind_) {
    setObjectName(QStringLiteral("card"));

    button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("toggleBtn"));
    button->setCheckable(true);
    button->setMinimumSize(160, 150); // five cards side by side on a 1024-pixel screen
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(tr("Criterio %1").arg(title));

    if (kind == QLatin1String("mult")) {
        auto *mult = new MultiplierControl(1.0, this);
        mult->set_accessible_names(tr("Moltiplicatore %1").arg(title),
                                   tr("Diminuisci moltiplicatore %1").arg(title),
                                   tr("Aumenta moltiplicatore %1").arg(title));
        control = mult;
    } else if (kind == QLatin1String("regularity")) {
        auto *speed = new QDoubleSpinBox(this);
        speed->setObjectName(QStringLiteral("speedSpin"));
        speed->setSuffix(tr(" km/h"));
        speed->setDecimals(2);
        speed->setRange(0.0, 30.0);
        speed->setSingleStep(0.25);
        speed->setButtonSymbols(QAbstractSpinBox::NoButtons);
        speed->setValue(0.0);
        // The spin box keeps its line edit to itself; it is its one QLineEdit child.
        auto *speed_edit = speed->findChild<QLineEdit *>();
        auto *dot = new DotToDecimalFilter(speed_edit, QLocale().decimalPoint(), this);
        speed_edit->installEventFilter(dot);
        speed->installEventFilter(dot);
        speed->setFixedWidth(120);
        speed->setAccessibleName(tr("Velocità media"));
        control = speed;
    }

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    lay->setSpacing(6);
    lay->addWidget(button, 0, Qt::AlignHCenter);
    if (control)
        lay->addWidget(control, 0, Qt::AlignHCenter);

    connect(button, &QPushButton::toggled, this, &ToggleCard::toggled);
    QTimer::singleShot(0, this, &ToggleCard::_fit_button_font);
}

bool ToggleCard::is_on() const {
    return button->isChecked();
}

void ToggleCard::set_on(bool on) {
    button->setChecked(on);
}

double ToggleCard::control_value() const {
    if (auto *mult = qobject_cast<MultiplierControl *>(control))
        return mult->value();
    if (auto *speed = qobject_cast<QDoubleSpinBox *>(control))
        return speed->value();
    return 0.0;
}

void ToggleCard::set_control_value(double value) {
    if (auto *mult = qobject_cast<MultiplierControl *>(control))
        mult->setValue(value);
    else if (auto *speed = qobject_cast<QDoubleSpinBox *>(control))
        speed->setValue(value);
}

void ToggleCard::_fit_button_font() {
    const QString text = button->text();
    if (text.isEmpty())
        return;
    // The room is what the card can give the button, less the padding and border that the style
    // sheet puts around its text. Measured on the button's current width instead, the title
    // would widen the button, be fitted again to the wider button and end up cut.
    const int widest = std::max(button->minimumWidth(), width() - 16); // the card's margins
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = text;
    opt.rect = QRect(0, 0, widest, button->height());
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    const int w = std::max(10, std::min(widest - 24, inside.width()));
    const int h = std::max(10, std::min(button->height() - 24, inside.height()));
    // Each size tried loads a font engine, and the cards are fitted again on every resize and
    // at start-up: the size found for a title, font and room is kept for all cards.
    // The search sets weight and size itself, so the key holds the font with those fixed.
    static QHash<QString, int> fitted;
    QFont family = button->font();
    family.setBold(true);
    family.setPointSize(12);
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(family.key(), text).arg(w).arg(h);
    auto found = fitted.constFind(key);
    if (found == fitted.constEnd())
        found = fitted.insert(key, largest_fitting_size(text, w, h));
    const int best = *found;
    // The application sheet gives every push button its font, and a sheet's font outranks
    // setFont(); only the button's own sheet can carry the fitted size.
    const QString sheet = QStringLiteral("font: bold %1pt;").arg(best);
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

int ToggleCard::largest_fitting_size(const QString &text, int w, int h) const {
    const int lo = 12;
    const int hi = std::max(22, static_cast<int>(h * 0.45));
    QFont f = button->font();
    f.setBold(true);
    const auto fits = [&f, &text, w, h](int size) {
        f.setPointSize(size);
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(text) <= w && fm.height() <= h;
    };
    // Each size measured loads a font engine, which is what the fitting costs. The smallest
    // size, scaled, guesses the answer (the same engine for every card); the exact metrics then
    // walk from the guess to the largest size that fits, usually one or two sizes.
    f.setPointSize(lo);
    const QFontMetricsF guide(f);
    const qreal advance = guide.horizontalAdvance(text);
    const qreal scale = std::min(advance > 0 ? w / advance : qreal(hi), h / guide.height());
    int size = std::clamp(static_cast<int>(lo * scale), lo, hi);
    if (fits(size)) {
        while (size < hi && fits(size + 1))
            ++size;
        return size;
    }
    while (size > lo) {
        --size;
        if (fits(size))
            return size;
    }
    return lo;
}

void ToggleCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _fit_button_font();
}
