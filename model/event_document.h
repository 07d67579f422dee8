#pragma once

#include "model/event_json.h"
#include "model/trial_setup.h"

#include <QString>

// The event document's own members (title, criteria, date rule, scan and trial state), read and
// written for the window, so that no caller spells the file's member names itself.

/// One scoring criterion as its card on the CRITERIA page shows it.
struct Criterion {
    bool enabled = false;
    double value = 1.0; ///< the multiplier (`weight`); for regularity the average speed (`avg_kmh`)
};

/// The five criteria of an event and the number of obstacles in use, as kept under `criteria`.
struct Criteria {
    Criterion accuracy;
    Criterion cap;
    Criterion speed;
    Criterion regularity{false, 0.0};
    Criterion trial;
    int trial_n = DEFAULT_OBSTACLE_COUNT; ///< 1 to MAX_OBSTACLES
};

/// A new event document, members in the file's order: title (the caller trims it), the creation
/// time from the clock, the criteria (with trial_n as the last member of criteria/trial), the
/// default trial setup, no scans, the trial open, date as typed in the header ("DD/MM/YY") stored
/// without its "/" as the scan's allowed date, and no teams.
Json new_event_document(const QString &title, const QString &date, const Criteria &criteria);

/// The criteria of a document. `enabled` counts only as the boolean true; weights, avg_kmh and n
/// are converted as the ranking converts them (a text holding a number counts); a value that is
/// absent or does not convert gives the default of Criteria. trial_n is kept within 1 to 9.
Criteria read_criteria(const Json &db);

/// `event_title` of the document; `absent` when it has none that is a text.
QString event_title(const Json &db, const QString &absent = QString());

/// `scan_rules/allowed_date`, the only date a scan may carry; empty (every date accepted) when absent.
QString allowed_scan_date(const Json &db);

/// The event date as the header shows it: "DD/MM/YY" from an allowed date of exactly 6 characters,
/// empty for any other.
QString shown_event_date(const Json &db);

/// True when a header date as typed, "DD/MM/YY", names a day of the calendar (the year taken as
/// 20YY): 29/02/24 does, 31/02/24 and 00/00/00 do not.
bool is_calendar_date(const QString &dd_mm_yy);

/// `criteria/trial/enabled` is true (false when no event is open).
bool trial_on(const Json &db);
/// The trial is on and none of the four other criteria is enabled.
bool trial_only(const Json &db);
/// `scan_closed` is true (false when no event is open).
bool scan_closed(const Json &db);
/// `trial_closed` is true.
bool trial_closed(const Json &db);

/// `scan_count` as an integer (converted as the ranking converts whole numbers); 0 when absent.
long long stored_scan_count(const Json &db);
/// The number of team entries.
long long team_count(const Json &db);

/// Closing the scan: `scan_closed` becomes true (added after the other members the first time,
/// ahead of an entry list).
void close_scan(Json &db);
/// Closing the trial: `trial_closed` becomes true.
void close_trial(Json &db);
