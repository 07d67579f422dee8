#include "cli/rank_command.h"

#include "cli/console.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"
#include "model/value_text.h"

#include <QDir>

namespace {

const QString TOTAL_TITLE = QStringLiteral("RANKING");

QByteArray csv_field(const QString &text) {
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

} // namespace

QByteArray ranking_json(const std::vector<RankingColumn> &columns) {
    Json out = Json::array();
    for (const RankingColumn &column : columns) {
        Json rows = Json::array();
        const bool total = column.title == TOTAL_TITLE;
        for (const RankingRow &row : column.rows) {
            // + 0.0 turns a rounded -0.0 into 0.0: the board shows no sign there either.
            const Json value = total ? Json(row.value + 0.0) : Json(static_cast<long long>(row.value));
            rows.push_back(Json::array({row.team.toStdString(), value}));
        }
        out.push_back(Json{{"title", column.title.toStdString()}, {"rows", rows}});
    }
    return format_json_compact(out);
}

QByteArray ranking_csv(const std::vector<RankingColumn> &columns) {
    QByteArray out = "column,position,team,value\r\n";
    for (const RankingColumn &column : columns) {
        int position = 0;
        for (const RankingRow &row : column.rows) {
            out += csv_field(column.title) + ',' + QByteArray::number(++position) + ',' +
                   csv_field(row.team) + ',' + csv_field(ranking_value_text(column.title, row.value)) +
                   "\r\n";
        }
    }
    return out;
}

int run_rank_command(const QString &path, bool csv) {
    QByteArray text;
    try {
        Json db = read_db_file(path);
        migrate_db(db);
        const std::vector<RankingColumn> columns = build_ranking_columns(db);
        text = csv ? ranking_csv(columns) : ranking_json(columns) + '\n';
    } catch (const RankingError &e) {
        // The message already names the team and the key.
        write_stderr_line(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), e.message()));
        return 1;
    } catch (const ModelError &e) {
        write_stderr_line(e.message());
        return 1;
    } catch (const std::exception &e) {
        write_stderr_line(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(e.what())));
        return 1;
    }
    return write_stdout(text) ? 0 : 1;
}
