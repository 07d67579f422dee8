/*
 * Reads and writes the trial data held in the event document. Reading is lenient: trial_int64()
 * turns a stored element of whatever type into a number, trial_int() narrows it, and the array
 * readers and the completed test build on these two, so a value counts the same wherever it is
 * read. Writing for a team goes through prepared_team_trial(), which makes the entry, its trial
 * and both arrays fit before store_trial_row() or mark_trial_completed() changes them. Once a
 * trial is flagged completed, store_trial_row() refuses further rows.
 */
#include "model/trial_store.h"

#include "model/event_db.h"
#include "model/ranking_values.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Sums of 64-bit values cannot overflow here.
__extension__ using WideSum = __int128;
// Has room for the magnitude of the most negative sum, which the signed type could not hold.
__extension__ using WideMagnitude = unsigned __int128;

qint64 clamp_int64(double truncated) {
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    if (truncated >= 9223372036854775808.0)
        return LLONG_MAX;
    // Strictly less: -2^63 itself is in range and converts exactly.
    if (truncated < -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<qint64>(truncated);
}

Json nine_zeros() {
    return Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Judges the elements after trial_ints() has read them: [0, 0.5] is not positive, as 0.5 is cut to
// 0, while ["3"] is.
bool any_positive(const Json &trial, const char *key) {
    const auto it = trial.find(key);
    if (it == trial.end())
        return false;
    const QVector<int> values = trial_ints(*it);
    return std::any_of(values.begin(), values.end(), [](int v) { return v > 0; });
}
} // namespace

qint64 trial_int64(const Json &value) {
    // Tested before is_number_integer(), which is true for unsigned numbers as well; a value above
    // LLONG_MAX would otherwise be read as a negative one.
    if (value.is_number_unsigned())
        return static_cast<qint64>(
            std::min<Json::number_unsigned_t>(value.get<Json::number_unsigned_t>(), LLONG_MAX));
    if (value.is_number_integer())
        return value.get<Json::number_integer_t>();
    if (value.is_number_float())
        return clamp_int64(std::trunc(value.get<double>()));
    if (value.is_string()) {
        bool ok = false;
        // " +12 " gives 12; "12.5" and digits beyond 64 bits fail the conversion and count 0, so a
        // text is not clamped as a number is.
        const long long n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

int trial_int(const Json &value) {
    // Clamped before the cast: 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    return static_cast<int>(std::clamp<qint64>(trial_int64(value), INT_MIN, INT_MAX));
}

QVector<qint64> trial_points(const Json &array) {
    QVector<qint64> out;
    if (!array.is_array())
        return out;
    out.reserve(static_cast<int>(array.size()));
    for (const Json &v : array)
        out << trial_int64(v);
    return out;
}

QString trial_points_total_text(const QVector<qint64> &points) {
    WideSum sum = 0;
    for (const qint64 p : points)
        sum += p;
    if (sum >= LLONG_MIN && sum <= LLONG_MAX)
        return QString::number(static_cast<qint64>(sum));
    // Beyond 64 bits (nine huge stored values): the digits one by one.
    const bool negative = sum < 0;
    // Negated after the conversion to unsigned, where the arithmetic wraps and cannot overflow.
    WideMagnitude magnitude = negative ? -static_cast<WideMagnitude>(sum) : static_cast<WideMagnitude>(sum);
    QString digits;
    // Takes the last digit and puts it in front: 305 yields 5, then 0, then 3. A sum of 0 would
    // give no digits here, but it has already returned above.
    for (; magnitude > 0; magnitude /= 10)
        digits.prepend(QChar(u'0' + static_cast<int>(magnitude % 10)));
    return negative ? u'-' + digits : digits;
}

QVector<int> trial_ints(const Json &array) {
    QVector<int> out;
    if (!array.is_array())
        return out;
    out.reserve(static_cast<int>(array.size()));
    for (const Json &v : array)
        out << trial_int(v);
    return out;
}

bool trial_has_positive(const Json &trial) {
    return trial.is_object() && (any_positive(trial, "points") || any_positive(trial, "states"));
}

bool trial_completed_flag(const Json &trial) {
    if (!trial.is_object())
        return false;
    const auto it = trial.find("completed");
    // Only a real boolean counts; the number 1 or the text "true" does not complete a trial.
    return it != trial.end() && it->is_boolean() && it->get<bool>();
}

bool trial_counts_completed(const Json &trial) {
    return trial_completed_flag(trial) || trial_has_positive(trial);
}

TrialSetup read_trial_setup(const Json &db) {
    TrialSetup setup{default_attempt_points(), default_obstacle_names()};
    const auto stored = db.find("trial_setup"); // end() when db is no object
    if (stored == db.end() || !stored->is_object())
        return setup;
    // A stored array is taken at its own length: [50, 30] gives two values and [] gives none. The
    // defaults stay only when the member is missing or no array.
    if (const auto points = stored->find("attempt_points"); points != stored->end() && points->is_array()) {
        setup.attempt_points.clear();
        for (const Json &p : *points)
            setup.attempt_points << std::clamp(trial_int(p), -1000000, 1000000);
    }
    if (const auto names = stored->find("obstacle_names"); names != stored->end() && names->is_array()) {
        setup.obstacle_names.clear();
        for (const Json &name : *names)
            setup.obstacle_names << (name.is_string() ? QString::fromStdString(name.get<std::string>())
                                                      : QString());
    }
    return setup;
}

QVector<int> trial_states_of(const Json &trial) {
    const auto it = trial.find("states");
    return it == trial.end() ? QVector<int>() : trial_ints(*it);
}

QVector<qint64> trial_points_of(const Json &trial) {
    const auto it = trial.find("points");
    return it == trial.end() ? QVector<qint64>() : trial_points(*it);
}

QVector<qint64> team_trial_points(const Json &db, const QString &key) {
    // Only looks: a missing level gives an empty result and adds nothing to db, unlike
    // prepared_team_trial().
    const Json *teams = member(db, "teams");
    if (teams == nullptr || !teams->is_object())
        return {};
    const auto entry = teams->find(key.toStdString());
    const Json *trial = entry != teams->end() ? member(*entry, "trial") : nullptr;
    return trial ? trial_points_of(*trial) : QVector<qint64>();
}

void store_trial_setup(Json &db, const QVector<int> &attempt_points, const QStringList &obstacle_names) {
    Json points = Json::array();
    for (int p : attempt_points)
        points.push_back(p);
    Json names = Json::array();
    for (const QString &n : obstacle_names)
        names.push_back(n.toStdString());
    // Only the two lists are replaced; other members of an existing trial_setup object stay.
    Json &setup = db["trial_setup"];
    if (!setup.is_object())
        setup = Json::object();
    setup["attempt_points"] = std::move(points);
    setup["obstacle_names"] = std::move(names);
}

// The returned reference points into db, so use it before anything else is added to the document.
Json &prepared_team_trial(Json &db, const QString &key, bool move_legacy_scores) {
    Json &teams = db["teams"];
    if (!teams.is_object())
        teams = Json::object();
    Json &entry = teams[key.toStdString()];
    if (!entry.is_object())
        entry = Json::object();
    prepare_team_trial(entry, move_legacy_scores);
    Json &trial = entry["trial"];
    if (!trial.is_object())
        trial = Json::object();
    // Comes after prepare_team_trial(), so that points moved from legacy scores are already in
    // place and are not hidden by zeros.
    for (const char *k : {"states", "points"}) {
        if (!trial.contains(k) || !trial[k].is_array())
            trial[k] = nine_zeros();
    }
    return trial;
}

bool store_trial_row(Json &db, const QString &key, int row_idx, int state, int points) {
    // Checked before the preparation, so a row out of range leaves db untouched. A completed trial
    // is refused only afterwards, when its entry may already have been made fit.
    if (row_idx < 0 || row_idx > 8)
        return false;
    Json &trial = prepared_team_trial(db, key, false);
    if (trial_completed_flag(trial))
        return false;
    const auto idx = static_cast<size_t>(row_idx);
    for (const char *k : {"states", "points"}) {
        Json &arr = trial[k];
        // With two stored elements and row 4, three zeros are added, which makes index 4 valid for
        // the assignment below.
        while (arr.size() <= idx)
            arr.push_back(0);
    }
    trial["states"][idx] = state;
    trial["points"][idx] = points;
    return true;
}

// Leaves states and points as they are; from here on store_trial_row() returns false for this
// team.
void mark_trial_completed(Json &db, const QString &key) {
    prepared_team_trial(db, key, false)["completed"] = true;
}
