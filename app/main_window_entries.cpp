/*
 * Runs the dialogs that edit the entry list and passes its contents on to the entries window and
 * to the SCAN and TRIAL pages. An editing method first fixes which window asks the questions, then
 * checks that the list may be changed, collects the input, calls the document and reports the
 * outcome. The helpers at the top convert between an entry and its form fields, and they depend on
 * one shared field order. Printing the results by class takes a separate path: it only reads the
 * document, calculates the results and then writes the PDF.
 */
#include "app/main_window.h"

#include "app/dialogs.h"
#include "export/class_results_pdf.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"
#include "model/class_ranking.h"
#include "model/corrections.h"
#include "model/entry_edit.h"
#include "model/entry_import.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/model_error.h"
#include "model/results_issue.h"
#include "model/scan_store.h"
#include "pages/entries_window.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QScopedValueRollback>

// The entry list from the window: the organiser imports a spreadsheet, mends one crew at a time,
// marks who did not start or retired, and prints the results by class. Each change goes to the
// document, which saves it (and records it once the event is under way); the views follow.

namespace {
/// Rows of the preview: enough to see that the columns were read right.
constexpr int PREVIEW_ROWS = 10;

// A tab would be invisible between quotes, so it is named by a word; a semicolon is shown as ';'.
QString separator_in_words(QChar separator) {
    if (separator == u'\t')
        return QCoreApplication::translate("MainWindow", "tabulazione");
    return QStringLiteral("'%1'").arg(separator);
}

/// "1 equipaggio", "3 equipaggi".
QString crews_count(qsizetype n) {
    // Zero takes the plural too: "0 equipaggi".
    return n == 1 ? QCoreApplication::translate("MainWindow", "1 equipaggio")
                  : QCoreApplication::translate("MainWindow", "%1 equipaggi").arg(n);
}

// The order is number, driver, co-driver, car, class. It must stay the same in entry_of_fields and
// entry_form_labels, because forms and preview match values to labels by position alone.
QStringList entry_fields(const Entry &e) {
    return {e.team, e.driver, e.co_driver, e.car, e.crew_class};
}

// Reverse of entry_fields. value() gives an empty string past the end, so a short list leaves the
// remaining fields empty instead of failing. Surrounding blanks are dropped here, before the entry
// is checked or stored.
Entry entry_of_fields(const QStringList &fields) {
    Entry e;
    e.team = fields.value(0).trimmed();
    e.driver = fields.value(1).trimmed();
    e.co_driver = fields.value(2).trimmed();
    e.car = fields.value(3).trimmed();
    e.crew_class = fields.value(4).trimmed();
    return e;
}

QStringList entry_form_labels() {
    // The array is built once and holds only the source texts, marked for the translation tools.
    // The translation happens in the loop at each call, so it follows the language in force at
    // that time.
    static const char *const labels[] = {
        QT_TRANSLATE_NOOP("MainWindow", "Numero"), QT_TRANSLATE_NOOP("MainWindow", "Pilota"),
        QT_TRANSLATE_NOOP("MainWindow", "Navigatore"), QT_TRANSLATE_NOOP("MainWindow", "Auto"),
        QT_TRANSLATE_NOOP("MainWindow", "Classe")};
    QStringList out;
    for (const char *label : labels)
        out << QCoreApplication::translate("MainWindow", label);
    return out;
}
} // namespace

// The window is made on first use and kept, so its signals are connected once; connecting at each
// opening would run every request several times. It is filled before it is shown, because saves
// made while it was hidden did not refresh it.
void MainWindow::show_entries_window() {
    if (!entries_window) {
        entries_window = new EntriesWindow(this);
        connect(entries_window, &EntriesWindow::import_requested, this, &MainWindow::import_entries_dialog);
        connect(entries_window, &EntriesWindow::add_requested, this, &MainWindow::add_entry_dialog);
        connect(entries_window, &EntriesWindow::change_requested, this, &MainWindow::change_entry_dialog);
        connect(entries_window, &EntriesWindow::remove_requested, this, &MainWindow::remove_entry_of);
        connect(entries_window, &EntriesWindow::status_requested, this, &MainWindow::set_entry_status_of);
        connect(entries_window, &EntriesWindow::class_pdf_requested, this,
                &MainWindow::print_class_results_pdf_dialog);
    }
    _fill_entries_window();
    entries_window->show();
    // An entries window already open behind others is brought to the front and given the keyboard.
    entries_window->raise();
    entries_window->activateWindow();
}

// Chooses the parent for the dialogs: a question belongs over the entries window while that is
// visible, otherwise over the main window.
QWidget *MainWindow::_entries_asker() {
    if (entries_window && entries_window->isVisible())
        return entries_window;
    return this;
}

