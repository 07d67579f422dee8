#pragma once

#include "model/entry_import.h"
#include "model/entry_list.h"
#include "model/event_document.h"
#include "model/event_json.h"
#include "model/event_merge.h"
#include "model/results_issue.h"
#include "model/scan_line.h"
#include "model/trial_setup.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EventLock;

/// The open event: its JSON tree, the file it lives in, the lock that keeps other copies of the
/// program from writing that file, and the save. Every change goes through one of the calls below;
/// each changes the tree with the free functions of model/, says what changed, and (except where
/// a call says otherwise) saves the whole tree at once.
///
/// Views follow the signals: `changed` after every change of the tree (memory), `saved` after
/// every save that reached the file, `save_failed` when one did not, `change_refused` when a
/// change was taken back because its file would pass the reader's limit. A failed save keeps the
/// change in memory; the next save that succeeds writes it too. With a standby folder, each save
/// that succeeds is followed by the copy, told by `standby_written` or `standby_failed`.
class EventDocument : public QObject {
    Q_OBJECT
public:
    /// What a change touched. `team` of `changed` names the team for scan, team_trial,
    /// correction and entries changes (empty for an import), and is empty for the others.
    enum class Change {
        whole,       ///< another event took the place of the open one, or a refused change was taken back
        scan,        ///< a crew's scan was stored
        phase,       ///< the scan or the trial was closed
        trial_setup, ///< the attempt points or the obstacle names
        team_trial,  ///< a team's trial rows or its completed mark
        correction,  ///< a correction, recorded in the document's corrections
        merge,       ///< another station's file was merged in, recorded in the corrections
        entries,     ///< the entry list: imported, or one crew added, changed or removed
        results,     ///< the results were issued, declared final or reopened
    };
    Q_ENUM(Change)

    /// The outcome of a correction: it did not apply (nothing to correct), it was refused because
    /// the results are final (refusal_while_final() says why), the operator declined it, or it was
    /// made and then saved or not.
    enum class Correction { not_applicable, refused, declined, saved, unsaved };

    /// Asked with the corrected document before a correction is made; false declines it.
    using Confirm = std::function<bool(const Json &corrected)>;
    using ConfirmLateCrew = std::function<bool(const Json &corrected, const ScanLineResult &line)>;

    explicit EventDocument(QObject *parent = nullptr);
    ~EventDocument() override;

    /// The tree as memory holds it: null until an event is created or opened.
    const Json &json() const { return m_db; }
    /// The event file; empty until an event is created or opened.
    const QString &path() const { return m_path; }
    /// An event is open: created, or opened from a file that holds one.
    bool is_open() const;
    /// Why the last save failed (file and reason); empty once a save has succeeded.
    const QString &save_failure() const { return m_save_failure; }
    /// Why the last save did not happen, also when the change was refused and taken back; empty
    /// after a save that succeeded.
    const QString &last_save_error() const { return m_last_save_error; }
    /// `scan_count` of the document.
    long long scan_count() const;
    bool is_team_completed(const QString &team) const;

    /// True when this document already holds the lock of the event file at path.
    bool holds_lock_of(const QString &path) const;
    /// The lock of the event at path for create or open: empty when this document holds it
    /// already. Throws LockError when another running copy holds it.
    std::unique_ptr<EventLock> lock_for(const QString &path) const;

    /// A new event at path, written at once. lock is the lock of path (empty when this document
    /// holds it already); the lock of the previous event is released. False when the save failed.
    bool create(const QString &path, std::unique_ptr<EventLock> lock, const QString &title,
                const QString &date, const Criteria &criteria);

