/*
 * Records provisional, final and reopened issues inside the event document and derives the stamp,
 * protest times and refusal messages from them. State is not cached: results_state() reads the
 * JSON afresh and, once an issue carries a digest, recomputes the rankings to see whether they
 * still match. The three issuing operations run in the same order: issue_blocked(), the state
 * check, the digest where one is needed, and record_issue() last. That function alone writes to
 * the document, so a refusal before it leaves nothing half recorded.
 */
#include "model/results_issue.h"

#include "model/clock.h"
#include "model/corrections.h"
#include "model/event_db.h"
#include "model/model_error.h"
#include "model/ranking.h"
#include "model/ranking_values.h"

#include <QCryptographicHash>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Indexed by ResultsState::Kind, so the order must follow the enum. record_issue() stores these
// strings and kind_of() matches them, so renaming one makes documents already written read as
// none.
const char *const STATE_NAMES[] = {"", "provisional", "final", "reopened"};

// A `results` member of another type reads as absent here; issue_blocked() tells the two cases
// apart before anything is written.
const Json *results_object(const Json &db) {
    const Json *results = member(db, "results");
    return results != nullptr && results->is_object() ? results : nullptr;
}

QString text_member(const Json &object, const char *key) {
    const Json *v = member(object, key);
    return v != nullptr && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

// A number stored as 3.0 or as text counts as absent instead of being converted.
std::optional<long long> integer_member(const Json &object, const char *key) {
    const Json *v = member(object, key);
    if (v == nullptr || !(v->is_number_integer() || v->is_number_unsigned()))
        return std::nullopt;
    return v->get<long long>();
}

ResultsState::Kind kind_of(const QString &name) {
    for (int k = ResultsState::provisional; k <= ResultsState::reopened; ++k) {
        if (name == QLatin1String(STATE_NAMES[k]))
            return ResultsState::Kind(k);
    }
    return ResultsState::none;
}

// "HH:MM" of a stored "YYYY-MM-DDTHH:MM:SS".
QString hh_mm(const QString &at) {
    // For "2024-05-01T14:32:10" the five characters from index 11 are "14:32"; an empty time gives
    // an empty text.
    return at.mid(11, 5);
}

// The six columns as issued, every value to its last bit: equal digests, equal rankings.
QByteArray rankings_digest(const std::vector<RankingColumn> &columns) {
    // Row order counts as well as values, and 17 significant digits are enough to tell any two
    // doubles apart. Changing this text layout would make digests already stored stop matching, so
    // unchanged rankings would show as modified.
    QByteArray text;
    for (const RankingColumn &column : columns) {
        text += column.title.toUtf8() + '\n';
        for (const RankingRow &row : column.rows)
            text += row.team.toUtf8() + '\t' + QByteArray::number(row.value, 'g', 17) + '\n';
    }
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// The digest of the rankings now; empty when they cannot be computed.
QByteArray current_digest(const Json &db) {
    try {
        return rankings_digest(build_ranking_columns(db));
    } catch (const ModelError &) {
        // An empty digest cannot equal a recorded 64-character one, so results_state() then
        // reports the rankings as changed.
        return {};
    }
}

// The newest provisional or final issue, which the rankings shown are compared with.
const Json *last_ranked_issue(const Json &results) {
    const Json *issues = member(results, "issues");
    if (issues == nullptr || !issues->is_array())
        return nullptr;
    // Reopenings carry no digest and are passed over: after provisional, final, reopened, this
    // returns the final issue. The pointer leads into the document and lasts only until that is
    // modified.
    for (auto it = issues->rbegin(); it != issues->rend(); ++it) {
        if (member(*it, "rankings_sha256") != nullptr)
            return &*it;
    }
    return nullptr;
}

QString final_stamp(const QString &at) {
    return u"DEFINITIVA \u2014 %1"_s.arg(hh_mm(at));
}

// Why no issue can be made now, or empty.
QString issue_blocked(const Json &db) {
    if (!event_is_open(db))
        return u"Nessun evento aperto: non ci sono risultati da emettere."_s;
    // record_issue() replaces a `results` that is not an object with an empty one, so unknown
    // content has to be refused here or it would be lost.
    if (const Json *results = member(db, "results"); results != nullptr && !results->is_object())
        return u"Il file dell'evento ha un membro \"results\" che questo programma non sa leggere: "
               u"nessun risultato viene emesso."_s;
    if (!corrections_recordable(db))
        return u"Il file dell'evento ha un elenco \"corrections\" che questo programma non sa leggere: "
               u"nessun risultato viene emesso, perché l'emissione non potrebbe essere registrata."_s;
    return {};
}

// Appends one issue to `results` and to `corrections`. digest is empty for a reopening.
void record_issue(Json &db, ResultsState::Kind kind, int number, std::optional<int> protest_minutes,
                  const QByteArray &digest) {
    // Read once, so that the issue and its `corrections` record carry the same time.
    const std::string at = now_iso_seconds().toStdString();
    Json &results = db["results"]; // a new member goes last
    if (!results.is_object())
        results = Json::object();
    results["state"] = STATE_NAMES[kind];
    results["number"] = number;
    Json issue = Json::object();
    issue["state"] = STATE_NAMES[kind];
    issue["number"] = number;
    issue["at"] = at;
    if (protest_minutes)
        issue["protest_minutes"] = *protest_minutes;
    // Leaving the member out, rather than storing it empty, is what lets last_ranked_issue() skip
    // a reopening.
    if (!digest.isEmpty())
        issue["rankings_sha256"] = digest.toStdString();
    Json &issues = results["issues"];
    if (!issues.is_array())
        issues = Json::array();
    issues.push_back(issue);

    Json record = Json::object();
    record["at"] = at;
    record["action"] = kind == ResultsState::provisional ? RESULTS_PROVISIONAL
                       : kind == ResultsState::final     ? RESULTS_FINAL
                                                         : RESULTS_REOPENED;
    record["number"] = number;
    if (protest_minutes)
        record["protest_minutes"] = *protest_minutes;
    // Adding a member to a Json that keeps insertion order can move the others, so the references
    // `results` and `issues` must not be used from here on.
    Json &list = db["corrections"];
    if (!list.is_array())
        list = Json::array();
    list.push_back(std::move(record));
}

// The digest of the rankings to issue, or the refusal when they cannot be computed.
QByteArray digest_to_issue(const Json &db, QString *refusal) {
    // Unlike current_digest(), a failure here fills refusal; callers test outcome.done(), not the
    // returned digest.
    try {
        return rankings_digest(build_ranking_columns(db));
    } catch (const ModelError &e) {
        *refusal = u"Classifica non calcolabile (%1): nessun risultato emesso."_s.arg(e.message());
        return {};
    }
}

} // namespace

ResultsState results_state(const Json &db) {
    ResultsState state;
    const Json *results = results_object(db);
    if (results == nullptr)
        return state;
    // The state name decides first: with an unknown or missing one, number, time and change flag
    // all keep their defaults.
    state.kind = kind_of(text_member(*results, "state"));
    if (state.kind == ResultsState::none)
        return state;
    // A missing number reads as 0, so the next provisional issue becomes number 1.
    state.number = int(integer_member(*results, "number").value_or(0));
    const Json *issues = member(*results, "issues");
    if (issues != nullptr && issues->is_array() && !issues->empty()) {
        const Json &last = issues->back();
        state.at = text_member(last, "at");
        if (state.kind == ResultsState::provisional) {
            if (const std::optional<long long> minutes = integer_member(last, "protest_minutes"))
                state.protest_minutes = int(*minutes);
        }
    }
    // This rebuilds all ranking columns, so each call costs a full computation once a ranked issue
    // exists. With no such issue, `changed` stays false.
    if (const Json *issued = last_ranked_issue(*results))
        state.changed = text_member(*issued, "rankings_sha256").toUtf8() != current_digest(db);
    return state;
}

bool results_final(const Json &db) {
    return results_state(db).kind == ResultsState::final;
}

ResultsOutcome issue_provisional(Json &db, std::optional<int> protest_minutes) {
    ResultsOutcome outcome{issue_blocked(db)};
    if (!outcome.done())
        return outcome;
    const ResultsState state = results_state(db);
    if (state.kind == ResultsState::final)
        return {u"I risultati sono già definitivi (%1): per emettere una nuova provvisoria vanno prima "
                u"riaperti."_s.arg(final_stamp(state.at))};
    // Keeps state.number + 1 below from overflowing.
    if (state.number == std::numeric_limits<int>::max()) // only a file made elsewhere gets here
        return {u"Numero delle provvisorie esaurito (%1): nessun risultato emesso."_s.arg(state.number)};
    // With the limit of 1440 minutes, 0 and 1441 are refused; no value at all is accepted and
    // means no protest time.
    if (protest_minutes && (*protest_minutes < 1 || *protest_minutes > MAX_PROTEST_MINUTES))
        return {u"Tempo per i reclami non valido (%1): da 1 a %2 minuti."_s.arg(*protest_minutes)
                    .arg(MAX_PROTEST_MINUTES)};
    const QByteArray digest = digest_to_issue(db, &outcome.refusal);
    if (!outcome.done())
        return outcome;
    // Numbering goes on across a reopening: provisional 1 and 2, a final and a reopening both
    // recorded with 2, then provisional 3.
    record_issue(db, ResultsState::provisional, state.number + 1, protest_minutes, digest);
    return outcome;
}

ResultsOutcome declare_final(Json &db) {
    ResultsOutcome outcome{issue_blocked(db)};
    if (!outcome.done())
        return outcome;
    const ResultsState state = results_state(db);
    // Only results already final are refused, so a final can follow a provisional issue, a
    // reopening or no issue at all.
    if (state.kind == ResultsState::final)
        return {u"I risultati sono già definitivi (%1)."_s.arg(final_stamp(state.at))};
    const QByteArray digest = digest_to_issue(db, &outcome.refusal);
    if (!outcome.done())
        return outcome;
    record_issue(db, ResultsState::final, state.number, std::nullopt, digest);
    return outcome;
}

ResultsOutcome reopen_results(Json &db) {
    ResultsOutcome outcome{issue_blocked(db)};
    if (!outcome.done())
        return outcome;
    const ResultsState state = results_state(db);
    if (state.kind != ResultsState::final)
        return {u"I risultati non sono definitivi: non c'è nulla da riaprire."_s};
    // No digest is passed, so later changes are still measured against the final issue that was
    // reopened.
    record_issue(db, ResultsState::reopened, state.number, std::nullopt, {});
    return outcome;
}

QString results_stamp(const Json &db) {
    const ResultsState state = results_state(db);
    // A change takes precedence over the state's own stamp. The flag is set only when
    // last_ranked_issue() found an issue, so neither pointer below can be null.
    if (state.changed) {
        // Compared with the newest provisional or final issue, which a reopening does not replace.
        const Json *issued = last_ranked_issue(*results_object(db));
        if (kind_of(text_member(*issued, "state")) == ResultsState::final)
            return u"modificata dopo la definitiva"_s;
        return u"modificata dopo la provvisoria n. %1"_s.arg(integer_member(*issued, "number").value_or(0));
    }
    switch (state.kind) {
    case ResultsState::provisional:
        return u"PROVVISORIA n. %1 \u2014 emessa alle %2"_s.arg(state.number).arg(hh_mm(state.at));
    case ResultsState::final:
        return final_stamp(state.at);
    case ResultsState::reopened:
        return u"RIAPERTA \u2014 %1"_s.arg(hh_mm(state.at));
    case ResultsState::none:
        break;
    }
    return {};
}

std::optional<QDateTime> protest_deadline(const Json &db) {
    const ResultsState state = results_state(db);
    // Once the rankings differ from those issued, the protest time no longer applies, even though
    // the issue is still the newest.
    if (state.kind != ResultsState::provisional || state.changed || !state.protest_minutes)
        return std::nullopt;
    const QDateTime issued = QDateTime::fromString(state.at, Qt::ISODate);
    if (!issued.isValid())
        return std::nullopt;
    // Issued at 14:32:10 with 30 minutes, the deadline is 15:02:10. Widening before the
    // multiplication keeps a large stored value from overflowing int.
    return issued.addSecs(qint64(*state.protest_minutes) * 60);
}

QString protest_deadline_text(const Json &db) {
    const std::optional<QDateTime> deadline = protest_deadline(db);
    return deadline ? u"reclami fino alle %1"_s.arg(deadline->toString(u"HH:mm"_s)) : QString();
}

QString protest_countdown_text(const Json &db, const QDateTime &now) {
    const std::optional<QDateTime> deadline = protest_deadline(db);
    if (!deadline)
        return {};
    const QString until = deadline->toString(u"HH:mm"_s);
    const qint64 left = now.secsTo(*deadline);
    // Exactly at the deadline, with 0 seconds left, protests already count as closed.
    if (left <= 0)
        return u"reclami chiusi alle %1"_s.arg(until);
    // Adding 59 before the division rounds up: 61 seconds show as 2 minutes, 60 as 1, and the last
    // second still as 1.
    return u"reclami fino alle %1 \u00b7 ancora %2 min"_s.arg(until).arg((left + 59) / 60);
}

QString refused_while_final(const Json &db, ResultsChange change) {
    const ResultsState state = results_state(db);
    if (state.kind != ResultsState::final)
        return {};
    QString what;
    switch (change) {
    case ResultsChange::scan:
        what = u"nessuna scansione viene più registrata"_s;
        break;
    case ResultsChange::trial:
        what = u"il trial non si valuta più"_s;
        break;
    case ResultsChange::correction:
        what = u"nessuna correzione viene più fatta"_s;
        break;
    case ResultsChange::merge:
        what = u"nessun file di un'altra stazione viene più unito"_s;
        break;
    }
    // Both arguments go into one arg() call, so the inserted text is not searched for place
    // markers again.
    return u"Risultati DEFINITIVI dalle %1: %2. Per cambiarli vanno prima riaperti (Riapri risultati)."_s.arg(
        hh_mm(state.at), what);
}

// Matches on `action` alone; a missing or unknown one falls through to the empty result, which
// marks the record as no issue.
IssueInWords issue_record_in_words(const Json &record) {
    const QString action = text_member(record, "action");
    const long long number = integer_member(record, "number").value_or(0);
    if (action == QLatin1String(RESULTS_PROVISIONAL)) {
        const std::optional<long long> minutes = integer_member(record, "protest_minutes");
        return {u"Emessa la provvisoria n. %1"_s.arg(number),
                minutes ? u"reclami entro %1 minuti"_s.arg(*minutes) : u"nulla"_s};
    }
    if (action == QLatin1String(RESULTS_FINAL))
        return {u"Risultati dichiarati definitivi"_s, u"nulla"_s};
    if (action == QLatin1String(RESULTS_REOPENED))
        return {u"Risultati riaperti"_s, u"nulla"_s};
    return {};
}
