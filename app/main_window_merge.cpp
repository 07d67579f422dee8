#include "app/main_window.h"

#include "app/dialogs.h"
#include "model/corrections.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/trial_store.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

// Another station's file of the same event (a second scanner desk, a laptop that scored the trial
// at the obstacle) merged into the open one: the document reads it, the organiser sees what it
// adds and decides each conflict, and the merge is saved once and recorded with the corrections.

void MainWindow::merge_station_dialog() {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    if (!document_->is_open()) {
        Dialogs::warning(_question_parent(), tr("Nessun evento aperto"),
                         tr("Apri prima l'evento in cui unire il file dell'altra stazione."));
        return;
    }
    // Refused before a file is asked for, as every correction is while the results are final.
    if (_refused_while_final(ResultsChange::merge) || !_corrections_recordable())
        return;
    const QString start = QFileInfo(document_->path()).absolutePath();
    const QString other = Dialogs::open_file(_question_parent(), tr("Unisci da un'altra stazione"), start,
                                             tr("VE Zuvuzid (%1)").arg(event_file_pattern()));
    if (other.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(QFileInfo(other).absoluteFilePath());
    const EventDocument::Merged merged = document_->merge_station_file(other, [&](const MergePlan &plan) {
        return Dialogs::merge_choices(_question_parent(), shown, plan);
    });
    switch (merged.result) {
    case EventDocument::Merged::Result::refused:
        Dialogs::warning(_question_parent(), tr("Unione non possibile"),
                         tr("Il file non è stato unito.\n\n%1").arg(merged.refusal));
        return;
    case EventDocument::Merged::Result::declined:
        return;
    case EventDocument::Merged::Result::nothing:
        Dialogs::warning(_question_parent(), tr("Nulla da unire"),
                         tr("%1 non aggiunge nulla a questo evento: l'evento resta com'è.").arg(shown));
        return;
    case EventDocument::Merged::Result::saved:
    case EventDocument::Merged::Result::unsaved: // told by the red bar; memory holds the merge
        _after_merge(merged.outcome);
        break;
    }
    if (merged.result == EventDocument::Merged::Result::saved) {
        int taken = 0;
        for (const MergeSide side : merged.outcome.choices)
            taken += side == MergeSide::theirs ? 1 : 0;
        _show_done(tr("Unito da %1: %2 aggiunte, %3 conflitti (%4 presi dall'altro file). L'unione è tra "
                      "le correzioni.")
                       .arg(shown)
                       .arg(merged.outcome.plan.additions.size())
                       .arg(merged.outcome.plan.conflicts.size())
                       .arg(taken));
    }
}

void MainWindow::_after_merge(const MergeOutcome &outcome) {
    const Json &db = document_->json();
    // The team in the box stops being scored when the merge changed its trial or closed the trial:
    // rows scored on would write over what came in.
    const std::optional<QString> current = page_trial->current_team();
    const QString in_box = current ? team_key(*current) : QString();
    bool touched = trial_closed(db);
    for (const MergeAddition &a : outcome.plan.additions)
        touched = touched || (a.kind == MergeKind::trial && a.team == in_box);
    for (size_t i = 0; i < outcome.plan.conflicts.size(); ++i)
        touched =
            touched || (outcome.plan.conflicts[i].kind == MergeKind::trial &&
                        outcome.plan.conflicts[i].team == in_box && outcome.choices[i] == MergeSide::theirs);
    if (!in_box.isEmpty() && touched)
        page_trial->end_team();

    const QStringList completed = completed_teams(db);
    page_trial->set_scanned_teams(completed);
    page_trial->mark_completed(completed);
    _take_scan_count();
    _show_scan_count();

    // A scan or a trial closed on the other station is closed here too: the tabs follow.
    trial_finished = trial_closed(db);
    const bool closed = scan_closed(db);
    const bool trial = trial_on(db);
    if (!trial_only(db)) {
        tabs->setTabEnabled(TAB_SCAN, !closed);
        tabs->setTabEnabled(TAB_TRIAL, trial && !trial_finished);
        tabs->setTabEnabled(TAB_RANKING, closed && (!trial || trial_finished));
        if (!tabs->isTabEnabled(tabs->currentIndex()))
            tabs->setCurrentIndex(trial && !trial_finished ? TAB_TRIAL : closed ? TAB_RANKING : TAB_SCAN);
    }
    _enforce_flow_locks();
}
