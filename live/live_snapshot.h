#pragma once

#include "model/event_json.h"

#include <QByteArray>
#include <QString>

/// What the live server answers for one state of the event, computed once when the state is
/// published and never changed afterwards, so that the server's threads read it without locks.
struct LiveSnapshot {
    /// The body of /api/ranking.json: the rankings exactly as `rank` prints them, or, when they
    /// cannot be computed, {"error": reason}.
    QByteArray ranking_body;
    int ranking_status = 200; ///< 200, or 500 when the ranking failed
    /// The body of /api/status.json: title, date, scanned, to_ride, last_change, results (the
    /// issued results' stamp, empty while none was issued), protest (the protest time), error, the
    /// rankings as the board shows them and, with an entry list, the classes.
    QByteArray status_body;
};

/// The snapshot of an event document; last_change is the local time of the change it shows
/// ("YYYY-MM-DDTHH:MM:SS"). A document whose rankings cannot be computed gives a failed
/// snapshot that still carries the title, the date and the counts.
LiveSnapshot live_snapshot_of(const Json &db, const QString &last_change);

/// The snapshot of an event that could not be read at all: no title, no counts, no rankings,
/// only the reason.
LiveSnapshot failed_live_snapshot(const QString &reason, const QString &last_change);
