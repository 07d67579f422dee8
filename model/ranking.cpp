/*
 * Turns the event database into sorted ranking columns, and into the full working of a single
 * crew. The functions that take the whole database read the event-wide settings under `criteria`
 * they need, flatten `teams` into a list, then convert each team's `meta` and `trial` values.
 * Computed values sit in vectors parallel to that list until column() or whole_column() pairs them
 * with the team keys for sorting. Columns and crew working share the same conversion helpers,
 * which keeps their numbers in agreement. A value that must convert and does not ends the whole
 * call with a RankingError, so no partial ranking is returned.
 */
#include "model/ranking.h"

#include "model/event_db.h"
#include "model/model_error.h"
#include "model/number_conv.h"
#include "model/ranking_values.h"
#include "model/trial_setup.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Counted values are 64-bit; their sums are kept exact in 128 bits, which no sum of them fills.
using WideSum = WholeValue;

// ranking_json() recognises the total by this exact title and writes its values with a fraction,
// so the two constants have to change together.
const QString RANKING = u"RANKING"_s;
// In order of precedence: regularity_working() takes the first key whose value converts.
constexpr std::array<const char *, 5> OVERRIDE_KEYS = {"P_REG", "PReg", "PRegularity", "REG_PEN", "pen_reg"};

// An empty team marks an event-level value and an empty key a wrong entry as a whole; both empty
// mean the document itself. Because this never returns, callers may dereference their optional
// right after the check that calls it.
[[noreturn]] void fail(const QString &team, const QString &key, const Json &value) {
    QString message;
    if (team.isEmpty() && key.isEmpty())
        message = u"documento non valido: %1"_s.arg(json_text(value));
    else if (team.isEmpty())
        message = u"%1: valore non convertibile %2"_s.arg(key, json_text(value));
    else if (key.isEmpty())
        message = u"squadra %1: voce non valida %2"_s.arg(team, json_text(value));
    else
        message = u"squadra %1, %2: valore non convertibile %3"_s.arg(team, key, json_text(value));
    throw RankingError(message, team, key);
}

// An object member that may be absent or null but, when present, has to be an object.
const Json *object_member(const Json &object, const char *key, const QString &team, const QString &path) {
    const Json *value = member(object, key);
    if (value == nullptr || value->is_null())
        return nullptr;
    // A wrong type is an error and not an absence: `"teams": []` raises, while `"teams": null`
    // reads as no teams.
    if (!value->is_object())
        fail(team, path, *value);
    return value;
}

const Json *criterion(const Json &db, const char *name) {
    const Json *criteria = object_member(db, "criteria", QString(), u"criteria"_s);
    if (criteria == nullptr)
        return nullptr;
    return object_member(*criteria, name, QString(), u"criteria/"_s + QLatin1String(name));
}

QString criterion_path(const char *name, const char *key) {
    return u"criteria/"_s + QLatin1String(name) + u'/' + QLatin1String(key);
}

// Only a JSON true enables a criterion; 1 or "true" leaves its weight at 0. The weight of a
// disabled criterion is not converted, so a bad one raises nothing.
double criterion_weight(const Json &db, const char *name) {
    const Json *c = criterion(db, name);
    const Json *enabled = c ? member(*c, "enabled") : nullptr;
    if (enabled == nullptr || !enabled->is_boolean() || !enabled->get<bool>())
        return 0.0;
    const Json *weight = member(*c, "weight");
    if (is_unset(weight))
        return 1.0;
    const std::optional<double> w = real_value(*weight);
    if (!w)
        fail(QString(), criterion_path(name, "weight"), *weight);
    return *w;
}

// Returns 0 when no event average is given, which makes regularity_working() fall back to each
// team's `AVG`. This value is used as it stands, while `AVG` is divided by 10.
double event_avg_kmh(const Json &db) {
    const Json *c = criterion(db, "regularity");
    const Json *avg = c ? member(*c, "avg_kmh") : nullptr;
    if (is_unset(avg))
        return 0.0;
    const std::optional<double> v = real_value(*avg);
    if (!v)
        fail(QString(), criterion_path("regularity", "avg_kmh"), *avg);
    return *v;
}

