#include "app/main_window.h"

#include "model/event_db.h"
#include "model/event_document.h"
#include "model/scan_line.h"
#include "pages/scan_pane.h"

#include <QLineEdit>

bool MainWindow::on_scan(const QString &meta_text) {
    // An empty document opened from a file holds no event: the scan must not vanish unseen.
    if (!event_is_open(db)) {
        page_scan->meta_box->setText(QStringLiteral("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        return true;
    }

    const ScanLineResult result = take_scan_line(db, meta_text);
    if (!result.stored) {
        page_scan->meta_box->setText(result.rejection);
        return true;
    }

    if (!_save_db())
        return false;

    scan_count = stored_scan_count(db);
    page_scan->set_scanned_count(scan_count);
    _set_counter(scan_count);
    scan_started = true;

    _enforce_flow_locks();
    return true;
}
