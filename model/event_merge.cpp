/*
 * Joins the results of a second file of the same event into this one. plan_merge compares the two
 * databases and sorts what the other holds into additions, conflicts and notes on what is left
 * out, or gives a reason to refuse. merge_into runs that plan, asks for a side on each conflict,
 * applies the result to a copy and puts the copy in place of the event once its text reads back.
 * Each merge that changes something leaves a record in `corrections`, and the functions at the end
 * put additions, conflicts and such records into Italian words.
 */
#include "model/event_merge.h"

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/model_error.h"
#include "model/ranking_values.h"
#include "model/results_issue.h"
#include "model/scan_store.h"
#include "model/trial_store.h"
#include "model/value_text.h"

namespace {

const QString NONE = QStringLiteral("\u2013");
const QString DIFFERS = QStringLiteral(" \u2260 ");

// Null when `teams` is missing or is no object, so callers treat a damaged member like an event
// without teams. The pointer leads into db and holds no longer than db stays unchanged.
const Json *teams_of(const Json &db) {
    const Json *teams = member(db, "teams");
    return teams != nullptr && teams->is_object() ? teams : nullptr;
}

// An entry that is not an object counts as absent, as an unknown team does. The helpers below take
// that null, so lookups can be chained without a check at each step.
const Json *entry_of(const Json &db, const std::string &key) {
    const Json *teams = teams_of(db);
    if (teams == nullptr)
        return nullptr;
    const auto it = teams->find(key);
    return it != teams->end() && it->is_object() ? &*it : nullptr;
}

const Json *trial_of(const Json *entry) {
    const Json *trial = entry != nullptr ? member(*entry, "trial") : nullptr;
    return trial != nullptr && trial->is_object() ? trial : nullptr;
}

// A trial that is there but does not count as completed is no result. In plan_merge such a trial
// of ours gives way to theirs without a conflict, and such a trial of theirs is not brought in.
bool has_trial_result(const Json *entry) {
    const Json *trial = trial_of(entry);
    return trial != nullptr && trial_counts_completed(*trial);
}

/// The scan of an entry as one value: its `meta` and `scanned_at`, those it has.
Json scan_of(const Json &entry) {
    Json scan = Json::object();
    for (const char *key : {"meta", "scanned_at"}) {
        if (const Json *v = member(entry, key))
            scan[key] = *v;
    }
    return scan;
}

// META are compared through this text because nlohmann's == would take the integer 1 and the
// fractional 1.0 for equal. An entry without `meta` gives an empty text, so two entries that both
// lack it match.
QByteArray meta_text(const Json &entry) {
    const Json *meta = member(entry, "meta");
    return meta != nullptr ? format_json_compact(*meta) : QByteArray();
}

// Equality here covers the states, the points and the completed flag. Any other member of a trial
// may differ without raising a conflict, and trial_difference describes these same three.
bool same_trial(const Json &a, const Json &b) {
    return trial_states_of(a) == trial_states_of(b) && trial_points_of(a) == trial_points_of(b) &&
           trial_completed_flag(a) == trial_completed_flag(b);
}

// A null pointer means the member is absent and shows as a dash; a JSON null that is present goes
// through the formatter instead. Strings come without their JSON quotes.
QString value_text(const Json *v) {
    if (v == nullptr)
        return NONE;
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("sì") : QStringLiteral("no");
    return QString::fromUtf8(format_json_compact(*v));
}

QString number_text(double v) {
    return QString::fromUtf8(format_json_compact(Json(v)));
}

// ---- the same event ----

QString criterion_difference(const char *name, const Criterion &a, const Criterion &b,
                             const char *value_name) {
    // Empty when the two criteria agree, which lets the caller drop them from its list. A
    // criterion on here and off there, with the same value, gives "Speed (attivo sì ≠ no)";
    // value_name labels the number when that differs too.
    QStringList parts;
    if (a.enabled != b.enabled)
        parts << QStringLiteral("attivo %1%2%3")
                     .arg(a.enabled ? QStringLiteral("sì") : QStringLiteral("no"), DIFFERS,
                          b.enabled ? QStringLiteral("sì") : QStringLiteral("no"));
    if (a.value != b.value)
        parts << QStringLiteral("%1 %2%3%4")
                     .arg(QLatin1String(value_name), number_text(a.value), DIFFERS, number_text(b.value));
    return parts.isEmpty()
               ? QString()
               : QStringLiteral("%1 (%2)").arg(QLatin1String(name), parts.join(QStringLiteral(", ")));
}

QString criteria_difference(const Json &ours, const Json &theirs) {
    const Criteria a = read_criteria(ours);
    const Criteria b = read_criteria(theirs);
    QStringList parts;
    // The value of Regularity is labelled as a speed, the other four as weights. The number of
    // obstacles is not part of a Criterion, so it is compared apart, after the loop.
    for (const QString &part : {criterion_difference("Accuracy", a.accuracy, b.accuracy, "peso"),
                                criterion_difference("CAP", a.cap, b.cap, "peso"),
                                criterion_difference("Speed", a.speed, b.speed, "peso"),
                                criterion_difference("Regularity", a.regularity, b.regularity, "km/h"),
                                criterion_difference("TRIAL", a.trial, b.trial, "peso")}) {
        if (!part.isEmpty())
            parts << part;
    }
    if (a.trial_n != b.trial_n)
        parts << QStringLiteral("ostacoli %1%2%3")
                     .arg(QString::number(a.trial_n), DIFFERS, QString::number(b.trial_n));
    return parts.join(QStringLiteral(", "));
}

QString points_text(const QVector<int> &points) {
    QStringList parts;
    for (const int p : points)
        parts << QString::number(p);
    return parts.join(u' ');
}

QString setup_difference(const Json &ours, const Json &theirs) {
    const TrialSetup a = read_trial_setup(ours);
    const TrialSetup b = read_trial_setup(theirs);
    QStringList parts;
    if (a.attempt_points != b.attempt_points)
        parts << QStringLiteral("punti dei tentativi %1%2%3")
                     .arg(points_text(a.attempt_points), DIFFERS, points_text(b.attempt_points));
    // Going up to the longer list catches names that one side has in excess. value(i) gives an
    // empty string past the end, so a missing name equals an empty one: five names against the
    // same five plus an empty sixth show no difference. Obstacles are counted from 1 in the
    // message, hence i + 1.
    const qsizetype names = std::max(a.obstacle_names.size(), b.obstacle_names.size());
    for (qsizetype i = 0; i < names; ++i) {
        const QString x = a.obstacle_names.value(i);
        const QString y = b.obstacle_names.value(i);
        if (x != y)
            parts << QStringLiteral("ostacolo %1 \"%2\"%3\"%4\"").arg(QString::number(i + 1), x, DIFFERS, y);
    }
    return parts.join(QStringLiteral(", "));
}

// Empty when the two files may be joined. The first three checks return at once, since comparing
// settings makes sense only between two open events and a merge has to be recordable. After them
// each difference is collected, so the user sees the whole list in one message and not one item
// per attempt.
QString refusal_of(const Json &ours, const Json &theirs) {
    if (!event_is_open(ours))
        return QStringLiteral("non c'è un evento in cui unirlo");
    if (!event_is_open(theirs))
        return QStringLiteral("non è un evento");
    if (!corrections_recordable(ours))
        return QStringLiteral("il registro delle correzioni di questo evento non è leggibile: "
                              "l'unione non si potrebbe registrare");
    QStringList differences;
    const QString title_a = event_title(ours);
    const QString title_b = event_title(theirs);
    // Both titles go into a single arg call, which fills the places in one pass. With chained
    // calls, a "%2" typed in the first title would itself be taken for a place to fill.
    if (title_a != title_b)
        differences << QStringLiteral("titolo \"%1\"%2\"%3\"").arg(title_a, DIFFERS, title_b);
    const QString date_a = allowed_scan_date(ours);
    const QString date_b = allowed_scan_date(theirs);
    if (date_a != date_b)
        differences << QStringLiteral("data %1%2%3")
                           .arg(date_a.isEmpty() ? NONE : date_a, DIFFERS, date_b.isEmpty() ? NONE : date_b);
    if (const QString c = criteria_difference(ours, theirs); !c.isEmpty())
        differences << QStringLiteral("criteri: %1").arg(c);
    if (const QString s = setup_difference(ours, theirs); !s.isEmpty())
        differences << QStringLiteral("impostazione del trial: %1").arg(s);
    if (differences.isEmpty())
        return QString();
    return QStringLiteral("non è dello stesso evento (questo evento%1altro file): %2")
        .arg(DIFFERS, differences.join(QStringLiteral("; ")));
}

// ---- the record ----

const char *kind_name(MergeKind kind) {
    // These words are stored in the event file and merge_record_in_words looks for them again, so
    // changing one would make older records show the bare word. There is no default case, which
    // lets a compiler warn when a new kind is not handled.
    switch (kind) {
    case MergeKind::scan:
        return "scan";
    case MergeKind::trial:
        return "trial";
    case MergeKind::scan_closed:
        return "scan_closed";
    case MergeKind::trial_closed:
        return "trial_closed";
    }
    return "";
}

// Builds the entry for `corrections`. An addition is noted by team and kind without its value,
// while a conflict keeps both values, so the one that was not chosen can still be found. Closings
// belong to no team and carry no `team` member.
Json record_of(const MergeOutcome &outcome, const QString &other_file) {
    Json added = Json::array();
    for (const MergeAddition &a : outcome.plan.additions) {
        Json item = Json::object();
        if (!a.team.isEmpty())
            item["team"] = a.team.toStdString();
        item["kind"] = kind_name(a.kind);
        added.push_back(std::move(item));
    }
    Json conflicts = Json::array();
    // choices runs parallel to conflicts: choices[i] answers conflicts[i]. merge_into fills it
    // with one answer per conflict before this is called; a shorter list would be read past its
    // end.
    for (size_t i = 0; i < outcome.plan.conflicts.size(); ++i) {
        const MergeConflict &c = outcome.plan.conflicts[i];
        Json item = Json::object();
        item["team"] = c.team.toStdString();
        item["kind"] = kind_name(c.kind);
        item["choice"] = outcome.choices[i] == MergeSide::theirs ? "theirs" : "ours";
        item["ours"] = c.ours;
        item["theirs"] = c.theirs;
        conflicts.push_back(std::move(item));
    }
    Json record = Json::object();
    record["at"] = now_iso_seconds().toStdString();
    record["action"] = MERGE;
    record["file"] = other_file.toStdString();
    record["added"] = std::move(added);
    record["conflicts"] = std::move(conflicts);
    return record;
}

// ---- applying ----

void set_scan(Json &entry, const Json &scan) {
    // The order of the steps counts for an entry that starts empty, because Json keeps members in
    // the order they were first added.
    if (const Json *meta = member(scan, "meta"))
        entry["meta"] = *meta;
    prepare_team_trial(entry, true); // a scan always comes with a trial, as a scan stores it
    if (const Json *at = member(scan, "scanned_at"))
        entry["scanned_at"] = *at;
}

// Finds or makes the entry of a team in OURS. A missing or malformed `teams`, or an entry that is
// no object, is replaced by an empty object so that the caller can assign members to it. The
// caller uses the reference at once, before another team is added.
Json &entry_to_fill(Json &ours, const Json &theirs, const QString &team) {
    Json &teams = ours["teams"];
    if (!teams.is_object())
        teams = Json::object();
    const std::string key = team.toStdString();
    if (!teams.contains(key)) {
        // A team new to OURS comes whole, its members in THEIRS's order.
        const Json *entry = entry_of(theirs, key);
        teams[key] = entry != nullptr ? *entry : Json::object();
    }
    Json &entry = teams[key];
    if (!entry.is_object())
        entry = Json::object();
    return entry;
}

// Changes ours in place without checking anything, so merge_into hands it a copy. For a team that
// brings both, plan_merge lists the scan before the trial; the trial of the other file is
// therefore written after set_scan has prepared one, and is what remains.
void apply(Json &ours, const Json &theirs, const MergeOutcome &outcome, const QString &other_file) {
    for (const MergeAddition &a : outcome.plan.additions) {
        switch (a.kind) {
        case MergeKind::scan:
            set_scan(entry_to_fill(ours, theirs, a.team), a.value);
            break;
        case MergeKind::trial:
            entry_to_fill(ours, theirs, a.team)["trial"] = a.value;
            break;
        case MergeKind::scan_closed:
            close_scan(ours);
            break;
        case MergeKind::trial_closed:
            close_trial(ours);
            break;
        }
    }
    // A conflict settled for ours needs no write, since that value is already in place. It still
    // goes into the record below.
    for (size_t i = 0; i < outcome.plan.conflicts.size(); ++i) {
        if (outcome.choices[i] != MergeSide::theirs)
            continue;
        const MergeConflict &c = outcome.plan.conflicts[i];
        Json &entry = entry_to_fill(ours, theirs, c.team);
        if (c.kind == MergeKind::scan)
            set_scan(entry, c.theirs);
        else
            entry["trial"] = c.theirs;
    }
    // Counted afresh from the teams and not raised by the number of additions: a scan taken in a
    // conflict replaces one already there, so adding one for it would count the team twice.
    ours["scan_count"] = count_scanned(ours["teams"]);
    // operator[] makes a missing member as null, which then becomes an empty array. The record is
    // added after all changes have been made.
    Json &list = ours["corrections"]; // a new member goes last
    if (!list.is_array())
        list = Json::array();
    list.push_back(record_of(outcome, other_file));
}

// ---- words ----

QString meta_difference(const Json &a, const Json &b) {
    // Lists the keys of our META first, then those found only in theirs: A, B against B, C gives
    // A, B, C. A key absent on one side is shown with a dash there. Values are compared as compact
    // text, like the whole META in plan_merge.
    const Json *meta_a = member(a, "meta");
    const Json *meta_b = member(b, "meta");
    QStringList keys;
    for (const Json *meta : {meta_a, meta_b}) {
        if (meta == nullptr || !meta->is_object())
            continue;
        for (auto it = meta->begin(); it != meta->end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            if (!keys.contains(key))
                keys << key;
        }
    }
    QStringList parts;
    for (const QString &key : keys) {
        const std::string k = key.toStdString();
        const Json *x = meta_a != nullptr && meta_a->is_object() ? member(*meta_a, k.c_str()) : nullptr;
        const Json *y = meta_b != nullptr && meta_b->is_object() ? member(*meta_b, k.c_str()) : nullptr;
        if (x == nullptr || y == nullptr || format_json_compact(*x) != format_json_compact(*y))
            parts << QStringLiteral("%1 %2%3%4").arg(key, value_text(x), DIFFERS, value_text(y));
    }
    return parts.join(QStringLiteral(", "));
}

// Goes through the obstacles up to the longest of the four lists. value(i) gives 0 past the end,
// so a missing item reads as 0: states 1, 0, 2 against 1, 1 give "stato 0 ≠ 1" for obstacle 2 and
// "stato 2 ≠ 0" for obstacle 3.
QString trial_difference(const Json &a, const Json &b) {
    const QVector<int> states_a = trial_states_of(a), states_b = trial_states_of(b);
    const QVector<qint64> points_a = trial_points_of(a), points_b = trial_points_of(b);
    const qsizetype rows = std::max({states_a.size(), states_b.size(), points_a.size(), points_b.size()});
    QStringList parts;
    for (qsizetype i = 0; i < rows; ++i) {
        QStringList row;
        if (states_a.value(i) != states_b.value(i))
            row << QStringLiteral("stato %1%2%3").arg(states_a.value(i)).arg(DIFFERS).arg(states_b.value(i));
        if (points_a.value(i) != points_b.value(i))
            row << QStringLiteral("punti %1%2%3").arg(points_a.value(i)).arg(DIFFERS).arg(points_b.value(i));
        if (!row.isEmpty())
            parts << QStringLiteral("ostacolo %1 %2")
                         .arg(QString::number(i + 1), row.join(QStringLiteral(", ")));
    }
    if (points_a != points_b)
        parts << QStringLiteral("totale %1%2%3")
                     .arg(trial_points_total_text(points_a), DIFFERS, trial_points_total_text(points_b));
    if (trial_completed_flag(a) != trial_completed_flag(b))
        parts << QStringLiteral("completato %1%2%3")
                     .arg(trial_completed_flag(a) ? QStringLiteral("sì") : QStringLiteral("no"), DIFFERS,
                          trial_completed_flag(b) ? QStringLiteral("sì") : QStringLiteral("no"));
    return parts.join(QStringLiteral("; "));
}

QString trial_in_words(const Json &trial) {
    const QVector<qint64> points = trial_points_of(trial);
    // A state above zero counts as passed, whatever its value: states 2, 0, 1 make two obstacles
    // passed.
    int passed = 0;
    for (const int s : trial_states_of(trial))
        passed += s > 0 ? 1 : 0;
    return QStringLiteral("%1 ostacoli superati, totale %2%3")
        .arg(QString::number(passed), trial_points_total_text(points),
             trial_completed_flag(trial) ? QStringLiteral(", completato") : QString());
}

} // namespace

