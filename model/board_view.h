#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"
#include "model/ranking.h"

#include <QString>
#include <QStringList>
#include <vector>

// What the hall's boards show of an event: the six rankings of the whole event or of one class of
// the entry list, and one ranking at a time at full width with the crews' names beside the numbers.

/// Everything a board needs of an event after a save, computed once for every board window.
struct BoardRankings {
    std::vector<RankingColumn> columns; ///< the six of the whole event (build_ranking_columns)
    QStringList enabled;                ///< "RANKING", then the titles of the enabled criteria
    bool has_entries = false;           ///< the event has an entry list
    EntryIndex crews;                   ///< the list's crews by team key
    QStringList classes;                ///< the list's classes, in the order they first appear
};

/// The board's rankings of db, given its computed columns.
BoardRankings board_rankings(const Json &db, std::vector<RankingColumn> columns);

/// The columns limited to the crews of crew_class (positions then count within the class); the
/// whole event's columns when crew_class is empty.
std::vector<RankingColumn> board_columns(const BoardRankings &r, const QString &crew_class);

/// One ranking as the full-width board shows it.
struct BoardTable {
    QString ranking;      ///< the column title ("RANKING", "Accuracy", ...)
    QString crew_class;   ///< the class it is limited to; empty for the whole event
    QStringList criteria; ///< for "RANKING": the enabled criteria, whose values come before the total
    struct Row {
        int position = 0; ///< 1 for the first of the table
        QString team;
        QString crew; ///< "driver / co-driver"; empty for a crew not on the list
        QString car;
        QString crew_class;
        QStringList criteria; ///< the values of `criteria` as the board shows them
        QString value;        ///< the ranked value as the board shows it
    };
    std::vector<Row> rows;
};

/// The ranking titled ranking, of the whole event or of crew_class, with the crews' names and,
/// for the total, each enabled criterion's value.
BoardTable board_table(const BoardRankings &r, const QString &ranking, const QString &crew_class);
