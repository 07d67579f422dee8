/*
 * Builds the JSON document of a new event and reads its settings back as typed values. Reading
 * tolerates a damaged or partial document: a missing or mistyped flag counts as false, and a
 * missing number falls back to a default. The readers share the small path helpers at the top.
 * Closing the scan or the trial only sets a boolean through set_event_member, which scan_closed
 * and trial_closed then read.
 */
#include "model/event_document.h"

#include "model/clock.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/ranking_values.h"
#include "model/trial_store.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace {

/// A boolean member found by key path; anything absent or of another type counts as false.
bool flag(const Json &db, std::initializer_list<const char *> path) {
    const Json *node = &db;
    for (const char *key : path) {
        node = member(*node, key);
        if (node == nullptr)
            return false;
    }
    return node->is_boolean() && node->get<bool>();
}

QString text_member(const Json &object, const char *key) {
    const Json *v = member(object, key);
    return v != nullptr && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

// Gives null when any level is missing, so callers test one pointer instead of three.
const Json *criterion_member(const Json &db, const char *name, const char *key) {
    const Json *criteria = member(db, "criteria");
    const Json *criterion = criteria ? member(*criteria, name) : nullptr;
    return criterion ? member(*criterion, key) : nullptr;
}

double real_or(const Json *value, double fallback) {
    if (value == nullptr)
        return fallback;
    return real_value(*value).value_or(fallback);
}

// The fallback covers only the number; a criterion whose "enabled" is absent is read as off,
// whatever the defaults say.
Criterion read_criterion(const Json &db, const char *name, const char *value_key, double fallback) {
    return {flag(db, {"criteria", name, "enabled"}),
            real_or(criterion_member(db, name, value_key), fallback)};
}

Json weighted(const Criterion &c) {
    Json j = Json::object();
    j["enabled"] = c.enabled;
    j["weight"] = c.value;
    return j;
}

} // namespace

Json new_event_document(const QString &title, const QString &date, const Criteria &criteria) {
    Json regularity = Json::object();
    regularity["enabled"] = criteria.regularity.enabled;
    regularity["avg_kmh"] = criteria.regularity.value;

    Json stored = Json::object();
    stored["accuracy"] = weighted(criteria.accuracy);
    stored["cap"] = weighted(criteria.cap);
    stored["speed"] = weighted(criteria.speed);
    stored["regularity"] = regularity;
    stored["trial"] = weighted(criteria.trial);
    // The trial criterion has the weighted shape plus the obstacle count, which is why "n" is
    // added after the object is stored.
    stored["trial"]["n"] = criteria.trial_n;

    QString allowed_date = date;
    // Stored without slashes, so "25/04/26" becomes "250426"; shown_event_date puts them back.
    allowed_date.remove(QLatin1Char('/'));
    Json scan_rules = Json::object();
    scan_rules["allowed_date"] = allowed_date.toStdString();
    scan_rules["locked"] = true;

    Json db = Json::object();
    db["version"] = 1;
    db["event_title"] = title.toStdString();
    db["created_at"] = now_iso_seconds().toStdString();
    db["criteria_locked"] = true;
    db["criteria"] = stored;
    store_trial_setup(db, default_attempt_points(), default_obstacle_names());
    db["scan_count"] = 0;
    db["trial_closed"] = false;
    db["scan_rules"] = scan_rules;
    db["teams"] = Json::object();
    return db;
}

// Regularity keeps its number under "avg_kmh" where the other criteria use "weight", and the keys
// here must match those written by new_event_document.
Criteria read_criteria(const Json &db) {
    const Criteria defaults;
    Criteria c;
    c.accuracy = read_criterion(db, "accuracy", "weight", defaults.accuracy.value);
    c.cap = read_criterion(db, "cap", "weight", defaults.cap.value);
    c.speed = read_criterion(db, "speed", "weight", defaults.speed.value);
    c.regularity = read_criterion(db, "regularity", "avg_kmh", defaults.regularity.value);
    c.trial = read_criterion(db, "trial", "weight", defaults.trial.value);
    const Json *n = criterion_member(db, "trial", "n");
    const std::optional<qint64> stored_n = n ? whole_value(*n) : std::nullopt;
    // Clamping happens on the 64-bit value, before the cast, so a huge stored number cannot wrap
    // when narrowed to int. A stored 0 becomes 1, and anything above MAX_OBSTACLES becomes
    // MAX_OBSTACLES.
    c.trial_n = static_cast<int>(std::clamp<qint64>(stored_n.value_or(defaults.trial_n), 1, MAX_OBSTACLES));
    return c;
}

// An event title stored as an empty string is returned empty; `absent` is used only when there is
// no string at all.
QString event_title(const Json &db, const QString &absent) {
    const Json *title = member(db, "event_title");
    return title != nullptr && title->is_string() ? QString::fromStdString(title->get<std::string>())
                                                  : absent;
}

QString allowed_scan_date(const Json &db) {
    const Json *rules = member(db, "scan_rules");
    return rules ? text_member(*rules, "allowed_date") : QString();
}

QString shown_event_date(const Json &db) {
    const QString date = allowed_scan_date(db);
    // Only the length is tested, so that the three two-character slices exist: "250426" gives
    // "25/04/26". Any other length, including no date, gives an empty text.
    if (date.size() != 6)
        return QString();
    return date.left(2) + QLatin1Char('/') + date.mid(2, 2) + QLatin1Char('/') + date.mid(4, 2);
}

bool is_calendar_date(const QString &dd_mm_yy) {
    static const QRegularExpression form(QStringLiteral("^([0-9]{2})/([0-9]{2})/([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(dd_mm_yy);
    // Not QDate's "yy", which means 19YY and so refuses 29/02/00.
    return m.hasMatch() &&
           QDate(2000 + m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()).isValid();
}

bool trial_on(const Json &db) {
    return event_is_open(db) && flag(db, {"criteria", "trial", "enabled"});
}

// A criterion missing from the document counts as off, so it does not stop the event from being
// trial only.
bool trial_only(const Json &db) {
    return trial_on(db) && !flag(db, {"criteria", "accuracy", "enabled"}) &&
           !flag(db, {"criteria", "cap", "enabled"}) && !flag(db, {"criteria", "speed", "enabled"}) &&
           !flag(db, {"criteria", "regularity", "enabled"});
}

bool scan_closed(const Json &db) {
    return event_is_open(db) && flag(db, {"scan_closed"});
}

bool trial_closed(const Json &db) {
    return flag(db, {"trial_closed"});
}

// An absent count, or one that whole_value cannot read, gives 0. This is the stored counter,
// whereas team_count measures the `teams` object itself.
long long stored_scan_count(const Json &db) {
    const Json *count = member(db, "scan_count");
    return count ? whole_value(*count).value_or(0) : 0;
}

long long team_count(const Json &db) {
    const Json *teams = member(db, "teams");
    return teams && teams->is_object() ? static_cast<long long>(teams->size()) : 0;
}

// new_event_document writes "trial_closed" but not "scan_closed", so the first call adds the
// member, ahead of `entries` if there is a list. Until then scan_closed reads the absence as still
// open.
void close_scan(Json &db) {
    set_event_member(db, "scan_closed", true);
}

void close_trial(Json &db) {
    set_event_member(db, "trial_closed", true);
}
