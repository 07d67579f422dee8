#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"
#include "model/scan_line.h"

#include <QString>
#include <optional>
#include <vector>

// Corrections: explicit operator actions that put a mistake of the day right. Each one changes
// the document and appends one record to the top-level `corrections` array (added last the first
// time): `at` (local time to the second, from the clock), `action`, `team` (the team key) and
// `replaced` (the members it replaced or removed, as they were). They never set `scan_closed`,
// `trial_closed` or `completed`, and nothing else runs them.

/// The `action` of each kind of correction.
inline constexpr const char *REMOVE_SCAN = "remove_scan";
inline constexpr const char *LATE_CREW = "late_crew";
inline constexpr const char *RESET_TRIAL = "reset_trial";
inline constexpr const char *REMOVE_TEAM = "remove_team";

/// Appends one record to `corrections` (made last when absent): `at` now, `action`, `team` key
/// and `replaced`. The caller checked corrections_recordable().
void append_correction(Json &db, const char *action, const QString &key, Json replaced);

/// True when a correction can be recorded: `corrections` is absent or an array. Anything else is
/// not this program's and is left alone, so no correction is made.
bool corrections_recordable(const Json &db);

/// Removes the scan of team key: `meta` and `scanned_at` go, and the whole entry goes when its
/// trial has no result by the team-completed rule; `scan_count` is recounted. False, with db
/// unchanged, when that team has no scan.
bool remove_scan(Json &db, const QString &key);

/// Removes the entry of team key that was entered on the TRIAL page but never scanned, with
/// whatever trial it holds (all of it goes on the record). False, with db unchanged, when there
/// is no such entry or the team has a scan (that is removed with remove_scan()).
bool remove_unscanned_team(Json &db, const QString &key);

/// A crew added after the scan was closed: the META line through take_scan_line(), exactly as a
/// scan. A stored line is recorded with nothing replaced; `scan_closed` stays as it is. Refused
/// while the results are final.
ScanLineResult add_late_crew(Json &db, const QString &meta_text);

/// Resets team key's trial to that of a team that has not ridden: `states` and `points` nine
/// zeros in their places, every other member (`completed`, a legacy `scores`) removed. False, with
/// db unchanged, when the team's trial does not count as completed.
bool reset_team_trial(Json &db, const QString &key);

/// One crew in the list of accepted scans.
struct ScannedCrew {
    QString team;          ///< team key
    QString scanned_at;    ///< as stored
    Json meta;             ///< the stored meta record (null when absent)
    QString label;         ///< the crew as a person reads it (crew_label)
    bool off_list = false; ///< the event has an entry list and the crew is not on it
};

/// Every scanned team, newest scan first; scans of the same second in reverse file order.
std::vector<ScannedCrew> scanned_crews(const Json &db);
/// The team keys of scanned_crews(db), in its order, without copying the crews' records.
std::vector<QString> scanned_team_keys(const Json &db);
/// Team key's crew as scanned_crews(db) holds it, named from index (entry_index(db)) and has_list
/// (has_entry_list(db)); none when that team has no scan.
std::optional<ScannedCrew> scanned_crew(const Json &db, const QString &key, const EntryIndex &index,
                                        bool has_list);
/// True when scanned_crews(db) lists team a before team b, both scanned: a's scan is the newer,
/// or of the same second and later in the file.
bool listed_before(const Json &db, const QString &a, const QString &b);

/// Every field of a meta record after the team, each as "name value" ("–" for one that is
/// absent), in the order of the META line.
QStringList meta_fields_in_words(const Json &meta);
/// The same on one line, separated by " · ".
QString meta_in_words(const Json &meta);

/// True when `teams` holds an entry under the team key.
bool has_team_entry(const Json &db, const QString &key);

/// The team's stored meta record; null when the team or its record is absent.
Json team_meta(const Json &db, const QString &key);

/// One record of `corrections` as the jury reads it.
struct CorrectionInWords {
    QString at;
    QString action; ///< e.g. "Scansione rimossa"
    QString team;
    QString replaced; ///< the replaced values in words; "nulla" when none
};

/// The records of `corrections` in the order they were made; records that are not objects are
/// shown with what can be read of them.
std::vector<CorrectionInWords> corrections_in_words(const Json &db);

/// The records of corrections that touched team key, in words, in the order they were made: its
/// own (`team` is the key) and the merges that brought in or decided something of it.
std::vector<CorrectionInWords> corrections_of_team(const Json &db, const QString &key);
