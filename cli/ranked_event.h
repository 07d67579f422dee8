#pragma once

#include "model/event_json.h"
#include "model/ranking.h"

#include <QString>

#include <optional>
#include <vector>

/// An event file as the commands see it: read, normalised in memory (the file is never written)
/// and ranked.
struct RankedEvent {
    Json db;
    std::vector<RankingColumn> columns;
};

/// Loads the event file at path for a command. When reading, normalising or ranking fails, the
/// one error line (naming the file and the reason) is on standard error and nothing is returned.
std::optional<RankedEvent> load_ranked_event(const QString &path);
