/*
 * Scores the obstacle rows: opens them in order, turns attempt clicks and counters into points and
 * totals, and reports results through on_row_update. A click goes through _toggle_attempt() to the
 * row, which accepts or refuses it; an accepted one refreshes the points and totals before it is
 * reported. Counter changes join at the same refresh. init_rows_from_team() prepares the rows for
 * a team and clears _active_row, which tells the other methods which row to leave when scoring
 * moves on.
 */
#include "pages/trial_page.h"

#include "model/trial_setup.h"
#include "model/trial_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

namespace {
const QString GREY = QStringLiteral("color:#777;");
const QString NO_SHEET;

// Setting a widget's sheet re-polishes it even when the sheet is the one it has, and a team is
// entered far more often than the number of obstacles changes.
void set_sheet_if_changed(QWidget *w, const QString &sheet) {
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}
} // namespace

// With rows 0 and 1 done only row 2 reacts; presses on rows 1 and 3 do nothing. When all rows are
// done the target lies past the last one and no press matches.
void TrialPage::_on_row_clicked(int i) {
    if (i < 0 || i >= n_obst || i >= static_cast<int>(rows.size()))
        return;
    // Rows open strictly in order: only the row after the leading run of done rows.
    int target = 0;
    while (target < static_cast<int>(rows.size()) && rows[static_cast<size_t>(target)].attempts().done())
        ++target;
    if (i != target)
        return;
    _activate_row(i);
    rows[static_cast<size_t>(i)].open();
}

// Keeps at most one row active. It only records the new row and leaves the old; opening is up to
// the caller.
void TrialPage::_activate_row(int i) {
    if (!_active_row) {
        _active_row = i;
        return;
    }
    if (*_active_row == i)
        return;
    // The row left behind keeps its result on show but can no longer be changed.
    rows[static_cast<size_t>(*_active_row)].leave();
    _active_row = i;
}

void TrialPage::_toggle_attempt(int i, int a, const QString &role) {
    // Comes before the checks, so even a click that is then refused locks the header.
    _maybe_lock_trial_header();
    if (i < 0 || i >= static_cast<int>(rows.size()) || a < 1 || a > 3)
        return;
    ObstacleRow &row = rows[static_cast<size_t>(i)];
    // Any role other than "pass" counts as a fail.
    const AttemptMark mark = role == QLatin1String("pass") ? AttemptMark::pass : AttemptMark::fail;
    if (i >= n_obst) {
        row.refuse_click(a, mark);
        return;
    }
    _activate_row(i);
    // A locked row opens only if it is next in order; otherwise it stays as it is, and click()
    // below decides what becomes of the click.
    if (row.attempts().locked())
        _on_row_clicked(i);
    // The attempt's value is read at the moment of the click: attempt 2 takes what p2 holds now.
    const AttemptOutcome outcome = row.click(a, mark, (a == 1 ? p1 : a == 2 ? p2 : p3)->value());
    if (!outcome.accepted)
        return;
    _recompute_row_points(i);
    // A report of 0 is sent with 0 points whatever the counters say; a positive one carries the
    // points after penalties.
    if (outcome.report && on_row_update)
        on_row_update(i, *outcome.report, *outcome.report > 0 ? _row_final_points(i) : 0);
}

void TrialPage::_update_attempt_visual(int i, int a) {
    rows[static_cast<size_t>(i)].apply_pair_look(a);
}

void TrialPage::_set_attempt_ready(int i, int a) {
    rows[static_cast<size_t>(i)].make_pair_ready(a);
}

void TrialPage::_reset_row_visual(ObstacleRow &row) {
    row.reset();
}

TrialPenalties TrialPage::_penalties() const {
    return TrialPenalties{kd_penalty->value(), rv_penalty->value()};
}

int TrialPage::_row_final_points(int i) const {
    const ObstacleRow &row = rows[static_cast<size_t>(i)];
    return obstacle_row_points(row.attempts().base(), row.kd->value(), row.rv->value(), _penalties());
}

QString TrialPage::_points_total(int count) const {
    QVector<qint64> points;
    // Keeps the loop inside the rows: a count of 12 sums nine rows, and -1 sums none.
    const int n = std::clamp(count, 0, static_cast<int>(rows.size()));
    for (int k = 0; k < n; ++k)
        points << rows[static_cast<size_t>(k)].points();
    return trial_points_total_text(points);
}

void TrialPage::_show_total(const QString &total) {
    total_label->setText(tr("Totale trial: %1").arg(total));
    total_big->setText(total);
}

void TrialPage::_recompute_row_points(int i) {
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return;
    // The row shows its new points first, because the total below adds up what the rows show.
    rows[static_cast<size_t>(i)].show_points(_row_final_points(i));
    _show_total(_points_total(n_obst));
    _update_ok_team_enabled();
    finish_trial_btn->setEnabled(true);
}

void TrialPage::_on_counter_changed(int i) {
    _recompute_row_points(i);
    // Judges call knock-downs and reverses after the car has left the obstacle: a concluded row
    // is stored again with its new points, as its conclusion stored it. A row failed out, or left
    // with no pass, keeps 0.
    const ObstacleAttempts &state = rows[static_cast<size_t>(i)].attempts();
    // A row still being scored is only shown with its new points; _toggle_attempt() reports it
    // once the row has a result to report.
    if (!state.is_concluded() || !on_row_update)
        return;
    if (state.chosen())
        on_row_update(i, *state.chosen(), _row_final_points(i));
    else
        on_row_update(i, 0, 0);
}

void TrialPage::init_rows_from_team(const QVector<int> &states, const QVector<qint64> &points) {
    _active_row.reset();
    std::optional<size_t> open;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int idx = static_cast<int>(k);
        // Lists shorter than the rows count as 0 from there on. With states {1, 0} and points {50,
        // 0}, row 0 is passed over and row 1 is the one opened.
        const int s = idx < states.size() ? states[idx] : 0;
        const qint64 p = idx < points.size() ? points[idx] : 0;
        ObstacleRow &row = rows[k];
        row.show_points(p);
        row.reset();
        row.close();
        // The loop does not stop at the first match, since the rows after it still have to be
        // reset and closed.
        if (!open && s == 0 && p == 0)
            open = k;
    }
    if (!open) {
        total_label->setText(tr("Totale trial: %1").arg(_points_total(MAX_OBSTACLES)));
        return;
    }
    rows[*open].open();

    // Runs after open(), so if the row just opened lies beyond the obstacles in use, its inputs go
    // off again here. With 7 in use, indexes 7 and 8 are greyed and show 0.
    for (size_t k = 0; k < rows.size(); ++k) {
        ObstacleRow &row = rows[k];
        const QString &sheet = static_cast<int>(k) >= n_obst ? GREY : NO_SHEET;
        if (static_cast<int>(k) >= n_obst) {
            row.name->setEnabled(false);
            row.disable_inputs();
            row.show_points(0);
        } else {
            row.name->setEnabled(true);
        }
        set_sheet_if_changed(row.name, sheet);
        set_sheet_if_changed(row.pts_lbl, sheet);
    }
    total_label->setText(tr("Totale trial: %1").arg(_points_total(n_obst)));
}

bool TrialPage::_is_all_rows_concluded() const {
    // The clamp keeps begin() + n within the vector. With n at 0 the answer would be true, as
    // all_of is for an empty range.
    const int n = std::clamp(n_obst, 0, static_cast<int>(rows.size()));
    return std::all_of(rows.begin(), rows.begin() + n,
                       [](const ObstacleRow &r) { return r.attempts().is_concluded(); });
}
