/*
 * Gives the rest of the program typed access to the top-level `entries` array and a way to add
 * event members around it. Reading goes through stored_entries, which turns each JSON object into
 * an Entry with a normalised team key; the index, the class list and the crews still to scan are
 * built on its result. Nothing is cached, so each call reads the document again. entry_json goes
 * the other way, turning one Entry back into JSON.
 */
#include "model/entry_list.h"

#include "model/event_db.h"
#include "model/number_conv.h"
#include "model/ranking_values.h"
#include "model/scan_store.h"

#include <QSet>

namespace {

// A value of another type, such as a number, reads as empty just like an absent one, so callers
// need no type check of their own.
QString text_of(const Json &entry, const char *key) {
    const Json *v = member(entry, key);
    return v != nullptr && v->is_string() ? stored_key(v->get_ref<const std::string &>()) : QString();
}

void put_text(Json &object, const char *key, const QString &text) {
    if (!text.isEmpty())
        object[key] = text.toStdString();
}

} // namespace

bool has_entry_list(const Json &db) {
    const Json *entries = member(db, "entries");
    return entries != nullptr && entries->is_array();
}

std::vector<Entry> stored_entries(const Json &db) {
    std::vector<Entry> out;
    if (!has_entry_list(db))
        return out;
    for (const Json &item : db.at("entries")) {
        if (!item.is_object())
            continue;
        Entry e;
        // Trimming has to come first, because team_key strips only leading zeros: " 007" would
        // keep them behind the space and never match "7". An object with no team text is still
        // kept, under the key "0".
        e.team = team_key(trim_white_space(text_of(item, "team")).toString());
        e.driver = text_of(item, "driver");
        e.co_driver = text_of(item, "co_driver");
        e.car = text_of(item, "car");
        e.crew_class = text_of(item, "class");
        e.status = text_of(item, "status");
        out.push_back(std::move(e));
    }
    return out;
}

EntryIndex entry_index(const Json &db) {
    EntryIndex index;
    for (Entry &e : stored_entries(db)) {
        // QHash::insert replaces an existing value, so without this check the last duplicate would
        // win instead of the first.
        if (!index.contains(e.team))
            index.insert(e.team, e);
    }
    return index;
}

Json entry_json(const Entry &entry) {
    Json j = Json::object();
    j["team"] = entry.team.toStdString();
    put_text(j, "driver", entry.driver);
    put_text(j, "co_driver", entry.co_driver);
    put_text(j, "car", entry.car);
    put_text(j, "class", entry.crew_class);
    put_text(j, "status", entry.status);
    return j;
}

QString crew_names(const Entry &entry) {
    if (entry.driver.isEmpty() || entry.co_driver.isEmpty())
        return entry.driver.isEmpty() ? entry.co_driver : entry.driver;
    return entry.driver + QStringLiteral(" / ") + entry.co_driver;
}

QStringList entry_classes(const Json &db) {
    QStringList classes;
    QSet<QString> seen;
    for (const Entry &e : stored_entries(db)) {
        if (!e.crew_class.isEmpty() && !seen.contains(e.crew_class)) {
            seen.insert(e.crew_class);
            classes << e.crew_class;
        }
    }
    return classes;
}

// The rebuild replaces the whole document, so pointers, references and iterators into db must not
// be used after this call.
void set_event_member(Json &db, const char *key, Json value) {
    // Overwriting an existing member leaves its position alone, and without `entries` the end is
    // already the right place.
    if (db.contains(key) || !db.contains("entries")) {
        db[key] = std::move(value);
        return;
    }
    // The object keeps its members in one vector: rebuilt with the new member in its place.
    Json rebuilt = Json::object();
    auto it = db.begin();
    // The loop needs no end check, since the test above has established that `entries` exists.
    // With members version, entries and a new key trial_closed, the result is version,
    // trial_closed, entries.
    for (; it.key() != "entries"; ++it)
        rebuilt[it.key()] = std::move(it.value());
    rebuilt[key] = std::move(value);
    for (; it != db.end(); ++it)
        rebuilt[it.key()] = std::move(it.value());
    db = std::move(rebuilt);
}

// The team is looked up as given, so it must already be in team_key form: "007" would not find
// crew 7.
QString crew_label(const EntryIndex &index, bool has_list, const QString &team) {
    QString number = QStringLiteral("TEAM %1").arg(team);
    if (!has_list)
        return number;
    const auto it = index.constFind(team);
    if (it == index.constEnd())
        return number + QStringLiteral(" \u00b7 non nell'elenco iscritti");
    QString label = number;
    if (const QString names = crew_names(*it); !names.isEmpty())
        label += QStringLiteral(" \u00b7 ") + names;
    if (!it->status.isEmpty())
        label += QStringLiteral(" \u00b7 ") + it->status;
    return label;
}

QString crew_label(const Json &db, const QString &team) {
    return crew_label(entry_index(db), has_entry_list(db), team);
}

bool team_off_list(const Json &db, const QString &team) {
    return has_entry_list(db) && !entry_index(db).contains(team);
}

std::vector<Entry> entries_to_scan(const Json &db) {
    std::vector<Entry> out;
    const Json *teams = member(db, "teams");
    for (Entry &entry : stored_entries(db)) {
        if (!entry.status.isEmpty())
            continue;
        const Json *team = teams != nullptr && teams->is_object()
                               ? member(*teams, entry.team.toStdString().c_str())
                               : nullptr;
        // A crew with no object under `teams` has not been scanned, so when `teams` is missing
        // every crew without a status is returned.
        if (team == nullptr || !team_scanned(*team))
            out.push_back(std::move(entry));
    }
    return out;
}
