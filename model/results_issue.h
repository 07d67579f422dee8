#pragma once

#include "model/event_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Issued results. The organiser issues the rankings as provisional (numbered 1, 2, ... through the
// event) and at last declares them final; final results refuse every change until they are
// reopened. The document keeps this in a top-level `results` object (added last the first time):
// `state` ("provisional", "final" or "reopened"), `number` (provisional issues so far) and
// `issues`, one object per issue in the order made: `state`, `number`, `at` (local time to the
// second, from the clock), `protest_minutes` when given, and for a provisional or final issue
// `rankings_sha256`, a digest of the six ranking columns as issued, which tells whether the
// rankings shown are still those issued. Each issue is also appended to `corrections`.

/// The `action` of each issue in `corrections`.
inline constexpr const char *RESULTS_PROVISIONAL = "results_provisional";
inline constexpr const char *RESULTS_FINAL = "results_final";
inline constexpr const char *RESULTS_REOPENED = "results_reopened";

/// The longest protest time that can be given with a provisional issue, in minutes (one day).
inline constexpr int MAX_PROTEST_MINUTES = 24 * 60;

/// The results as the document holds them.
struct ResultsState {
    enum Kind { none, provisional, final, reopened };
    Kind kind = none;
    int number = 0;                     ///< provisional issues so far
    QString at;                         ///< time of the newest issue, as stored
    std::optional<int> protest_minutes; ///< of the newest issue, when it is a provisional one
    /// The rankings differ from those of the newest provisional or final issue (or can no longer be
    /// computed): a change was made after it.
    bool changed = false;
};

/// The results state of a document; `none` when no result was issued or `results` is not this
/// program's.
ResultsState results_state(const Json &db);

/// True when the results are final: every change to scans, trial and corrections is refused.
bool results_final(const Json &db);

/// What a refused operation did not do: a change of the results or an issue.
struct ResultsOutcome {
    QString refusal; ///< empty when done; else the operator's message, db unchanged
    bool done() const { return refusal.isEmpty(); }
};

/// "Emetti provvisoria": provisional issue number + 1 at the clock's time, with an optional time for
/// protests (1 to MAX_PROTEST_MINUTES). Refused while the results are final, when the rankings
/// cannot be computed, and when the issue cannot be recorded.
ResultsOutcome issue_provisional(Json &db, std::optional<int> protest_minutes = std::nullopt);

/// "Dichiara definitiva": the results become final at the clock's time. Refused when already final,
/// when the rankings cannot be computed, and when the issue cannot be recorded.
ResultsOutcome declare_final(Json &db);

/// "Riapri risultati": final results become changeable again; the next issue is provisional.
/// Refused when the results are not final and when the reopening cannot be recorded.
ResultsOutcome reopen_results(Json &db);

/// The stamp of the results: "PROVVISORIA n. k — emessa alle HH:MM", "DEFINITIVA — HH:MM",
/// "RIAPERTA — HH:MM" after a reopening; "modificata dopo la provvisoria n. k" (or "… dopo la
/// definitiva") once the rankings changed after that issue. Empty when no result was issued.
QString results_stamp(const Json &db);

/// The end of the protest time of a provisional issue still shown as issued; nothing otherwise.
std::optional<QDateTime> protest_deadline(const Json &db);

/// "reclami fino alle HH:MM" for protest_deadline(); empty when there is none.
QString protest_deadline_text(const Json &db);

/// The protest time counted down at now: "reclami fino alle HH:MM · ancora N min" (N rounded up),
/// "reclami chiusi alle HH:MM" once it has passed; empty when there is no protest time.
QString protest_countdown_text(const Json &db, const QDateTime &now);

/// What is refused while the results are final.
enum class ResultsChange { scan, trial, correction, merge };

/// The operator's message refusing change while the results are final ("Risultati DEFINITIVI dalle
/// HH:MM: ..."); empty when the change is allowed.
QString refused_while_final(const Json &db, ResultsChange change);

/// The `corrections` record of an issue in words: its action and what it carried.
/// Empty action for a record that is no issue.
struct IssueInWords {
    QString action;
    QString details;
};
IssueInWords issue_record_in_words(const Json &record);
