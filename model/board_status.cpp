#include "model/board_status.h"

#include "model/clock.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/results_issue.h"
#include "model/scan_store.h"

namespace {
int entries_not_scanned(const Json &db) {
    const auto teams = db.find("teams");
    int count = 0;
    for (const Entry &entry : stored_entries(db)) {
        if (!entry.status.isEmpty())
            continue;
        const std::string key = entry.team.toStdString();
        const bool scanned =
            teams != db.end() && teams->is_object() && teams->contains(key) && team_scanned((*teams)[key]);
        count += scanned ? 0 : 1;
    }
    return count;
}

} // namespace

BoardStatus board_status(const Json &db, const QString &at) {
    BoardStatus status;
    status.at = at;
    if (!event_is_open(db))
        return status;
    if (has_entry_list(db) && !scan_closed(db))
        status.to_scan = entries_not_scanned(db);
    if (trial_on(db) && !trial_closed(db))
        status.to_ride = int(scanned_teams_without_trial_result(db).size());
    status.results = results_stamp(db);
    // Counted down on the clock, so that the hall sees how long protests stay open.
    const QDateTime now = QDateTime::fromString(now_iso_seconds(), Qt::ISODate);
    if (const QString protest = protest_countdown_text(db, now); !protest.isEmpty())
        status.results += QStringLiteral(" \u00b7 ") + protest;
    return status;
}
