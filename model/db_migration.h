#pragma once

#include "model/event_json.h"

#include <QStringList>

/// What the normalisation of an opened event did.
struct MigrationResult {
    bool applied = false; ///< false for an empty document: nothing normalised, nothing to save
    QStringList notes;    ///< operator-facing remarks, e.g. two keys merged into one team
};

/// Normalises an opened event database in place (team keys, legacy "scores", trial arrays,
/// "completed"). Saving is the caller's job, and only when applied is true.
MigrationResult migrate_db(Json &db);
