#include "pages/trial_page.h"

#include "model/event_db.h"
#include "model/number_conv.h"
#include "model/trial_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

bool TrialPage::_completed(const QString &team) const {
    return is_team_completed && is_team_completed(team);
}

void TrialPage::_team_changed() {
    const QString t = team_in_box();
    if (t.isEmpty() || _completed(t))
        return;
    if (on_team_change)
        on_team_change(t, false);
}

bool TrialPage::_team_confirmed(const QString &t) {
    // The question takes the focus from the box, which reports its editing finished once more.
    if (_asking_team)
        return false;
    if (t.isEmpty() || !confirm_team || (_current_team && *_current_team == t))
        return true;
    _asking_team = true;
    const bool yes = confirm_team(t);
    _asking_team = false;
    if (!yes) {
        team_big->clear();
        team_names->clear();
        team_notice->setText(tr("TEAM %1 non inserito").arg(t));
    }
    return yes;
}

void TrialPage::_on_team_entered() {
    const QString t = team_in_box();
    if (t.isEmpty())
        return;
    if (_completed(t)) {
        _teams->set_look(_ensure_item(t), TeamListModel::Look::done);
        scanned_list->clearSelection();
        team_big->clear();
        team_names->clear();
        _current_team.reset();
        _reset_scoring();
        // The box empties where the operator just typed: say why, without taking the keyboard.
        team_notice->setText(tr("TEAM %1 già completato").arg(t));
        return;
    }
    team_notice->clear();
    if (_current_team && *_current_team != t)
        _teams->set_look(_ensure_item(*_current_team), TeamListModel::Look::done);
    const int row = _ensure_item(t);
    scanned_list->setCurrentIndex(_teams->index(row));
    _teams->set_look(row, TeamListModel::Look::scoring);
    _current_team = t;
    _lock_header_once();
    _update_ok_team_enabled();
    finish_trial_btn->setEnabled(false);
}

void TrialPage::_on_ok_team_clicked() {
    const QString t = team_in_box();
    if (t.isEmpty() || !_is_all_rows_concluded())
        return;
    // The main window stores "completed" and saves; whatever happens there, the page moves on.
    if (on_team_completed)
        on_team_completed(t);
    _teams->set_look(_ensure_item(t), TeamListModel::Look::done);
    _current_team.reset();
    scanned_list->clearSelection();
    team_big->clear();
    team_names->clear();
    _reset_scoring();
    _update_ok_team_enabled();
    finish_trial_btn->setEnabled(true);
}

void TrialPage::end_team() {
    // The box first: whatever the reset below changes then belongs to no team.
    team_big->clear();
    team_names->clear();
    _current_team.reset();
    scanned_list->clearSelection();
    team_notice->clear();
    _reset_scoring();
    _update_ok_team_enabled();
}

void TrialPage::forget_team(const QString &key) {
    if (_current_team && team_key(*_current_team) == key)
        end_team();
    // Only the team's rows go; the others keep their places and colours.
    _teams->remove_if([&key](const QString &text) { return team_key(text) == key; });
}

void TrialPage::_reset_scoring() {
    for (ObstacleRow &row : rows) {
        _reset_row_visual(row);
        row.close();
        row.kd->setValue(0);
        row.rv->setValue(0);
        // The page belongs to no team now: the last team's row points must not stay in view.
        row.show_points(0);
    }
    total_label->setText(tr("Totale trial: %1").arg(0));
    total_big->setText(tr("points"));
}

void TrialPage::_update_ok_team_enabled() {
    ok_team_btn->setEnabled(_current_team && !_current_team->isEmpty() && _is_all_rows_concluded());
}

void TrialPage::_on_finish_clicked() {
    _teams->set_looks([](const QString &) { return TeamListModel::Look::done; });
    // A selected item would show the highlight instead of its green.
    scanned_list->clearSelection();
    _current_team.reset();
}

void TrialPage::load_team_points(const QVector<qint64> &points) {
    const qsizetype n = std::min(static_cast<qsizetype>(rows.size()), points.size());
    for (qsizetype k = 0; k < n; ++k)
        rows[static_cast<size_t>(k)].show_points(points[k]);
    _show_total(trial_points_total_text(points.first(n)));
}

QModelIndex TrialPage::index_of(const QString &team) const {
    const int row = _teams->row_of(team);
    return row < 0 ? QModelIndex() : _teams->index(row);
}

int TrialPage::_ensure_item(const QString &team) {
    const int row = _teams->row_of(team);
    return row >= 0 ? row : _teams->append(team);
}

TeamListModel::Look TrialPage::_look_from_state(const QString &team) const {
    if (_completed(team))
        return TeamListModel::Look::done;
    if (_current_team && *_current_team == team)
        return TeamListModel::Look::scoring;
    return TeamListModel::Look::plain;
}

void TrialPage::_resort_list_numeric() {
    // Colours are rebuilt from the event's state, not carried over.
    _teams->sort_by_number([this](const QString &t) { return _look_from_state(t); });
}

void TrialPage::set_scanned_teams(const QStringList &teams) {
    _teams->set_teams(teams);
}

void TrialPage::show_completed_teams(const QStringList &teams) {
    _teams->set_teams(sorted_by_team_number(teams), TeamListModel::Look::done);
}

void TrialPage::mark_completed(const QStringList &teams) {
    if (teams.isEmpty())
        return;
    // The re-sort gives every item its colour from the event's state.
    for (const QString &t : teams)
        _ensure_item(t);
    _resort_list_numeric();
}

void TrialPage::set_team_queries(TeamQuery is_completed, TeamCompletedCallback on_completed,
                                 std::function<bool()> confirm, TeamQuery confirm_entry) {
    is_team_completed = std::move(is_completed);
    on_team_completed = std::move(on_completed);
    confirm_finish = std::move(confirm);
    confirm_team = std::move(confirm_entry);
}

QString TrialPage::team_in_box() const {
    return trim_white_space(team_big->text()).toString();
}

void TrialPage::forget_team_result(const QString &key) {
    if (_current_team && team_key(*_current_team) == key)
        end_team();
    // Only the team's rows take their colour afresh; the others are as they were.
    for (int row = 0; row < _teams->rowCount(); ++row) {
        const QString text = _teams->text_at(row);
        if (team_key(text) == key)
            _teams->set_look(row, _look_from_state(text));
    }
}

void TrialPage::set_obstacle_count(int n) {
    n_obst = n;
}
