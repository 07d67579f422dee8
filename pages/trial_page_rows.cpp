#include "pages/trial_page.h"

#include "model/trial_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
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

void TrialPage::_on_row_clicked(int i) {
    if (i < 0 || i >= n_obst || i >= static_cast<int>(rows.size()))
        return;
    // Rows open strictly in order: only the row after the leading run of done rows.
    int target = 0;
    while (target < static_cast<int>(rows.size()) && rows[static_cast<size_t>(target)].done)
        ++target;
    if (i != target)
        return;
    _activate_row(i);
    ObstacleRow &row = rows[static_cast<size_t>(i)];
    row.locked = false;
    row.next = 1;
    row.enable_pairs_up_to(1);
    row.kd->setEnabled(true);
    row.rv->setEnabled(true);
}

void TrialPage::_activate_row(int i) {
    if (!_active_row) {
        _active_row = i;
        return;
    }
    if (*_active_row == i)
        return;
    // The row left behind keeps its result on show but can no longer be changed.
    ObstacleRow &prev = rows[static_cast<size_t>(*_active_row)];
    prev.locked = true;
    prev.set_inputs_enabled(false);
    _active_row = i;
}

void TrialPage::_toggle_attempt(int i, int a, const QString &role) {
    _maybe_lock_trial_header();
    if (i < 0 || i >= static_cast<int>(rows.size()) || a < 1 || a > 3)
        return;
    ObstacleRow &row = rows[static_cast<size_t>(i)];
    const bool is_pass = role == QLatin1String("pass");
    QPushButton *btn = is_pass ? row.pair(a).pass : row.pair(a).fail;
    const bool now_checked = btn->isChecked();
    // The toolkit has already flipped the button; an ignored click flips it back so that the
    // button keeps showing the row's state.
    const auto ignore = [btn, now_checked] {
        const QSignalBlocker block(btn);
        btn->setChecked(!now_checked);
    };

    if (i >= n_obst) {
        ignore();
        return;
    }
    _activate_row(i);
    if (row.locked) {
        _on_row_clicked(i);
        if (row.locked) {
            ignore();
            return;
        }
    }
    const int n = row.next;
    const std::optional<int> c = row.chosen;
    if (!(a == n || (c && a == *c) || (!c && a < n))) {
        ignore();
        return;
    }

    if (is_pass && now_checked) {
        row.pair(a).fail->setChecked(false);
        row.chosen = a;
        row.done = true;
        row.base = (a == 1 ? p1 : a == 2 ? p2 : p3)->value();
        for (int k = 1; k <= 3; ++k)
            row.set_pair_enabled(k, k == a);
        row.next = a + 1;
        _recompute_row_points(i);
        if (on_row_update)
            on_row_update(i, a, _row_final_points(i));
    } else if (is_pass) {
        row.chosen.reset();
        row.done = false;
        row.base = 0;
        _set_attempt_ready(i, a);
        row.enable_pairs_up_to(n);
        _recompute_row_points(i);
        // The pass may already be stored: the row is stored again as not concluded, so the file
        // no longer ranks (or completes the team with) a pass the page no longer shows.
        if (on_row_update)
            on_row_update(i, 0, 0);
    } else if (now_checked && a < 3) {
        row.pair(a).pass->setChecked(false);
        row.base = 0;
        row.next = std::max(n, a + 1);
        _recompute_row_points(i);
        row.enable_pairs_up_to(row.next);
    } else if (now_checked) {
        row.pair(3).pass->setChecked(false);
        row.base = 0;
        row.done = true;
        row.next = 4;
        row.locked = true;
        _recompute_row_points(i);
        if (on_row_update)
            on_row_update(i, 0, 0);
        row.enable_pairs_up_to(4);
    } else {
        _set_attempt_ready(i, a);
        row.enable_pairs_up_to(row.next);
        _recompute_row_points(i);
    }
    for (int k = 1; k <= 3; ++k)
        _update_attempt_visual(i, k);
}

