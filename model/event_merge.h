#pragma once

#include "model/event_json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Merging another station's file of the same event into ours (OURS). Both documents are taken as
// the reader and the normalisation leave them: team keys as team_key() gives them. The merge only
// adds: a crew or a trial result that OURS lacks comes in, a closed scan or trial stays closed, and
// where both hold something different the caller chooses per conflict. A merge that changes OURS
// recounts `scan_count` and appends one record to `corrections`.

/// The `action` of a merge record in `corrections`.
inline constexpr const char *MERGE = "merge";

/// What a merge item is about.
enum class MergeKind {
    scan,        ///< a team's `meta` and `scanned_at`
    trial,       ///< a team's `trial`
    scan_closed, ///< `scan_closed` (no team)
    trial_closed ///< `trial_closed` (no team)
};

/// Something THEIRS has and OURS lacks.
struct MergeAddition {
    MergeKind kind = MergeKind::scan;
    QString team; ///< team key; empty for a closed scan or trial
    Json value;   ///< what comes in: the scan ({meta, scanned_at}) or the trial; null for the flags
};

/// A team that both hold with different values: a scan with a different `meta`, or trials that
/// differ in a row (`states`, `points`) or in `completed`.
struct MergeConflict {
    MergeKind kind = MergeKind::scan; ///< scan or trial
    QString team;
    Json ours;   ///< the scan ({meta, scanned_at}) or the trial as OURS holds it
    Json theirs; ///< the same of THEIRS
};

/// What merging THEIRS into OURS would do. With a refusal nothing else is filled in.
struct MergePlan {
    QString refusal; ///< why THEIRS is not of the same event; empty when it is
    std::vector<MergeAddition> additions;
    std::vector<MergeConflict> conflicts;
    /// What THEIRS holds differently that a merge never brings in (its entry list, its issued
    /// results), each in words for the organiser; empty when there is none.
    QStringList left_out;
};

/// Which side a conflict keeps.
enum class MergeSide { ours, theirs };
using ConflictChoice = std::function<MergeSide(const MergeConflict &)>;

/// Compares THEIRS with OURS. Nothing is merged into final results (refused_while_final()).
/// THEIRS is refused when either is no open event or when the title,
/// the date (`scan_rules/allowed_date`), the criteria or the trial setup differ; the refusal names
/// what differs. Additions and conflicts stand in the order of THEIRS's teams, each team's scan
/// before its trial, the closed scan and trial last. A different `entries` or `results` of THEIRS
/// is named in left_out: the list and the issued results are this station's to edit and issue.
MergePlan plan_merge(const Json &ours, const Json &theirs);

/// What a merge did.
struct MergeOutcome {
    MergePlan plan;
    std::vector<MergeSide> choices; ///< the side each conflict of the plan kept, in its order
    bool changed = false;           ///< OURS was changed and the merge recorded
};

/// Merges THEIRS into OURS: every addition, and each conflict as choose decides. A team new to
/// OURS goes last in `teams`, its members as THEIRS has them; a scan added to a team that OURS
/// met on the TRIAL tab goes after its trial. When the merge changes OURS (an addition, or a
/// conflict taken from THEIRS), `scan_count` is recounted and one record is appended to
/// `corrections`: `at`, `action` "merge", `file` (other_file as given), `added` (team and kind of
/// each addition) and `conflicts` (team, kind, `choice` "ours" or "theirs", and both values).
/// A merge that would change nothing (the same file merged again) leaves OURS as it was and records
/// nothing. A refused plan, or a `corrections` that is not this program's (see
/// corrections_recordable), leaves OURS as it was.
MergeOutcome merge_into(Json &ours, const Json &theirs, const ConflictChoice &choose,
                        const QString &other_file);

/// One line per addition, naming the crew: "aggiunto TEAM 12: scansione (data … · punti_T 12)".
QString merge_addition_text(const MergeAddition &addition);

/// One line per conflict, naming the crew and both values: "conflitto TEAM 7: META diversi — …".
QString merge_conflict_text(const MergeConflict &conflict);

/// One side of a conflict in words, for showing both sides next to each other: the crew's META
/// fields and the time of the scan, or the trial's points per obstacle, total and completed mark.
QString merge_value_in_words(const MergeConflict &conflict, MergeSide side);

/// The side in words, as a conflict line ends once it is decided: "tenuto il valore di questo
/// evento", "preso il valore dell'altro file".
QString merge_side_text(MergeSide side);

/// A merge record of `corrections` in words, for the jury: the other file, what came in and each
/// conflict with the side kept ("aggiunti: scansione TEAM 20, …; conflitti: META TEAM 7 → …").
QString merge_record_in_words(const Json &record);
