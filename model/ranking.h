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

/// How a regularity penalty was made: the override taken, or the times, distance and average.
struct RegularityWorking {
    QString override_key;            ///< the meta key whose value is the penalty; empty when computed
    std::optional<qint64> departure; ///< seconds of `ora_P`
    std::optional<qint64> arrival;   ///< seconds of `ora_A`
    double distance_km = 0.0;        ///< `km_VQ` / 10
    double average_kmh = 0.0;        ///< the event's average, or the crew's `AVG` / 10
    bool average_of_event = false;   ///< criteria/regularity/avg_kmh replaced the crew's `AVG`
    std::optional<qint64> actual;    ///< arrival − departure (+ 1 day past midnight), when computed
    std::optional<double> expected;  ///< 3600 · distance / average in whole seconds, when computed
    double penalty = 0.0;
};

/// regularity_penalty() with its working; the same rule, so penalty is always regularity_penalty().
RegularityWorking regularity_working(const Json &meta, double avg_kmh, const QString &team = QString());

/// The weights of the total: a criterion's weight when it is enabled, else 0.
struct RankingWeights {
    double accuracy = 0.0, cap = 0.0, speed = 0.0, regularity = 0.0, trial = 0.0;
};

/// Every value the rankings use for one crew, made by the same conversions as the columns.
struct CrewWorking {
    QString team;
    qint64 punti_t = 0, p_skip = 0, p_extra = 0; ///< the addends of accuracy
    double accuracy = 0.0, cap = 0.0, speed = 0.0;
    RegularityWorking regularity;
    qint64 trial_n = 0;               ///< obstacles counted
    std::vector<qint64> trial_points; ///< every stored entry as counted; the first trial_n add up
    double trial = 0.0;
    RankingWeights weights;
    double total = 0.0; ///< rounded to two decimals, as "RANKING" holds it
};

/// The working of team key; nothing when `teams` has no such entry. Throws RankingError as the
/// columns do.
std::optional<CrewWorking> crew_working(const Json &db, const QString &key);
