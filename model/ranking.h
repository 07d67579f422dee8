#pragma once

#include "model/event_json.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

/// A whole ranking value: sums of 64-bit values, exact.
__extension__ using WholeValue = __int128;

/// One row of a ranking column: a team key and its value.
struct RankingRow {
    RankingRow() = default;
    RankingRow(QString team_key, double row_value, std::optional<WholeValue> exact = std::nullopt)
        : team(std::move(team_key))
        , value(row_value)
        , whole(exact) {}

    QString team;
    double value = 0.0; ///< a whole number, except in "RANKING" (rounded to two decimals)
    /// The exact value in the columns of counted values (Accuracy, CAP, Speed, Trial), where
    /// value is only its nearest double.
    std::optional<WholeValue> whole;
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

/// Seconds of a HHMMSS time: text (or a JSON integer in decimal form) of exactly six ASCII digits
/// once surrounding blanks are removed, HH * 3600 + MM * 60 + SS without range checks. Nothing
/// otherwise.
std::optional<qint64> hhmmss_to_sec(const Json &field);

/// Regularity penalty of one meta record; avg_kmh is the event's average (0 = each team's AVG).
/// team only names the team in a RankingError.
double regularity_penalty(const Json &meta, double avg_kmh, const QString &team = QString());
