#include "app/main_window.h"

#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/scan_line.h"
#include "pages/scan_pane.h"

#include <QLineEdit>
#include <QScopedValueRollback>

bool MainWindow::on_scan(const QString &meta_text) {
    // An empty document opened from a file holds no event: the scan must not vanish unseen.
    if (!document_->is_open()) {
        page_scan->show_rejected(tr("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        return true;
    }

    // Once FINISH closed the scan, a crew joins only as a late crew, through the corrections.
    if (scan_closed(document_->json())) {
        page_scan->show_rejected(tr("SCANSIONE CHIUSA \u2014 QR rifiutato"));
        return true;
    }

    // No box while scanning: the scanner's next Return would close it and its code would be lost.
    const QScopedValueRollback<SaveReport> no_box(save_report, SaveReport::bar_only);
    const EventDocument::ScanTaken taken = document_->take_scan_line(meta_text);
    if (!taken.line.stored) {
        // After a failed save the operator scans the same code again once the disk is mended: it
        // is a repeat only of what memory holds, so the save is tried again and the count shown.
        if (!document_->save_failure().isEmpty() && document_->save()) {
            scan_started = scan_started || scan_count > 0;
            _enforce_flow_locks();
        }
        page_scan->show_rejected(taken.line.rejection);
        return true;
    }

    if (!taken.saved) {
        page_scan->show_rejected(
            tr("ERRORE: QR non salvato su disco \u2014 %1").arg(document_->last_save_error()));
        return false;
    }

    scan_started = true;
    // Stored all the same: a crew missing from the list may still be a crew. A test card or a
    // misprinted code is seen at once in amber.
    if (team_off_list(document_->json(), taken.line.team))
        page_scan->show_accepted_off_list(taken.line.team);
    else
        page_scan->show_accepted(taken.line.team);

    _enforce_flow_locks();
    return true;
}
