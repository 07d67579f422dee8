#include "live/live_snapshot.h"

#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/model_error.h"
#include "model/ranking.h"
#include "model/ranking_json.h"
#include "model/results_issue.h"
#include "model/value_text.h"

#include <vector>

namespace {

Json text(const QString &s) {
    return Json(s.toStdString());
}

// The rankings as the board shows them: each row's team and its value text.
Json shown_rankings(const std::vector<RankingColumn> &columns) {
    Json out = Json::array();
    for (const RankingColumn &column : columns) {
        Json rows = Json::array();
        for (const RankingRow &row : column.rows)
            rows.push_back(Json::array({text(row.team), text(ranking_value_text(column.title, row.value))}));
        Json shown = Json::object();
        shown["title"] = text(column.title);
        shown["rows"] = std::move(rows);
        out.push_back(std::move(shown));
    }
    return out;
}

// The classes of the entry list, in the order they first appear, each with its crews' team keys.
// The list is read leniently: an entry that is no object, or has no team or no class text, is
// left out; without a single class there is nothing to choose from.
Json entry_classes(const Json &db) {
    Json classes = Json::array();
    if (!db.is_object() || !db.contains("entries") || !db["entries"].is_array())
        return classes;
    std::vector<std::string> names;
    for (const Json &entry : db["entries"]) {
        if (!entry.is_object() || !entry.contains("team") || !entry.contains("class"))
            continue;
        const Json &team = entry["team"];
        const Json &klass = entry["class"];
        if (!team.is_string() || !klass.is_string() || klass.get<std::string>().empty())
            continue;
        const std::string name = klass.get<std::string>();
        size_t at = 0;
        while (at < names.size() && names[at] != name)
            ++at;
        if (at == names.size()) {
            names.push_back(name);
            Json added = Json::object();
            added["name"] = name;
            added["teams"] = Json::array();
            classes.push_back(std::move(added));
        }
        classes[at]["teams"].push_back(
            text(team_key(QString::fromStdString(team.get<std::string>()).trimmed())));
    }
    return classes;
}

QByteArray error_body(const QString &reason) {
    Json body = Json::object();
    body["error"] = text(reason);
    return format_json_compact(body);
}

// A failed ranking leaves no numbers behind: only the reason, in the API and on the pages.
void fail_ranking(LiveSnapshot &snap, Json &status, const QString &message) {
    const QString reason = QStringLiteral("ranking non calcolabile: %1").arg(message);
    snap.ranking_status = 500;
    snap.ranking_body = error_body(reason);
    status["error"] = text(reason);
    status["rankings"] = Json::array();
}

} // namespace

LiveSnapshot live_snapshot_of(const Json &db, const QString &last_change) {
    Json status = Json::object();
    status["title"] = text(event_title(db));
    status["date"] = text(shown_event_date(db));
    status["scanned"] = event_is_open(db) ? stored_scan_count(db) : 0;
    status["to_ride"] = event_is_open(db) ? scanned_teams_without_trial_result(db).size() : 0;
    status["last_change"] = text(last_change);
    // The issued results' state as the board says it; empty while none was issued.
    status["results"] = text(results_stamp(db));
    status["protest"] = text(protest_deadline_text(db));

    LiveSnapshot snap;
    try {
        const std::vector<RankingColumn> columns = build_ranking_columns(db);
        snap.ranking_body = ranking_json(columns) + '\n';
        status["error"] = nullptr;
        status["rankings"] = shown_rankings(columns);
    } catch (const ModelError &e) {
        fail_ranking(snap, status, e.message());
    } catch (const std::exception &e) {
        fail_ranking(snap, status, QString::fromUtf8(e.what()));
    }
    const Json classes = entry_classes(db);
    if (!classes.empty())
        status["classes"] = classes;
    snap.status_body = format_json_compact(status);
    return snap;
}

LiveSnapshot failed_live_snapshot(const QString &reason, const QString &last_change) {
    Json status = Json::object();
    status["title"] = "";
    status["date"] = "";
    status["scanned"] = 0;
    status["to_ride"] = 0;
    status["last_change"] = text(last_change);
    status["results"] = "";
    status["protest"] = "";
    status["error"] = text(reason);
    status["rankings"] = Json::array();
    LiveSnapshot snap;
    snap.ranking_status = 500;
    snap.ranking_body = error_body(reason);
    snap.status_body = format_json_compact(status);
    return snap;
}
