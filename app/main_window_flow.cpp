/*
 * Decides which tabs the operator can enter as the event moves from scanning and trial to the
 * ranking. The state comes from the document (criteria, scan closed) and from the window's own
 * scan_started, trial_finished and scan_count. Closing a phase first changes the document, then
 * sets the tabs, and finally calls the flow locks, which have the last word. The confirmation
 * methods only ask and change nothing.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "pages/ranking_page.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

// The cases are tried from top to bottom and the first match decides, so their order matters.
// Changing the current tab can lead back into this method; setting a tab that is already current
// emits no signal, which lets such calls come to rest.
void MainWindow::_enforce_flow_locks() {
    const Json &db = document_->json();
    // Every input is read afresh: a nested call may have changed the current tab meanwhile.
    const int current = tabs->currentIndex();

    // With the trial alone there is no scan to wait for: TRIAL is open until it is finished, then
    // RANKING takes its place.
    if (trial_only(db)) {
        tabs->setTabEnabled(TAB_SCAN, false);
        tabs->setTabEnabled(TAB_TRIAL, !trial_finished);
        tabs->setTabEnabled(TAB_RANKING, trial_finished);
        tabs->setCurrentIndex(trial_finished ? TAB_RANKING : TAB_TRIAL);
        return;
    }
    // Without a trial the ranking depends on the scan alone. SCAN itself is not touched here and
    // keeps the state its caller gave it.
    if (!trial_on(db)) {
        tabs->setTabEnabled(TAB_CRITERIA, false);
        tabs->setTabEnabled(TAB_TRIAL, false);
        tabs->setTabEnabled(TAB_RANKING, scan_closed(db));
        return;
    }
    // Once scanning has begun, the trial waits until the scan is closed.
    if (scan_started && !scan_closed(db) && !trial_finished) {
        tabs->setTabEnabled(TAB_CRITERIA, false);
        tabs->setTabEnabled(TAB_SCAN, true);
        tabs->setTabEnabled(TAB_TRIAL, false);
        tabs->setTabEnabled(TAB_RANKING, false);
        // Asked of the tabs again, not of current: disabling TRIAL just above may already have
        // moved the operator elsewhere.
        if (tabs->currentIndex() == TAB_TRIAL)
            tabs->setCurrentIndex(TAB_SCAN);
        return;
    }
    if (current == TAB_TRIAL && !trial_finished) {
        tabs->setTabEnabled(TAB_CRITERIA, false);
        tabs->setTabEnabled(TAB_SCAN, true);
        tabs->setTabEnabled(TAB_RANKING, false);
        return;
    }
    tabs->setTabEnabled(TAB_CRITERIA, false);
    tabs->setTabEnabled(TAB_SCAN, !scan_closed(db));
    tabs->setTabEnabled(TAB_TRIAL, !trial_finished);
    // The ranking needs both phases to be over: a finished trial with the scan still open leaves
    // it locked.
    tabs->setTabEnabled(TAB_RANKING, scan_closed(db) && trial_finished);
}

bool MainWindow::_confirm_scan_finish() {
    // With no crew there is nothing to close: closing the scan itself tells the operator why.
    if (!document_->is_open() || scan_count == 0)
        return true;
    return Dialogs::confirm(this, tr("Chiudere lo SCAN?"),
                            tr("Lo SCAN si chiude per sempre: dopo non si potranno più scansionare "
                               "equipaggi nella pagina SCAN. Un equipaggio arrivato in ritardo si "
                               "aggiunge ancora da CORREZIONI con \"Aggiungi equipaggio\u2026\".\n\n"
                               "Equipaggi scansionati: %1.")
                                .arg(scan_count),
                            tr("Chiudi lo SCAN"));
}

// True means go ahead. It is also returned without an open event, where on_trial_finish then does
// nothing.
bool MainWindow::_confirm_trial_finish() {
    if (!document_->is_open())
        return true;
    QStringList lines{tr("Il TRIAL si chiude per sempre: dopo non si potrà valutare "
                         "nessun'altra squadra.")};
    // Up to this many teams are named; beyond it the count says enough.
    constexpr int named_at_most = 10;
    const QStringList waiting = scanned_teams_without_trial_result(document_->json());
    if (!waiting.isEmpty()) {
        QString line = tr("Equipaggi scansionati ancora senza risultato del trial: %1").arg(waiting.size());
        // With 10 teams waiting their names are added; with 11 only the number is shown.
        if (waiting.size() <= named_at_most)
            line += QStringLiteral(" (TEAM %1)").arg(waiting.join(QStringLiteral(", ")));
        // With no crew scanned neither sentence is added, since saying that each one has a result
        // would mislead.
        lines << line + QLatin1Char('.');
    } else if (scan_count > 0) {
        lines << tr("Ogni equipaggio scansionato ha un risultato del trial.");
    }
    const std::optional<QString> team = page_trial->current_team();
    // A missing team and an empty name both mean that no scoring in progress needs mentioning.
    if (team && !team->isEmpty()) {
        lines << tr("TEAM %1 è in valutazione: restano le prove già concluse, così "
                    "come sono; le altre contano 0.")
                     .arg(*team);
    }
    return Dialogs::confirm(this, tr("Chiudere il TRIAL?"), lines.join(QStringLiteral("\n\n")),
                            tr("Chiudi il TRIAL"));
}

void MainWindow::enable_trial_and_ranking() {
    if (!document_->is_open() || scan_count == 0) {
        Dialogs::warning(this, tr("Nessun equipaggio"),
                         tr("Scansiona almeno un equipaggio prima di concludere lo SCAN."));
        return;
    }
    // If the scan could not be closed, the tabs stay as they are.
    if (!document_->close_scan())
        return;

    const bool trial = trial_on(document_->json());
    tabs->setTabEnabled(TAB_CRITERIA, false);
    tabs->setTabEnabled(TAB_SCAN, false);
    // An unfinished trial comes next; with no trial, or one finished before the scan, the operator
    // goes straight to the ranking.
    tabs->setTabEnabled(TAB_TRIAL, trial && !trial_finished);
    tabs->setTabEnabled(TAB_RANKING, !trial || trial_finished);
    tabs->setCurrentIndex(trial && !trial_finished ? TAB_TRIAL : TAB_RANKING);
    _enforce_flow_locks();
}

void MainWindow::on_trial_finish() {
    if (!document_->is_open())
        return;
    trial_finished = true;
    if (!document_->close_trial())
        return;

    const bool closed = scan_closed(document_->json());
    if (trial_only(document_->json())) {
        tabs->setTabEnabled(TAB_TRIAL, false);
        tabs->setTabEnabled(TAB_SCAN, false);
        tabs->setTabEnabled(TAB_RANKING, true);
        tabs->setCurrentIndex(TAB_RANKING);
        _enforce_flow_locks();
        return;
    }
    tabs->setTabEnabled(TAB_TRIAL, false);
    tabs->setTabEnabled(TAB_SCAN, !closed);
    tabs->setTabEnabled(TAB_RANKING, closed);
    // A trial finished before the scan sends the operator back to SCAN, and RANKING opens only
    // once that is closed.
    tabs->setCurrentIndex(closed ? TAB_RANKING : TAB_SCAN);
    _enforce_flow_locks();
}

void MainWindow::_on_tab_changed(int idx) {
    _enforce_flow_locks();
    // idx, not the current tab: the flow locks may have moved on in the meantime.
    QWidget *page = _page_at(idx);
    // The board is refreshed at each visit, so it shows changes made while another tab was open.
    if (idx == TAB_RANKING)
        _refresh_board();
    if (page && page == page_scan)
        page_scan->focus_scan_input();
    // Both calls wait for the event loop, so they run after this tab change has been handled.
    QTimer::singleShot(0, this, &MainWindow::showMaximized);
    QTimer::singleShot(1, this, &MainWindow::showMaximized);
}