// Changes neither database, so it can be called just to show what a merge would do. When refusal
// is set, the rest of the plan is empty and must not be read as "nothing to add". The check for
// final results comes first and hides any other reason.
MergePlan plan_merge(const Json &ours, const Json &theirs) {
    MergePlan plan;
    plan.refusal = refused_while_final(ours, ResultsChange::merge);
    if (plan.refusal.isEmpty())
        plan.refusal = refusal_of(ours, theirs);
    if (!plan.refusal.isEmpty())
        return plan;

    // Walking their teams is enough: a team found only in ours has nothing to receive and stays as
    // it is.
    if (const Json *teams = teams_of(theirs)) {
        for (auto it = teams->begin(); it != teams->end(); ++it) {
            if (!it->is_object())
                continue;
            const QString team = stored_key(it.key());
            const Json &their_entry = *it;
            const Json *our_entry = entry_of(ours, it.key());

            // Theirs alone has a scan: an addition. Both have one and the META differ: a conflict.
            // Same META: nothing, even when `scanned_at` differs, and our time stays.
            if (team_scanned(their_entry)) {
                if (our_entry == nullptr || !team_scanned(*our_entry))
                    plan.additions.push_back({MergeKind::scan, team, scan_of(their_entry)});
                else if (meta_text(*our_entry) != meta_text(their_entry))
                    plan.conflicts.push_back(
                        {MergeKind::scan, team, scan_of(*our_entry), scan_of(their_entry)});
            }
            // The trial is judged apart from the scan, so one team can bring a new scan and a
            // trial in conflict. trial_of can be dereferenced here because has_trial_result is
            // false for a missing trial; the same holds for ours once the first branch is ruled
            // out.
            if (has_trial_result(&their_entry)) {
                const Json &their_trial = *trial_of(&their_entry);
                if (!has_trial_result(our_entry))
                    plan.additions.push_back({MergeKind::trial, team, their_trial});
                else if (!same_trial(*trial_of(our_entry), their_trial))
                    plan.conflicts.push_back({MergeKind::trial, team, *trial_of(our_entry), their_trial});
            }
        }
    }
    // Closing goes one way: a phase closed in their file closes ours, while one closed here stays
    // closed even if theirs is open.
    if (scan_closed(theirs) && !scan_closed(ours))
        plan.additions.push_back({MergeKind::scan_closed, QString(), Json()});
    if (trial_closed(theirs) && !trial_closed(ours))
        plan.additions.push_back({MergeKind::trial_closed, QString(), Json()});

    // Told, not merged: names and issued results are kept by one station, and taking another's
    // would silently undo this one's edits.
    const auto differs = [&](const char *name) {
        // A member that their file lacks is not reported, since nothing of theirs is being left
        // out. One that ours lacks is reported.
        const Json *their_value = member(theirs, name);
        const Json *our_value = member(ours, name);
        return their_value && (!our_value || *our_value != *their_value);
    };
    if (differs("entries"))
        plan.left_out << QStringLiteral(
            "l'elenco iscritti dell'altro file è diverso dal nostro e non viene unito: le modifiche "
            "vanno fatte da ISCRITTI su questa stazione");
    if (differs("results"))
        plan.left_out << QStringLiteral(
            "i risultati emessi dall'altro file (provvisorie o definitiva) non vengono uniti: si emettono "
            "da questa stazione");
    return plan;
}

