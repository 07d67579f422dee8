#pragma once

#include "model/event_json.h"
#include "model/ranking.h"

#include <QString>
#include <QStringList>

#include <vector>

// A crew's score sheet: every value the rankings use for that crew, with how it was made, for the
// crew to agree at the desk. The values come from the ranking itself (crew_working() and the
// columns), so the sheet never shows a figure the board does not.

/// One line of a section: what it is, what it means, its value.
struct SheetRow {
    QString label;
    QString meaning;
    QString value;
};

struct SheetSection {
    QString heading;
    std::vector<SheetRow> rows;
};

struct ScoreSheet {
    QString title;      ///< the event title ("Ranking" when it has none)
    QString crew;       ///< "Scheda equipaggio — TEAM 7"
    QString event_date; ///< "Evento del 25/05/24"; empty without a date
    QString stamp;      ///< the results' state
    std::vector<SheetSection> sections;
};

/// The score sheet of team key, from the event and its ranking columns (build_ranking_columns of
/// the same document). Throws RankingError as the ranking does; nothing when `teams` has no such
/// entry.
std::optional<ScoreSheet> score_sheet(const Json &db, const std::vector<RankingColumn> &columns,
                                      const QString &key);

/// The PDF title of these sheets: "Scheda equipaggio — TEAM 7 — <event>" for one, "Schede
/// equipaggio — <event>" for several. sheets is not empty.
QString score_sheets_title(const std::vector<ScoreSheet> &sheets);

/// The keys of every team, in the order of `teams`.
QStringList sheet_team_keys(const Json &db);
