/*
 * Splits the event's rankings by class without ranking anything again: rows are filtered in the
 * order they already have. class_results() starts from the "RANKING" column, looks up each kept
 * team's criterion values by title, and builds its tables with one shared lambda that differs only
 * in the test of who belongs.
 */
#include "model/class_ranking.h"

#include "model/event_document.h"

#include <QHash>

namespace {

// Makes a column searchable by team; a null column gives an empty lookup, in which every team
// later reads as 0.
QHash<QString, double> values_by_team(const RankingColumn *column) {
    QHash<QString, double> values;
    if (column == nullptr)
        return values;
    for (const RankingRow &row : column->rows)
        values.insert(row.team, row.value);
    return values;
}

} // namespace

// An empty crew_class collects the listed crews that have no class.
QSet<QString> class_teams(const Json &db, const QString &crew_class) {
    QSet<QString> teams;
    for (const Entry &e : stored_entries(db)) {
        if (e.crew_class == crew_class)
            teams.insert(e.team);
    }
    return teams;
}

// A column left without rows is still returned, so the result matches the input column for column.
std::vector<RankingColumn> columns_of_teams(const std::vector<RankingColumn> &columns,
                                            const QSet<QString> &teams) {
    std::vector<RankingColumn> out;
    out.reserve(columns.size());
    for (const RankingColumn &column : columns) {
        RankingColumn kept{column.title, {}};
        for (const RankingRow &row : column.rows) {
            if (teams.contains(row.team))
                kept.rows.push_back(row);
        }
        out.push_back(std::move(kept));
    }
    return out;
}

// The pointer leads into columns, so it holds only while that vector lives and is not changed.
const RankingColumn *column_titled(const std::vector<RankingColumn> &columns, const QString &title) {
    for (const RankingColumn &c : columns) {
        if (c.title == title)
            return &c;
    }
    return nullptr;
}

QStringList enabled_criterion_titles(const Json &db) {
    const Criteria criteria = read_criteria(db);
    // The order here becomes the order of the criteria in every result row, and the texts must
    // equal the column titles, since column_titled() compares them exactly.
    const std::pair<bool, const char *> each[] = {{criteria.accuracy.enabled, "Accuracy"},
                                                  {criteria.cap.enabled, "CAP"},
                                                  {criteria.speed.enabled, "Speed"},
                                                  {criteria.regularity.enabled, "Regularity"},
                                                  {criteria.trial.enabled, "Trial"}};
    QStringList titles;
    for (const auto &[on, title] : each) {
        if (on)
            titles << QString::fromLatin1(title);
    }
    return titles;
}

ClassResults class_results(const Json &db, const std::vector<RankingColumn> &columns) {
    ClassResults results;
    // Runs parallel to results.criteria: the same index means the same criterion.
    std::vector<QHash<QString, double>> criterion_values;
    for (const QString &title : enabled_criterion_titles(db)) {
        results.criteria.push_back(title);
        criterion_values.push_back(values_by_team(column_titled(columns, title)));
    }
    const RankingColumn *total = column_titled(columns, QStringLiteral("RANKING"));
    const EntryIndex crews = entry_index(db);

    // belongs also receives whether the crew is listed, because a team missing from the index
    // comes as a default Entry that looks like a listed crew without a class.
    auto table_of = [&](ResultTable::Kind kind, const QString &crew_class, auto belongs) {
        ResultTable table{kind, crew_class, {}};
        if (total == nullptr)
            return table;
        for (const RankingRow &row : total->rows) {
            const Entry crew = crews.value(row.team);
            if (!belongs(crew, crews.contains(row.team)))
                continue;
            ResultRow r{int(table.rows.size()) + 1, row.team, crew, {}, row.value};
            // A team absent from a criterion's column gets 0.0, which keeps the values aligned
            // with the titles.
            for (const QHash<QString, double> &values : criterion_values)
                r.criteria.push_back(values.value(row.team));
            table.rows.push_back(std::move(r));
        }
        return table;
    };

    const QStringList classes = entry_classes(db);
    if (classes.isEmpty()) {
        results.tables.push_back(
            table_of(ResultTable::WholeEvent, QString(), [](const Entry &, bool) { return true; }));
        return results;
    }
    // A class whose crews have no ranked row still gets its table, with no rows; only the table of
    // crews without a class is dropped when empty.
    for (const QString &crew_class : classes)
        results.tables.push_back(
            table_of(ResultTable::OneClass, crew_class,
                     [&](const Entry &e, bool listed) { return listed && e.crew_class == crew_class; }));
    ResultTable unclassed = table_of(ResultTable::NoClass, QString(), [](const Entry &e, bool listed) {
        return !listed || e.crew_class.isEmpty();
    });
    if (!unclassed.rows.empty())
        results.tables.push_back(std::move(unclassed));
    return results;
}