void TrialPage::_update_attempt_visual(int i, int a) {
    rows[static_cast<size_t>(i)].apply_pair_look(a);
}

void TrialPage::_set_attempt_ready(int i, int a) {
    rows[static_cast<size_t>(i)].make_pair_ready(a);
}

void TrialPage::_reset_row_visual(ObstacleRow &row) {
    row.show_unscored();
    row.reset_state();
}

int TrialPage::_row_final_points(int i) const {
    const ObstacleRow &row = rows[static_cast<size_t>(i)];
    return row.base - (row.kd->value() * kd_penalty->value() + row.rv->value() * rv_penalty->value());
}

QString TrialPage::_points_total(int count) const {
    QVector<qint64> points;
    const int n = std::clamp(count, 0, static_cast<int>(rows.size()));
    for (int k = 0; k < n; ++k)
        points << rows[static_cast<size_t>(k)].pts_lbl->text().toLongLong(); // an empty label counts 0
    return trial_points_total_text(points);
}

void TrialPage::_show_total(const QString &total) {
    total_label->setText(tr("Totale trial: %1").arg(total));
    total_big->setText(total);
}

void TrialPage::_recompute_row_points(int i) {
    if (i < 0 || i >= static_cast<int>(rows.size()))
        return;
    rows[static_cast<size_t>(i)].pts_lbl->setText(QString::number(_row_final_points(i)));
    _show_total(_points_total(n_obst));
    _update_ok_team_enabled();
    finish_trial_btn->setEnabled(true);
}

void TrialPage::_on_counter_changed(int i) {
    _recompute_row_points(i);
    // Judges call knock-downs and reverses after the car has left the obstacle: a concluded row
    // is stored again with its new points, as its conclusion stored it. A row failed out, or left
    // with no pass, keeps 0.
    const ObstacleRow &row = rows[static_cast<size_t>(i)];
    if (!row.is_concluded() || !on_row_update)
        return;
    if (row.chosen)
        on_row_update(i, *row.chosen, _row_final_points(i));
    else
        on_row_update(i, 0, 0);
}

void TrialPage::init_rows_from_team(const QVector<int> &states, const QVector<qint64> &points) {
    _active_row.reset();
    std::optional<size_t> open;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int idx = static_cast<int>(k);
        const int s = idx < states.size() ? states[idx] : 0;
        const qint64 p = idx < points.size() ? points[idx] : 0;
        ObstacleRow &row = rows[k];
        row.pts_lbl->setText(QString::number(p));
        _reset_row_visual(row);
        if (!open && s == 0 && p == 0)
            open = k;
    }
    for (size_t k = 0; k < rows.size(); ++k) {
        ObstacleRow &row = rows[k];
        row.next = 1;
        row.locked = k != open;
        row.set_inputs_enabled(false);
    }
    if (!open) {
        total_label->setText(tr("Totale trial: %1").arg(_points_total(9)));
        return;
    }
    ObstacleRow &first = rows[*open];
    first.enable_pairs_up_to(1);
    first.kd->setEnabled(true);
    first.rv->setEnabled(true);

    for (size_t k = 0; k < rows.size(); ++k) {
        ObstacleRow &row = rows[k];
        const QString &sheet = static_cast<int>(k) >= n_obst ? GREY : NO_SHEET;
        if (static_cast<int>(k) >= n_obst) {
            row.name->setEnabled(false);
            row.show_unscored();
            row.set_inputs_enabled(false);
            row.pts_lbl->setText(QStringLiteral("0"));
        } else {
            row.name->setEnabled(true);
        }
        set_sheet_if_changed(row.name, sheet);
        set_sheet_if_changed(row.pts_lbl, sheet);
    }
    total_label->setText(tr("Totale trial: %1").arg(_points_total(n_obst)));
}

bool TrialPage::_is_all_rows_concluded() const {
    const int n = std::clamp(n_obst, 0, static_cast<int>(rows.size()));
    return std::all_of(rows.begin(), rows.begin() + n, [](const ObstacleRow &r) { return r.is_concluded(); });
}