// ours changes in a single step at the end, so a refusal, a failed check or an exception from
// choose leaves it as it was. The caller can tell the cases apart by plan.refusal and changed.
MergeOutcome merge_into(Json &ours, const Json &theirs, const ConflictChoice &choose,
                        const QString &other_file) {
    MergeOutcome outcome;
    outcome.plan = plan_merge(ours, theirs);
    if (!outcome.plan.refusal.isEmpty())
        return outcome;
    // Without a chooser each conflict keeps our value, so a merge nobody is asked about can add
    // but does not overwrite a result.
    for (const MergeConflict &c : outcome.plan.conflicts)
        outcome.choices.push_back(choose ? choose(c) : MergeSide::ours);

    bool takes_theirs = false;
    for (const MergeSide side : outcome.choices)
        takes_theirs = takes_theirs || side == MergeSide::theirs;
    // Conflicts all settled for ours leave no record when there is nothing to add either. As the
    // values still differ, merging the same file again asks about them again.
    if (outcome.plan.additions.empty() && !takes_theirs)
        return outcome; // nothing would change: the same file merged again

    // Merged into a copy, which replaces OURS only once it is known to read back.
    Json merged = ours;
    apply(merged, theirs, outcome, other_file);
    const QByteArray text = format_db(merged);
    try {
        // The size is checked before parsing, and the error thrown here is caught just below, so
        // too large a file and an unreadable one end in the same kind of refusal. The parsed
        // result is dropped: what matters is that parsing succeeds.
        if (text.size() > db_file_limit())
            throw DbReadError(QStringLiteral("file troppo grande per un database evento"));
        parse_db_text(text);
    } catch (const DbReadError &e) {
        outcome.plan.refusal = QStringLiteral("l'evento unito non si potrebbe riaprire: %1").arg(e.message());
        return outcome;
    }
    ours = std::move(merged);
    outcome.changed = true;
    return outcome;
}

