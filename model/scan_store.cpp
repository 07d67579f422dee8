/*
 * Turns a parsed meta record into a team's stored scan, or reports why it was refused.
 * store_scan() settles both refusals, a differing date and a team already scanned, before its
 * first write. The entry's scanned_at is the mark that team_scanned() tests on the next scan and
 * that count_scanned() adds up.
 */
#include "model/scan_store.h"

#include "model/clock.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"

namespace {

QString text_member(const Json &object, const char *key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

bool team_scanned(const Json &entry) {
    return !text_member(entry, "scanned_at").isEmpty();
}

long long count_scanned(const Json &teams) {
    if (!teams.is_object())
        return 0;
    long long n = 0;
    for (const Json &entry : teams)
        n += team_scanned(entry) ? 1 : 0;
    return n;
}

ScanOutcome store_scan(Json &db, const Json &record) {
    ScanOutcome out;
    out.team = team_key(trim_white_space(text_member(record, "team")).toString());

    const QString allowed = allowed_scan_date(db);
    const QString date = text_member(record, "data");
    if (!allowed.isEmpty() && !date.isEmpty() && date != allowed) {
        out.kind = ScanOutcome::WrongDate;
        out.date = date;
        out.allowed = allowed;
        return out;
    }

    const std::string key = out.team.toStdString();
    // Looked up with find(), because operator[] would add the team to db even when the scan is
    // then refused.
    const auto teams = db.find("teams");
    if (teams != db.end() && teams->is_object()) {
        const auto entry = teams->find(key);
        if (entry != teams->end() && team_scanned(*entry)) {
            out.kind = ScanOutcome::AlreadyScanned;
            return out;
        }
    }

    Json &stored = db["teams"];
    if (!stored.is_object())
        stored = Json::object();
    Json &entry = stored[key];
    if (!entry.is_object())
        entry = Json::object();
    entry["meta"] = record;
    prepare_team_trial(entry, true);
    entry["scanned_at"] = now_iso_seconds().toStdString();
    // Counted afresh after scanned_at is set, so this entry is included and a stale stored count
    // is replaced rather than carried on.
    db["scan_count"] = count_scanned(stored);
    return out;
}