    /// What opening a file did besides taking its event.
    struct Opened {
        QStringList notes;    ///< what the operator should know of the normalisation
        bool written = false; ///< normalised and saved; false for a document with nothing to save
        bool unsaved = false; ///< the save of the normalised event failed: memory holds it
    };
    /// The event file at path, brought up to the current layout and saved, becomes the document.
    /// The save is reported in the result, not by signal, so that the caller tells it once it
    /// shows the event. Throws DbReadError when the file cannot be read, DbTooLargeError when the
    /// normalised event would pass the reader's limit; the open event then stays as it was.
    Opened open(const QString &path, std::unique_ptr<EventLock> lock);

    /// Saves the tree as it stands: after a failed save, the retry. False when it failed.
    bool save();

    /// What became of a scanned line, and whether the stored scan reached the file.
    struct ScanTaken {
        ScanLineResult line;
        bool saved = false;
    };
    /// One crew's META line; a line that is not stored changes nothing and saves nothing.
    ScanTaken take_scan_line(const QString &meta_text);
    /// Closes the scan for good. False when the save failed.
    bool close_scan();
    /// Closes the trial for good. False when the save failed.
    bool close_trial();

    /// The attempt points and obstacle names, saved. False when the save failed.
    bool store_trial_setup(const TrialSetup &setup);
    /// The same, kept in memory only: the next save writes it.
    void hold_trial_setup(const TrialSetup &setup);

    /// A team's trial as it is to be scored, once prepare_team_trial has made it ready.
    struct TeamTrial {
        bool has_results = false; ///< results on record (a legacy file): it cannot be scored again
        bool completed = false;   ///< marked completed already
        QVector<int> states;
        QVector<qint64> points;
    };
    /// Makes the trial entry of team key ready for scoring (in memory; the caller saves).
    TeamTrial prepare_team_trial(const QString &key);
    /// Stores one concluded row of team key and saves; false when nothing was stored (the row
    /// does not exist, or the team has no entry) or the save failed.
    bool store_trial_row(const QString &key, int row_idx, int state, int points);
    /// The stored points of team key's rows.
    QVector<qint64> team_trial_points(const QString &key) const;
    /// Team key's trial counts as completed from now on. False when the save failed.
    bool mark_team_completed(const QString &key);

    /// False when the document's corrections record is not a list this program can add to.
    bool corrections_recordable() const;
    /// Removes the scan of team key.
    Correction remove_scan(const QString &key, const Confirm &confirm);
    /// Removes team key, entered on the TRIAL page but never scanned, with whatever trial it holds.
    Correction remove_unscanned_team(const QString &key, const Confirm &confirm);
    /// Adds one crew's META line after the scan was closed; line receives what became of it.
    Correction add_late_crew(const QString &meta_text, const ConfirmLateCrew &confirm, ScanLineResult &line);
    /// Resets team key's scored trial to that of a team that has not ridden yet.
    Correction reset_team_trial(const QString &key, const Confirm &confirm);

    /// The side each conflict of plan keeps, in the plan's order; nullopt declines the merge.
    using ChooseSides = std::function<std::optional<std::vector<MergeSide>>(const MergePlan &plan)>;
    /// What merging another station's file did.
    struct Merged {
        enum class Result {
            refused,  ///< not read, not of the same event, or the merged event would not read back
            declined, ///< the operator chose not to merge
            nothing,  ///< the other file adds nothing and no conflict took its side
            saved,    ///< merged, recorded and saved once
            unsaved,  ///< merged and recorded in memory; the save failed
        };
        Result result = Result::refused;
        QString refusal; ///< why, for refused: the file and the reason
        MergeOutcome outcome;
    };
    /// Reads the event file at other_path (normalised in memory, never written) and merges it into
    /// the open event: choose is asked once with every addition and conflict, unless the other
    /// file is refused. The merged tree is saved once, its record naming other_path.
    Merged merge_station_file(const QString &other_path, const ChooseSides &choose);

