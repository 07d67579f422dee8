/*
 * Turns an event's computed rankings into what the boards draw. board_rankings() reads the
 * document once and keeps columns, crews and classes together; board_columns() and board_table()
 * then work from that result alone, so switching class or ranking never goes back to the document.
 */
#include "model/board_view.h"

#include "model/class_ranking.h"
#include "model/event_document.h"
#include "model/value_text.h"

#include <QHash>
#include <QSet>

namespace {
// Goes through the crew index, so a team listed twice counts only in the class of its first entry,
// just as board_table() decides it.
QSet<QString> teams_in_class(const BoardRankings &r, const QString &crew_class) {
    QSet<QString> teams;
    for (auto it = r.crews.cbegin(); it != r.crews.cend(); ++it) {
        if (it->crew_class == crew_class)
            teams.insert(it.key());
    }
    return teams;
}
} // namespace

BoardRankings board_rankings(const Json &db, std::vector<RankingColumn> columns) {
    BoardRankings r;
    r.columns = std::move(columns);
    r.enabled << QStringLiteral("RANKING") << enabled_criterion_titles(db);
    r.has_entries = has_entry_list(db);
    // One reading of the list for both, as entry_index and entry_classes have them.
    QSet<QString> seen;
    for (const Entry &e : stored_entries(db)) {
        if (!e.crew_class.isEmpty() && !seen.contains(e.crew_class)) {
            seen.insert(e.crew_class);
            r.classes << e.crew_class;
        }
        // The first entry of a team wins; a later duplicate still adds its class to classes above.
        if (!r.crews.contains(e.team))
            r.crews.insert(e.team, e);
    }
    return r;
}

std::vector<RankingColumn> board_columns(const BoardRankings &r, const QString &crew_class) {
    if (crew_class.isEmpty())
        return r.columns;
    return columns_of_teams(r.columns, teams_in_class(r, crew_class));
}

BoardTable board_table(const BoardRankings &r, const QString &ranking, const QString &crew_class) {
    BoardTable table;
    table.ranking = ranking;
    table.crew_class = crew_class;
    const RankingColumn *shown = column_titled(r.columns, ranking);
    // An unknown title gives a table with its headings and no rows.
    if (shown == nullptr)
        return table;
    const bool one_class = !crew_class.isEmpty();
    table.rows.reserve(shown->rows.size());
    // The rows first, and where each team stands among them, for the criteria's values after.
    QHash<QString, int> row_of;
    row_of.reserve(qsizetype(shown->rows.size()));
    for (const RankingRow &row : shown->rows) {
        const auto crew = r.crews.constFind(row.team);
        const bool listed = crew != r.crews.cend();
        if (one_class && (!listed || crew->crew_class != crew_class))
            continue;
        BoardTable::Row out;
        // Counts the rows kept so far, so crews of other classes leave no gap: those placed 2nd
        // and 5th overall become 1 and 2.
        out.position = int(table.rows.size()) + 1;
        out.team = row.team;
        if (listed) {
            out.crew = crew_names(*crew);
            out.car = crew->car;
            out.crew_class = crew->crew_class;
        }
        out.value = ranking_value_text(ranking, row);
        row_of.insert(row.team, int(table.rows.size()));
        table.rows.push_back(std::move(out));
    }
    // The total's breakdown: each enabled criterion's value, as the board shows it.
    if (ranking == QLatin1String("RANKING")) {
        for (const QString &title : r.enabled) {
            const RankingColumn *c = column_titled(r.columns, title);
            // Skips the total itself and titles without a column before the title is added, so
            // criteria and each row's values keep the same indexes.
            if (title == ranking || c == nullptr)
                continue;
            table.criteria << title;
            const int k = int(table.criteria.size()) - 1;
            // Every row grows, even one whose team is missing from this column; its value then
            // stays empty instead of shifting the later ones.
            for (BoardTable::Row &row : table.rows)
                row.criteria.resize(k + 1);
            for (const RankingRow &row : c->rows) {
                const auto at = row_of.constFind(row.team);
                if (at != row_of.cend())
                    table.rows[std::size_t(*at)].criteria[k] = ranking_value_text(title, row);
            }
        }
    }
    return table;
}