void MainWindow::_refresh_entries_window() {
    // A list nobody sees is not built again after every save: it is filled when it is shown.
    if (entries_window && entries_window->isVisible())
        _fill_entries_window();
}

void MainWindow::_fill_entries_window() {
    const Json &db = document_->json();
    QSet<QString> scanned;
    for (const QString &team : scanned_team_keys(db))
        scanned.insert(team);
    // Whether the event has a list at all is passed separately, since an empty vector alone would
    // not say it.
    entries_window->show_entries(stored_entries(db), scanned, has_entry_list(db));
}

// Without a list, or once the scan is closed, it still calls the page with no labels and false, so
// that crews shown earlier do not linger.
void MainWindow::_show_crews_to_scan() {
    const Json &db = document_->json();
    const bool listed = has_entry_list(db) && !scan_closed(db);
    QStringList labels;
    if (listed) {
        // The index is built once for the whole loop instead of once per label.
        const EntryIndex index = entry_index(db);
        for (const Entry &e : entries_to_scan(db))
            labels << crew_label(index, true, e.team);
    }
    page_scan->show_to_scan(labels, listed);
}

// The teams come from the scans, so they are passed on even without an entry list; the labels are
// then simply left empty.
void MainWindow::_show_teams_to_ride() {
    const Json &db = document_->json();
    const QStringList teams = scanned_teams_without_trial_result(db);
    QHash<QString, QString> labels;
    if (has_entry_list(db)) {
        const EntryIndex index = entry_index(db);
        for (const QString &team : teams)
            labels.insert(team, crew_label(index, true, team));
    }
    page_trial->set_teams_to_ride(teams, labels);
}

// Common gate of the editing dialogs, called before anything is asked. A false result means stop
// without a further message from the caller. The open-document check must come first, because the
// others read the event's data.
bool MainWindow::_entries_editable() {
    if (!document_->is_open()) {
        Dialogs::warning(_entries_asker(), tr("Nessun evento"),
                         tr("Apri o crea un evento prima di preparare l'elenco iscritti."));
        return false;
    }
    const Json &db = document_->json();
    // A missing "entries" is accepted, so a first list can be made. One that is present but not an
    // array stops the change, which would otherwise have to overwrite data of unknown shape.
    if (const auto list = db.find("entries"); list != db.end() && !list->is_array()) {
        Dialogs::warning(_entries_asker(), tr("Elenco iscritti non modificabile"),
                         tr("Il file dell'evento ha un \"entries\" che non è un elenco: nessuna modifica "
                            "viene fatta."));
        return false;
    }
    if (_refused_while_final(ResultsChange::correction))
        return false;
    // Once the event is under way every change is a correction: it must be recordable.
    return !event_under_way(db) || _corrections_recordable();
}

// Callers can pass any outcome with the text for success: the text is shown for a saved change and
// dropped for the rest.
void MainWindow::_tell_entries_outcome(EventDocument::Correction outcome, const QString &done) {
    // An unsaved change was told by the red bar and its box; a saved one in the green line.
    if (outcome == EventDocument::Correction::saved)
        _show_done(done);
}

