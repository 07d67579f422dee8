#include "app/main_window.h"

#include "app/dialogs.h"
#include "model/corrections.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "model/trial_store.h"
#include "pages/trial_page.h"

#include <QLineEdit>

void MainWindow::on_trial_team_change(const QString &team, bool only_setup) {
    if (!event_is_open(db))
        return;
    const TrialSetup setup = page_trial->read_setup();
    store_trial_setup(db, setup.attempt_points, setup.obstacle_names);
    if (!_save_db())
        return;
    if (only_setup)
        return;

    const QString key = team_key(team);
    const Json &trial = prepared_team_trial(db, key, true);
    if (trial_has_positive(trial)) {
        // Results on record (a legacy file, say): the team cannot be scored again.
        mark_trial_completed(db, key);
        if (!_save_db())
            return;
        page_trial->mark_completed({key});
        return;
    }
    if (trial_completed_flag(trial))
        return;
    const QVector<int> states = trial_states_of(trial);
    const QVector<qint64> points = trial_points_of(trial);
    page_trial->init_rows_from_team(states, points);
    if (!_save_db())
        return;
    page_trial->load_team_points(points);
    _set_counter(team_count(db));
}

void MainWindow::on_trial_row_update(int row_idx, int state, int points) {
    if (!event_is_open(db))
        return;
    // A row concluded while no team is in the box belongs to nobody.
    const QString team = trim_white_space(page_trial->team_big->text()).toString();
    if (team.isEmpty())
        return;
    const QString key = team_key(team);
    if (!store_trial_row(db, key, row_idx, state, points))
        return;
    if (!_save_db())
        return;
    page_trial->load_team_points(team_trial_points(db, key));
}

bool MainWindow::_confirm_trial_team(const QString &team) {
    const QString key = team_key(team);
    // Without other criteria there is no scan: every team is first met here.
    if (!event_is_open(db) || trial_only(db) || has_team_entry(db, key))
        return true;
    return Dialogs::confirm(
        this, tr("TEAM mai scansionato"),
        tr("Il TEAM %1 non è mai stato scansionato.\n\nInserito ora, entra nell'evento senza i dati "
           "del QR e compare in tutte le classifiche. Se il numero è sbagliato, rispondi No e "
           "scrivilo di nuovo.")
            .arg(key),
        tr("Inserisci TEAM %1").arg(key));
}

bool MainWindow::_is_team_completed(const QString &team) const {
    return is_team_completed(db, team);
}

void MainWindow::_mark_team_completed(const QString &team) {
    if (!event_is_open(db))
        return;
    mark_trial_completed(db, team_key(team));
    // A failed save has been reported to the operator; the page moves on to the next team.
    _save_db();
}
