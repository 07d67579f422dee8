#include "model/ranking_json.h"

#include "model/db_writer.h"
#include "model/value_text.h"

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