// Read whether or not the trial criterion is enabled, since the Trial column exists either way.
// With 0 or a negative n, trial_of() adds nothing and every team gets 0.
qint64 trial_n(const Json &db) {
    const Json *c = criterion(db, "trial");
    const Json *n = c ? member(*c, "n") : nullptr;
    if (is_unset(n))
        return qint64{DEFAULT_OBSTACLE_COUNT};
    const std::optional<qint64> v = whole_value(*n);
    if (!v)
        fail(QString(), criterion_path("trial", "n"), *n);
    return *v;
}

// One team of `teams`, in file order; the entry is null when the stored value is null.
struct Team {
    QString key;
    // Points into the database that was passed in, so a Team must not outlive it.
    const Json *entry;
};

std::vector<Team> teams_of(const Json &db) {
    if (!db.is_null() && !db.is_object())
        fail(QString(), QString(), db);
    const Json *teams = object_member(db, "teams", QString(), u"teams"_s);
    std::vector<Team> out;
    if (teams == nullptr)
        return out;
    for (auto it = teams->begin(); it != teams->end(); ++it) {
        const QString key = stored_key(it.key());
        // A null entry still yields a team, which then ranks with zeros; any other non-object
        // raises.
        if (!it->is_null() && !it->is_object())
            fail(key, QString(), *it);
        out.push_back({key, it->is_null() ? nullptr : &*it});
    }
    return out;
}

const Json *meta_of(const Team &team) {
    return team.entry ? object_member(*team.entry, "meta", team.key, u"meta"_s) : nullptr;
}

// Without a meta record the value is a null pointer, which counted_value() turns into 0. It fails
// only for a value that is present, so dereferencing it for the message is valid.
qint64 counted_meta(const Json *meta, const char *key, const QString &team) {
    const Json *value = meta ? member(*meta, key) : nullptr;
    const std::optional<qint64> v = counted_value(value);
    if (!v)
        fail(team, u"meta/"_s + QLatin1String(key), *value);
    return *v;
}

// The sum is widened before the first addition, so three addends near the 64-bit limit cannot
// overflow.
WideSum accuracy_of(const Json *meta, const QString &team) {
    WideSum sum = counted_meta(meta, "punti_T", team);
    sum += counted_meta(meta, "P_skip", team);
    sum += counted_meta(meta, "P_extra", team);
    return sum;
}

// Every stored entry is converted, also those past the first n; only the first n are added.
WideSum trial_of(const Team &team, qint64 n) {
    const Json *trial = team.entry ? object_member(*team.entry, "trial", team.key, u"trial"_s) : nullptr;
    const Json *points = trial ? member(*trial, "points") : nullptr;
    if (points == nullptr || points->is_null())
        return 0;
    if (!points->is_array())
        fail(team.key, u"trial/points"_s, *points);
    WideSum sum = 0;
    for (std::size_t i = 0; i < points->size(); ++i) {
        const Json &entry = (*points)[i];
        const std::optional<qint64> v = counted_value(&entry);
        if (!v)
            fail(team.key, u"trial/points/%1"_s.arg(qulonglong(i)), entry);
        // With n = 2, points [10, null, 5] give 10 + 0 = 10; the 5 is converted but not added.
        if (qint64(i) < n)
            sum += *v;
    }
    return sum;
}

RankingWeights weights_of(const Json &db) {
    RankingWeights w;
    w.accuracy = criterion_weight(db, "accuracy");
    w.cap = criterion_weight(db, "cap");
    w.speed = criterion_weight(db, "speed");
    w.regularity = criterion_weight(db, "regularity");
    w.trial = criterion_weight(db, "trial");
    return w;
}

