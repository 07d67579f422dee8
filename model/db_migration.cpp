#include "model/db_migration.h"

#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/scan_store.h"
#include "model/trial_store.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace {

bool has_scan_data(const Json &entry) {
    return entry.contains("meta") || team_scanned(entry);
}

// How much a trial holds: its non-zero row elements and a closed team.
int stored_results(const Json &entry) {
    const auto trial = entry.find("trial");
    if (trial == entry.end() || !trial->is_object())
        return 0;
    int count = 0;
    for (const char *key : {"states", "points"}) {
        const auto arr = trial->find(key);
        if (arr == trial->end() || !arr->is_array())
            continue;
        for (const Json &v : *arr)
            count += (v.is_number() && v != 0) ? 1 : 0;
    }
    return count + (trial_completed_flag(*trial) ? 1 : 0);
}

// Part of one entry as the normalisation leaves it.
void normalise_entry(Json &entry) {
    if (!entry.is_object())
        return;
    prepare_team_trial(entry, true);
    Json &trial = entry["trial"];
    if (!trial.is_object())
        return;
    if (!trial_completed_flag(trial) && trial_counts_completed(trial))
        trial["completed"] = true;
}

struct Group {
    std::string key;
    std::vector<std::string> stored_keys;
    std::vector<Json> entries;
};

QString key_list(const std::vector<std::string> &keys) {
    QStringList list;
    for (const auto &k : keys)
        list << stored_key(k);
    return list.join(QStringLiteral(", "));
}

QString entries_word(size_t n) {
    return n == 2 ? QStringLiteral("due voci") : QStringLiteral("%1 voci").arg(n);
}

// One team key holds one entry: the first stored entry keeps its place and its members; a scan
// and trial results held only by a later one are taken over, so nothing stored is lost. Where two
// hold the same kind of data only one can stay, and the note says which.
Json merge_group(const Group &g, QStringList &notes, int &scans_dropped) {
    std::vector<size_t> objects;
    for (size_t i = 0; i < g.entries.size(); ++i) {
        if (g.entries[i].is_object())
            objects.push_back(i);
    }
    if (objects.empty())
        return g.entries.front();

    const size_t none = g.entries.size();
    // The scan comes whole from one entry: the first with a scan time, else the first with a meta.
    size_t scan_from = none;
    int scans = 0, scan_holders = 0;
    for (const size_t i : objects) {
        scans += team_scanned(g.entries[i]) ? 1 : 0;
        scan_holders += has_scan_data(g.entries[i]) ? 1 : 0;
        if (scan_from == none && team_scanned(g.entries[i]))
            scan_from = i;
    }
    for (const size_t i : objects) {
        if (scan_from == none && g.entries[i].contains("meta"))
            scan_from = i;
    }
    size_t trial_from = objects.front();
    int trial_best = stored_results(g.entries[trial_from]);
    int trial_holders = 0;
    for (const size_t i : objects) {
        const int results = stored_results(g.entries[i]);
        trial_holders += results > 0 ? 1 : 0;
        if (results > trial_best) {
            trial_from = i;
            trial_best = results;
        }
    }

    Json merged = g.entries[objects.front()];
    for (const size_t i : objects) {
        const Json &other = g.entries[i];
        for (auto it = other.begin(); it != other.end(); ++it) {
            if (!merged.contains(it.key()))
                merged[it.key()] = it.value();
        }
    }
    merged["trial"] = g.entries[trial_from].at("trial");
    if (scan_from != none) {
        for (const char *key : {"meta", "scanned_at"}) {
            if (g.entries[scan_from].contains(key))
                merged[key] = g.entries[scan_from].at(key);
        }
    }
    scans_dropped += scans > 1 ? scans - 1 : 0;

    QString note = QStringLiteral("Team %1: %2 (%3) unite")
                       .arg(stored_key(g.key), entries_word(g.entries.size()), key_list(g.stored_keys));
    if (trial_holders > 1)
        note += QStringLiteral("; tenuti i risultati trial di %1").arg(stored_key(g.stored_keys[trial_from]));
    if (scan_holders > 1)
        note += QStringLiteral("; tenuta la scansione di %1").arg(stored_key(g.stored_keys[scan_from]));
    notes << note;
    return merged;
}

} // namespace

MigrationResult migrate_db(Json &db) {
    MigrationResult result;
    if (!event_is_open(db))
        return result;
    result.applied = true;

    if (!db.contains("teams"))
        set_event_member(db, "teams", Json::object());
    Json &teams = db["teams"];
    if (!teams.is_object())
        return result;

    // Entries move into their groups and from there into the rebuilt object: a team with one
    // entry is never copied. Groups are found by key through a hash, in first-seen order.
    std::vector<Group> groups;
    std::unordered_map<std::string, size_t> group_of;
    for (auto it = teams.begin(); it != teams.end(); ++it) {
        std::string key = team_key(stored_key(it.key())).toStdString();
        Json entry = std::move(it.value());
        normalise_entry(entry);
        const auto [found, added] = group_of.emplace(key, groups.size());
        if (added)
            groups.push_back({std::move(key), {}, {}});
        Group &group = groups[found->second];
        group.stored_keys.push_back(it.key());
        group.entries.push_back(std::move(entry));
    }

    Json rebuilt = Json::object();
    int scans_dropped = 0;
    for (Group &g : groups)
        rebuilt[g.key] = g.entries.size() == 1 ? std::move(g.entries.front())
                                               : merge_group(g, result.notes, scans_dropped);
    teams = std::move(rebuilt);

    // scan_count counts the scanned entries; only a merge that dropped a scan makes it wrong.
    if (scans_dropped > 0 && db.contains("scan_count"))
        db["scan_count"] = count_scanned(teams);
    return result;
}
