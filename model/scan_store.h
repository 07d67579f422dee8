#pragma once

#include "model/event_json.h"

#include <QString>

/// A team entry counts as scanned when its `scanned_at` is a non-empty text.
bool team_scanned(const Json &entry);

/// The number of scanned entries in a `teams` object (0 for anything else).
long long count_scanned(const Json &teams);

/// What became of a scanned meta record.
struct ScanOutcome {
    enum Kind { Stored, WrongDate, AlreadyScanned };
    Kind kind = Stored;
    QString team;    ///< the team key the record belongs to
    QString date;    ///< the record's `data` (WrongDate)
    QString allowed; ///< the event's allowed date (WrongDate)
};

/// Stores a parsed meta record as a scan, unless its date differs from the event's allowed date
/// (a plain text comparison, skipped when either is empty) or its team is scanned already; in
/// those cases db is unchanged. The team key is team_key() of the record's `team` without
/// surrounding white space. Storing sets the entry's `meta` (a new entry goes last in `teams`,
/// one met on the TRIAL tab keeps its place), prepares its trial with legacy scores moved, sets
/// `scanned_at` from the clock and recounts `scan_count`.
ScanOutcome store_scan(Json &db, const Json &record);