// For a closing, team is empty and value is null, so those two texts use neither.
QString merge_addition_text(const MergeAddition &addition) {
    switch (addition.kind) {
    case MergeKind::scan: {
        const Json *meta = member(addition.value, "meta");
        return QStringLiteral("aggiunto TEAM %1: scansione (%2)")
            .arg(addition.team, meta_in_words(meta != nullptr ? *meta : Json()));
    }
    case MergeKind::trial:
        return QStringLiteral("aggiunto TEAM %1: risultati trial (%2)")
            .arg(addition.team, trial_in_words(addition.value));
    case MergeKind::scan_closed:
        return QStringLiteral("aggiunto: SCAN chiuso nell'altro file");
    case MergeKind::trial_closed:
        return QStringLiteral("aggiunto: TRIAL chiuso nell'altro file");
    }
    return QString();
}

// plan_merge makes conflicts of scans and trials alone, so whatever is not a scan is a trial here.
// Our value stands to the left of the sign, theirs to the right.
QString merge_conflict_text(const MergeConflict &conflict) {
    if (conflict.kind == MergeKind::scan)
        return QStringLiteral("conflitto TEAM %1: META diversi (questo evento%2altro file): %3")
            .arg(conflict.team, DIFFERS, meta_difference(conflict.ours, conflict.theirs));
    return QStringLiteral("conflitto TEAM %1: trial diverso (questo evento%2altro file): %3")
        .arg(conflict.team, DIFFERS, trial_difference(conflict.ours, conflict.theirs));
}

