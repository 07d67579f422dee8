#include "app/main_window.h"

#include "app/dialogs.h"
#include "model/corrections.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "model/trial_store.h"
#include "pages/trial_page.h"

#include <QLineEdit>

void MainWindow::on_trial_team_change(const QString &team, bool only_setup) {
    if (!document_->is_open())
        return;
    if (_refused_while_final(ResultsChange::trial)) {
        // The page goes back to what the event holds: its setup, and no team being scored.
        const TrialSetup setup = read_trial_setup(document_->json());
        page_trial->load_setup(setup.attempt_points, setup.obstacle_names);
        if (!only_setup)
            page_trial->end_team();
        return;
    }
    if (!document_->store_trial_setup(page_trial->read_setup()))
        return;
    if (only_setup)
        return;

    const QString key = team_key(team);
    const EventDocument::TeamTrial trial = document_->prepare_team_trial(key);
    if (trial.has_results) {
        // Results on record (a legacy file, say): the team cannot be scored again.
        if (!document_->mark_team_completed(key))
            return;
        page_trial->mark_completed({key});
        return;
    }
    if (trial.completed)
        return;
    page_trial->init_rows_from_team(trial.states, trial.points);
    // Beside the number the crew's names, or why there are none.
    if (has_entry_list(document_->json())) {
        const EntryIndex index = entry_index(document_->json());
        page_trial->show_team_names(index.contains(key) ? crew_names(index.value(key))
                                                        : tr("non nell'elenco iscritti"));
    }
    if (!document_->save())
        return;
    page_trial->load_team_points(trial.points);
    _set_counter(team_count(document_->json()));
}

void MainWindow::on_trial_row_update(int row_idx, int state, int points) {
    if (!document_->is_open())
        return;
    // A row concluded while no team is in the box belongs to nobody.
    const QString team = page_trial->team_in_box();
    if (team.isEmpty())
        return;
    const QString key = team_key(team);
    if (_refused_while_final(ResultsChange::trial)) {
        page_trial->end_team();
        return;
    }
    if (!document_->store_trial_row(key, row_idx, state, points))
        return;
    page_trial->load_team_points(document_->team_trial_points(key));
}

bool MainWindow::_confirm_trial_team(const QString &team) {
    const QString key = team_key(team);
    const Json &db = document_->json();
    if (_refused_while_final(ResultsChange::trial))
        return false;
    if (!event_is_open(db) || has_team_entry(db, key))
        return true;
    // With an entry list a crew on it is expected; one neither scanned nor listed is asked about.
    if (has_entry_list(db)) {
        if (entry_index(db).contains(key))
            return true;
        return Dialogs::confirm(
            this, tr("TEAM non in elenco"),
            tr("Il TEAM %1 non è nell'elenco iscritti e non è mai stato scansionato.\n\nInserito ora, "
               "entra nell'evento senza i dati del QR e compare in tutte le classifiche. Se il numero è "
               "sbagliato, rispondi No e scrivilo di nuovo.")
                .arg(key),
            tr("Inserisci TEAM %1").arg(key));
    }
    // Without other criteria there is no scan: every team is first met here.
    if (trial_only(db))
        return true;
    return Dialogs::confirm(
        this, tr("TEAM mai scansionato"),
        tr("Il TEAM %1 non è mai stato scansionato.\n\nInserito ora, entra nell'evento senza i dati "
           "del QR e compare in tutte le classifiche. Se il numero è sbagliato, rispondi No e "
           "scrivilo di nuovo.")
            .arg(key),
        tr("Inserisci TEAM %1").arg(key));
}

void MainWindow::_mark_team_completed(const QString &team) {
    if (!document_->is_open() || _refused_while_final(ResultsChange::trial))
        return;
    // A failed save has been reported to the operator; the page moves on to the next team.
    document_->mark_team_completed(team_key(team));
}
