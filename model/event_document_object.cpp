#include "model/event_document_object.h"

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_edit.h"
#include "model/event_db.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/number_conv.h"
#include "model/standby_copy.h"
#include "model/trial_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

EventDocument::EventDocument(QObject *parent)
    : QObject(parent) {}

EventDocument::~EventDocument() = default;

bool EventDocument::is_open() const {
    return event_is_open(m_db);
}

long long EventDocument::scan_count() const {
    return stored_scan_count(m_db);
}

bool EventDocument::is_team_completed(const QString &team) const {
    return ::is_team_completed(m_db, team);
}

bool EventDocument::holds_lock_of(const QString &path) const {
    return m_lock && m_lock->covers(path);
}

std::unique_ptr<EventLock> EventDocument::lock_for(const QString &path) const {
    if (holds_lock_of(path))
        return nullptr;
    return std::make_unique<EventLock>(path);
}

void EventDocument::_hold_lock(std::unique_ptr<EventLock> lock) {
    if (lock)
        m_lock = std::move(lock);
}

void EventDocument::_keep_before_change(qint64 text_bytes) {
    if (text_bytes >= 0 && text_bytes > db_file_limit() - db_file_limit() / 8)
        m_before_change = m_db;
    else if (text_bytes >= 0)
        m_before_change.reset();
}

void EventDocument::_save_failed(const QString &reason, qint64 text_bytes) {
    _keep_before_change(text_bytes);
    m_save_failure = reason;
    m_last_save_error = reason;
    emit save_failed(reason);
}

bool EventDocument::save() {
    qint64 text_bytes = -1;
    // With a standby copy the text is laid out once, for the event file and for the copy.
    QByteArray text;
    try {
        if (m_standby.folder.isEmpty()) {
            save_db_atomic(m_db, m_path, &text_bytes);
        } else {
            text = format_db(m_db);
            text_bytes = text.size();
            save_db_text_atomic(text, m_path);
        }
    } catch (const DbTooLargeError &e) {
        if (!m_before_change) {
            _save_failed(e.message(), text_bytes);
            return false;
        }
        // The change would make the file too large to be read back: memory goes back to the
        // tree before it, and the file, untouched, still holds what it held.
        m_db = *m_before_change;
        m_last_save_error = QStringLiteral("%1. La modifica non è stata registrata: l'evento resta com'era.")
                                .arg(e.message());
        emit changed(Change::whole, QString());
        emit change_refused(m_last_save_error);
        return false;
    } catch (const SaveError &e) {
        _save_failed(e.message(), text_bytes);
        return false;
    }
    _keep_before_change(text_bytes);
    // Every save writes the whole tree, so one that succeeds writes what earlier ones lost.
    m_save_failure.clear();
    m_last_save_error.clear();
    // The copy comes after the event file and never fails its save.
    if (!m_standby.folder.isEmpty())
        _write_standby(text);
    emit saved();
    return true;
}

bool EventDocument::_write_standby(const QByteArray &text) {
    const StandbyCopyResult result = write_standby_copy(text, m_path, m_standby.folder);
    m_standby.copy_path = result.path;
    if (!result.written) {
        m_standby.failure = result.reason;
        emit standby_failed(result.reason);
        return false;
    }
    m_standby.failure.clear();
    m_standby.written_at = now_iso_seconds();
    emit standby_written(result.path);
    return true;
}

bool EventDocument::set_standby_folder(const QString &folder) {
    if (folder != m_standby.folder)
        m_standby = Standby{folder, QString(), QString(), QString()};
    if (folder.isEmpty() || !is_open() || m_path.isEmpty() || !m_save_failure.isEmpty())
        return true; // nothing to copy now: the next save that succeeds writes it
    // The event file as it is on disk: an opened file that needed no normalisation was never
    // rewritten, and memory may hold a change that the next save writes.
    QFile file(m_path);
    const qint64 limit = db_file_limit();
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= limit)
        bytes = file.readAll();
    if (bytes.isEmpty())
        bytes = format_db(m_db);
    return _write_standby(bytes);
}

bool EventDocument::_changed_and_saved(Change what, const QString &team) {
    emit changed(what, team);
    return save();
}

bool EventDocument::create(const QString &path, std::unique_ptr<EventLock> lock, const QString &title,
                           const QString &date, const Criteria &criteria) {
    if (path != m_path)
        m_standby = Standby{};
    m_path = path;
    m_db = new_event_document(title, date, criteria);
    _hold_lock(std::move(lock));
    return _changed_and_saved(Change::whole);
}

