#include "pages/trial_page.h"

#include "model/event_db.h"
#include "model/number_conv.h"
#include "model/trial_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

namespace {
bool is_all_digits(const QString &s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Digit texts by value without converting (no overflow on long texts): drop leading zeros, then
// the longer number is the larger, and equal lengths compare digit by digit.
int compare_numeric(const QString &a, const QString &b) {
    const auto significant = [](const QString &s) {
        qsizetype k = 0;
        while (k < s.size() - 1 && s[k] == u'0')
            ++k;
        return QStringView(s).mid(k);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

// Team numbers first, by value; any other text after them, by character codes.
bool team_text_less(const QString &a, const QString &b) {
    const bool da = is_all_digits(a);
    const bool db = is_all_digits(b);
    if (da != db)
        return da;
    if (da)
        return compare_numeric(a, b) < 0;
    return a < b;
}
} // namespace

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
        _mark_item(_ensure_item(t), ItemLook::Green);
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
        _mark_item(_ensure_item(*_current_team), ItemLook::Green);
    QListWidgetItem *item = _ensure_item(t);
    scanned_list->setCurrentItem(item);
    _mark_item(item, ItemLook::Yellow);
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
    _mark_item(_ensure_item(t), ItemLook::Green);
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
    QStringList kept;
    for (int k = 0; k < scanned_list->count(); ++k) {
        const QString text = scanned_list->item(k)->text();
        if (team_key(text) != key)
            kept << text;
    }
    if (kept.size() == scanned_list->count())
        return;
    _clear_items();
    for (const QString &t : kept)
        _add_item(t);
    _resort_list_numeric(); // colours from the event's state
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
    for (int k = 0; k < scanned_list->count(); ++k)
        _mark_item(scanned_list->item(k), ItemLook::Green);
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

QListWidgetItem *TrialPage::_find_item(const QString &team) const {
    return _items_by_team.value(team, nullptr);
}

QListWidgetItem *TrialPage::_add_item(const QString &team, std::optional<ItemLook> look) {
    // The item is dressed before it joins the list: a change to an item in the list makes the
    // view lay out every item again first, once per item added.
    auto *item = new QListWidgetItem(team);
    item->setTextAlignment(Qt::AlignCenter);
    if (look)
        _mark_item(item, *look);
    scanned_list->addItem(item);
    // A repeated text keeps pointing at its first item, the one a search of the list would find.
    if (!_items_by_team.contains(team))
        _items_by_team.insert(team, item);
    return item;
}

QListWidgetItem *TrialPage::_ensure_item(const QString &team) {
    if (QListWidgetItem *found = _find_item(team))
        return found;
    return _add_item(team);
}

void TrialPage::_clear_items() {
    _items_by_team.clear();
    scanned_list->clear();
}

void TrialPage::_mark_item(QListWidgetItem *item, ItemLook look) {
    item->setBackground(
        QColor(look == ItemLook::Yellow ? QStringLiteral("#ffff66") : QStringLiteral("#33cc66")));
    item->setForeground(QColor(QStringLiteral("#000000")));
}

void TrialPage::_resort_list_numeric() {
    QStringList texts;
    for (int k = 0; k < scanned_list->count(); ++k)
        texts << scanned_list->item(k)->text();
    std::stable_sort(texts.begin(), texts.end(), team_text_less);
    // Colours are rebuilt from the event's state, not carried over.
    _clear_items();
    for (const QString &t : texts) {
        std::optional<ItemLook> look;
        if (_completed(t))
            look = ItemLook::Green;
        else if (_current_team && *_current_team == t)
            look = ItemLook::Yellow;
        _add_item(t, look);
    }
}

void TrialPage::set_scanned_teams(const QStringList &teams) {
    _clear_items();
    for (const QString &t : teams)
        _add_item(t);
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
    _resort_list_numeric();
}

void TrialPage::set_obstacle_count(int n) {
    n_obst = n;
}