// Trial points are a merit and the other four values penalties, hence the minus sign: the lowest
// total ranks first. With all weights 1, accuracy 120, cap 30, speed 0, regularity 12 and trial 50
// make 112.
double rounded_total(const RankingWeights &w, double accuracy, double cap, double speed, double regularity,
                     double trial, const QString &team) {
    // Left to right in double precision; the build forbids contraction into fused multiply-add.
    const double total =
        w.accuracy * accuracy + w.cap * cap + w.speed * speed + w.regularity * regularity - w.trial * trial;
    // Finite weights and values can still overflow when multiplied, and infinities of opposite
    // effect make NaN, which would break the ordering the sort relies on.
    if (!std::isfinite(total))
        throw RankingError(u"squadra %1: totale non finito"_s.arg(team), team, QString());
    const double rounded = round_half_even(total, 2);
    // A total such as -0.004 rounds to negative zero; the comparison holds for both zeros and
    // returns the one without a sign.
    return rounded == 0.0 ? 0.0 : rounded;
}

// values[i] belongs to teams[i], so both vectors must have the same length and order.
RankingColumn column(const QString &title, const std::vector<Team> &teams,
                     const std::vector<double> &values) {
    RankingColumn col{title, {}};
    col.rows.reserve(teams.size());
    for (std::size_t i = 0; i < teams.size(); ++i)
        col.rows.emplace_back(teams[i].key, values[i]);
    return col;
}

// A column of counted values keeps each one exact beside its double.
RankingColumn whole_column(const QString &title, const std::vector<Team> &teams,
                           const std::vector<WideSum> &values) {
    RankingColumn col{title, {}};
    col.rows.reserve(teams.size());
    for (std::size_t i = 0; i < teams.size(); ++i)
        col.rows.emplace_back(teams[i].key, static_cast<double>(values[i]), values[i]);
    return col;
}

// Whole values compare exactly: above 2^53 two of them can share one double.
bool less_than(const RankingRow &a, const RankingRow &b) {
    // The columns built here set whole on every row or on none, so one sort never mixes the two
    // comparisons.
    if (a.whole && b.whole)
        return *a.whole < *b.whole;
    return a.value < b.value;
}

// Stable: equal values keep the order of `teams`, in the descending column as well.
RankingColumn sorted(RankingColumn col, bool descending) {
    std::stable_sort(col.rows.begin(), col.rows.end(),
                     [descending](const RankingRow &a, const RankingRow &b) {
                         // Descending swaps the arguments instead of negating the result; a
                         // negated test would be true for equal rows, which std::stable_sort does
                         // not allow.
                         return descending ? less_than(b, a) : less_than(a, b);
                     });
    return col;
}

} // namespace

std::optional<qint64> hhmmss_to_sec(const Json &field) {
    QString text;
    // An integer has lost its leading zeros: 93000 has five digits and gives nothing, while the
    // text "093000" is read as 9:30:00. Unsigned is tested before integer because the integer test
    // also holds for unsigned values.
    if (field.is_string())
        text = QString::fromStdString(field.get_ref<const std::string &>());
    else if (field.is_number_unsigned())
        text = QString::number(field.get<std::uint64_t>());
    else if (field.is_number_integer())
        text = QString::number(field.get<std::int64_t>());
    else
        return std::nullopt;

    const QStringView digits = trim_white_space(text);
    if (digits.size() != 6)
        return std::nullopt;
    std::array<int, 6> d{};
    for (int i = 0; i < 6; ++i) {
        const QChar c = digits[i];
        // Compared with the ASCII range because other Unicode digits would not give 0 to 9 in the
        // subtraction below. This also rejects the sign of a six-character number such as -12345.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        d[std::size_t(i)] = c.unicode() - u'0';
    }
    // "101530" gives 36000 + 900 + 30 = 36930.
    return qint64(d[0] * 10 + d[1]) * 3600 + qint64(d[2] * 10 + d[3]) * 60 + (d[4] * 10 + d[5]);
}

double regularity_penalty(const Json &meta, double avg_kmh, const QString &team) {
    return regularity_working(meta, avg_kmh, team).penalty;
}

