/*
 * Walks the operator through each correction of the open event and brings the pages in line with
 * the result. Every flow first pins the window its questions open over, then passes the gates
 * (event open, results not final, corrections record readable), and only then asks. The document
 * receives a confirm callback, which it calls with the event as it would become, so the question
 * is worded from that copy. Afterwards not_applicable becomes a warning, and a saved removal or
 * reset also clears the TRIAL page. The same code fills the corrections window and the crews
 * lists.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "app/header.h"
#include "model/corrections.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/ranking_page.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

// Every correction is worked out by the document on a copy first, so the question below can name
// exactly what will be lost; a refusal leaves the event as it was.

namespace {
/// The replaced values of the newest record of a document, in words.
QString last_replaced_in_words(const Json &db) {
    // Relies on the copy already carrying the record of the correction being asked about, as its
    // last element. An event without records gives an empty text instead of reaching back() on an
    // empty vector.
    const std::vector<CorrectionInWords> all = corrections_in_words(db);
    return all.empty() ? QString() : all.back().replaced;
}
} // namespace

// A pinned _asker wins over whatever window is active now. Being a QPointer, it turns null if that
// window is destroyed, and the choice then falls through to the checks below.
QWidget *MainWindow::_question_parent() {
    if (_asker)
        return _asker;
    // A question asked from the corrections window opens over it, and the window it goes back
    // to after the answer is that one, not the main window behind.
    if (corrections_window && corrections_window->isVisible() && corrections_window->isActiveWindow())
        return corrections_window;
    return this;
}

// Called as the last gate, before the operator is asked to type anything: a correction that could
// not be recorded stops here, with the reason told once.
bool MainWindow::_corrections_recordable() {
    if (document_->corrections_recordable())
        return true;
    Dialogs::warning(_question_parent(), tr("Correzione non possibile"),
                     tr("Il file dell'evento ha un elenco \"corrections\" che questo programma "
                        "non sa leggere: nessuna correzione viene fatta, perché non potrebbe "
                        "essere registrata."));
    return false;
}

// Two counts are shown and they can differ: with 40 crews scanned and one more entered only on
// TRIAL, the SCAN page says 40 and the header 41. FINISH is only ever disabled here, so a scan
// that is still open leaves the button as it was.
void MainWindow::_show_scan_count() {
    scan_count = document_->scan_count();
    page_scan->set_scanned_count(scan_count);
    // A closed scan has nothing left for FINISH to close.
    if (scan_closed(document_->json()))
        page_scan->set_finish_enabled(false);
    // The crews of the event, as the rankings count them (a team entered on TRIAL is one too).
    _set_counter(team_count(document_->json()));
}

void MainWindow::remove_scan_of(const QString &key) {
    // The argument is evaluated before _asker is replaced, so the window active at this moment is
    // the one kept. Every return path restores the former value, and a nested flow keeps the outer
    // flow's window.
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    // The order matters: a missing event or an empty key ends silently, while the last two checks
    // tell the operator themselves. Short-circuiting shows at most one of their messages.
    if (!document_->is_open() || key.isEmpty() || _refused_while_final(ResultsChange::correction) ||
        !_corrections_recordable())
        return;
    const bool closed = scan_closed(document_->json());
    // Captures key and closed by reference, so it may be used only while this method is running.
    const auto confirm = [&](const Json &next) {
        // Read from the copy after the removal: a crew with trial results still has its entry
        // there and stays in the event, one without them disappears from it.
        const bool entry_goes = !has_team_entry(next, key);
        const QStringList lines{
            tr("Si rimuove la scansione del TEAM %1. Va perso: %2.").arg(key, last_replaced_in_words(next)),
            entry_goes ? tr("Il TEAM non ha risultati del trial: esce dall'evento e dalle classifiche.")
                       : tr("I risultati del trial del TEAM restano."),
            closed ? tr("Lo SCAN resta chiuso: il TEAM si può aggiungere di nuovo con "
                        "\u00abAggiungi equipaggio\u2026\u00bb.")
                   : tr("Il TEAM si potrà scansionare di nuovo.")};
        return Dialogs::confirm(_question_parent(), tr("Rimuovere la scansione?"),
                                lines.join(QStringLiteral("\n\n")), tr("Rimuovi la scansione"));
    };
    // Once saved, the views follow the document.
    const EventDocument::Correction outcome = document_->remove_scan(key, confirm);
    if (outcome == EventDocument::Correction::not_applicable)
        Dialogs::warning(_question_parent(), tr("Nessuna scansione"),
                         tr("TEAM %1 non risulta scansionato: non c'è nulla da rimuovere.").arg(key));
    else if (outcome == EventDocument::Correction::saved)
        _end_trial_team_of(key); // scored on, the rows would write the removed crew back
}

// Expects the correction to be in the document already. Scoring stops when the page is on this
// team, compared by key because the page's text may be written differently. The team is forgotten
// only if no entry is left: a crew that lost its scan but kept trial results stays known to the
// page.
void MainWindow::_end_trial_team_of(const QString &key) {
    const std::optional<QString> current = page_trial->current_team();
    if (current && team_key(*current) == key)
        page_trial->end_team();
    if (!has_team_entry(document_->json(), key))
        page_trial->forget_team(key);
}

void MainWindow::remove_unscanned_team_dialog() {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    if (!document_->is_open() || _refused_while_final(ResultsChange::correction) ||
        !_corrections_recordable())
        return;
    const QString typed =
        trim_white_space(
            Dialogs::text_line(_question_parent(), tr("Rimuovi TEAM senza scansione"),
                               tr("Numero del TEAM scritto nella pagina TRIAL ma mai scansionato:")))
            .toString();
    if (typed.isEmpty())
        return;
    // The typed text is reduced to the key form that the document and the TRIAL page are searched
    // by.
    const QString key = team_key(typed);
    const auto confirm = [&](const Json &next) {
        const QString text = tr("Il TEAM %1 non è mai stato scansionato: era stato scritto nella pagina "
                                "TRIAL. Esce dall'evento e dalle classifiche. Va perso: %2.")
                                 .arg(key, last_replaced_in_words(next));
        return Dialogs::confirm(_question_parent(), tr("Rimuovere il TEAM?"), text,
                                tr("Rimuovi TEAM %1").arg(key));
    };
    const EventDocument::Correction outcome = document_->remove_unscanned_team(key, confirm);
    if (outcome == EventDocument::Correction::not_applicable) {
        // The refusal has two causes, told apart by the team's entry: if there is one, the team
        // was scanned and the message points to the other removal; if not, the number is unknown
        // to the event.
        Dialogs::warning(_question_parent(), tr("Nessun TEAM senza scansione"),
                         has_team_entry(document_->json(), key)
                             ? tr("TEAM %1 è stato scansionato: si toglie con \u00abRimuovi "
                                  "scansione\u2026\u00bb.")
                                   .arg(key)
                             : tr("TEAM %1 non è nell'evento: non c'è nulla da rimuovere.").arg(key));
    } else if (outcome == EventDocument::Correction::saved) {
        _show_scan_count(); // the scan count stays, the crews counted do not
        _end_trial_team_of(key);
    }
}

void MainWindow::add_late_crew_dialog() {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    // Applies only once the scan is closed; with the scan still open it returns without a message.
    if (!document_->is_open() || !scan_closed(document_->json()) ||
        _refused_while_final(ResultsChange::correction) || !_corrections_recordable())
        return;
    const QString line =
        trim_white_space(
            Dialogs::text_line(_question_parent(), tr("Aggiungi equipaggio"),
                               tr("Lo SCAN è chiuso. Scansiona qui il QR dell'equipaggio arrivato "
                                  "in ritardo, o scrivi la sua riga META, e premi Invio:")))
            .toString();
    if (line.isEmpty())
        return;
    // Takes the scan result as well, because the team is known only once the document has read the
    // line. The META shown comes from the copy, so the operator confirms what would be stored.
    const auto confirm = [this](const Json &next, const ScanLineResult &result) {
        const Json meta = team_meta(next, result.team);
        const QString text =
            tr("Il TEAM %1 entra tra gli equipaggi scansionati con il record META letto (%2), "
               "come con una scansione; entra nelle classifiche.\n\nLo SCAN resta chiuso. Non si "
               "perde nulla.")
                .arg(result.team, meta_in_words(meta));
        return Dialogs::confirm(_question_parent(), tr("Aggiungere l'equipaggio?"), text,
                                tr("Aggiungi TEAM %1").arg(result.team));
    };
    // Filled by the call below; on a refusal its rejection text is what the operator reads.
    ScanLineResult result;
    if (document_->add_late_crew(line, confirm, result) == EventDocument::Correction::not_applicable)
        Dialogs::warning(_question_parent(), tr("Equipaggio non aggiunto"), result.rejection);
}

void MainWindow::reset_trial_dialog() {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    // Once the trial is finished no team can be scored again, so the reset ends here without
    // asking.
    if (!document_->is_open() || trial_finished || _refused_while_final(ResultsChange::correction) ||
        !_corrections_recordable())
        return;
    const QString typed =
        trim_white_space(Dialogs::text_line(_question_parent(), tr("Rifai il trial"),
                                            tr("Numero del TEAM il cui trial va valutato di nuovo:")))
            .toString();
    if (typed.isEmpty())
        return;
    const QString key = team_key(typed);
    const auto confirm = [&](const Json &next) {
        const QString text =
            tr("Il trial del TEAM %1 torna a quello di un TEAM che non ha ancora corso. Va perso: %2."
               "\n\nPoi il TEAM si valuta di nuovo dall'ostacolo 1, scrivendolo nella pagina TRIAL.")
                .arg(key, last_replaced_in_words(next));
        return Dialogs::confirm(_question_parent(), tr("Rifare il trial?"), text,
                                tr("Azzera il trial del TEAM %1").arg(key));
    };
    const EventDocument::Correction outcome = document_->reset_team_trial(key, confirm);
    if (outcome == EventDocument::Correction::not_applicable) {
        Dialogs::warning(_question_parent(), tr("Nessun trial da rifare"),
                         tr("TEAM %1 non ha un trial valutato: si valuta dalla pagina TRIAL come "
                            "ogni altro TEAM.")
                             .arg(key));
    } else if (outcome == EventDocument::Correction::saved) {
        // The rows on the page belong to the old result: the team is entered again to be scored.
        page_trial->forget_team_result(key);
    }
}

void MainWindow::show_corrections_window() {
    // Creation and wiring happen once; connecting again on each opening would run every slot
    // several times per click.
    if (!corrections_window) {
        corrections_window = new CorrectionsWindow(this);
        connect(corrections_window->crews_panel(), &CrewsPanel::remove_requested, this,
                &MainWindow::remove_scan_of);
        connect(corrections_window->crews_panel(), &CrewsPanel::add_requested, this,
                &MainWindow::add_late_crew_dialog);
        connect(corrections_window->crews_panel(), &CrewsPanel::sheet_requested, this,
                &MainWindow::score_sheet_dialog);
        // A code the scanner types into this window's crews filter goes to the scan while it is open.
        corrections_window->crews_panel()->pass_scanner_text_to(
            [this](const QString &text, bool ended) { return page_scan->take_scanner_text(text, ended); });
        connect(corrections_window, &CorrectionsWindow::remove_unscanned_requested, this,
                &MainWindow::remove_unscanned_team_dialog);
        connect(corrections_window, &CorrectionsWindow::merge_requested, this,
                &MainWindow::merge_station_dialog);
        // The window starts empty, and refreshes made before it existed skipped it, so it is
        // filled here.
        _refresh_correction_views();
    }
    corrections_window->show();
    corrections_window->raise();
    corrections_window->activateWindow();
}

std::vector<CorrectionInWords> MainWindow::_corrections_in_words() const {
    const Json &db = document_->json();
    // With an entry list the record names each crew as the jury reads it.
    std::vector<CorrectionInWords> records = corrections_in_words(db);
    // Built once for all the records. Records without a team, and all records when the event has
    // no entry list, keep their text as it is.
    const EntryIndex index = entry_index(db);
    const bool listed = has_entry_list(db);
    for (CorrectionInWords &record : records) {
        if (listed && !record.team.isEmpty())
            record.team = crew_label(index, listed, record.team);
    }
    return records;
}

void MainWindow::_refresh_correction_views() {
    const Json &db = document_->json();
    const bool late_crew_allowed = scan_closed(db);
    page_scan->crews_panel()->show_crews(db, late_crew_allowed);
    if (corrections_window)
        corrections_window->show_event(db, late_crew_allowed, _corrections_in_words());
    // Everything has just been redrawn from the document, so the pending marks are dropped, even
    // with no corrections window yet: its first opening fills it completely.
    _rows_to_show.clear();
    _show_every_row = false;
    _show_corrections = false;
}
