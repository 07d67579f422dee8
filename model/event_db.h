#pragma once

#include "model/event_json.h"

#include <QString>
#include <QStringList>

/// File-name slug of an event title; "ve-zuvuzid" when nothing usable is left.
QString slugify(const QString &title);

/// Team key of a team number given as text (the caller trims it): leading "0"s removed, "0" if empty.
QString team_key(const QString &text);

/// The team-completed rule on an event database (false for a null/empty db or an empty team).
bool is_team_completed(const Json &db, const QString &team);

/// Prepares a team entry's "trial": created empty if absent; with move_legacy_scores a "scores"
/// array becomes "points" when "points" is absent; then "states" and "points" as nine zeros if absent.
void prepare_team_trial(Json &entry, bool move_legacy_scores);

/// The completed test on one team's "trial" object: "completed" true, or an element of "points"
/// or "states" greater than 0. Shared by the rule above and the normalisation.
bool trial_has_results(const Json &trial);

/// Keys of the scanned teams (a non-empty "scanned_at") whose trial has no result by the
/// team-completed rule, in the order of the file.
QStringList scanned_teams_without_trial_result(const Json &db);
