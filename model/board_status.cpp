/*
 * Gathers what the board says beside the rankings from one event document. Each count keeps its -1
 * default when its own condition fails, and an event that is not open gives back only the time.
 */
#include "model/board_status.h"

#include "model/clock.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/results_issue.h"

BoardStatus board_status(const Json &db, const QString &at) {
    BoardStatus status;
    status.at = at;
    if (!event_is_open(db))
        return status;
    // The list and the trial are independent, so either count can be set alone.
    if (has_entry_list(db) && !scan_closed(db))
        status.to_scan = int(entries_to_scan(db).size());
    if (trial_on(db) && !trial_closed(db))
        status.to_ride = int(scanned_teams_without_trial_result(db).size());
    status.results = results_stamp(db);
    // Counted down on the clock, so that the hall sees how long protests stay open.
    const QDateTime now = QDateTime::fromString(now_iso_seconds(), Qt::ISODate);
    if (const QString protest = protest_countdown_text(db, now); !protest.isEmpty())
        status.results += QStringLiteral(" \u00b7 ") + protest;
    return status;
}
