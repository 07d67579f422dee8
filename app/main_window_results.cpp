/*
 * Runs the results tab and puts results on paper or in PDF. A request from the results bar reaches
 * a slot that asks the operator where needed, lets the document make the change, and ends in
 * _after_issue(), which shows the refusal or the new state. A repeating timer keeps the protest
 * countdown current on the bar and the board window. The score sheet and print dialogs work
 * everything out from the event first, so a ranking that cannot be calculated stops them before
 * any file name or printer is asked for.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "export/class_results_pdf.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"
#include "export/score_sheet.h"
#include "export/score_sheet_pdf.h"
#include "model/class_ranking.h"
#include "model/clock.h"
#include "model/event_db.h"
#include "model/model_error.h"
#include "model/ranking.h"
#include "model/trial_store.h"
#include "pages/ranking_page.h"
#include "pages/results_bar.h"
#include "pages/trial_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

// Puts the bar at its own height above page_ranking, which takes the rest through its stretch of
// 1. page_ranking has to exist before this runs, and results_bar exists only after it, so
// _show_results_state() cannot be called earlier.
QWidget *MainWindow::_build_ranking_tab() {
    auto *tab = new QWidget(this);
    results_bar = new ResultsBar(tab);
    auto *lay = new QVBoxLayout(tab);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(results_bar);
    lay->addWidget(page_ranking, 1);
    connect(results_bar, &ResultsBar::issue_requested, this, &MainWindow::_issue_provisional);
    connect(results_bar, &ResultsBar::final_requested, this, &MainWindow::_declare_final);
    connect(results_bar, &ResultsBar::reopen_requested, this, &MainWindow::_reopen_results);
    connect(results_bar, &ResultsBar::print_requested, this, &MainWindow::print_dialog);

    // Started once here and left running: an event without a deadline costs only the early return
    // in _tick_protest_clock(), and a deadline set later is picked up without restarting anything.
    _protest_clock = new QTimer(this);
    _protest_clock->setObjectName(QStringLiteral("protestClock"));
    _protest_clock->setInterval(PROTEST_TICK_MS);
    connect(_protest_clock, &QTimer::timeout, this, &MainWindow::_tick_protest_clock);
    _protest_clock->start();
    return tab;
}

// Reads everything afresh from the document, so it can be called after any change and at every
// tick. The clock is read as text in whole seconds and parsed back, in the same way as in
// _tick_protest_clock().
void MainWindow::_show_results_state() {
    const Json &db = document_->json();
    const QDateTime now = QDateTime::fromString(now_iso_seconds(), Qt::ISODate);
    results_bar->show_state(results_stamp(db), protest_countdown_text(db, now), results_final(db));
}

// With a deadline of 18:30:00, ticks go on refreshing until one tick length past 18:30:00.
// Stopping exactly at the deadline could leave the last countdown on show, because a tick rarely
// falls on that very second.
void MainWindow::_tick_protest_clock() {
    const std::optional<QDateTime> deadline = protest_deadline(document_->json());
    // Counted down until the first tick after the deadline has said the protests are closed.
    if (!deadline ||
        QDateTime::fromString(now_iso_seconds(), Qt::ISODate) > deadline->addMSecs(PROTEST_TICK_MS))
        return;
    _show_results_state();
    _refresh_board_window();
}

// Common end of issuing, declaring final and reopening. A refusal is told under the caller's title
// and leaves the bar as it was. The stamp is read after the document has changed, so it names the
// new state.
void MainWindow::_after_issue(const EventDocument::Issued &issued, const QString &title) {
    if (!issued.done()) {
        Dialogs::warning(this, title, issued.refusal);
        return;
    }
    // Memory holds the issue whether or not the file got it (the red bar says so): show it.
    _show_results_state();
    // The done notice is kept for an issue that reached the file; an unsaved one updates the bar
    // without being announced as done.
    if (issued.saved)
        _show_done(results_stamp(document_->json()));
}

// The minutes go to the document as they came, an empty optional included. Unlike the two slots
// below, this one asks no question first.
void MainWindow::_issue_provisional(std::optional<int> protest_minutes) {
    if (!document_->is_open())
        return;
    _after_issue(document_->issue_provisional(protest_minutes), tr("Provvisoria non emessa"));
}

// The question is put only while the results are not final yet. If they already are, the call goes
// straight to the document, whose answer _after_issue() shows, so nobody confirms something that
// has already happened.
void MainWindow::_declare_final() {
    if (!document_->is_open())
        return;
    // Asked with a question a scanner's Return cannot answer: final results refuse every change.
    if (!results_final(document_->json()) &&
        !Dialogs::confirm(this, tr("Dichiarare definitivi i risultati?"),
                          tr("Le classifiche come sono ora diventano DEFINITIVE.\n\nDa questo momento "
                             "scansioni, trial e correzioni vengono rifiutati, finché i risultati non "
                             "vengono riaperti con \u00abRiapri risultati\u00bb."),
                          tr("Dichiara definitiva")))
        return;
    _after_issue(document_->declare_final(), tr("Risultati non dichiarati definitivi"));
}

// Mirror of _declare_final(): the question comes only when the results are final. Its stamp is
// read before the reopening, so it names the results about to be reopened.
void MainWindow::_reopen_results() {
    if (!document_->is_open())
        return;
    if (results_final(document_->json()) &&
        !Dialogs::confirm(this, tr("Riaprire i risultati?"),
                          tr("I risultati %1 tornano modificabili: scansioni, trial e correzioni "
                             "vengono di nuovo accettati.\n\nLa riapertura resta nel registro delle "
                             "correzioni; la prossima emissione è una nuova provvisoria.")
                              .arg(results_stamp(document_->json())),
                          tr("Riapri risultati")))
        return;
    _after_issue(document_->reopen_results(), tr("Risultati non riaperti"));
}

// True means the change is refused and the operator has already been told, so the caller must stop
// without a second message. An empty refusal text means the change may go on.
bool MainWindow::_refused_while_final(ResultsChange change) {
    const QString refusal = document_->refusal_while_final(change);
    if (refusal.isEmpty())
        return false;
    Dialogs::warning(_question_parent(), tr("Risultati definitivi"), refusal);
    return true;
}

namespace {
// "<event file name>-scheda-7.pdf", or "-schede.pdf" for every crew, beside the event file.
QString proposed_sheet_path(const QString &event_path, const QString &folder, const QStringList &keys) {
    // Without an event file there is no name to build on, so the save dialog gets the bare folder.
    if (event_path.isEmpty())
        return folder;
    const QString base = event_file_base_name(QFileInfo(event_path).fileName());
    // The number of keys decides, not the choice made: key 7 alone ends in "-scheda-7.pdf", keys 7
    // and 9 in "-schede.pdf". An event with a single crew therefore gets the crew's name even when
    // all sheets were asked for.
    return QDir(folder).filePath(keys.size() == 1 ? base + QStringLiteral("-scheda-") + keys.front() +
                                                        QStringLiteral(".pdf")
                                                  : base + QStringLiteral("-schede.pdf"));
}
} // namespace

void MainWindow::score_sheet_dialog(const QString &team) {
    // Sets _asker for the length of this call and puts the old value back at every return below.
    // The new value is worked out before it is stored, so it still depends on the previous _asker.
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _question_parent());
    if (!document_->is_open())
        return;
    const Json &db = document_->json();
    QStringList keys = sheet_team_keys(db);
    if (keys.isEmpty()) {
        Dialogs::warning(_question_parent(), tr("Nessun equipaggio"),
                         tr("L'evento non ha equipaggi: nessuna scheda da scrivere."));
        return;
    }
    // The choice is offered only for a team that has a sheet. With an empty or unknown team, every
    // crew's sheet is written without asking.
    if (!team.isEmpty() && keys.contains(team)) {
        const QStringList choices{tr("Solo TEAM %1").arg(team),
                                  tr("Tutti gli equipaggi (%1)").arg(keys.size())};
        // Answer 0 narrows keys to the one team, 1 leaves the full list, and a negative answer is
        // a cancel. The count in the second choice is taken before any narrowing.
        const int chosen = Dialogs::choose_item(_question_parent(), tr("Scheda equipaggio"),
                                                tr("Schede da scrivere:"), choices, 0);
        if (chosen < 0)
            return;
        if (chosen == 0)
            keys = QStringList{team};
    }
    std::vector<ScoreSheet> sheets;
    // The columns are built once and shared by all sheets. A key for which score_sheet() returns
    // nothing is skipped, so sheets can be shorter than keys.
    try {
        const std::vector<RankingColumn> columns = build_ranking_columns(db);
        for (const QString &key : keys) {
            if (std::optional<ScoreSheet> sheet = score_sheet(db, columns, key))
                sheets.push_back(std::move(*sheet));
        }
    } catch (const RankingError &e) {
        Dialogs::warning(
            _question_parent(), tr("Ranking non calcolabile"),
            tr("Il ranking non si può calcolare:\n%1\nLa scheda non è stata scritta.").arg(e.message()));
        return;
    }
    QString name =
        Dialogs::save_file(_question_parent(), tr("Salva scheda equipaggio come PDF"),
                           proposed_sheet_path(document_->path(), db_dir, keys), tr("PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    // The test ignores case: "schede.PDF" stays as it is, "schede" becomes "schede.pdf".
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    QPrinter printer(QPrinter::HighResolution);
    setup_score_sheet_printer(&printer, name);
    // The callback passes on whether the drawing succeeded. A PdfError returns from here, so the
    // saved notice below is reached only when none was thrown.
    try {
        write_checked_pdf(&printer, document_->path(), score_sheets_title(sheets),
                          [&sheets](QPrinter *p) { return draw_score_sheets(p, sheets); });
    } catch (const PdfError &e) {
        Dialogs::warning(_question_parent(), tr("Salvataggio non riuscito"),
                         tr("La scheda non è stata scritta.\n\n%1").arg(e.message()));
        return;
    }
    _show_done(tr("Scheda salvata: %1").arg(QDir::toNativeSeparators(name)));
}

void MainWindow::print_dialog() {
    if (!document_->is_open()) {
        Dialogs::warning(this, tr("Nessun evento"), tr("Apri o crea un evento prima di stampare."));
        return;
    }
    // The position in this list is the meaning of which in all the tests below: 0 rankings, 1
    // class results, 2 score sheets. Reordering the items means changing those tests too.
    const QStringList items{tr("Classifiche"), tr("Risultati per classe"), tr("Schede equipaggio (tutti)")};
    const int which = Dialogs::choose_item(this, tr("Stampa"), tr("Che cosa stampare:"), items, 0);
    if (which < 0)
        return;
    const Json &db = document_->json();
    const QString title = ranking_pdf_title(db);
    const PdfEventNotes notes = pdf_event_notes(db);
    std::vector<RankingColumn> columns;
    ClassResults by_class;
    std::vector<ScoreSheet> sheets;
    // The columns are needed for all three choices, since class results and score sheets are
    // worked out from them; the other two results are filled only for their own choice. All of it
    // happens before the preview, so paint only draws and has no RankingError to deal with from
    // these calculations.
    try {
        columns = build_ranking_columns(db);
        if (which == 1)
            by_class = class_results(db, columns);
        if (which == 2) {
            for (const QString &key : sheet_team_keys(db)) {
                if (std::optional<ScoreSheet> sheet = score_sheet(db, columns, key))
                    sheets.push_back(std::move(*sheet));
            }
        }
    } catch (const RankingError &e) {
        Dialogs::warning(
            this, tr("Ranking non calcolabile"),
            tr("Il ranking non si può calcolare:\n%1\nNulla è stato stampato.").arg(e.message()));
        return;
    }
    // Only the score sheets stop here when there are no crews; the other two choices go on to the
    // preview.
    if (which == 2 && sheets.empty()) {
        Dialogs::warning(this, tr("Nessun equipaggio"),
                         tr("L'evento non ha equipaggi: nessuna scheda da stampare."));
        return;
    }

    // The same drawing as the PDFs, on the printer the operator chooses.
    QPrinter printer(QPrinter::HighResolution);
    // Set before the preview so that the first drawing already has the right page shape: upright
    // for score sheets, wide for the tables. With full page off, the drawing origin is the corner
    // of the printable area, inside the margins.
    printer.setPageOrientation(which == 2 ? QPageLayout::Portrait : QPageLayout::Landscape);
    printer.setFullPage(false);
    printer.setDocName(which == 2 ? score_sheets_title(sheets) : title);
    printer.setCreator(QStringLiteral("VE Zuvuzid " VZ_VERSION));
    // Starts true so that a preview closed before anything was painted is not reported as a
    // printer failure. Each run of paint overwrites it, so the last drawing counts.
    bool drawn = true;
    const auto paint = [&](QPrinter *p) {
        if (which == 0)
            drawn = draw_ranking_pdf(p, title, columns, notes);
        else if (which == 1)
            drawn = draw_class_results_pdf(p, title, by_class, notes);
        else
            drawn = draw_score_sheets(p, sheets);
    };
    const bool printed =
        Dialogs::print_preview(this, tr("Stampa \u2014 %1").arg(items.at(which)), &printer, paint);
    // Tested before printed, so a failed drawing is never announced as sent. A preview closed
    // without printing, with its drawing in order, ends without a message.
    if (!drawn) {
        Dialogs::warning(this, tr("Stampa non riuscita"),
                         tr("La stampante non ha accettato la pagina: nulla è stato stampato."));
        return;
    }
    if (printed)
        _show_done(tr("Inviato alla stampa: %1").arg(items.at(which)));
}