// Gives one side in full, where merge_conflict_text gives just what differs. A scan without a
// readable time shows a dash in its place.
QString merge_value_in_words(const MergeConflict &conflict, MergeSide side) {
    const Json &value = side == MergeSide::theirs ? conflict.theirs : conflict.ours;
    if (conflict.kind == MergeKind::scan) {
        const Json *meta = member(value, "meta");
        const Json *at = member(value, "scanned_at");
        const QString when = at != nullptr && at->is_string()
                                 ? stored_time_in_words(QString::fromStdString(at->get<std::string>()))
                                 : NONE;
        return QStringLiteral("%1 \u00b7 scansionato %2")
            .arg(meta_in_words(meta != nullptr ? *meta : Json()), when);
    }
    QStringList points;
    for (const qint64 p : trial_points_of(value))
        points << QString::number(p);
    return QStringLiteral("punti per ostacolo %1 \u00b7 totale %2 \u00b7 completato %3")
        .arg(points.join(u' '), trial_points_total_text(trial_points_of(value)),
             trial_completed_flag(value) ? QStringLiteral("sì") : QStringLiteral("no"));
}

QString merge_side_text(MergeSide side) {
    return side == MergeSide::theirs ? QStringLiteral("preso il valore dell'altro file")
                                     : QStringLiteral("tenuto il valore di questo evento");
}