// Each early return leaves the penalty at 0 or at the override, with the fields found so far
// filled in, so the working shows how far the calculation got.
RegularityWorking regularity_working(const Json &meta, double avg_kmh, const QString &team) {
    RegularityWorking w;
    if (!meta.is_object() || meta.empty())
        return w;

    // An override that is present but does not convert, such as null or "abc", is passed over
    // without an error and the next key is tried. One that converts wins even when it is 0, and a
    // real is truncated: 12.7 gives 12.
    for (const char *key : OVERRIDE_KEYS) {
        const Json *value = member(meta, key);
        if (value == nullptr)
            continue;
        if (const std::optional<qint64> v = whole_value(*value)) {
            w.override_key = QLatin1String(key);
            w.penalty = double(*v);
            return w;
        }
    }

    // A missing or unreadable time raises nothing; it leaves its optional empty and the penalty at
    // 0.
    const Json *ora_p = member(meta, "ora_P");
    const Json *ora_a = member(meta, "ora_A");
    const std::optional<qint64> departure = ora_p ? hhmmss_to_sec(*ora_p) : std::nullopt;
    const std::optional<qint64> arrival = ora_a ? hhmmss_to_sec(*ora_a) : std::nullopt;
    w.departure = departure;
    w.arrival = arrival;

    const Json *km = member(meta, "km_VQ");
    // `km_VQ` holds tenths of a kilometre: 125 is 12.5 km. An unreadable distance counts as 0 and
    // so leads to no penalty, whereas an unreadable `AVG` raises.
    const double distance = (km ? real_value(*km).value_or(0.0) : 0.0) / 10;
    w.distance_km = distance;

    double average = avg_kmh;
    w.average_of_event = average != 0.0;
    // Only an exact 0 hands over to the team's `AVG`, also in tenths: 450 is 45 km/h. When the
    // event sets an average, `AVG` is not even converted.
    if (average == 0.0) {
        const Json *avg = member(meta, "AVG");
        double stored = 0.0;
        if (!is_unset(avg)) {
            const std::optional<double> v = real_value(*avg);
            if (!v)
                fail(team, u"meta/AVG"_s, *avg);
            stored = *v;
        }
        average = stored / 10;
    }

    w.average_kmh = average;
    // Written as !(x > 0) so that a NaN average is turned away together with zero and negative
    // ones.
    if (!departure || !arrival || !(distance > 0) || !(average > 0))
        return w;

    // From 23:50:00 to 00:10:00 the difference is 600 - 85800 = -85200, and one day more makes it
    // 1200 seconds.
    qint64 actual = *arrival - *departure;
    if (actual < 0)
        actual += 86400; // the stage crossed midnight
    const double expected = round_half_even(3600 * distance / average, 0);
    // Only absurd stored values overflow here; an infinite penalty would be shown as a ranking.
    if (!std::isfinite(expected))
        throw RankingError(u"squadra %1: tempo previsto non calcolabile da km_VQ e AVG"_s.arg(team), team,
                           u"meta/km_VQ"_s);
    const double delta = double(actual) - expected;
    const double early = delta < 0 ? -delta : 0.0;
    const double late = delta > 0 ? delta : 0.0;
    w.actual = actual;
    w.expected = expected;
    // Each early second costs one point, while lateness is free up to 59 seconds. With 1000
    // seconds expected, 990 costs 10, 1059 costs 0 and 1075 costs 16.
    w.penalty = early + std::max(late - 59, 0.0);
    return w;
}

RankingColumn rank_trial(const Json &db) {
    const qint64 n = trial_n(db);
    const std::vector<Team> teams = teams_of(db);
    std::vector<WideSum> values;
    values.reserve(teams.size());
    for (const Team &team : teams)
        values.push_back(trial_of(team, n));
    return sorted(whole_column(u"Trial"_s, teams, values), true);
}

// One pass fills three vectors parallel to the teams, so a bad value in any of these fields
// prevents all three columns.
std::vector<RankingColumn> rank_basic(const Json &db) {
    const std::vector<Team> teams = teams_of(db);
    std::vector<WideSum> accuracy;
    std::vector<WideSum> cap;
    std::vector<WideSum> speed;
    for (const Team &team : teams) {
        const Json *meta = meta_of(team);
        accuracy.push_back(accuracy_of(meta, team.key));
        cap.push_back(counted_meta(meta, "P_CAP", team.key));
        speed.push_back(counted_meta(meta, "PSpeed", team.key));
    }
    return {sorted(whole_column(u"Accuracy"_s, teams, accuracy), false),
            sorted(whole_column(u"CAP"_s, teams, cap), false),
            sorted(whole_column(u"Speed"_s, teams, speed), false)};
}

