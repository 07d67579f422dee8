#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"
#include "model/ranking.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// Rankings within one class of the entry list. A class ranking is the event's ranking with only
// that class's crews kept: the same values, the same order and the same ties, positions counted
// from 1 within the class. Crews not on the list, or without a class, are in no class.

/// The team keys of the crews of the list whose class is exactly crew_class.
QSet<QString> class_teams(const Json &db, const QString &crew_class);

/// Each column with only the rows of teams, in the column's order.
std::vector<RankingColumn> columns_of_teams(const std::vector<RankingColumn> &columns,
                                            const QSet<QString> &teams);

/// The column of columns titled title; null when there is none.
const RankingColumn *column_titled(const std::vector<RankingColumn> &columns, const QString &title);

/// The titles of the columns of the criteria the event has enabled, in the rankings' order
/// ("Accuracy", "CAP", "Speed", "Regularity", "Trial"), without the total.
QStringList enabled_criterion_titles(const Json &db);

/// One row of a results table: a crew's place in its table, its names and its values.
struct ResultRow {
    int position = 0; ///< 1 for the first of its table
    QString team;
    Entry entry;                  ///< empty texts for a crew not on the list
    std::vector<double> criteria; ///< the values of ClassResults::criteria, in that order
    double total = 0.0;           ///< the "RANKING" value
};

/// The crews of one class (or of the whole event) in the order of the total ranking.
struct ResultTable {
    enum Kind { WholeEvent, OneClass, NoClass };
    Kind kind = WholeEvent;
    QString crew_class; ///< for OneClass
    std::vector<ResultRow> rows;
};

/// The results of an event by class.
struct ClassResults {
    std::vector<QString> criteria; ///< the enabled criteria's column titles ("Accuracy", ..., "Trial")
    std::vector<ResultTable> tables;
};

/// One table per class of the list, in the order the classes first appear, then one for the
/// ranked crews in no class when there are any; one table of the whole event when the list has
/// no classes. columns are build_ranking_columns(db).
ClassResults class_results(const Json &db, const std::vector<RankingColumn> &columns);
