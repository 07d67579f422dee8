#include "app/main_window.h"

#include "model/event_db.h"
#include "model/event_document.h"
#include "model/meta_line.h"
#include "model/model_error.h"
#include "model/scan_store.h"
#include "pages/scan_pane.h"

#include <QLineEdit>

bool MainWindow::on_scan(const QString &meta_text) {
    // An empty document opened from a file holds no event: the scan must not vanish unseen.
    if (!event_is_open(db)) {
        page_scan->meta_box->setText(QStringLiteral("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        return true;
    }

    Json rec;
    try {
        rec = parse_meta_line(meta_text);
    } catch (const MetaError &e) {
        page_scan->meta_box->setText(QStringLiteral("ERRORE: %1").arg(e.message()));
        return true;
    }

    const ScanOutcome outcome = store_scan(db, rec);
    if (outcome.kind == ScanOutcome::WrongDate) {
        page_scan->meta_box->setText(QStringLiteral("DATA NON VALIDA (%1 \u2260 %2) \u2014 QR rifiutato")
                                         .arg(outcome.date, outcome.allowed));
        return true;
    }
    if (outcome.kind == ScanOutcome::AlreadyScanned) {
        page_scan->meta_box->setText(QStringLiteral("TEAM %1 già scansionato").arg(outcome.team));
        return true;
    }

    // No box while scanning: the scanner's next Return would close it and its code would be lost.
    if (!_save_db(SaveReport::bar_only)) {
        page_scan->meta_box->setText(
            QStringLiteral("ERRORE: QR non salvato su disco \u2014 %1").arg(save_failure));
        return false;
    }

    scan_count = stored_scan_count(db);
    page_scan->set_scanned_count(scan_count);
    _set_counter(scan_count);
    scan_started = true;

    _enforce_flow_locks();
    return true;
}
