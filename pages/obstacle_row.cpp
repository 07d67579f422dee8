/*
 * Builds the widgets of one obstacle and redraws them from the attempt state in m_attempts. A
 * state change goes to m_attempts first, and show_state() then sets buttons and counters from it.
 * A click is the odd case: Qt has already flipped the button when it arrives, so a refused one is
 * set back from the same state. The name and the two counter values live in their widgets, and the
 * points are handed in through show_points().
 */
#include "pages/obstacle_row.h"

#include "model/trial_store.h"
#include "pages/focus_wheel_spin_box.h"
#include "style/plain_text_colour.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

namespace {
constexpr int BTN_W = 56;
constexpr int BTN_H = 28;
// Two buttons of 56 with the 2 px gap take 114, one button at double width takes 112: both fit in
// 120, so the columns stay aligned whichever look a pair has.
constexpr int PAIR_W = 120;

QPushButton *make_attempt_button(QWidget *parent, int row, int attempt, const QString &role) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("attemptBtn"));
    b->setFixedSize(BTN_W, BTN_H);
    b->setCheckable(true);
    // In an exclusive pair Qt would not let setChecked(false) clear the checked button, which
    // show_state() and make_pair_ready() rely on.
    b->setAutoExclusive(false);
    b->setProperty("role", role);
    b->setProperty("attempt", attempt);
    // The property counts rows from 0, the spoken name from 1: row 0 is read out as obstacle 1.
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

// The row is no QWidget itself: its widgets hang under widget, which belongs to parent. Destroying
// the row deletes none of them, and its pointers hold only as long as parent keeps them alive.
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
        // Attempts count from 1, the array from 0, as in pair().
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
    // Fail is tested first, so it would win if both were checked.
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
        // Either width may still be 112 or 0 from the last look, so both are set again.
        p.fail->setFixedWidth(BTN_W);
        p.pass->setFixedWidth(BTN_W);
        p.fail->setVisible(true);
        p.pass->setVisible(true);
    }
}

// Changes the buttons alone: m_attempts keeps its marks, and the next show_state() puts them back.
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

void ObstacleRow::show_state() {
    for (int a = 1; a <= 3; ++a) {
        const AttemptPair &p = pair(a);
        // A mark of none unchecks both buttons. setChecked() sends toggled but not clicked, so a
        // redraw is not taken for a new click.
        p.fail->setChecked(m_attempts.mark(a) == AttemptMark::fail);
        p.pass->setChecked(m_attempts.mark(a) == AttemptMark::pass);
        set_pair_enabled(a, m_attempts.pair_enabled(a));
        // The look is read from the checked states, so it comes after they are set.
        apply_pair_look(a);
    }
    kd->setEnabled(m_attempts.counters_enabled());
    rv->setEnabled(m_attempts.counters_enabled());
}

void ObstacleRow::open() {
    m_attempts.open();
    show_state();
}

void ObstacleRow::leave() {
    m_attempts.leave();
    show_state();
}

void ObstacleRow::close() {
    m_attempts.close();
    show_state();
}

void ObstacleRow::disable_inputs() {
    m_attempts.disable_inputs();
    show_state();
}

void ObstacleRow::reset() {
    m_attempts.reset();
    show_state();
}

AttemptOutcome ObstacleRow::click(int attempt, AttemptMark role, int pass_points) {
    // The state judges the click before a widget is touched; if it accepts, the whole row is
    // redrawn, otherwise just the clicked button is put back.
    const AttemptOutcome out = m_attempts.click(attempt, role, pass_points);
    if (out.accepted)
        show_state();
    else
        refuse_click(attempt, role);
    return out;
}

void ObstacleRow::refuse_click(int attempt, AttemptMark role) {
    // pair() does not check its index, so an attempt outside 1 to 3 has to stop here; none stands
    // for neither button.
    if (attempt < 1 || attempt > 3 || role == AttemptMark::none)
        return;
    QPushButton *b = role == AttemptMark::pass ? pair(attempt).pass : pair(attempt).fail;
    const QSignalBlocker block(b);
    // Say pass is clicked on attempt 2, whose mark is none: Qt has checked the button, the
    // comparison gives false, and it is unchecked again. The widths need no update, as the checked
    // states are back to those the look was made from.
    b->setChecked(m_attempts.mark(attempt) == role);
}

void ObstacleRow::show_points(qint64 points) {
    // Kept as a number too, so that points() need not parse the label.
    m_points = points;
    pts_lbl->setText(QString::number(points));
}