void MainWindow::import_entries_dialog() {
    // Sets the asking window for the length of this call and restores the previous one at
    // whichever return is taken. Held in a QPointer, it becomes null if that window is destroyed
    // while a dialog is open.
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _entries_asker());
    if (!_entries_editable())
        return;
    const QString path = Dialogs::open_file(_asker, tr("Importa elenco iscritti"),
                                            db_dir.isEmpty() ? QDir::homePath() : db_dir,
                                            tr("Elenco iscritti CSV (*.csv *.txt);;Tutti i file (*)"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = read_entry_csv_file(path);
    } catch (const ModelError &e) {
        Dialogs::warning(_asker, tr("Elenco non leggibile"), e.message());
        return;
    }

    const std::vector<Entry> listed = stored_entries(document_->json());
    // With nothing listed there is nothing to keep, so the question is skipped and the mode stays
    // Replace.
    ImportMode mode = ImportMode::Replace;
    if (!listed.empty()) {
        const QStringList choices{
            tr("Sostituisci l'elenco attuale (%1)").arg(crews_count(qsizetype(listed.size()))),
            tr("Aggiungi in fondo all'elenco attuale")};
        const int chosen =
            Dialogs::choose_item(_asker, tr("Importa elenco iscritti"),
                                 tr("L'evento ha già un elenco iscritti. Il file:"), choices, 0);
        if (chosen < 0)
            return;
        // The index follows the order of the choices above, 0 for replacing and 1 for adding;
        // reordering them means changing this line too.
        mode = chosen == 0 ? ImportMode::Replace : ImportMode::Add;
    }

    // Only reads and judges the file: the document is not changed until the preview has been
    // accepted.
    const EntryImport import = read_entry_csv(bytes, document_->json(), mode);
    Dialogs::ImportPreview preview;
    preview.columns = QStringList{tr("Riga")} + entry_form_labels();
    // Only the preview is cut short. With 40 rows in the file it shows 10, while the summary and
    // the import still count 40.
    for (size_t i = 0; i < import.rows.size() && i < size_t(PREVIEW_ROWS); ++i)
        preview.rows << (QStringList{QString::number(import.rows[i].line)} +
                         entry_fields(import.rows[i].entry));
    int errors = 0;
    // The two lists run in parallel: errors at a position says whether the problem text at the
    // same position is an error or a warning.
    for (const ImportProblem &problem : import.problems) {
        preview.problems << problem_text(problem);
        preview.errors << problem.error;
        errors += problem.error ? 1 : 0;
    }
    // What is not an error is a warning: 5 problems with 2 errors leave 3 warnings.
    const int warnings = int(import.problems.size()) - errors;
    const QString file = QFileInfo(path).fileName();
    // A null separator means there is none to name, so the encoding stands alone.
    const QString read_as =
        import.separator.isNull()
            ? import.encoding
            : tr("%1, separatore %2").arg(import.encoding, separator_in_words(import.separator));
    // A single error blocks the whole import. This branch and the next leave store_text empty,
    // which is what prevents storing further down.
    if (errors > 0) {
        preview.summary =
            tr("%1 (%2): errori %3, avvisi %4. Con un errore non si registra nulla: correggi il "
               "file e importalo di nuovo.")
                .arg(file, read_as)
                .arg(errors)
                .arg(warnings);
    } else if (import.rows.empty()) {
        preview.summary = tr("%1 (%2): nessun equipaggio da importare.").arg(file, read_as);
    } else {
        QString what;
        if (listed.empty())
            what = tr("%1 (%2): %3 da importare");
        else if (mode == ImportMode::Replace)
            what = tr("%1 (%2): %3 al posto dell'elenco attuale");
        else
            what = tr("%1 (%2): %3 in fondo all'elenco attuale");
        // The three values go into one arg call, which replaces them in a single pass; a percent
        // sign with a digit in the file name is then not taken for a placeholder.
        preview.summary = what.arg(file, read_as, crews_count(qsizetype(import.rows.size()))) +
                          (warnings > 0 ? (warnings == 1 ? tr(" \u00b7 1 avviso (ignorato)")
                                                         : tr(" \u00b7 %1 avvisi (ignorati)").arg(warnings))
                                        : QString());
        preview.store_text = tr("Importa %1").arg(crews_count(qsizetype(import.rows.size())));
    }
    // Accepting the preview is not enough: without a store_text, as with errors or no rows, the
    // method ends here and the list stays as it was.
    if (!Dialogs::import_preview(_asker, tr("Anteprima dell'elenco iscritti"), preview) ||
        preview.store_text.isEmpty())
        return;
    _tell_entries_outcome(
        document_->import_entries(import, mode),
        tr("Elenco iscritti importato: %1 da %2").arg(crews_count(qsizetype(import.rows.size())), file));
}

// Repeats the form until the entry is accepted or the operator cancels. The fields live outside
// the loop, so a refused entry comes back as typed.
void MainWindow::add_entry_dialog() {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _entries_asker());
    if (!_entries_editable())
        return;
    QStringList fields;
    for (;;) {
        const std::optional<QStringList> typed =
            Dialogs::form(_asker, tr("Aggiungi equipaggio all'elenco"), entry_form_labels(), fields);
        if (!typed)
            return;
        fields = *typed;
        const Entry entry = entry_of_fields(fields);
        // An empty text means there is no objection; otherwise it is the reason shown to the
        // operator.
        if (const QString why = entry_refusal(document_->json(), entry); !why.isEmpty()) {
            Dialogs::warning(_asker, tr("Equipaggio non aggiunto"), why);
            continue; // the form again, as it was typed
        }
        _tell_entries_outcome(
            document_->add_entry(entry),
            tr("Aggiunto all'elenco: %1").arg(crew_label(document_->json(), team_key(entry.team))));
        return;
    }
}

