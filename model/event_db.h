#pragma once

#include "model/event_json.h"

#include <QString>
#include <QStringList>

/// A key of the event file as text. Unlike QString::fromStdString, which drops a leading U+FEFF
/// as a byte-order mark, it keeps every character: a key that begins with one stays that key.
QString stored_key(const std::string &utf8);

/// File-name slug of an event title; "ve-zuvuzid" when nothing usable is left.
QString slugify(const QString &title);

/// The ending of every event file's name.
inline constexpr char EVENT_FILE_SUFFIX[] = ".vqr.json";
/// The name of a new event's file: the title's slug followed by EVENT_FILE_SUFFIX.
QString event_file_name(const QString &title);
/// A file name without its EVENT_FILE_SUFFIX (in any case); a name without it stays as it is.
QString event_file_base_name(const QString &file_name);
/// The file-dialog pattern that matches event files ("*" followed by EVENT_FILE_SUFFIX).
QString event_file_pattern();

/// Team key of a team number given as text (the caller trims it): leading "0"s removed, "0" if empty.
QString team_key(const QString &text);

/// True while an event is open: the document is an object with members. Before an event is
/// created or opened db is null; an empty document holds no event, so nothing is stored into it,
/// normalised or ranked from it.
bool event_is_open(const Json &db);

/// The team-completed rule on an event database: false when no event is open or team is empty,
/// otherwise trial_counts_completed() on teams/<team_key(team)>/trial.
bool is_team_completed(const Json &db, const QString &team);

/// The team keys whose trial/completed is true, in the order of `teams`.
QStringList completed_teams(const Json &db);

/// Prepares a team entry's "trial": created empty if absent; with move_legacy_scores a "scores"
/// array becomes "points" when "points" is absent; then "states" and "points" as nine zeros if absent.
void prepare_team_trial(Json &entry, bool move_legacy_scores);

/// Keys of the scanned teams (a non-empty "scanned_at") whose trial has no result by the
/// team-completed rule, in the order of the file.
QStringList scanned_teams_without_trial_result(const Json &db);
/// True when team key is one of those: scanned, and its trial has no result yet.
bool scanned_without_trial_result(const Json &db, const QString &key);

/// Team keys in the order an organiser looks them up: keys of digits only by their number
/// (2 before 10), then the other keys by their text.
QStringList sorted_by_team_number(QStringList keys);
/// The order of sorted_by_team_number: true when key a comes before key b.
bool team_number_less(const QString &a, const QString &b);
