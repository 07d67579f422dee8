#include "app/main_window.h"

#include "model/event_db.h"
#include "model/event_document.h"
#include "model/scan_line.h"
#include "pages/scan_pane.h"

#include <QLineEdit>

bool MainWindow::on_scan(const QString &meta_text) {
    // An empty document opened from a file holds no event: the scan must not vanish unseen.
    if (!event_is_open(db)) {
        page_scan->show_rejected(tr("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        return true;
    }

    // Once FINISH closed the scan, a crew joins only as a late crew, through the corrections.
    if (scan_closed(db)) {
        page_scan->show_rejected(tr("SCANSIONE CHIUSA \u2014 QR rifiutato"));
        return true;
    }

    const ScanLineResult result = take_scan_line(db, meta_text);
    if (!result.stored) {
        // After a failed save the operator scans the same code again once the disk is mended: it
        // is a repeat only of what memory holds, so the save is tried again and the count shown.
        if (!save_failure.isEmpty() && _save_db(SaveReport::bar_only)) {
            _show_scan_count();
            scan_started = scan_started || scan_count > 0;
            _enforce_flow_locks();
        }
        page_scan->show_rejected(result.rejection);
        return true;
    }

    // No box while scanning: the scanner's next Return would close it and its code would be lost.
    if (!_save_db(SaveReport::bar_only)) {
        page_scan->show_rejected(tr("ERRORE: QR non salvato su disco \u2014 %1").arg(last_save_error));
        return false;
    }

    _show_scan_count();
    scan_started = true;
    page_scan->show_accepted(result.team);

    _enforce_flow_locks();
    return true;
}
