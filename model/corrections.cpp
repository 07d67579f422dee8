/*
 * Changes an event document after the fact and keeps a record of each change. The editing
 * functions first check that the change applies, return without touching the document when it does
 * not, then save the old values, edit, and append one record to "corrections". The reading
 * functions list the scanned crews, newest first, and put the records into Italian words; they
 * tolerate members that are missing or of the wrong kind.
 */
#include "model/corrections.h"
#include "model/value_text.h"

#include "model/clock.h"
#include "model/entry_edit.h"
#include "model/event_merge.h"
#include "model/results_issue.h"
#include "model/scan_store.h"
#include "model/trial_store.h"

#include <QStringList>
#include <algorithm>

namespace {

Json nine_zeros() {
    return Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Gives an empty text when object is no object or the member is missing or no text, so callers can
// pass records they have not checked.
QString text_of_member(const Json &object, const char *key) {
    if (!object.is_object())
        return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Null unless the team has an entry that is an object. The pointer leads into db and must not be
// used once an entry has been erased from "teams".
Json *team_entry(Json &db, const QString &key) {
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return nullptr;
    const auto entry = teams->find(key.toStdString());
    return entry != teams->end() && entry->is_object() ? &*entry : nullptr;
}

/// A stored value as plain text: texts as they are, numbers and booleans as written in the file,
/// arrays of them separated by blanks. Deeper values are not spelled out.
QString scalar_text(const Json &v) {
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_boolean())
        return v.get<bool>() ? QStringLiteral("sì") : QStringLiteral("no");
    if (v.is_number())
        return QString::fromStdString(v.dump());
    if (v.is_array()) {
        QStringList parts;
        // Structured elements become an ellipsis, so the recursion goes one level deep at most:
        // [0, 10, [1]] reads "0 10 …".
        for (const Json &e : v)
            parts << (e.is_structured() ? QStringLiteral("\u2026") : scalar_text(e));
        return parts.join(u' ');
    }
    return v.is_object() ? QStringLiteral("\u2026") : QString();
}

// Joins the members in their stored order, so {"km_VQ": 12, "AVG": 40.5} reads "km_VQ 12, AVG
// 40.5". A value that is no object is shown as plain text.
QString members_text(const Json &object) {
    if (!object.is_object())
        return scalar_text(object);
    QStringList parts;
    for (auto it = object.begin(); it != object.end(); ++it)
        parts << QStringLiteral("%1 %2").arg(QString::fromStdString(it.key()), scalar_text(*it));
    return parts.join(QStringLiteral(", "));
}

// Words the members it knows and shows the others under their own key, so no member of a replaced
// trial is dropped from the text.
QString trial_text(const Json &trial) {
    if (!trial.is_object())
        return scalar_text(trial);
    QStringList parts;
    for (auto it = trial.begin(); it != trial.end(); ++it) {
        const std::string &k = it.key();
        if (k == "states")
            parts << QStringLiteral("stati %1").arg(scalar_text(*it));
        else if (k == "points")
            parts << QStringLiteral("punti %1 (totale %2)")
                         .arg(scalar_text(*it), trial_points_total_text(trial_points(*it)));
        else if (k == "completed")
            parts << QStringLiteral("completato %1").arg(scalar_text(*it));
        else
            parts << QStringLiteral("%1 %2").arg(QString::fromStdString(k), scalar_text(*it));
    }
    return parts.join(QStringLiteral(", "));
}

// Reads what the editing functions pass to append_correction() as replaced. An empty object, as
// add_late_crew() stores, means nothing was replaced and reads "nulla"; a removed scan gives its
// meta, its time and, if the entry went too, its trial, separated by semicolons.
QString replaced_text(const Json &replaced) {
    if (!replaced.is_object())
        return scalar_text(replaced);
    if (replaced.empty())
        return QStringLiteral("nulla");
    QStringList parts;
    for (auto it = replaced.begin(); it != replaced.end(); ++it) {
        const std::string &k = it.key();
        if (k == "meta")
            parts << QStringLiteral("META: %1").arg(members_text(*it));
        else if (k == "scanned_at")
            parts << QStringLiteral("scansione del %1").arg(stored_time_in_words(scalar_text(*it)));
        else if (k == "trial")
            parts << QStringLiteral("trial: %1").arg(trial_text(*it));
        else if (k == "entry")
            parts << QStringLiteral("iscrizione: %1").arg(members_text(*it));
        else if (k == "entries")
            parts << QStringLiteral("elenco iscritti di %1 equipaggi").arg(it->is_array() ? it->size() : 0);
        else
            parts << QStringLiteral("%1: %2").arg(QString::fromStdString(k), members_text(*it));
    }
    return parts.join(QStringLiteral("; "));
}

// An action it does not know is returned as stored, so the record still shows something.
QString action_in_words(const QString &action) {
    if (action == QLatin1String(REMOVE_SCAN))
        return QStringLiteral("Scansione rimossa");
    if (action == QLatin1String(LATE_CREW))
        return QStringLiteral("Equipaggio aggiunto dopo la chiusura dello SCAN");
    if (action == QLatin1String(RESET_TRIAL))
        return QStringLiteral("Trial azzerato, da rifare");
    if (action == QLatin1String(MERGE))
        return QStringLiteral("Unione da un'altra stazione");
    if (action == QLatin1String(REMOVE_TEAM))
        return QStringLiteral("TEAM senza scansione rimosso");
    if (action == QLatin1String(ENTRY_ADDED))
        return QStringLiteral("Equipaggio aggiunto all'elenco iscritti");
    if (action == QLatin1String(ENTRY_CHANGED))
        return QStringLiteral("Iscrizione modificata");
    if (action == QLatin1String(ENTRY_REMOVED))
        return QStringLiteral("Equipaggio tolto dall'elenco iscritti");
    if (action == QLatin1String(ENTRY_STATUS))
        return QStringLiteral("Stato DNS/RIT cambiato");
    if (action == QLatin1String(ENTRIES_IMPORTED))
        return QStringLiteral("Elenco iscritti importato");
    return action;
}

} // namespace

// Takes replaced by value because the callers hand over a copy made before their edit; by the time
// this runs, the document no longer holds the old values.
void append_correction(Json &db, const char *action, const QString &key, Json replaced) {
    Json record = Json::object();
    record["at"] = now_iso_seconds().toStdString();
    record["action"] = action;
    record["team"] = key.toStdString();
    record["replaced"] = std::move(replaced);
    Json &list = db["corrections"]; // a new member goes last
    // A missing member has just been created as null and becomes an empty array here. Any other
    // value that is no array would be overwritten, which is the case corrections_recordable()
    // answers with false.
    if (!list.is_array())
        list = Json::array();
    list.push_back(std::move(record));
}

bool corrections_recordable(const Json &db) {
    const auto it = db.find("corrections"); // end() when db is no object
    return db.is_object() && (it == db.end() || it->is_array());
}

// Takes away the team's meta and scan time. With a completed trial the entry stays and keeps that
// trial; otherwise the whole entry goes. Returns false, with the document unchanged, when the team
// has no scan.
bool remove_scan(Json &db, const QString &key) {
    Json *entry = team_entry(db, key);
    if (!entry || !team_scanned(*entry))
        return false;
    Json replaced = Json::object();
    for (const char *k : {"meta", "scanned_at"}) {
        const auto it = entry->find(k);
        if (it != entry->end()) {
            replaced[k] = *it;
            entry->erase(k);
        }
    }
    // Looked up only after the erasures above, because erasing members can invalidate iterators
    // into the same entry.
    const auto trial = entry->find("trial");
    if (trial == entry->end() || !trial_counts_completed(*trial)) {
        // Nothing of the team is left worth keeping: the entry goes, its trial on the record.
        if (trial != entry->end())
            replaced["trial"] = *trial;
        db["teams"].erase(key.toStdString());
    }
    // Counted again from the entries rather than lowered by one, and only after the entry may have
    // been erased, so the stored number agrees with "teams".
    db["scan_count"] = count_scanned(db["teams"]);
    append_correction(db, REMOVE_SCAN, key, std::move(replaced));
    return true;
}

// The counterpart of remove_scan() for a team without a scan. A scanned team is refused here, and
// scan_count is left alone since no scan goes away.
bool remove_unscanned_team(Json &db, const QString &key) {
    Json *entry = team_entry(db, key);
    if (!entry || team_scanned(*entry))
        return false;
    // A full copy, made before the erase because entry points into the element being removed.
    Json replaced = *entry;
    db["teams"].erase(key.toStdString());
    append_correction(db, REMOVE_TEAM, key, std::move(replaced));
    return true;
}

// Refuses before the line is taken, so a refusal leaves the document as it was. Only a stored line
// is recorded, under the team key that take_scan_line() found in it.
ScanLineResult add_late_crew(Json &db, const QString &meta_text) {
    if (QString refusal = refused_while_final(db, ResultsChange::correction); !refusal.isEmpty())
        return {false, QString(), std::move(refusal)};
    ScanLineResult result = take_scan_line(db, meta_text);
    if (result.stored)
        append_correction(db, LATE_CREW, result.team, Json::object());
    return result;
}

// Puts a completed trial back to zeros and keeps the scan. The old trial goes whole into the
// record first; a missing entry or a trial not counted as completed returns false with nothing
// changed.
bool reset_team_trial(Json &db, const QString &key) {
    Json *entry = team_entry(db, key);
    if (!entry)
        return false;
    const auto found = entry->find("trial");
    if (found == entry->end() || !trial_counts_completed(*found))
        return false;
    Json &trial = *found;
    Json replaced = Json::object();
    replaced["trial"] = trial;
    // The keys are collected first and erased afterwards, since erasing while iterating would
    // invalidate the iterator.
    std::vector<std::string> others;
    for (auto it = trial.begin(); it != trial.end(); ++it) {
        if (it.key() != "states" && it.key() != "points")
            others.push_back(it.key());
    }
    for (const std::string &k : others)
        trial.erase(k);
    // Assigning creates either array if the old trial lacked it, so a reset trial has exactly
    // these two members.
    trial["states"] = nine_zeros();
    trial["points"] = nine_zeros();
    append_correction(db, RESET_TRIAL, key, std::move(replaced));
    return true;
}

namespace {
/// The scanned entries of `teams` as (key, scanned_at, position in the file), newest scan first.
struct ScanOrder {
    QString team;
    QString scanned_at;
};

std::vector<ScanOrder> scan_order(const Json &db) {
    std::vector<ScanOrder> order;
    const auto teams = db.find("teams"); // end() when db is no object
    if (!db.is_object() || teams == db.end() || !teams->is_object())
        return order;
    for (auto it = teams->begin(); it != teams->end(); ++it) {
        if (team_scanned(*it))
            order.push_back({QString::fromStdString(it.key()), text_of_member(*it, "scanned_at")});
    }
    // Reversing puts later file entries first, and the stable sort keeps that among equal times.
    // With A at 10:00:07, then B and C both at 10:00:05, the reversed C, B, A becomes A, C, B. An
    // entry without a time has an empty text and ends up last.
    std::reverse(order.begin(), order.end());
    // The stored times sort as texts; a stable sort keeps later entries first within one second.
    std::stable_sort(order.begin(), order.end(),
                     [](const ScanOrder &a, const ScanOrder &b) { return a.scanned_at > b.scanned_at; });
    return order;
}

// Null unless the team is in "teams" and counts as scanned; the pointer is valid as long as the
// document is not changed.
const Json *scanned_entry(const Json &db, const QString &key) {
    if (!db.is_object())
        return nullptr;
    const auto teams = db.find("teams");
    if (teams == db.end() || !teams->is_object())
        return nullptr;
    const auto entry = teams->find(key.toStdString());
    return entry != teams->end() && team_scanned(*entry) ? &*entry : nullptr;
}
} // namespace

// Builds the entry index once for all crews. The optional can be dereferenced unchecked because
// scan_order() yields only teams that scanned_crew() finds as scanned.
std::vector<ScannedCrew> scanned_crews(const Json &db) {
    std::vector<ScannedCrew> crews;
    const EntryIndex index = entry_index(db);
    const bool listed = has_entry_list(db);
    for (ScanOrder &o : scan_order(db))
        crews.push_back(*scanned_crew(db, o.team, index, listed));
    return crews;
}

// The same teams in the same order as scanned_crews(), without copying each meta or making labels.
std::vector<QString> scanned_team_keys(const Json &db) {
    std::vector<QString> keys;
    const std::vector<ScanOrder> order = scan_order(db);
    keys.reserve(order.size());
    for (const ScanOrder &o : order)
        keys.push_back(o.team);
    return keys;
}

// The caller supplies the index and has_list, so that a loop over many crews does not read the
// list each time; both must come from this same db. The last value marks a crew missing from the
// list and stays false when the event has no list.
std::optional<ScannedCrew> scanned_crew(const Json &db, const QString &key, const EntryIndex &index,
                                        bool has_list) {
    const Json *entry = scanned_entry(db, key);
    if (!entry)
        return std::nullopt;
    const auto meta = entry->find("meta");
    return ScannedCrew{key, text_of_member(*entry, "scanned_at"), meta != entry->end() ? *meta : Json(),
                       crew_label(index, has_list, key), has_list && !index.contains(key)};
}

// Must give the same order as scan_order(), for two teams and without sorting all of them. It is
// false when either team is not scanned and when both keys are the same.
bool listed_before(const Json &db, const QString &a, const QString &b) {
    const Json *ea = scanned_entry(db, a);
    const Json *eb = scanned_entry(db, b);
    if (!ea || !eb)
        return false;
    const QString at_a = text_of_member(*ea, "scanned_at");
    const QString at_b = text_of_member(*eb, "scanned_at");
    if (at_a != at_b)
        return at_a > at_b;
    // The same second: the entry later in the file is listed first.
    const auto &members = db.at("teams").get_ref<const Json::object_t &>();
    // Comparing positions works because the document's objects keep their members in file order
    // with random-access iterators; an object sorted by key would not give this order.
    return members.find(a.toStdString()) > members.find(b.toStdString());
}

// Always gives the same ten fields in the same order, whatever meta holds. A missing field shows a
// dash, so a meta with only km_VQ 12 reads "km_VQ 12" there and a dash in the other nine.
QStringList meta_fields_in_words(const Json &meta) {
    QStringList out;
    for (const char *key :
         {"data", "ora_P", "ora_A", "punti_T", "P_skip", "P_extra", "P_CAP", "PSpeed", "km_VQ", "AVG"}) {
        const auto it = meta.is_object() ? meta.find(key) : meta.end();
        const QString value =
            meta.is_object() && it != meta.end() ? scalar_text(*it) : QStringLiteral("\u2013");
        out << QStringLiteral("%1 %2").arg(QLatin1String(key), value);
    }
    return out;
}

QString meta_in_words(const Json &meta) {
    return meta_fields_in_words(meta).join(QStringLiteral(" \u00b7 "));
}

// Any kind of entry counts here, even one that is no object, unlike in team_entry().
bool has_team_entry(const Json &db, const QString &key) {
    if (!db.is_object())
        return false;
    const auto teams = db.find("teams");
    return teams != db.end() && teams->is_object() && teams->contains(key.toStdString());
}

// Null when there is no entry or no meta. The check comes first because reading a missing key of a
// const document with [] is not allowed.
Json team_meta(const Json &db, const QString &key) {
    if (!has_team_entry(db, key))
        return Json();
    const Json &entry = db["teams"][key.toStdString()];
    const auto meta = entry.is_object() ? entry.find("meta") : entry.end();
    return entry.is_object() && meta != entry.end() ? *meta : Json();
}

// Gives exactly one element per record, in file order and even for a malformed record;
// corrections_of_team() pairs the two by index and depends on it.
std::vector<CorrectionInWords> corrections_in_words(const Json &db) {
    std::vector<CorrectionInWords> out;
    const auto list = db.find("corrections"); // end() when db is no object
    if (!db.is_object() || list == db.end() || !list->is_array())
        return out;
    for (const Json &record : *list) {
        CorrectionInWords words;
        words.at = text_of_member(record, "at");
        words.action = action_in_words(text_of_member(record, "action"));
        words.team = text_of_member(record, "team");
        // A record that issue_record_in_words() recognises takes its action and details from
        // there; an empty action means it is some other kind and is worded below.
        if (const IssueInWords issue = issue_record_in_words(record); !issue.action.isEmpty()) {
            words.action = issue.action;
            words.replaced = issue.details;
            out.push_back(std::move(words));
            continue;
        }
        const auto replaced = record.is_object() ? record.find("replaced") : record.end();
        if (text_of_member(record, "action") == QLatin1String(MERGE))
            words.replaced = merge_record_in_words(record); // a merge replaces no member of its own
        else
            words.replaced = record.is_object() && replaced != record.end() ? replaced_text(*replaced)
                                                                            : QStringLiteral("nulla");
        out.push_back(std::move(words));
    }
    return out;
}

// Keeps the records that name the team directly, and merges that name it among their added teams
// or conflicts, since a merge can concern many teams at once.
std::vector<CorrectionInWords> corrections_of_team(const Json &db, const QString &key) {
    std::vector<CorrectionInWords> all = corrections_in_words(db);
    std::vector<CorrectionInWords> out;
    if (all.empty())
        return out;
    const Json &list = db["corrections"]; // an array: corrections_in_words() read one record each
    const auto names_team = [&key](const Json &record, const char *items) {
        const auto it = record.find(items);
        if (it == record.end() || !it->is_array())
            return false;
        return std::any_of(it->begin(), it->end(),
                           [&key](const Json &item) { return text_of_member(item, "team") == key; });
    };
    // all[i] is the wording of list[i], so the raw record decides whether its wording is kept.
    for (size_t i = 0; i < all.size(); ++i) {
        const Json &record = list[i];
        if (text_of_member(record, "team") == key ||
            (record.is_object() && text_of_member(record, "action") == QLatin1String(MERGE) &&
             (names_team(record, "added") || names_team(record, "conflicts"))))
            out.push_back(std::move(all[i]));
    }
    return out;
}
