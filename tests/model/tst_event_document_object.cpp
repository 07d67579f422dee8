// The open event as one object: every operation changes the tree, says what changed and saves;
// a failed save keeps the change in memory and is told; declined corrections change nothing.

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_document_object.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/replacing_file.h"
#include "model/results_issue.h"
#include "model/trial_store.h"

#include "support/test_json.h"
#include "support/test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {

using Operation = std::function<bool(EventDocument &)>;
using FileCheck = std::function<bool(const Json &file)>;

QString meta_line(const QString &team) {
    return QStringLiteral("%1,250524,103000,114200,12,3,0,5,1,1245,450").arg(team);
}

Criteria trial_and_accuracy() {
    Criteria c;
    c.accuracy.enabled = true;
    c.trial.enabled = true;
    return c;
}

const auto yes = [](const Json &) { return true; };
const auto no = [](const Json &) { return false; };

/// The changes a document announced, as (what, team) pairs, and its saves.
struct Recorder {
    explicit Recorder(EventDocument &doc)
        : changed(&doc, &EventDocument::changed)
        , saved(&doc, &EventDocument::saved)
        , failed(&doc, &EventDocument::save_failed)
        , refused(&doc, &EventDocument::change_refused) {}
    QSignalSpy changed;
    QSignalSpy saved;
    QSignalSpy failed;
    QSignalSpy refused;
};

} // namespace

class TestEventDocumentObject : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

    /// A new event with teams 7 and 9 scanned; team 7 has a concluded first row.
    bool make_event(EventDocument &doc) {
        if (!doc.create(m_path, doc.lock_for(m_path), QStringLiteral("Spring Rally"),
                        QStringLiteral("25/05/24"), trial_and_accuracy()))
            return false;
        return doc.take_scan_line(meta_line(QStringLiteral("7"))).saved &&
               doc.take_scan_line(meta_line(QStringLiteral("9"))).saved &&
               doc.store_trial_row(QStringLiteral("7"), 0, 1, 100);
    }

