#include "cli/rank_command.h"

#include "cli/console.h"
#include "cli/ranked_event.h"
#include "model/class_ranking.h"
#include "model/db_writer.h"
#include "model/number_conv.h"
#include "model/value_text.h"

#include <QDir>

namespace {

const QString TOTAL_TITLE = QStringLiteral("RANKING");

QByteArray json_text(const QString &text) {
    return format_json_compact(Json(text.toStdString()));
}

// "RANKING" as the rounded number with a fraction; the other columns as exact integers, which a
// sum of 64-bit penalties can take beyond what a JSON integer of the tree holds.
QByteArray json_value(const QString &title, const RankingRow &row) {
    if (title == TOTAL_TITLE)
        return format_json_compact(Json(row.value + 0.0)); // + 0.0: a rounded -0.0 has no sign
    return ranking_value_text(title, row).toLatin1();
}

} // namespace

QByteArray ranking_json(const std::vector<RankingColumn> &columns) {
    QByteArray out = "[";
    for (const RankingColumn &column : columns) {
        if (out.size() > 1)
            out += ',';
        out += "{\"title\":" + json_text(column.title) + ",\"rows\":[";
        bool first = true;
        for (const RankingRow &row : column.rows) {
            out += first ? "[" : ",[";
            out += json_text(row.team) + ',' + json_value(column.title, row) + ']';
            first = false;
        }
        out += "]}";
    }
    return out + ']';
}

int run_rank_command(const QString &path, std::optional<CsvFormat> csv,
                     const std::optional<QString> &crew_class) {
    const std::optional<RankedEvent> event = load_ranked_event(path);
    if (!event)
        return 1;
    std::vector<RankingColumn> columns = event->columns;
    if (crew_class) {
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
    const QByteArray text = csv ? ranking_csv(columns, *csv, has_entry_list(event->db) ? &crews : nullptr)
                                : ranking_json(columns) + '\n';
    return write_stdout(text) ? 0 : 1;
}