void MainWindow::change_entry_dialog(const QString &team) {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _entries_asker());
    if (!_entries_editable())
        return;
    const EntryIndex index = entry_index(document_->json());
    // A team that is not in the list is ignored without a message, as there is nothing to change.
    if (!index.contains(team))
        return;
    // The form opens with the stored values; after a refusal it shows what was typed last.
    QStringList fields = entry_fields(index.value(team));
    for (;;) {
        const std::optional<QStringList> typed =
            Dialogs::form(_asker, tr("Modifica TEAM %1").arg(team), entry_form_labels(), fields);
        if (!typed)
            return;
        fields = *typed;
        const Entry entry = entry_of_fields(fields);
        // Unlike when adding, the check is also told which team is being changed, since that entry
        // is itself still in the list.
        if (const QString why = entry_refusal(document_->json(), entry, team); !why.isEmpty()) {
            Dialogs::warning(_asker, tr("Equipaggio non modificato"), why);
            continue;
        }
        _tell_entries_outcome(
            document_->change_entry(team, entry),
            tr("Iscrizione modificata: %1").arg(crew_label(document_->json(), team_key(entry.team))));
        return;
    }
}

void MainWindow::remove_entry_of(const QString &team) {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _entries_asker());
    if (!_entries_editable() || !entry_index(document_->json()).contains(team))
        return;
    // Read before the removal: afterwards the list no longer holds the names that the closing
    // message shows.
    const QString label = crew_label(document_->json(), team);
    // Only the wording of the question depends on this; the removal itself is the same for scanned
    // and unscanned crews.
    const bool scanned = has_team_entry(document_->json(), team);
    if (!Dialogs::confirm(_asker, tr("Togliere dall'elenco?"),
                          tr("%1 esce dall'elenco iscritti.\n\n%2")
                              .arg(label, scanned ? tr("La sua scansione e il suo trial restano: il TEAM "
                                                       "resta nelle classifiche, senza nomi.")
                                                  : tr("Non è stato scansionato: non è più atteso.")),
                          tr("Togli TEAM %1").arg(team)))
        return;
    _tell_entries_outcome(document_->remove_entry(team), tr("Tolto dall'elenco: %1").arg(label));
}

// An empty status takes the DNS or RIT mark away, any other text sets it. Setting what is already
// there gives not_applicable and ends silently.
void MainWindow::set_entry_status_of(const QString &team, const QString &status) {
    const QScopedValueRollback<QPointer<QWidget>> asking(_asker, _entries_asker());
    if (!_entries_editable())
        return;
    // The change is made in a statement of its own, so the label in the message is read from the
    // document after it.
    const EventDocument::Correction outcome = document_->set_entry_status(team, status);
    if (outcome == EventDocument::Correction::not_applicable)
        return; // already so
    _tell_entries_outcome(
        outcome, status.isEmpty() ? tr("DNS/RIT tolto: %1").arg(crew_label(document_->json(), team))
                                  : tr("Segnato %1: %2").arg(status, crew_label(document_->json(), team)));
}

// Needs an open event but not an editable list, so it does not pass through the gate used by the
// editing dialogs.
void MainWindow::print_class_results_pdf_dialog() {
    QWidget *parent = _question_parent();
    // Here the entries window must be active, not just visible, because the print can also be
    // asked for from elsewhere while it stays open.
    if (entries_window && entries_window->isActiveWindow())
        parent = entries_window;
    if (!document_->is_open()) {
        Dialogs::warning(parent, tr("Nessun evento"),
                         tr("Apri o crea un evento prima di salvare i risultati."));
        return;
    }
    const QString base = event_file_base_name(QFileInfo(document_->path()).fileName());
    QString name =
        Dialogs::save_file(parent, tr("Salva risultati per classe come PDF"),
                           QDir(db_dir).filePath(base + QStringLiteral("-classi.pdf")), tr("PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    const Json &db = document_->json();
    // The results are calculated before the printer is set up, so a ranking that cannot be
    // calculated ends the method with no PDF begun.
    ClassResults results;
    try {
        results = class_results(db, build_ranking_columns(db));
    } catch (const RankingError &e) {
        Dialogs::warning(
            parent, tr("Ranking non calcolabile"),
            tr("Il ranking non si può calcolare:\n%1\nIl PDF non è stato scritto.").arg(e.message()));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, name);
    const QString title = ranking_pdf_title(db);
    const PdfEventNotes notes = pdf_event_notes(db);
    try {
        // The drawing is handed over as a function that draws on the printer it is given, not on
        // the one above. It borrows title, results and notes by reference, so it must not be kept
        // beyond this call.
        write_checked_pdf(&printer, document_->path(), title,
                          [&](QPrinter *p) { return draw_class_results_pdf(p, title, results, notes); });
    } catch (const PdfError &e) {
        Dialogs::warning(parent, tr("Salvataggio non riuscito"),
                         tr("Il PDF non è stato scritto.\n\n%1").arg(e.message()));
        return;
    }
    _show_done(tr("PDF per classe salvato: %1").arg(QDir::toNativeSeparators(name)));
}