// Turns a stored record back into words, for example "da altro.json; aggiunti: scansione TEAM 12,
// TRIAL chiuso; conflitti: META TEAM 7 → preso il valore dell'altro file". The record comes as
// plain JSON, so each member is checked before use and a missing text becomes an empty one.
QString merge_record_in_words(const Json &record) {
    const auto text = [](const Json &object, const char *key) {
        const Json *v = member(object, key);
        return v != nullptr && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
    };
    const auto kind_words = [](const QString &kind) {
        if (kind == QLatin1String("scan"))
            return QStringLiteral("scansione");
        if (kind == QLatin1String("trial"))
            return QStringLiteral("trial");
        if (kind == QLatin1String("scan_closed"))
            return QStringLiteral("SCAN chiuso");
        if (kind == QLatin1String("trial_closed"))
            return QStringLiteral("TRIAL chiuso");
        // A kind this code does not know is shown as stored, so the item does not vanish from the
        // list.
        return kind;
    };
    // A scan that came in is a scan; a scan in conflict differed in its META.
    const auto item_words = [&](const Json &item, const QString &scan_word) {
        const QString team = text(item, "team");
        const QString kind = text(item, "kind");
        const QString what = kind == QLatin1String("scan") ? scan_word : kind_words(kind);
        return team.isEmpty() ? what : QStringLiteral("%1 TEAM %2").arg(what, team);
    };
    QStringList added;
    if (const Json *list = member(record, "added"); list != nullptr && list->is_array()) {
        for (const Json &item : *list)
            added << item_words(item, QStringLiteral("scansione"));
    }
    QStringList conflicts;
    if (const Json *list = member(record, "conflicts"); list != nullptr && list->is_array()) {
        // A choice other than "theirs", or a missing one, reads as ours; record_of writes just
        // these two words.
        for (const Json &item : *list)
            conflicts << QStringLiteral("%1 \u2192 %2")
                             .arg(item_words(item, QStringLiteral("META")),
                                  merge_side_text(text(item, "choice") == QLatin1String("theirs")
                                                      ? MergeSide::theirs
                                                      : MergeSide::ours));
    }
    QStringList parts;
    parts << QStringLiteral("da %1").arg(text(record, "file"));
    // The part on additions is present even when empty, as "aggiunti: nulla", which happens when a
    // merge only took their side in conflicts. The part on conflicts is left out when there were
    // none.
    parts << QStringLiteral("aggiunti: %1")
                 .arg(added.isEmpty() ? QStringLiteral("nulla") : added.join(QStringLiteral(", ")));
    if (!conflicts.isEmpty())
        parts << QStringLiteral("conflitti: %1").arg(conflicts.join(QStringLiteral(", ")));
    return parts.join(QStringLiteral("; "));
}
