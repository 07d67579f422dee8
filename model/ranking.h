#pragma once

#include "model/event_json.h"

#include <QString>
#include <vector>

/// One row of a ranking column: a team key and its value.
struct RankingRow {
    QString team;
    double value = 0.0; ///< a whole number, except in "RANKING" (rounded to two decimals)
};

/// A ranking column: its title and its rows in ranking order.
struct RankingColumn {
    QString title;
    std::vector<RankingRow> rows;
};

// Each function reads the event database and throws RankingError on a value it cannot convert.

/// "Trial", sorted descending.
RankingColumn rank_trial(const Json &db);
/// "Accuracy", "CAP", "Speed", in this order, each ascending.
std::vector<RankingColumn> rank_basic(const Json &db);
/// "Regularity", ascending.
RankingColumn rank_regularity(const Json &db);
/// "RANKING", the weighted total rounded to two decimals, ascending.
RankingColumn rank_total(const Json &db);
/// All six in the order "RANKING", "Accuracy", "CAP", "Speed", "Regularity", "Trial";
/// empty when db is null.
std::vector<RankingColumn> build_ranking_columns(const Json &db);
