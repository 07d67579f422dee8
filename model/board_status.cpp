#include "model/board_status.h"

#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/scan_store.h"

#include <QCoreApplication>

namespace {
int entries_not_scanned(const Json &db) {
    const auto teams = db.find("teams");
    int count = 0;
    for (const Entry &entry : stored_entries(db)) {
        if (!entry.status.isEmpty())
            continue;
        const std::string key = entry.team.toStdString();
        const bool scanned =
            teams != db.end() && teams->is_object() && teams->contains(key) && team_scanned((*teams)[key]);
        count += scanned ? 0 : 1;
    }
    return count;
}

/// "HH:MM" of a stored "YYYY-MM-DDTHH:MM:SS"; empty for anything else.
QString stored_minute(const Json &at) {
    if (!at.is_string())
        return QString();
    const QString text = QString::fromStdString(at.get<std::string>());
    return text.size() >= 16 && text.at(10) == QLatin1Char('T') ? text.mid(11, 5) : QString();
}

QString results_text(const Json &db) {
    const auto results = db.find("results");
    if (results == db.end() || !results->is_object())
        return QString();
    const auto state = results->find("state");
    if (state == results->end() || !state->is_string())
        return QString();
    const auto number = results->find("number");
    const auto issues = results->find("issues");
    const QString at = issues != results->end() && issues->is_array() && !issues->empty() &&
                               issues->back().is_object() && issues->back().contains("at")
                           ? stored_minute(issues->back()["at"])
                           : QString();
    const std::string &kind = state->get_ref<const std::string &>();
    QString text;
    if (kind == "provisional" && number != results->end() && number->is_number_integer() &&
        number->get<long long>() > 0)
        text = QCoreApplication::translate("BoardStatus", "PROVVISORIA n. %1").arg(number->get<long long>());
    else if (kind == "final")
        text = QCoreApplication::translate("BoardStatus", "DEFINITIVA");
    else
        return QString();
    if (at.isEmpty())
        return text;
    return kind == "final"
               ? QStringLiteral("%1 \u2014 %2").arg(text, at)
               : QCoreApplication::translate("BoardStatus", "%1 \u2014 emessa alle %2").arg(text, at);
}
} // namespace

BoardStatus board_status(const Json &db, const QString &at) {
    BoardStatus status;
    status.at = at;
    if (!event_is_open(db))
        return status;
    if (has_entry_list(db) && !scan_closed(db))
        status.to_scan = entries_not_scanned(db);
    if (trial_on(db) && !trial_closed(db))
        status.to_ride = int(scanned_teams_without_trial_result(db).size());
    status.results = results_text(db);
    return status;
}