EventDocument::Opened EventDocument::open(const QString &path, std::unique_ptr<EventLock> lock) {
    Json opened = read_db_file(path);
    // Normalised and saved before the document takes it: one that would be written past the
    // reader's limit is refused (DbTooLargeError goes to the caller) with the open event kept.
    const MigrationResult migration = migrate_db(opened);
    Opened out;
    out.notes = migration.notes;
    out.written = migration.applied;
    QString failure;
    qint64 text_bytes = -1;
    if (migration.applied) {
        try {
            save_db_atomic(opened, path, &text_bytes);
        } catch (const DbTooLargeError &) {
            throw;
        } catch (const SaveError &e) {
            failure = e.message();
        }
    }
    m_db = std::move(opened);
    // Another file has a standby folder of its own, which the caller sets.
    if (path != m_path)
        m_standby = Standby{};
    m_path = path;
    _hold_lock(std::move(lock));
    if (migration.applied) {
        _keep_before_change(text_bytes);
        m_save_failure = failure;
        m_last_save_error = failure;
        out.unsaved = !failure.isEmpty();
    } else {
        m_before_change.reset();
    }
    emit changed(Change::whole, QString());
    return out;
}

EventDocument::ScanTaken EventDocument::take_scan_line(const QString &meta_text) {
    ScanTaken taken;
    taken.line = ::take_scan_line(m_db, meta_text);
    if (taken.line.stored)
        taken.saved = _changed_and_saved(Change::scan, taken.line.team);
    return taken;
}

bool EventDocument::close_scan() {
    ::close_scan(m_db);
    return _changed_and_saved(Change::phase);
}

bool EventDocument::close_trial() {
    ::close_trial(m_db);
    return _changed_and_saved(Change::phase);
}

bool EventDocument::store_trial_setup(const TrialSetup &setup) {
    hold_trial_setup(setup);
    return save();
}

void EventDocument::hold_trial_setup(const TrialSetup &setup) {
    ::store_trial_setup(m_db, setup.attempt_points, setup.obstacle_names);
    emit changed(Change::trial_setup, QString());
}

EventDocument::TeamTrial EventDocument::prepare_team_trial(const QString &key) {
    const Json &trial = prepared_team_trial(m_db, key, true);
    TeamTrial out;
    out.has_results = trial_has_positive(trial);
    out.completed = trial_completed_flag(trial);
    out.states = trial_states_of(trial);
    out.points = trial_points_of(trial);
    emit changed(Change::team_trial, key);
    return out;
}

bool EventDocument::store_trial_row(const QString &key, int row_idx, int state, int points) {
    if (results_final(m_db) || !::store_trial_row(m_db, key, row_idx, state, points))
        return false;
    return _changed_and_saved(Change::team_trial, key);
}

QVector<qint64> EventDocument::team_trial_points(const QString &key) const {
    return ::team_trial_points(m_db, key);
}

bool EventDocument::mark_team_completed(const QString &key) {
    if (results_final(m_db))
        return false;
    mark_trial_completed(m_db, key);
    return _changed_and_saved(Change::team_trial, key);
}

bool EventDocument::corrections_recordable() const {
    return ::corrections_recordable(m_db);
}

// Every correction is worked out on a copy of the tree first: the question can then name exactly
// what will be lost, and a refusal leaves the event as it was. Once confirmed, the copy with its
// record becomes the document and one save writes both.
EventDocument::Correction EventDocument::_take_correction(Json corrected, const QString &team) {
    m_db = std::move(corrected);
    return _changed_and_saved(Change::correction, team) ? Correction::saved : Correction::unsaved;
}

EventDocument::Correction EventDocument::remove_scan(const QString &key, const Confirm &confirm) {
    if (results_final(m_db))
        return Correction::refused;
    Json next = m_db;
    if (!::remove_scan(next, key))
        return Correction::not_applicable;
    if (!confirm(next))
        return Correction::declined;
    return _take_correction(std::move(next), key);
}

EventDocument::Correction EventDocument::remove_unscanned_team(const QString &key, const Confirm &confirm) {
    if (results_final(m_db))
        return Correction::refused;
    Json next = m_db;
    if (!::remove_unscanned_team(next, key))
        return Correction::not_applicable;
    if (!confirm(next))
        return Correction::declined;
    return _take_correction(std::move(next), key);
}

EventDocument::Correction EventDocument::add_late_crew(const QString &meta_text,
                                                       const ConfirmLateCrew &confirm, ScanLineResult &line) {
    Json next = m_db;
    line = ::add_late_crew(next, meta_text);
    if (results_final(m_db))
        return Correction::refused; // line.rejection says why
    if (!line.stored)
        return Correction::not_applicable;
    if (!confirm(next, line))
        return Correction::declined;
    return _take_correction(std::move(next), line.team);
}

EventDocument::Correction EventDocument::reset_team_trial(const QString &key, const Confirm &confirm) {
    if (results_final(m_db))
        return Correction::refused;
    Json next = m_db;
    if (!::reset_team_trial(next, key))
        return Correction::not_applicable;
    if (!confirm(next))
        return Correction::declined;
    return _take_correction(std::move(next), key);
}

