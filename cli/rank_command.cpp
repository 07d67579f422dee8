/*
 * Prints the rankings of one event file on standard output. load_ranked_event reads and ranks it,
 * an optional class narrows the columns, and the result goes out as CSV or JSON in a single write.
 * A failure on the way ends with status 1.
 */
#include "cli/rank_command.h"

#include "cli/console.h"
#include "cli/ranked_event.h"
#include "model/class_ranking.h"
#include "model/entry_list.h"
#include "model/ranking_json.h"

#include <QDir>

int run_rank_command(const QString &path, std::optional<CsvFormat> csv,
                     const std::optional<QString> &crew_class) {
    const std::optional<RankedEvent> event = load_ranked_event(path);
    if (!event)
        return 1;
    std::vector<RankingColumn> columns = event->columns;
    if (crew_class) {
        // Checked before filtering, so a mistyped class ends in an error that lists the known ones
        // instead of an empty ranking.
        const QStringList classes = entry_classes(event->db);
        if (!classes.contains(*crew_class)) {
            write_stderr_line(
                classes.isEmpty()
                    ? QStringLiteral("%1: l'elenco iscritti non ha classi")
                          .arg(QDir::toNativeSeparators(path))
                    : QStringLiteral("%1: nessuna classe \"%2\" nell'elenco iscritti (classi: %3)")
                          .arg(QDir::toNativeSeparators(path), *crew_class,
                               classes.join(QStringLiteral(", "))));
            return 1;
        }
        columns = columns_of_teams(columns, class_teams(event->db, *crew_class));
    }
    const EntryIndex crews = entry_index(event->db);
    // A null crews pointer leaves the driver, co_driver, car and class columns out of the CSV.
    const QByteArray text = csv ? ranking_csv(columns, *csv, has_entry_list(event->db) ? &crews : nullptr,
                                              csv_results_of(event->db))
                                : ranking_json(columns) + '\n';
    return write_stdout(text) ? 0 : 1;
}