RankingColumn rank_regularity(const Json &db) {
    const double avg_kmh = event_avg_kmh(db);
    const std::vector<Team> teams = teams_of(db);
    std::vector<double> values;
    for (const Team &team : teams) {
        const Json *meta = meta_of(team);
        values.push_back(meta ? regularity_penalty(*meta, avg_kmh, team.key) : 0.0);
    }
    // Uses column() because a computed penalty is a double with no exact integer beside it; rows
    // compare by that double.
    return sorted(column(u"Regularity"_s, teams, values), false);
}

// All values are converted even where the weight is 0, so a bad entry raises although it could not
// change the total.
RankingColumn rank_total(const Json &db) {
    const RankingWeights w = weights_of(db);
    const double avg_kmh = event_avg_kmh(db);
    const qint64 n = trial_n(db);

    const std::vector<Team> teams = teams_of(db);
    std::vector<double> values;
    for (const Team &team : teams) {
        const Json *meta = meta_of(team);
        const auto accuracy = double(accuracy_of(meta, team.key));
        const auto cap = double(counted_meta(meta, "P_CAP", team.key));
        const auto speed = double(counted_meta(meta, "PSpeed", team.key));
        const double regularity = meta ? regularity_penalty(*meta, avg_kmh, team.key) : 0.0;
        const auto trial = double(trial_of(team, n));
        values.push_back(rounded_total(w, accuracy, cap, speed, regularity, trial, team.key));
    }
    // Sorted on the rounded value: totals that differ only past the second decimal tie.
    return sorted(column(RANKING, teams, values), false);
}

std::vector<RankingColumn> build_ranking_columns(const Json &db) {
    // Without this check a null database would give six titled columns without rows, as teams_of()
    // accepts null.
    if (db.is_null())
        return {};
    std::vector<RankingColumn> columns;
    columns.push_back(rank_total(db));
    for (RankingColumn &col : rank_basic(db))
        columns.push_back(std::move(col));
    columns.push_back(rank_regularity(db));
    columns.push_back(rank_trial(db));
    return columns;
}

// teams_of() checks the shape of every team first, so a malformed entry of another crew raises
// here too; values inside `meta` and `trial` are converted for the requested crew only.
std::optional<CrewWorking> crew_working(const Json &db, const QString &key) {
    const RankingWeights weights = weights_of(db);
    const double avg_kmh = event_avg_kmh(db);
    const qint64 n = trial_n(db);
    for (const Team &team : teams_of(db)) {
        if (team.key != key)
            continue;
        CrewWorking c;
        c.team = team.key;
        const Json *meta = meta_of(team);
        c.punti_t = counted_meta(meta, "punti_T", team.key);
        c.p_skip = counted_meta(meta, "P_skip", team.key);
        c.p_extra = counted_meta(meta, "P_extra", team.key);
        // Added up again in 128 bits by accuracy_of() and not from the three 64-bit fields above,
        // whose sum could overflow.
        c.accuracy = static_cast<double>(accuracy_of(meta, team.key));
        c.cap = static_cast<double>(counted_meta(meta, "P_CAP", team.key));
        c.speed = static_cast<double>(counted_meta(meta, "PSpeed", team.key));
        if (meta)
            c.regularity = regularity_working(*meta, avg_kmh, team.key);
        c.trial_n = n;
        c.trial = static_cast<double>(trial_of(team, n));
        // Plain member() is enough: trial_of() has already raised if `trial` or its points had a
        // wrong type, so only absent or null ones are left to skip.
        const Json *trial = team.entry ? member(*team.entry, "trial") : nullptr;
        const Json *points = trial ? member(*trial, "points") : nullptr;
        if (points != nullptr && points->is_array()) {
            for (const Json &entry : *points)
                c.trial_points.push_back(*counted_value(&entry)); // converted by trial_of() above
        }
        c.weights = weights;
        c.total = rounded_total(weights, c.accuracy, c.cap, c.speed, c.regularity.penalty, c.trial, team.key);
        return c;
    }
    return std::nullopt;
}