    /// How the standby copy stands: its folder (empty when none), when it was last written, and
    /// why the last try failed (empty after one that succeeded).
    struct Standby {
        QString folder;
        QString copy_path;  ///< the copy's file; empty when there is no folder
        QString written_at; ///< now_iso_seconds() of the last copy written; empty when none yet
        QString failure;    ///< the reason of the last failed copy; empty after one written
    };
    const Standby &standby() const { return m_standby; }
    /// After every save that succeeds, the same bytes go to folder as well (an empty folder ends
    /// the copy). A folder set while the file holds what memory holds gets the copy at once.
    /// A copy that fails never fails the save: standby_failed tells it and the next save tries
    /// again. Returns false when a copy was tried and failed.
    bool set_standby_folder(const QString &folder);
    // The entry list. Once the event is under way (event_under_way) each change is also
    // recorded in the corrections, and is not applicable while they cannot be recorded; every
    // change is refused while the results are final.
    // not_applicable: nothing changed (see each call); saved or unsaved: the change was made.
    /// Stores an import without errors: the list replaced, or the new crews at its end.
    /// Not applicable when the import has an error or no crew.
    Correction import_entries(const EntryImport &import, ImportMode mode);
    /// Appends one crew (its team as typed). Not applicable when entry_refusal() refuses it.
    Correction add_entry(const Entry &entry);
    /// Replaces the crew of team key (see change_entry() of model/entry_edit.h).
    Correction change_entry(const QString &team, const Entry &entry);
    /// Takes the crew of team key off the list; its scan and scores stay.
    Correction remove_entry(const QString &team);
    /// Sets or clears (empty) the DNS or RIT of the crew of team key.
    Correction set_entry_status(const QString &team, const QString &status);
    /// The operator's message refusing change while the results are final; empty while change is
    /// allowed. Scans, trial rows, a team's completion and every correction are refused then.
    QString refusal_while_final(ResultsChange change) const;
    /// What issuing, declaring final or reopening the results came to: refused (the document as it
    /// was, refusal says why), or done and then saved or not.
    struct Issued {
        QString refusal;
        bool saved = false;
        bool done() const { return refusal.isEmpty(); }
    };
    /// "Emetti provvisoria", with an optional time for protests in minutes.
    Issued issue_provisional(std::optional<int> protest_minutes = std::nullopt);
    /// "Dichiara definitiva".
    Issued declare_final();
    /// "Riapri risultati".
    Issued reopen_results();

signals:
    void changed(EventDocument::Change what, const QString &team);
    void saved();
    void save_failed(const QString &reason);
    /// The change would have made the file too large to be read back: memory went back to the
    /// document before it (changed(whole) said so first) and the file still holds what it held.
    void change_refused(const QString &reason);
    /// The standby copy was written (after a save, or when its folder was set).
    void standby_written(const QString &copy_path);
    /// The standby copy could not be written; the event file is saved all the same.
    void standby_failed(const QString &reason);

private:
    /// The tree changed: says so, then saves.
    bool _changed_and_saved(Change what, const QString &team = QString());
    Correction _take_correction(Json corrected, const QString &team);
    /// An edit of the entry list applied to a copy and taken when it changed something.
    Correction _take_entries_edit(const std::function<bool(Json &)> &edit, const QString &team);
    Issued _issued(const ResultsOutcome &outcome);
    void _hold_lock(std::unique_ptr<EventLock> lock);
    /// After a save attempt of text_bytes bytes (-1 when not laid out): near the file's size limit
    /// the tree as it stands is kept, so that a change that would pass the limit can be taken back.
    void _keep_before_change(qint64 text_bytes);
    void _save_failed(const QString &reason, qint64 text_bytes);
    /// The standby copy of text, the event file as just written; false when it failed.
    bool _write_standby(const QByteArray &text);

    Json m_db;
    /// The tree before the next change, kept only near the file's size limit. Every change is
    /// followed by a save, so this copy is always the tree as last saved.
    std::optional<Json> m_before_change;
    QString m_path;
    std::unique_ptr<EventLock> m_lock;
    QString m_save_failure;
    QString m_last_save_error;
    Standby m_standby;
};
