#include "model/board_status.h"

#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/results_issue.h"

BoardStatus board_status(const Json &db, const QString &at) {
    BoardStatus status;
    status.at = at;
    if (!event_is_open(db))
        return status;
    if (has_entry_list(db) && !scan_closed(db))
        status.to_scan = int(entries_to_scan(db).size());
    if (trial_on(db) && !trial_closed(db))
        status.to_ride = int(scanned_teams_without_trial_result(db).size());
    status.results = results_stamp(db);
    if (const QString protest = protest_deadline_text(db); !protest.isEmpty())
        status.results += QStringLiteral(" \u00b7 ") + protest;
    return status;
}