private slots:
    void init() {
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
        m_path = m_dir.filePath(QStringLiteral("spring-rally.vqr.json"));
        QFile::remove(m_path);
    }
    void cleanup() {
        fail_file_call(FileCall::write, 0, 0);
        set_fixed_clock(QDateTime());
    }

    void create_writes_the_new_event() {
        EventDocument doc;
        QVERIFY(!doc.is_open());
        Recorder rec(doc);
        QVERIFY(doc.create(m_path, doc.lock_for(m_path), QStringLiteral("Spring Rally"),
                           QStringLiteral("25/05/24"), trial_and_accuracy()));
        QVERIFY(doc.is_open());
        QCOMPARE(doc.path(), m_path);
        QVERIFY(doc.holds_lock_of(m_path));
        QVERIFY(!doc.lock_for(m_path)); // held already: nothing new to take
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.changed.at(0).at(0).value<EventDocument::Change>(), EventDocument::Change::whole);
        QCOMPARE(rec.saved.size(), 1);
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        QCOMPARE(event_title(doc.json()), QStringLiteral("Spring Rally"));
        QCOMPARE(allowed_scan_date(doc.json()), QStringLiteral("250524"));
    }

    // Each operation that changes the event: the change it announces (before the save), the save,
    // and what the file holds afterwards.
    void operation_changes_and_saves_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<EventDocument::Change>("what");
        QTest::addColumn<QString>("team");
        QTest::addColumn<FileCheck>("file_check");

        QTest::newRow("scan") << Operation([](EventDocument &d) {
            return d.take_scan_line(meta_line(QStringLiteral("12"))).saved;
        }) << EventDocument::Change::scan
                              << "12" << FileCheck([](const Json &f) {
                                     return stored_scan_count(f) == 3 &&
                                            has_team_entry(f, QStringLiteral("12"));
                                 });
        QTest::newRow("close scan") << Operation([](EventDocument &d) { return d.close_scan(); })
                                    << EventDocument::Change::phase << ""
                                    << FileCheck([](const Json &f) { return scan_closed(f); });
        QTest::newRow("close trial") << Operation([](EventDocument &d) { return d.close_trial(); })
                                     << EventDocument::Change::phase << ""
                                     << FileCheck([](const Json &f) { return trial_closed(f); });
        QTest::newRow("trial setup") << Operation([](EventDocument &d) {
            return d.store_trial_setup({{5, 2, 1}, {QStringLiteral("Gate"), QStringLiteral("Bridge")}});
        }) << EventDocument::Change::trial_setup
                                     << "" << FileCheck([](const Json &f) {
                                            const TrialSetup s = read_trial_setup(f);
                                            return s.attempt_points == QVector<int>{5, 2, 1} &&
                                                   s.obstacle_names.value(1) == QStringLiteral("Bridge");
                                        });
        QTest::newRow("trial row") << Operation([](EventDocument &d) {
            return d.store_trial_row(QStringLiteral("9"), 2, 2, 50);
        }) << EventDocument::Change::team_trial
                                   << "9" << FileCheck([](const Json &f) {
                                          return team_trial_points(f, QStringLiteral("9")).value(2) == 50;
                                      });
        QTest::newRow("team completed")
            << Operation([](EventDocument &d) { return d.mark_team_completed(QStringLiteral("9")); })
            << EventDocument::Change::team_trial << "9"
            << FileCheck([](const Json &f) { return is_team_completed(f, QStringLiteral("9")); });
        QTest::newRow("remove a scan")
            << Operation([](EventDocument &d) {
                   return d.remove_scan(QStringLiteral("9"), yes) == EventDocument::Correction::saved;
               })
            << EventDocument::Change::correction << "9" << FileCheck([](const Json &f) {
                   return stored_scan_count(f) == 1 && !has_team_entry(f, QStringLiteral("9")) &&
                          corrections_in_words(f).size() == 1;
               });
        QTest::newRow("late crew") << Operation([](EventDocument &d) {
            d.close_scan();
            ScanLineResult line;
            const auto confirm = [](const Json &, const ScanLineResult &l) {
                return l.team == QLatin1String("15");
            };
            return d.add_late_crew(meta_line(QStringLiteral("15")), confirm, line) ==
                       EventDocument::Correction::saved &&
                   line.team == QLatin1String("15");
        }) << EventDocument::Change::correction
                                   << "15" << FileCheck([](const Json &f) {
                                          return stored_scan_count(f) == 3 &&
                                                 has_team_entry(f, QStringLiteral("15"));
                                      });
        QTest::newRow("reset a trial") << Operation([](EventDocument &d) {
            d.mark_team_completed(QStringLiteral("7"));
            return d.reset_team_trial(QStringLiteral("7"), yes) == EventDocument::Correction::saved;
        }) << EventDocument::Change::correction
                                       << "7" << FileCheck([](const Json &f) {
                                              return !is_team_completed(f, QStringLiteral("7")) &&
                                                     team_trial_points(f, QStringLiteral("7")).value(0) == 0;
                                          });
    }
    void operation_changes_and_saves() {
        QFETCH(Operation, operation);
        QFETCH(EventDocument::Change, what);
        QFETCH(QString, team);
        QFETCH(FileCheck, file_check);

        EventDocument doc;
        QVERIFY(make_event(doc));
        Recorder rec(doc);
        QVERIFY(operation(doc));
        QVERIFY(!rec.changed.isEmpty());
        const QList<QVariant> last = rec.changed.constLast();
        QCOMPARE(last.at(0).value<EventDocument::Change>(), what);
        QCOMPARE(last.at(1).toString(), team);
        QVERIFY(!rec.saved.isEmpty());
        QVERIFY(rec.failed.isEmpty());
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        QVERIFY(file_check(read_db_file(m_path)));
    }

    // What does not apply, and what the operator declines, leaves memory and file as they were.
    void nothing_changes_data() {
        QTest::addColumn<Operation>("operation");

        QTest::newRow("repeated scan") << Operation([](EventDocument &d) {
            const EventDocument::ScanTaken t = d.take_scan_line(meta_line(QStringLiteral("7")));
            return !t.line.stored && !t.saved && !t.line.rejection.isEmpty();
        });
        QTest::newRow("unreadable line") << Operation(
            [](EventDocument &d) { return !d.take_scan_line(QStringLiteral("not a line")).line.stored; });
        QTest::newRow("row of no obstacle") << Operation(
            [](EventDocument &d) { return !d.store_trial_row(QStringLiteral("7"), 40, 1, 100); });
        QTest::newRow("remove a scan that is not there") << Operation([](EventDocument &d) {
            return d.remove_scan(QStringLiteral("31"), yes) == EventDocument::Correction::not_applicable;
        });
        QTest::newRow("remove a scan, declined") << Operation([](EventDocument &d) {
            bool asked_with_change = false;
            const auto ask = [&](const Json &next) {
                asked_with_change = !has_team_entry(next, QStringLiteral("9"));
                return false;
            };
            return d.remove_scan(QStringLiteral("9"), ask) == EventDocument::Correction::declined &&
                   asked_with_change;
        });
        QTest::newRow("reset a trial not scored") << Operation([](EventDocument &d) {
            return d.reset_team_trial(QStringLiteral("9"), yes) == EventDocument::Correction::not_applicable;
        });
        QTest::newRow("reset a trial, declined") << Operation([](EventDocument &d) {
            return d.reset_team_trial(QStringLiteral("7"), no) == EventDocument::Correction::declined;
        });
        QTest::newRow("reopen results never final") << Operation([](EventDocument &d) {
            const EventDocument::Issued issued = d.reopen_results();
            return !issued.done() && !issued.saved;
        });
        QTest::newRow("protest time out of range") << Operation(
            [](EventDocument &d) { return !d.issue_provisional(MAX_PROTEST_MINUTES + 1).done(); });
    }
    void nothing_changes() {
        QFETCH(Operation, operation);
        EventDocument doc;
        QVERIFY(make_event(doc));
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        QVERIFY(operation(doc));
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(rec.changed.size(), 0);
        QCOMPARE(rec.saved.size(), 0);
    }

    // Issuing, declaring final and reopening: each is announced, saved, and on the record.
    void results_are_issued_and_saved() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        Recorder rec(doc);
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(16, 5, 0)));
        EventDocument::Issued issued = doc.issue_provisional(30);
        QVERIFY(issued.done());
        QVERIFY(issued.saved);
        QCOMPARE(rec.changed.constLast().at(0).value<EventDocument::Change>(),
                 EventDocument::Change::results);
        QCOMPARE(results_stamp(read_db_file(m_path)),
                 QStringLiteral("PROVVISORIA n. 1 \u2014 emessa alle 16:05"));

        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(17, 0, 0)));
        QVERIFY(doc.declare_final().saved);
        QVERIFY(results_final(read_db_file(m_path)));
        QVERIFY(!doc.refusal_while_final(ResultsChange::scan).isEmpty());
        QVERIFY(!doc.declare_final().done()); // final already: nothing new on the record

        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(17, 20, 0)));
        QVERIFY(doc.reopen_results().saved);
        QVERIFY(doc.refusal_while_final(ResultsChange::scan).isEmpty());
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        QCOMPARE(rec.saved.size(), 3);
        const Json file = read_db_file(m_path);
        QCOMPARE(file.at("corrections").size(), std::size_t(3));
        QCOMPARE(file.at("corrections").back().at("action").get<std::string>(),
                 std::string(RESULTS_REOPENED));

        // A failed save keeps the issue in memory, and tells.
        fail_file_call(FileCall::write, 1, ENOSPC);
        issued = doc.issue_provisional();
        QVERIFY(issued.done());
        QVERIFY(!issued.saved);
        QCOMPARE(rec.failed.size(), 1);
        QCOMPARE(results_state(doc.json()).number, 2);
        QCOMPARE(results_state(read_db_file(m_path)).kind, ResultsState::reopened);
    }

    // While the results are final, every change of scans, trial and corrections is refused and
    // leaves memory and file as they were.
    void final_results_refuse_changes_data() {
        QTest::addColumn<Operation>("operation");

        QTest::newRow("scan") << Operation([](EventDocument &d) {
            const EventDocument::ScanTaken t = d.take_scan_line(meta_line(QStringLiteral("12")));
            return !t.line.stored && t.line.rejection.contains(QStringLiteral("DEFINITIVI"));
        });
        QTest::newRow("trial row") << Operation(
            [](EventDocument &d) { return !d.store_trial_row(QStringLiteral("9"), 0, 1, 100); });
        QTest::newRow("team completed")
            << Operation([](EventDocument &d) { return !d.mark_team_completed(QStringLiteral("9")); });
        QTest::newRow("remove a scan") << Operation([](EventDocument &d) {
            return d.remove_scan(QStringLiteral("9"), yes) == EventDocument::Correction::refused;
        });
        QTest::newRow("remove an unscanned team") << Operation([](EventDocument &d) {
            return d.remove_unscanned_team(QStringLiteral("9"), yes) == EventDocument::Correction::refused;
        });
        QTest::newRow("reset a trial") << Operation([](EventDocument &d) {
            return d.reset_team_trial(QStringLiteral("7"), yes) == EventDocument::Correction::refused;
        });
        QTest::newRow("late crew") << Operation([](EventDocument &d) {
            ScanLineResult line;
            const auto confirm = [](const Json &, const ScanLineResult &) { return true; };
            return d.add_late_crew(meta_line(QStringLiteral("15")), confirm, line) ==
                       EventDocument::Correction::refused &&
                   line.rejection == d.refusal_while_final(ResultsChange::correction);
        });
        QTest::newRow("provisional issue")
            << Operation([](EventDocument &d) { return !d.issue_provisional().done(); });
    }
    void final_results_refuse_changes() {
        QFETCH(Operation, operation);
        EventDocument doc;
        QVERIFY(make_event(doc));
        QVERIFY(doc.mark_team_completed(QStringLiteral("7")));
        QVERIFY(doc.declare_final().saved);
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        QVERIFY(operation(doc));
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(rec.changed.size(), 0);
        QCOMPARE(rec.saved.size(), 0);
    }

    void held_setup_waits_for_the_next_save() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        doc.hold_trial_setup({{7, 4, 2}, default_obstacle_names()});
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.saved.size(), 0);
        QCOMPARE(read_file_bytes(m_path), file);
        QVERIFY(doc.save());
        QCOMPARE(read_trial_setup(read_db_file(m_path)).attempt_points, (QVector<int>{7, 4, 2}));
    }

    void team_trial_is_prepared_for_scoring() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        Recorder rec(doc);
        EventDocument::TeamTrial t = doc.prepare_team_trial(QStringLiteral("7"));
        QVERIFY(t.has_results);
        QVERIFY(!t.completed);
        QCOMPARE(t.points.value(0), 100);
        t = doc.prepare_team_trial(QStringLiteral("9"));
        QVERIFY(!t.has_results);
        QCOMPARE(t.states.size(), 9);
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        QVERIFY(doc.prepare_team_trial(QStringLiteral("9")).completed);
        QVERIFY(doc.is_team_completed(QStringLiteral("9")));
        QCOMPARE(rec.changed.at(0).at(1).toString(), QStringLiteral("7"));
        QCOMPARE(rec.saved.size(), 1); // preparing saves nothing by itself
    }

    void failed_save_keeps_the_change_and_tells() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        fail_file_call(FileCall::write, 1, ENOSPC);
        const EventDocument::ScanTaken t = doc.take_scan_line(meta_line(QStringLiteral("12")));
        QVERIFY(t.line.stored);
        QVERIFY(!t.saved);
        QCOMPARE(rec.saved.size(), 0);
        QCOMPARE(rec.failed.size(), 1);
        const QString reason = rec.failed.at(0).at(0).toString();
        QVERIFY2(reason.contains(QStringLiteral("spring-rally.vqr.json")), qPrintable(reason));
        QCOMPARE(doc.save_failure(), reason);
        QCOMPARE(read_file_bytes(m_path), file); // the old file stays whole
        QCOMPARE(doc.scan_count(), 3);           // memory keeps the scan

        // The next save that succeeds writes what the failed one lost.
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        QVERIFY(doc.save_failure().isEmpty());
        QCOMPARE(rec.saved.size(), 1);
        QCOMPARE(stored_scan_count(read_db_file(m_path)), 3);
    }

    void open_normalises_and_writes_the_file() {
        // Keys 1 and 001 are one team: the normalisation merges them and recounts the scans.
        QVERIFY(write_file_bytes(m_path,
                                 js_text("{'event_title': 'Old', 'scan_count': 2, 'teams': {"
                                         "'1': {'meta': {'team': '1'}, 'scanned_at': '2024-05-25T09:00:00'},"
                                         "'001': {'meta': {'team': '001'}, 'scanned_at': "
                                         "'2024-05-25T09:10:00'}}}")));
        EventDocument doc;
        Recorder rec(doc);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        QCOMPARE(doc.path(), m_path);
        QVERIFY(doc.holds_lock_of(m_path));
        QVERIFY(opened.written);
        QVERIFY(!opened.unsaved);
        QVERIFY(!opened.notes.isEmpty());
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.saved.size(), 0); // told by the result, for the caller to tell once it shows the event
        QCOMPARE(stored_scan_count(read_db_file(m_path)), 1);
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
    }

    void failed_save_of_an_opening_keeps_the_event_in_memory() {
        QVERIFY(write_file_bytes(m_path, js_text("{'event_title': 'Old', 'scan_count': 0, 'teams': {}}")));
        const QByteArray file = read_file_bytes(m_path);
        EventDocument doc;
        Recorder rec(doc);
        fail_file_call(FileCall::write, 1, ENOSPC);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        QVERIFY(opened.unsaved);
        QVERIFY(doc.is_open());
        QVERIFY(!doc.save_failure().isEmpty());
        QCOMPARE(doc.last_save_error(), doc.save_failure());
        QCOMPARE(rec.failed.size(), 0);
        QCOMPARE(read_file_bytes(m_path), file);
    }

    void empty_file_opens_as_no_event_and_is_not_written() {
        QVERIFY(write_file_bytes(m_path, "{}"));
        EventDocument doc;
        Recorder rec(doc);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        QVERIFY(!doc.is_open());
        QVERIFY(!opened.written);
        QCOMPARE(read_file_bytes(m_path), QByteArray("{}"));
    }

    // Near the reader's limit the tree before each change is kept: a change that would pass the
    // limit is taken back whole, and the file keeps what it held.
    void change_past_the_size_limit_is_taken_back() {
        struct Restore {
            ~Restore() { set_db_file_limit_for_tests(0); }
        } restore;
        EventDocument doc;
        QVERIFY(make_event(doc));
        const qint64 size = read_file_bytes(m_path).size();
        set_db_file_limit_for_tests(size + 40); // within an eighth of the limit, and one scan too small
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        const EventDocument::ScanTaken t = doc.take_scan_line(meta_line(QStringLiteral("12")));
        QVERIFY(t.line.stored);
        QVERIFY(!t.saved);
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(rec.changed.constLast().at(0).value<EventDocument::Change>(), EventDocument::Change::whole);
        QCOMPARE(rec.failed.size(), 0);
        QCOMPARE(rec.refused.size(), 1);
        QVERIFY2(doc.last_save_error().contains(QStringLiteral("resta com'era")),
                 qPrintable(doc.last_save_error()));
        QVERIFY(doc.save_failure().isEmpty()); // nothing lacks in the file
    }

    void opening_past_the_size_limit_keeps_the_open_event() {
        struct Restore {
            ~Restore() { set_db_file_limit_for_tests(0); }
        } restore;
        EventDocument doc;
        QVERIFY(make_event(doc));
        const Json before = doc.json();
        const QString big = m_dir.filePath(QStringLiteral("big.vqr.json"));
        // Read within the limit, but written normalised (every trial filled in) past it.
        QVERIFY(
            write_file_bytes(big, js_text("{'event_title': 'Big', 'teams': {'1': {}, '2': {}, '3': {}}}")));
        set_db_file_limit_for_tests(read_file_bytes(big).size() + 10);
        QVERIFY_THROWS_EXCEPTION(DbTooLargeError, doc.open(big, doc.lock_for(big)));
        QCOMPARE(doc.path(), m_path);
        QCOMPARE(text_of(doc.json()), text_of(before));
    }

    void unreadable_file_leaves_the_open_event() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const Json before = doc.json();
        const QString bad = m_dir.filePath(QStringLiteral("bad.vqr.json"));
        QVERIFY(write_file_bytes(bad, "{ not json"));
        Recorder rec(doc);
        QVERIFY_THROWS_EXCEPTION(DbReadError, doc.open(bad, nullptr));
        QCOMPARE(doc.path(), m_path);
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(rec.changed.size(), 0);
    }

    void next_event_releases_the_lock_of_the_last() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QString other = m_dir.filePath(QStringLiteral("other.vqr.json"));
        QVERIFY(doc.create(other, doc.lock_for(other), QStringLiteral("Other"), QStringLiteral("26/05/24"),
                           trial_and_accuracy()));
        QVERIFY(doc.holds_lock_of(other));
        QVERIFY(!doc.holds_lock_of(m_path));
        QVERIFY(!QFile::exists(EventLock::lock_path_for(m_path)));
    }
};

QTEST_GUILESS_MAIN(TestEventDocumentObject)
#include "tst_event_document_object.moc"
