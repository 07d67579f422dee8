#pragma once

#include "model/event_json.h"
#include "model/trial_setup.h"

#include <QString>
#include <QStringList>
#include <QVector>

/// A stored trial element as an integer: integers as they are (clamped to the int range), fractional
/// numbers cut toward zero, texts holding an integer (surrounding blanks and a sign allowed);
/// anything else counts 0.
int trial_int(const Json &value);

/// The elements of a stored "states" or "points" array as integers; empty when it is not an array.
QVector<int> trial_ints(const Json &array);

/// A stored trial element read as trial_int reads it, but in 64 bits (clamped to that range): how
/// stored points are shown and added up.
qint64 trial_int64(const Json &value);

/// The elements of a stored "points" array in 64 bits; empty when it is not an array.
QVector<qint64> trial_points(const Json &array);

/// The sum of trial points as a decimal number. Added wider than 64 bits, as the ranking adds
/// them: no sum of stored points can overflow.
QString trial_points_total_text(const QVector<qint64> &points);

/// True when any element of the team trial's "states" or "points", read by trial_int(), is
/// greater than 0.
bool trial_has_positive(const Json &trial);

/// True when the team trial's "completed" is the boolean true.
bool trial_completed_flag(const Json &trial);

/// The completed test on one team's "trial" object, used by every caller of the rule and by the
/// normalisation: "completed" is true, or trial_has_positive().
bool trial_counts_completed(const Json &trial);

/// The trial setup of a document: attempt_points and obstacle_names as stored (points read by
/// trial_int() and kept within +-1000000, a name that is no text read as empty), each one that is
/// absent or no array giving the defaults.
TrialSetup read_trial_setup(const Json &db);

/// The team trial's "states" read by trial_ints() and "points" read by trial_points().
QVector<int> trial_states_of(const Json &trial);
QVector<qint64> trial_points_of(const Json &trial);
/// trial_points_of() teams/<key>/trial; empty when the team has none.
QVector<qint64> team_trial_points(const Json &db, const QString &key);

/// Replaces trial_setup/attempt_points and trial_setup/obstacle_names (trial_setup is created
/// when the document has none).
void store_trial_setup(Json &db, const QVector<int> &attempt_points, const QStringList &obstacle_names);

/// teams/<key>/trial, with the entry and its trial added when absent and prepared (with
/// move_legacy_scores, a legacy "scores" becomes "points"). A "states" or "points" that is not an
/// array is replaced by nine zeros, so that rows can be stored into it.
Json &prepared_team_trial(Json &db, const QString &key, bool move_legacy_scores);

/// Stores one concluded row (row_idx 0-8) for the team key unless its trial is completed.
/// A shorter array is padded with zeros up to the row. Returns false when nothing was stored.
bool store_trial_row(Json &db, const QString &key, int row_idx, int state, int points);

/// Sets teams/<key>/trial/completed true (entry and arrays prepared first, without moving "scores").
/// db is an object; whatever else it holds is made fit, so nothing here throws.
void mark_trial_completed(Json &db, const QString &key);
