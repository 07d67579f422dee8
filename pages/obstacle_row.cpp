#include "pages/obstacle_row.h"

#include "model/trial_store.h"
#include "pages/focus_wheel_spin_box.h"
#include "style/look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

namespace {
constexpr int BTN_W = 56;
constexpr int BTN_H = 28;
constexpr int PAIR_W = 120;

QPushButton *make_attempt_button(QWidget *parent, int row, int attempt, const QString &role) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("attemptBtn"));
    b->setFixedSize(BTN_W, BTN_H);
    b->setCheckable(true);
    b->setAutoExclusive(false);
    b->setProperty("role", role);
    b->setProperty("attempt", attempt);
    b->setProperty("row", row);
    // The buttons carry no text: screen readers get what the colour says.
    b->setAccessibleName(QCoreApplication::translate("ObstacleRow", "Ostacolo %1, tentativo %2, %3")
                             .arg(row + 1)
                             .arg(attempt)
                             .arg(role == u"pass" ? QCoreApplication::translate("ObstacleRow", "superato")
                                                  : QCoreApplication::translate("ObstacleRow", "fallito")));
    // The sheet tests only "role", set here before the button is first polished; checked and
    // disabled are states the sheet reads when it paints. So no look change below re-polishes
    // a button: re-polishing the 54 buttons cost more than the save of a team.
    return b;
}

QSpinBox *make_counter(QWidget *parent, const QString &accessible) {
    auto *s = new FocusWheelSpinBox(parent);
    s->setRange(0, 20);
    s->setValue(0);
    s->setFixedWidth(80);
    s->setAlignment(Qt::AlignCenter);
    s->setAccessibleName(accessible);
    return s;
}
} // namespace

ObstacleRow::ObstacleRow(int index, QWidget *parent) {
    const int n = index + 1;
    widget = new QWidget(parent);
    auto *lay = new QHBoxLayout(widget);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);

    index_lbl = new QLabel(QString::number(n), widget);
    set_plain_text_colour(index_lbl);
    index_lbl->setFixedWidth(32);
    index_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lay->addWidget(index_lbl);

    name = new QLineEdit(default_obstacle_name(n), widget);
    name->setObjectName(QStringLiteral("obstName"));
    name->setMaxLength(9);
    name->setFixedWidth(120);
    // As tall as the style sheet's minimum height and padding make it: a smaller fixed height
    // would cut the field's lower edge off.
    name->setMinimumHeight(34);
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    name->setAlignment(Qt::AlignCenter);
    name->setAccessibleName(tr("Nome ostacolo %1").arg(n));
    lay->addWidget(name);
    lay->addSpacing(2);

    for (int a = 1; a <= 3; ++a) {
        auto *holder = new QWidget(widget);
        holder->setFixedWidth(PAIR_W);
        holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *pl = new QHBoxLayout(holder);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(2);
        AttemptPair &p = buttons[static_cast<size_t>(a - 1)];
        p.fail = make_attempt_button(holder, index, a, QStringLiteral("fail"));
        p.pass = make_attempt_button(holder, index, a, QStringLiteral("pass"));
        pl->addWidget(p.fail);
        pl->addWidget(p.pass);
        lay->addWidget(holder);
    }
    lay->addSpacing(6);

    kd = make_counter(widget, tr("Abbattimenti ostacolo %1").arg(n));
    lay->addWidget(kd);
    lay->addSpacing(16);
    rv = make_counter(widget, tr("Retromarce ostacolo %1").arg(n));
    lay->addWidget(rv);

    auto *caption = new QLabel(tr("Punti:"), widget);
    set_plain_text_colour(caption);
    lay->addWidget(caption);
    pts_lbl = new QLabel(QStringLiteral("0"), widget);
    set_plain_text_colour(pts_lbl);
    pts_lbl->setFixedWidth(50);
    pts_lbl->setAlignment(Qt::AlignCenter);
    lay->addWidget(pts_lbl);
    lay->addStretch();
}

void ObstacleRow::apply_pair_look(int attempt) {
    const AttemptPair &p = pair(attempt);
    if (p.fail->isChecked()) {
        p.fail->setFixedWidth(2 * BTN_W);
        p.fail->setVisible(true);
        p.pass->setVisible(false);
        p.pass->setFixedWidth(0);
    } else if (p.pass->isChecked()) {
        p.fail->setVisible(false);
        p.fail->setFixedWidth(0);
        p.pass->setFixedWidth(2 * BTN_W);
        p.pass->setVisible(true);
    } else {
        p.fail->setFixedWidth(BTN_W);
        p.pass->setFixedWidth(BTN_W);
        p.fail->setVisible(true);
        p.pass->setVisible(true);
    }
}

void ObstacleRow::make_pair_ready(int attempt) {
    const AttemptPair &p = pair(attempt);
    p.fail->setEnabled(true);
    p.pass->setEnabled(true);
    p.fail->setChecked(false);
    p.pass->setChecked(false);
    apply_pair_look(attempt);
}

void ObstacleRow::set_pair_enabled(int attempt, bool enabled) {
    pair(attempt).fail->setEnabled(enabled);
    pair(attempt).pass->setEnabled(enabled);
}

void ObstacleRow::enable_pairs_up_to(int last) {
    for (int a = 1; a <= 3; ++a)
        set_pair_enabled(a, a <= last);
}

void ObstacleRow::show_unscored() {
    for (const AttemptPair &p : buttons) {
        for (QPushButton *b : {p.fail, p.pass}) {
            b->setChecked(false);
            b->setFixedWidth(BTN_W);
            b->setVisible(true);
        }
    }
}

void ObstacleRow::set_inputs_enabled(bool enabled) {
    for (int a = 1; a <= 3; ++a)
        set_pair_enabled(a, enabled);
    kd->setEnabled(enabled);
    rv->setEnabled(enabled);
}

void ObstacleRow::reset_state() {
    done = false;
    base = 0;
    chosen.reset();
    next = 1;
}