EventDocument::Merged EventDocument::merge_station_file(const QString &other_path,
                                                        const ChooseSides &choose) {
    Merged out;
    const QString shown = QDir::toNativeSeparators(QFileInfo(other_path).absoluteFilePath());
    const QString ours = QFileInfo(m_path).canonicalFilePath();
    if (!ours.isEmpty() && QFileInfo(other_path).canonicalFilePath() == ours) {
        out.refusal = QStringLiteral("%1: è il file di questo evento").arg(shown);
        return out;
    }
    Json theirs;
    try {
        // Read as every opening reads it, normalised in memory only: the other file stays as it is.
        theirs = read_db_file(other_path);
        migrate_db(theirs);
    } catch (const DbReadError &e) {
        out.refusal = e.message(); // names the file
        return out;
    }
    out.outcome.plan = plan_merge(m_db, theirs);
    if (!out.outcome.plan.refusal.isEmpty()) {
        out.refusal = QStringLiteral("%1: %2").arg(shown, out.outcome.plan.refusal);
        return out;
    }
    if (out.outcome.plan.additions.empty() && out.outcome.plan.conflicts.empty()) {
        out.result = Merged::Result::nothing;
        return out;
    }
    const std::optional<std::vector<MergeSide>> sides = choose ? choose(out.outcome.plan) : std::nullopt;
    if (!sides || sides->size() != out.outcome.plan.conflicts.size()) {
        out.result = Merged::Result::declined;
        return out;
    }
    const std::vector<MergeConflict> shown_conflicts = out.outcome.plan.conflicts;
    // Worked out on a copy: a merged event that would not read back leaves this one as it was.
    Json next = m_db;
    size_t asked = 0;
    out.outcome = merge_into(
        next, theirs,
        [&](const MergeConflict &) { return asked < sides->size() ? (*sides)[asked++] : MergeSide::ours; },
        shown);
    if (!out.outcome.plan.refusal.isEmpty()) {
        out.refusal = QStringLiteral("%1: %2").arg(shown, out.outcome.plan.refusal);
        return out;
    }
    // The choices belong to the conflicts as they were shown: an event changed meanwhile (a code
    // scanned while the question was open) could pair a choice with another conflict.
    bool same_conflicts = out.outcome.plan.conflicts.size() == shown_conflicts.size();
    for (size_t i = 0; same_conflicts && i < shown_conflicts.size(); ++i)
        same_conflicts = out.outcome.plan.conflicts[i].kind == shown_conflicts[i].kind &&
                         out.outcome.plan.conflicts[i].team == shown_conflicts[i].team;
    if (!same_conflicts) {
        out.refusal =
            QStringLiteral("%1: l'evento è cambiato mentre si sceglievano i conflitti; nulla unito, "
                           "riprova")
                .arg(shown);
        return out;
    }
    if (!out.outcome.changed) {
        out.result = Merged::Result::nothing;
        return out;
    }
    m_db = std::move(next);
    out.result = _changed_and_saved(Change::merge) ? Merged::Result::saved : Merged::Result::unsaved;
    return out;
}

QString EventDocument::refusal_while_final(ResultsChange change) const {
    return refused_while_final(m_db, change);
}

// A refused issue leaves the tree as it was; a done one is recorded in it and saved at once.
EventDocument::Issued EventDocument::_issued(const ResultsOutcome &outcome) {
    Issued issued{outcome.refusal};
    if (issued.done())
        issued.saved = _changed_and_saved(Change::results);
    return issued;
}

EventDocument::Issued EventDocument::issue_provisional(std::optional<int> protest_minutes) {
    return _issued(::issue_provisional(m_db, protest_minutes));
}

EventDocument::Issued EventDocument::declare_final() {
    return _issued(::declare_final(m_db));
}

EventDocument::Issued EventDocument::reopen_results() {
    return _issued(::reopen_results(m_db));
}

EventDocument::Correction EventDocument::_take_entries_edit(const std::function<bool(Json &)> &edit,
                                                            const QString &team) {
    // Final results name their crews as they stand: the list waits until they are reopened.
    if (results_final(m_db))
        return Correction::refused;
    // A change made once the event is under way must reach the record, or it is not made.
    if (!event_is_open(m_db) || (event_under_way(m_db) && !::corrections_recordable(m_db)))
        return Correction::not_applicable;
    Json next = m_db;
    if (!edit(next))
        return Correction::not_applicable;
    m_db = std::move(next);
    return _changed_and_saved(Change::entries, team) ? Correction::saved : Correction::unsaved;
}

EventDocument::Correction EventDocument::import_entries(const EntryImport &import, ImportMode mode) {
    return _take_entries_edit(
        [&](Json &db) {
            const Json before = db.value("entries", Json());
            if (!store_entry_import(db, import, mode))
                return false;
            record_entries_import(db, before, mode == ImportMode::Replace);
            return true;
        },
        QString());
}

EventDocument::Correction EventDocument::add_entry(const Entry &entry) {
    return _take_entries_edit([&](Json &db) { return ::add_entry(db, entry); },
                              team_key(trim_white_space(entry.team).toString()));
}

EventDocument::Correction EventDocument::change_entry(const QString &team, const Entry &entry) {
    return _take_entries_edit([&](Json &db) { return ::change_entry(db, team, entry); }, team);
}

EventDocument::Correction EventDocument::remove_entry(const QString &team) {
    return _take_entries_edit([&](Json &db) { return ::remove_entry(db, team); }, team);
}

EventDocument::Correction EventDocument::set_entry_status(const QString &team, const QString &status) {
    return _take_entries_edit([&](Json &db) { return ::set_entry_status(db, team, status); }, team);
}
