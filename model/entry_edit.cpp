/*
 * Checks and applies changes to the "entries" array of the event JSON, finding a crew by its team
 * key. The editing functions do all their checks first and return false before touching db. They
 * then edit the array in place and hand the item as it was to record_if_under_way(), which adds a
 * correction only when the event is under way and corrections can be recorded.
 */
#include "model/entry_edit.h"

#include "model/corrections.h"
#include "model/entry_import.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/number_conv.h"
#include "model/scan_store.h"

#include <algorithm>
#include <utility>

namespace {

/// Where the crew of team key stands in the list; -1 when it is not on it.
int entry_position(const Json &db, const QString &team) {
    const auto list = db.find("entries");
    if (list == db.end() || !list->is_array())
        return -1;
    const std::vector<Entry> entries = stored_entries(db);
    // stored_entries() skips items that are not objects: count positions in the array itself.
    int entry = 0;
    for (size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i].is_object())
            continue;
        // In a list holding 7, crew A and crew B, B is found at entry 1 but i is 2. Returning i
        // lets callers index the array directly. If a key occurs twice, the first wins.
        if (entries[size_t(entry)].team == team)
            return int(i);
        ++entry;
    }
    return -1;
}

Json replaced_entry(const Json &item) {
    Json replaced = Json::object();
    replaced["entry"] = item;
    return replaced;
}

// Called after the edit, so db already holds the new list and replaced must carry what was there
// before.
void record_if_under_way(Json &db, const char *action, const QString &team, Json replaced) {
    if (event_under_way(db) && corrections_recordable(db))
        append_correction(db, action, team, std::move(replaced));
}

} // namespace

bool event_under_way(const Json &db) {
    if (!db.is_object())
        return false;
    if (stored_scan_count(db) > 0 || scan_closed(db))
        return true;
    const auto teams = db.find("teams");
    return teams != db.end() && teams->is_object() && !teams->empty();
}

// The checks run in order and the first that fails gives the message.
QString entry_refusal(const Json &db, const Entry &entry, const QString &replaced) {
    const QString number = trim_white_space(entry.team).toString();
    if (number.isEmpty())
        return QStringLiteral("manca il numero dell'equipaggio");
    // all_of() is true for an empty text, so the missing number must be caught above. The
    // comparison admits ASCII digits only, unlike QChar::isDigit().
    if (!std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("numero non valido '%1': servono solo cifre").arg(number);
    const std::pair<const QString *, const char *> texts[] = {{&entry.driver, "pilota"},
                                                              {&entry.co_driver, "navigatore"},
                                                              {&entry.car, "auto"},
                                                              {&entry.crew_class, "classe"}};
    for (const auto &[text, word] : texts) {
        if (text->size() > MAX_ENTRY_TEXT)
            return QStringLiteral("%1 troppo lungo (oltre %2 caratteri)")
                .arg(QLatin1String(word))
                .arg(MAX_ENTRY_TEXT);
    }
    const QString key = team_key(number);
    // A crew that keeps its own number finds itself on the list, which is no clash.
    if (key != replaced && entry_position(db, key) >= 0)
        return QStringLiteral("l'equipaggio %1 è già nell'elenco iscritti").arg(key);
    // Replacing a crew does not lengthen the list, so a full list refuses additions only.
    if (replaced.isEmpty() && stored_entries(db).size() >= size_t(MAX_ENTRIES))
        return QStringLiteral("l'elenco iscritti tiene al più %1 equipaggi").arg(MAX_ENTRIES);
    return QString();
}

bool add_entry(Json &db, Entry entry) {
    if (!event_is_open(db) || !entry_refusal(db, entry).isEmpty())
        return false;
    const auto list = db.find("entries");
    // entry_position() treats a list that is not an array as empty, so entry_refusal() lets it
    // through; push_back() would then fail on it.
    if (list != db.end() && !list->is_array())
        return false;
    entry.team = team_key(trim_white_space(entry.team).toString());
    if (list == db.end())
        set_event_member(db, "entries", Json::array());
    // Looked up afresh, since list is the end iterator when the member has just been made.
    db["entries"].push_back(entry_json(entry));
    record_if_under_way(db, ENTRY_ADDED, entry.team, Json::object());
    return true;
}

bool change_entry(Json &db, const QString &team, Entry entry) {
    const int at = entry_position(db, team);
    if (at < 0 || !entry_refusal(db, entry, team).isEmpty())
        return false;
    Json &item = db["entries"][size_t(at)];
    entry.team = team_key(trim_white_space(entry.team).toString());
    // An empty status means "leave it": the stored one is carried over before the comparison, or
    // every edit would clear it.
    if (entry.status.isEmpty()) {
        const auto status = item.find("status");
        if (status != item.end() && status->is_string())
            entry.status = QString::fromStdString(status->get<std::string>());
    }
    Json changed = entry_json(entry);
    // Compared after the number and status are settled, so retyping the same data leaves no
    // correction.
    if (changed == item)
        return false;
    Json before = std::exchange(item, std::move(changed));
    // Recorded under the old key, even when entry brings a new number.
    record_if_under_way(db, ENTRY_CHANGED, team, replaced_entry(before));
    return true;
}

bool remove_entry(Json &db, const QString &team) {
    const int at = entry_position(db, team);
    if (at < 0)
        return false;
    Json &list = db["entries"];
    // Copied before the erase, which destroys the item.
    Json before = list[size_t(at)];
    list.erase(size_t(at));
    record_if_under_way(db, ENTRY_REMOVED, team, replaced_entry(before));
    return true;
}

bool set_entry_status(Json &db, const QString &team, const QString &status) {
    if (!status.isEmpty() && status != QLatin1String(STATUS_NOT_STARTED) &&
        status != QLatin1String(STATUS_RETIRED))
        return false;
    const int at = entry_position(db, team);
    if (at < 0)
        return false;
    Json &item = db["entries"][size_t(at)];
    const auto old = item.find("status");
    // A status that is absent or not a string counts as empty.
    const QString current =
        old != item.end() && old->is_string() ? QString::fromStdString(old->get<std::string>()) : QString();
    if (current == status)
        return false;
    // item refers into the list, so the old state must be copied before the status changes.
    Json before = item;
    if (status.isEmpty())
        item.erase("status");
    else
        item["status"] = status.toStdString(); // in its place, or last as entry_json() puts it
    record_if_under_way(db, ENTRY_STATUS, team, replaced_entry(before));
    return true;
}

// Leaves the entries alone: the caller passes the list as it stood before the import. The team is
// empty because the correction concerns no single crew.
void record_entries_import(Json &db, const Json &list_before, bool replaced) {
    Json what = Json::object();
    if (replaced && list_before.is_array())
        what["entries"] = list_before;
    record_if_under_way(db, ENTRIES_IMPORTED, QString(), std::move(what));
}
