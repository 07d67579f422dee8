// The open event as one object: every operation changes the tree, says what changed and saves;
// a failed save keeps the change in memory and is told; declined corrections change nothing.

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_edit.h"
#include "model/entry_import.h"
#include "model/event_db.h"
#include "model/event_document_object.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/replacing_file.h"
#include "model/results_issue.h"
#include "model/standby_copy.h"
#include "model/trial_store.h"

#include "support/test_json.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Operation = std::function<bool(EventDocument &)>;
using FileCheck = std::function<bool(const Json &file)>;

// The second field is 250524, the allowed date of an event created with 25/05/24, so the line is
// accepted there. The remaining fields are constant: two calls for one team give the same text,
// which makes a second scan a repeat and lets two stations agree on a team.
QString meta_line(const QString &team) {
    return QStringLiteral("%1,250524,103000,114200,12,3,0,5,1,1245,450").arg(team);
}

// Trial must be enabled for the rows the tests score. The other criteria keep what a fresh
// Criteria holds.
Criteria trial_and_accuracy() {
    Criteria c;
    c.accuracy.enabled = true;
    c.trial.enabled = true;
    return c;
}

// The status is left unset, so a crew enters the list without one and receives it through
// set_entry_status.
Entry crew(const QString &team, const QString &driver, const QString &crew_class = QString()) {
    Entry e;
    e.team = team;
    e.driver = driver;
    e.crew_class = crew_class;
    return e;
}

/// The newest record of corrections: its action and team, "" when there is none.
QString last_record(const Json &f) {
    // The key is looked for before at(), which would throw on a document without corrections. The
    // type is checked as well, since corrections can hold something that is no list, as one test
    // below arranges.
    const Json *list = f.contains("corrections") ? &f.at("corrections") : nullptr;
    if (list == nullptr || !list->is_array() || list->empty())
        return QString();
    const Json &r = list->back();
    // A record without a team still gets the blank between the two parts, so an import reads as
    // "entries_imported " with the blank at its end. Expected texts have to include it.
    return QString::fromStdString(r.value("action", std::string()) + " " + r.value("team", std::string()));
}

/// The list as "team:driver:status" items.
QString list_text(const Json &f) {
    // The items keep the order of the stored list, and a crew without status ends in a colon: two
    // crews give "7:Rossi: 12:Verdi:".
    QStringList out;
    for (const Entry &e : stored_entries(f))
        out << e.team + u':' + e.driver + u':' + e.status;
    return out.join(u' ');
}

/// An import of the CSV text, read against db.
EntryImport csv_import(const Json &db, const char *csv, ImportMode mode) {
    // Reading the CSV changes nothing in db; the result has to be handed to import_entries for
    // that. The callers pass the same mode to both steps.
    return read_entry_csv(QByteArray(csv), db, mode);
}

// Ready answers for the corrections that ask first. The argument is the document as it would
// become, which these two ignore; a test that cares about it brings its own function.
const auto yes = [](const Json &) { return true; };
const auto no = [](const Json &) { return false; };

/// The changes a document announced, as (what, team) pairs, and its saves.
struct Recorder {
    // A spy counts from its construction on. The tests create the recorder after make_event, so
    // the saves of the preparation are not counted, and after the document, so the spies are
    // destroyed before the object they watch.
    explicit Recorder(EventDocument &doc)
        : changed(&doc, &EventDocument::changed)
        , saved(&doc, &EventDocument::saved)
        , failed(&doc, &EventDocument::save_failed)
        , refused(&doc, &EventDocument::change_refused) {}
    // Argument 0 of a recorded change is its kind and argument 1 the team, which is empty when the
    // change concerns no single team.
    QSignalSpy changed;
    QSignalSpy saved;
    QSignalSpy failed;
    // Separate from failed on purpose of the checks: a failed save leaves the change in memory,
    // while a refused change has been taken back.
    QSignalSpy refused;
};

} // namespace

// Most slots follow one path: prepare an event on disk, attach a Recorder, run an operation, then
// compare three things, namely the tree in memory, the bytes of the file and the signals sent. The
// tables carry the operation itself as a function, so one test body serves many operations. Files
// share one temporary folder for the whole run, and init and cleanup bring the clock, the main
// event file and the simulated write failures back to a known state around each row.
class TestEventDocumentObject : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The same path in each test, set again by init, which also removes the file left by the
    // previous one.
    QString m_path;

    /// A new event with teams 7 and 9 scanned; team 7 has a concluded first row.
    bool make_event(EventDocument &doc) {
        // The steps stop at the first that fails, and callers check the result. Each step saves,
        // so the file is up to date on return. Later numbers rest on this state: a scan count of
        // 2, state 1 with 100 points in the first row of team 7, and no scored row for team 9.
        if (!doc.create(m_path, doc.lock_for(m_path), QStringLiteral("Spring Rally"),
                        QStringLiteral("25/05/24"), trial_and_accuracy()))
            return false;
        return doc.take_scan_line(meta_line(QStringLiteral("7"))).saved &&
               doc.take_scan_line(meta_line(QStringLiteral("9"))).saved &&
               doc.store_trial_row(QStringLiteral("7"), 0, 1, 100);
    }

    /// A second station's file of the same event: 7 scanned alike with its first row scored
    /// otherwise, 9 with another META and a trial, 12 scanned only there, and the trial closed.
    QString other_station_file() {
        // The name is fixed and the folder is shared by the tests, so a file of an earlier test is
        // removed before a new one is created there.
        const QString path = m_dir.filePath(QStringLiteral("laptop.vqr.json"));
        QFile::remove(path);
        // This second document lives only in this function. What it leaves is the saved file,
        // which merge_station_file then reads by path.
        EventDocument other;
        const bool made =
            other.create(path, other.lock_for(path), QStringLiteral("Spring Rally"),
                         QStringLiteral("25/05/24"), trial_and_accuracy()) &&
            other.take_scan_line(meta_line(QStringLiteral("7"))).saved &&
            other.take_scan_line(QStringLiteral("9,250524,103000,114200,12,3,0,5,1,1245,999")).saved &&
            other.take_scan_line(meta_line(QStringLiteral("12"))).saved &&
            other.store_trial_row(QStringLiteral("7"), 0, 2, 50) &&
            other.store_trial_row(QStringLiteral("9"), 0, 1, 100) && other.close_trial();
        // An empty path tells the caller that a step failed; the tests check it before merging.
        return made ? path : QString();
    }

private slots:
    void init() {
        // Times written during a test come from this clock, which is why a standby copy can be
        // expected to be stamped 11:00:00 exactly.
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
        m_path = m_dir.filePath(QStringLiteral("spring-rally.vqr.json"));
        QFile::remove(m_path);
    }
    void cleanup() {
        // Qt Test calls cleanup after a failed check too. A write failure that was armed but not
        // used up would otherwise hit the first save of the next test.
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
        // Creating announces a single change of kind whole, since nothing of a previous event
        // remains valid, and saves once.
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.changed.at(0).at(0).value<EventDocument::Change>(), EventDocument::Change::whole);
        QCOMPARE(rec.saved.size(), 1);
        // The file must equal the formatted tree byte for byte, so nothing is in memory only and
        // nothing in the file only.
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        QCOMPARE(event_title(doc.json()), QStringLiteral("Spring Rally"));
        QCOMPARE(allowed_scan_date(doc.json()), QStringLiteral("250524"));
    }

    // Each operation that changes the event: the change it announces (before the save), the save,
    // and what the file holds afterwards.
    void operation_changes_and_saves_data() {
        // The operation runs on the event of make_event and returns true when its own result is
        // the expected one. The columns what and team describe the last change announced, because
        // some operations prepare their case with further changes. The file check receives the
        // document as read back from disk.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<EventDocument::Change>("what");
        QTest::addColumn<QString>("team");
        QTest::addColumn<FileCheck>("file_check");

        // Two scans come from make_event, so the third team brings the stored count to 3.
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
        // Row 2 is the third row. The check uses value(2), which gives 0 for a list that is too
        // short, so a missing row fails the comparison instead of stopping the program.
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
        // Removing a scan takes the team's entry away, lowers the count from 2 to 1 and leaves one
        // record of the correction.
        QTest::newRow("remove a scan")
            << Operation([](EventDocument &d) {
                   return d.remove_scan(QStringLiteral("9"), yes) == EventDocument::Correction::saved;
               })
            << EventDocument::Change::correction << "9" << FileCheck([](const Json &f) {
                   return stored_scan_count(f) == 1 && !has_team_entry(f, QStringLiteral("9")) &&
                          corrections_in_words(f).size() == 1;
               });
        // The scan phase is closed first, which is itself a change with its own save; this is one
        // reason why the body looks at the last change. The confirm function receives the line
        // already read, so it can check the team before agreeing, and the same result comes back
        // through line.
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
        // Team 7 is marked completed before the reset, so the reset has two things to undo: the
        // completed flag and the 100 points of the first row.
        QTest::newRow("reset a trial") << Operation([](EventDocument &d) {
            d.mark_team_completed(QStringLiteral("7"));
            return d.reset_team_trial(QStringLiteral("7"), yes) == EventDocument::Correction::saved;
        }) << EventDocument::Change::correction
                                       << "7" << FileCheck([](const Json &f) {
                                              return !is_team_completed(f, QStringLiteral("7")) &&
                                                     team_trial_points(f, QStringLiteral("7")).value(0) == 0;
                                          });
        // Preparing and scoring give team 44 an entry although it was never scanned. Its removal
        // must leave the scan count at 2, because that entry was not counted as a scan.
        QTest::newRow("remove a team never scanned") << Operation([](EventDocument &d) {
            d.prepare_team_trial(QStringLiteral("44"));
            return d.store_trial_row(QStringLiteral("44"), 0, 1, 100) &&
                   d.remove_unscanned_team(QStringLiteral("44"), yes) == EventDocument::Correction::saved;
        }) << EventDocument::Change::correction << "44"
                                                     << FileCheck([](const Json &f) {
                                                            return !has_team_entry(f, QStringLiteral("44")) &&
                                                                   stored_scan_count(f) == 2 &&
                                                                   corrections_in_words(f).size() == 1;
                                                        });
        // The list, on an event under way: each change goes on the record too.
        QTest::newRow("import entries")
            << Operation([](EventDocument &d) {
                   return d.import_entries(csv_import(d.json(), "numero;pilota\n7;Rossi\n012;Verdi\n",
                                                      ImportMode::Replace),
                                           ImportMode::Replace) == EventDocument::Correction::saved;
               })
            << EventDocument::Change::entries << "" << FileCheck([](const Json &f) {
                   return list_text(f) == u"7:Rossi: 12:Verdi:"_s && last_record(f) == u"entries_imported "_s;
               });
        // The number is typed as 007 but stored, announced and recorded as 7, the form in which
        // the other operations find the crew.
        QTest::newRow("add a crew") << Operation([](EventDocument &d) {
            return d.add_entry(crew(QStringLiteral("007"), QStringLiteral("Rossi"))) ==
                   EventDocument::Correction::saved;
        }) << EventDocument::Change::entries
                                    << "7" << FileCheck([](const Json &f) {
                                           return list_text(f) == u"7:Rossi:"_s &&
                                                  last_record(f) == u"entry_added 7"_s;
                                       });
        // The change is announced and recorded under the old number 7, though the crew is now 8.
        // RIT was set before and moves along with the crew, while the record's replaced part still
        // names Rossi.
        QTest::newRow("change a crew") << Operation([](EventDocument &d) {
            d.add_entry(crew(QStringLiteral("7"), QStringLiteral("Rossi")));
            d.set_entry_status(QStringLiteral("7"), QLatin1String(STATUS_RETIRED));
            return d.change_entry(QStringLiteral("7"), crew(QStringLiteral("8"), QStringLiteral("Bruni"))) ==
                   EventDocument::Correction::saved;
        }) << EventDocument::Change::entries
                                       << "7" << FileCheck([](const Json &f) {
                                              // The status stays with the crew; the record keeps it as it
                                              // was.
                                              const Json &r = f.at("corrections").back();
                                              return list_text(f) == u"8:Bruni:RIT"_s &&
                                                     last_record(f) == u"entry_changed 7"_s &&
                                                     r.at("replaced").at("entry").at("driver") == "Rossi";
                                          });
        // Two crews are listed so that the check can tell the removal of one from the loss of the
        // list.
        QTest::newRow("remove a crew")
            << Operation([](EventDocument &d) {
                   d.add_entry(crew(QStringLiteral("7"), QStringLiteral("Rossi")));
                   d.add_entry(crew(QStringLiteral("9"), QStringLiteral("Neri")));
                   return d.remove_entry(QStringLiteral("7")) == EventDocument::Correction::saved;
               })
            << EventDocument::Change::entries << "7" << FileCheck([](const Json &f) {
                   // The crew's scan stays: only the list changes.
                   return list_text(f) == u"9:Neri:"_s && last_record(f) == u"entry_removed 7"_s &&
                          has_team_entry(f, QStringLiteral("7"));
               });
        QTest::newRow("set DNS") << Operation([](EventDocument &d) {
            d.add_entry(crew(QStringLiteral("9"), QStringLiteral("Neri")));
            return d.set_entry_status(QStringLiteral("9"), QLatin1String(STATUS_NOT_STARTED)) ==
                   EventDocument::Correction::saved;
        }) << EventDocument::Change::entries
                                 << "9" << FileCheck([](const Json &f) {
                                        return list_text(f) == u"9:Neri:DNS"_s &&
                                               last_record(f) == u"entry_status 9"_s;
                                    });
        // An empty status removes the member from the entry; it is not stored as an empty text.
        QTest::newRow("clear RIT") << Operation([](EventDocument &d) {
            d.add_entry(crew(QStringLiteral("9"), QStringLiteral("Neri")));
            d.set_entry_status(QStringLiteral("9"), QLatin1String(STATUS_RETIRED));
            return d.set_entry_status(QStringLiteral("9"), QString()) == EventDocument::Correction::saved;
        }) << EventDocument::Change::entries
                                   << "9" << FileCheck([](const Json &f) {
                                          return list_text(f) == u"9:Neri:"_s &&
                                                 !f.at("entries").at(0).contains("status");
                                      });
    }
    // Comparing the file with memory shows that the last change was saved in full. The row's own
    // check then reads the file again, so it judges what another program start would find.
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
        // Only the last change is compared, since an operation that prepares its own case
        // announces several.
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
        // Each function returns true when the operation was turned down in the expected way. The
        // body then checks that this left no trace.
        QTest::addColumn<Operation>("operation");

        // The same line as in make_event, for a team already scanned: it is not stored, nothing is
        // saved, and the reason is given in rejection.
        QTest::newRow("repeated scan") << Operation([](EventDocument &d) {
            const EventDocument::ScanTaken t = d.take_scan_line(meta_line(QStringLiteral("7")));
            return !t.line.stored && !t.saved && !t.line.rejection.isEmpty();
        });
        QTest::newRow("unreadable line") << Operation(
            [](EventDocument &d) { return !d.take_scan_line(QStringLiteral("not a line")).line.stored; });
        // Row 40 lies far beyond the rows of a trial, so the call must return false and not
        // lengthen the arrays.
        QTest::newRow("row of no obstacle") << Operation(
            [](EventDocument &d) { return !d.store_trial_row(QStringLiteral("7"), 40, 1, 100); });
        QTest::newRow("remove a scan that is not there") << Operation([](EventDocument &d) {
            return d.remove_scan(QStringLiteral("31"), yes) == EventDocument::Correction::not_applicable;
        });
        // The question is asked with the document as it would become: team 9 is already gone from
        // next, while the event itself still has it. The flag starts as false, so the row also
        // fails if the question is not asked at all.
        QTest::newRow("remove a scan, declined") << Operation([](EventDocument &d) {
            bool asked_with_change = false;
            const auto ask = [&](const Json &next) {
                asked_with_change = !has_team_entry(next, QStringLiteral("9"));
                return false;
            };
            return d.remove_scan(QStringLiteral("9"), ask) == EventDocument::Correction::declined &&
                   asked_with_change;
        });
        // Team 9 has a scan, so this operation does not apply to it even with the answer yes. A
        // scanned crew goes through remove_scan, which also corrects the count.
        QTest::newRow("remove a scanned crew as never scanned") << Operation([](EventDocument &d) {
            return d.remove_unscanned_team(QStringLiteral("9"), yes) ==
                   EventDocument::Correction::not_applicable;
        });
        // Team 9 has no scored row, so there is nothing to reset and no record to write.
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
        // One minute above the limit is enough to be turned down.
        QTest::newRow("protest time out of range") << Operation(
            [](EventDocument &d) { return !d.issue_provisional(MAX_PROTEST_MINUTES + 1).done(); });
    }
    void nothing_changes() {
        QFETCH(Operation, operation);
        EventDocument doc;
        QVERIFY(make_event(doc));
        // Memory and file are both captured after the preparation. Checking the tree alone would
        // miss a needless save, and checking the file alone would miss a change not yet saved.
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        QVERIFY(operation(doc));
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(rec.changed.size(), 0);
        QCOMPARE(rec.saved.size(), 0);
    }

    // Edits of the list that cannot be made leave memory and file as they were.
    void entry_edit_refused_data() {
        QTest::addColumn<Operation>("operation");
        // The rows below capture this by value because their functions are stored in the table and
        // run after this slot has returned; a reference would then point to a variable that no
        // longer exists.
        const auto not_applicable = [](EventDocument::Correction c) {
            return c == EventDocument::Correction::not_applicable;
        };
        // One faulty line blocks the whole import: x is no number, so crew 21 is not added either.
        QTest::newRow("import with an error") << Operation([=](EventDocument &d) {
            return not_applicable(d.import_entries(
                csv_import(d.json(), "numero;pilota\n21;Gialli\nx;Blu\n", ImportMode::Add), ImportMode::Add));
        });
        // In Replace mode a file with a heading and no crews would otherwise empty the list.
        QTest::newRow("import of no crew") << Operation([=](EventDocument &d) {
            return not_applicable(d.import_entries(
                csv_import(d.json(), "numero;pilota\n", ImportMode::Replace), ImportMode::Replace));
        });
        // Without its leading zeros 0012 is 12, a number the list already has.
        QTest::newRow("number already listed") << Operation([=](EventDocument &d) {
            return not_applicable(d.add_entry(crew(QStringLiteral("0012"), QStringLiteral("Altro"))));
        });
        QTest::newRow("number not digits") << Operation([=](EventDocument &d) {
            return not_applicable(d.add_entry(crew(QStringLiteral("12a"), QStringLiteral("Altro"))));
        });
        QTest::newRow("number missing") << Operation([=](EventDocument &d) {
            return not_applicable(d.add_entry(crew(QStringLiteral("  "), QStringLiteral("Altro"))));
        });
        // One character above the limit is turned down, not cut to fit.
        QTest::newRow("text too long") << Operation([=](EventDocument &d) {
            return not_applicable(d.add_entry(crew(QStringLiteral("30"), QString(MAX_ENTRY_TEXT + 1, u'x'))));
        });
        QTest::newRow("change onto another crew's number") << Operation([=](EventDocument &d) {
            return not_applicable(
                d.change_entry(QStringLiteral("12"), crew(QStringLiteral("14"), QStringLiteral("Rossi"))));
        });
        // Number, driver and class equal those of the stored crew, so nothing would change and no
        // record may be written.
        QTest::newRow("change to the same") << Operation([=](EventDocument &d) {
            return not_applicable(d.change_entry(
                QStringLiteral("12"), crew(QStringLiteral("12"), QStringLiteral("Rossi"), u"A"_s)));
        });
        // Team 7 has been scanned but is not on the list. A scan does not make a list entry, so
        // there is no crew to change.
        QTest::newRow("change a crew not listed") << Operation([=](EventDocument &d) {
            return not_applicable(
                d.change_entry(QStringLiteral("7"), crew(QStringLiteral("7"), QStringLiteral("Rossi"))));
        });
        QTest::newRow("remove a crew not listed") << Operation(
            [=](EventDocument &d) { return not_applicable(d.remove_entry(QStringLiteral("9"))); });
        // The test body has already given crew 14 this status.
        QTest::newRow("status it has") << Operation([=](EventDocument &d) {
            return not_applicable(
                d.set_entry_status(QStringLiteral("14"), QLatin1String(STATUS_NOT_STARTED)));
        });
        QTest::newRow("status of no kind") << Operation([=](EventDocument &d) {
            return not_applicable(d.set_entry_status(QStringLiteral("12"), QStringLiteral("OUT")));
        });
    }
    // The list starts with 12 Rossi in class A and 14 Bianchi in class B, the latter with DNS. The
    // rows refer to these crews; the scanned teams 7 and 9 are left off the list.
    void entry_edit_refused() {
        QFETCH(Operation, operation);
        EventDocument doc;
        QVERIFY(make_event(doc));
        QCOMPARE(doc.import_entries(csv_import(doc.json(), "numero;pilota;classe\n12;Rossi;A\n14;Bianchi;B\n",
                                               ImportMode::Replace),
                                    ImportMode::Replace),
                 EventDocument::Correction::saved);
        QCOMPARE(doc.set_entry_status(QStringLiteral("14"), QLatin1String(STATUS_NOT_STARTED)),
                 EventDocument::Correction::saved);
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        QVERIFY(operation(doc));
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(rec.changed.size(), 0);
    }

    // Before any crew is scanned or entered the list is still being prepared: nothing is recorded.
    // Once under way, a change that could not be recorded is not made.
    void entry_edits_are_recorded_once_under_way() {
        // The event is created without make_event because that would scan two teams and so put it
        // under way at once.
        EventDocument doc;
        QVERIFY(doc.create(m_path, doc.lock_for(m_path), QStringLiteral("Spring Rally"),
                           QStringLiteral("25/05/24"), trial_and_accuracy()));
        QVERIFY(!event_under_way(doc.json()));
        QCOMPARE(doc.add_entry(crew(QStringLiteral("7"), QStringLiteral("Rossi"))),
                 EventDocument::Correction::saved);
        QCOMPARE(doc.set_entry_status(QStringLiteral("7"), QLatin1String(STATUS_NOT_STARTED)),
                 EventDocument::Correction::saved);
        QVERIFY(!doc.json().contains("corrections"));

        // The first scan is the turning point: from here the same kind of edit that left no record
        // above must leave one.
        QVERIFY(doc.take_scan_line(meta_line(QStringLiteral("9"))).saved);
        QVERIFY(event_under_way(doc.json()));
        QCOMPARE(doc.set_entry_status(QStringLiteral("7"), QString()), EventDocument::Correction::saved);
        QCOMPARE(last_record(read_db_file(m_path)), u"entry_status 7"_s);
        const std::vector<CorrectionInWords> words = corrections_in_words(doc.json());
        QCOMPARE(words.back().action, u"Stato DNS/RIT cambiato"_s);
        // The wording has to show the former status, as the entry itself no longer holds it once
        // cleared.
        QVERIFY2(words.back().replaced.contains(u"status DNS"_s), qPrintable(words.back().replaced));

        // A text in place of the corrections list leaves nowhere to append a record. It is put
        // straight into the file and opened from there, the way a damaged document would arrive.
        Json unrecordable = doc.json();
        unrecordable["corrections"] = "not a list";
        QVERIFY(write_file_bytes(m_path, format_db(unrecordable)));
        doc.open(m_path, doc.lock_for(m_path));
        QVERIFY(!doc.corrections_recordable());
        const QByteArray file = read_file_bytes(m_path);
        // Crew 8 would be a valid addition; it is turned down only because the change could not go
        // on the record.
        QCOMPARE(doc.add_entry(crew(QStringLiteral("8"), QStringLiteral("Bruni"))),
                 EventDocument::Correction::not_applicable);
        QCOMPARE(read_file_bytes(m_path), file);
        QCOMPARE(list_text(doc.json()), u"7:Rossi:"_s);
    }

    // Issuing, declaring final and reopening: each is announced, saved, and on the record.
    void results_are_issued_and_saved() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        Recorder rec(doc);
        // The time of issue appears in the stamp, so the clock is moved to 16:05 first. Later
        // steps move it forward as well, to 17:00 and 17:20.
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
        // The refusal is a text to show, and an empty one means that the change is allowed. It is
        // filled while the results are final and empty again after reopening.
        QVERIFY(!doc.refusal_while_final(ResultsChange::scan).isEmpty());
        QVERIFY(!doc.declare_final().done()); // final already: nothing new on the record

        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(17, 20, 0)));
        QVERIFY(doc.reopen_results().saved);
        QVERIFY(doc.refusal_while_final(ResultsChange::scan).isEmpty());
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        // Three operations took effect, issue, final and reopening, so there are three saves and
        // three records. The second declare_final added neither.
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

    // While the results are final, every change of scans, trial, corrections and the entry list is refused
    // and leaves memory and file as they were.
    void final_results_refuse_changes_data() {
        // Most rows use operations that would succeed on this event if the results were not final,
        // so that the refusal can be put down to that state.
        QTest::addColumn<Operation>("operation");

        QTest::newRow("scan") << Operation([](EventDocument &d) {
            const EventDocument::ScanTaken t = d.take_scan_line(meta_line(QStringLiteral("12")));
            return !t.line.stored && t.line.rejection.contains(QStringLiteral("DEFINITIVI"));
        });
        QTest::newRow("trial row") << Operation(
            [](EventDocument &d) { return !d.store_trial_row(QStringLiteral("9"), 0, 1, 100); });
        QTest::newRow("team completed")
            << Operation([](EventDocument &d) { return !d.mark_team_completed(QStringLiteral("9")); });
        // Unlike a declined correction this one was answered with yes: agreement does not get past
        // final results.
        QTest::newRow("remove a scan") << Operation([](EventDocument &d) {
            return d.remove_scan(QStringLiteral("9"), yes) == EventDocument::Correction::refused;
        });
        // On an open event this same call gives not_applicable, since team 9 was scanned. Here it
        // gives refused, so the final state is tested before the question whether the correction
        // applies.
        QTest::newRow("remove an unscanned team") << Operation([](EventDocument &d) {
            return d.remove_unscanned_team(QStringLiteral("9"), yes) == EventDocument::Correction::refused;
        });
        QTest::newRow("reset a trial") << Operation([](EventDocument &d) {
            return d.reset_team_trial(QStringLiteral("7"), yes) == EventDocument::Correction::refused;
        });
        // The confirm function would agree, so the refusal cannot come from it. The caller finds
        // the reason in line.rejection, the same text refusal_while_final gives for corrections.
        QTest::newRow("late crew") << Operation([](EventDocument &d) {
            ScanLineResult line;
            const auto confirm = [](const Json &, const ScanLineResult &) { return true; };
            return d.add_late_crew(meta_line(QStringLiteral("15")), confirm, line) ==
                       EventDocument::Correction::refused &&
                   line.rejection == d.refusal_while_final(ResultsChange::correction);
        });
        // A new provisional issue has to wait for reopen_results; issuing does not reopen by
        // itself.
        QTest::newRow("provisional issue")
            << Operation([](EventDocument &d) { return !d.issue_provisional().done(); });
        QTest::newRow("add a crew to the list") << Operation([](EventDocument &d) {
            return d.add_entry(crew(QStringLiteral("7"), QStringLiteral("Rossi"))) ==
                   EventDocument::Correction::refused;
        });
        QTest::newRow("import a list") << Operation([](EventDocument &d) {
            return d.import_entries(csv_import(d.json(), "numero\n7\n", ImportMode::Replace),
                                    ImportMode::Replace) == EventDocument::Correction::refused;
        });
    }
    // Declaring final is a save and a record of its own, so the state to compare with is taken
    // after it and the recorder attached last.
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
        // Holding announces the change and updates memory but does not write. The file stays as it
        // was until save() is called, and then it has the held points 7, 4 and 2.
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
        // Team 7 has its scored first row, so results are reported, yet one row does not mark the
        // team as completed.
        EventDocument::TeamTrial t = doc.prepare_team_trial(QStringLiteral("7"));
        QVERIFY(t.has_results);
        QVERIFY(!t.completed);
        QCOMPARE(t.points.value(0), 100);
        // Team 9 has no scores. Preparing supplies nine states to work on, and these must not
        // count as results.
        t = doc.prepare_team_trial(QStringLiteral("9"));
        QVERIFY(!t.has_results);
        QCOMPARE(t.states.size(), 9);
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        QVERIFY(doc.prepare_team_trial(QStringLiteral("9")).completed);
        QVERIFY(doc.is_team_completed(QStringLiteral("9")));
        // Preparing is announced with its team although it is not saved; the one save counted
        // below belongs to mark_team_completed.
        QCOMPARE(rec.changed.at(0).at(1).toString(), QStringLiteral("7"));
        QCOMPARE(rec.saved.size(), 1); // preparing saves nothing by itself
    }

    void failed_save_keeps_the_change_and_tells() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        // The simulated failure applies to the first write call from here on, so it hits the save
        // made by the scan below. It is used up by that save, which lets the later one succeed.
        fail_file_call(FileCall::write, 1, ENOSPC);
        const EventDocument::ScanTaken t = doc.take_scan_line(meta_line(QStringLiteral("12")));
        // stored says that the line was taken into the event, saved that it reached the disk. A
        // caller looking only at the first would miss that the file lacks the scan.
        QVERIFY(t.line.stored);
        QVERIFY(!t.saved);
        QCOMPARE(rec.saved.size(), 0);
        QCOMPARE(rec.failed.size(), 1);
        // The reason names the file, and save_failure keeps giving the same text until a save
        // succeeds.
        const QString reason = rec.failed.at(0).at(0).toString();
        QVERIFY2(reason.contains(QStringLiteral("spring-rally.vqr.json")), qPrintable(reason));
        QCOMPARE(doc.save_failure(), reason);
        QCOMPARE(read_file_bytes(m_path), file); // the old file stays whole
        QCOMPARE(doc.scan_count(), 3);           // memory keeps the scan

        // The next save that succeeds writes what the failed one lost.
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        QVERIFY(doc.save_failure().isEmpty());
        QCOMPARE(rec.saved.size(), 1);
        // A save writes the whole tree, not just its own change, so the save of team 9's
        // completion also brings the scan of team 12 to disk.
        QCOMPARE(stored_scan_count(read_db_file(m_path)), 3);
    }

    void open_normalises_and_writes_the_file() {
        // Keys 1 and 001 are one team: the normalisation merges them and recounts the scans.
        QVERIFY(write_file_bytes(m_path,
                                 js_text("{'event_title': 'Old', 'scan_count': 2, 'teams': {"
                                         "'1': {'meta': {'team': '1'}, 'scanned_at': '2024-05-25T09:00:00'},"
                                         "'001': {'meta': {'team': '001'}, 'scanned_at': "
                                         "'2024-05-25T09:10:00'}}}")));
        // The recorder is attached before open, so the change announced by the opening itself is
        // counted.
        EventDocument doc;
        Recorder rec(doc);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        QCOMPARE(doc.path(), m_path);
        QVERIFY(doc.holds_lock_of(m_path));
        // The merged keys make the normalised tree differ from the file, so it is written back at
        // once; the notes tell what was changed.
        QVERIFY(opened.written);
        QVERIFY(!opened.unsaved);
        QVERIFY(!opened.notes.isEmpty());
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.saved.size(), 0); // told by the result, for the caller to tell once it shows the event
        // The stored count was 2 but only one team is left after the merge of the keys, so the
        // recount gives 1.
        QCOMPARE(stored_scan_count(read_db_file(m_path)), 1);
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
    }

    void failed_save_of_an_opening_keeps_the_event_in_memory() {
        QVERIFY(write_file_bytes(m_path, js_text("{'event_title': 'Old', 'scan_count': 0, 'teams': {}}")));
        const QByteArray file = read_file_bytes(m_path);
        EventDocument doc;
        Recorder rec(doc);
        // The file can be read, but writing back its normalised form fails. Opening still
        // succeeds, with the event in memory and the old bytes on disk.
        fail_file_call(FileCall::write, 1, ENOSPC);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        QVERIFY(opened.unsaved);
        QVERIFY(doc.is_open());
        QVERIFY(!doc.save_failure().isEmpty());
        QCOMPARE(doc.last_save_error(), doc.save_failure());
        // As with a successful opening, the outcome is told by the returned value and by
        // save_failure, not by a signal.
        QCOMPARE(rec.failed.size(), 0);
        QCOMPARE(read_file_bytes(m_path), file);
    }

    void empty_file_opens_as_no_event_and_is_not_written() {
        QVERIFY(write_file_bytes(m_path, "{}"));
        EventDocument doc;
        Recorder rec(doc);
        const EventDocument::Opened opened = doc.open(m_path, doc.lock_for(m_path));
        // An empty object holds no event. Writing it back would alter a file that the user merely
        // tried to open.
        QVERIFY(!doc.is_open());
        QVERIFY(!opened.written);
        QCOMPARE(read_file_bytes(m_path), QByteArray("{}"));
    }

    // Near the reader's limit the tree before each change is kept: a change that would pass the
    // limit is taken back whole, and the file keeps what it held.
    void change_past_the_size_limit_is_taken_back() {
        // The destructor puts the limit back even when a check fails and returns early; otherwise
        // the small limit would stay in force for the tests that follow.
        struct Restore {
            ~Restore() { set_db_file_limit_for_tests(0); }
        } restore;
        EventDocument doc;
        QVERIFY(make_event(doc));
        const qint64 size = read_file_bytes(m_path).size();
        // Forty bytes more than the file has now: marking team 9 completed still fits, while a
        // further scan, with its META and trial, does not.
        set_db_file_limit_for_tests(size + 40); // within an eighth of the limit, and one scan too small
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        const Json before = doc.json();
        const QByteArray file = read_file_bytes(m_path);
        Recorder rec(doc);
        // stored stays true although the scan is then taken back, because the line itself was
        // acceptable. Only saved tells the caller that the event does not have it.
        const EventDocument::ScanTaken t = doc.take_scan_line(meta_line(QStringLiteral("12")));
        QVERIFY(t.line.stored);
        QVERIFY(!t.saved);
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(read_file_bytes(m_path), file);
        // After the tree is put back, whole is announced, so that a view which already showed the
        // scan loads everything again.
        QCOMPARE(rec.changed.constLast().at(0).value<EventDocument::Change>(), EventDocument::Change::whole);
        // This is reported as a refused change and not as a failed save: memory and file agree, so
        // there is nothing for a later save to catch up.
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
        // The limit lies ten bytes above the file as it stands. Reading passes, but the trials
        // filled in for three empty teams add more than that, so the result could not be read
        // again if it were written.
        set_db_file_limit_for_tests(read_file_bytes(big).size() + 10);
        // The exception must come before the new event replaces the open one; path and tree below
        // still belong to the first event.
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
        // The text is broken JSON, so reading it throws. The open event keeps its path and tree,
        // and no change is announced that would make a view reload.
        QVERIFY_THROWS_EXCEPTION(DbReadError, doc.open(bad, nullptr));
        QCOMPARE(doc.path(), m_path);
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(rec.changed.size(), 0);
    }

    void next_event_releases_the_lock_of_the_last() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QString other = m_dir.filePath(QStringLiteral("other.vqr.json"));
        // The new lock is taken while the first event is still open, and the old one is given up
        // once the new event is in place. The lock file of the first must then be gone, or that
        // event would look in use.
        QVERIFY(doc.create(other, doc.lock_for(other), QStringLiteral("Other"), QStringLiteral("26/05/24"),
                           trial_and_accuracy()));
        QVERIFY(doc.holds_lock_of(other));
        QVERIFY(!doc.holds_lock_of(m_path));
        QVERIFY(!QFile::exists(EventLock::lock_path_for(m_path)));
    }

    // The organiser is asked once with the whole plan; the merge is saved once and recorded.
    void merge_asks_once_saves_once_and_records() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QString other = other_station_file();
        QVERIFY(!other.isEmpty());
        const Json before = doc.json();
        Recorder rec(doc);

        int asked = 0;
        MergePlan seen;
        // The function returns an empty optional to decline the merge. To go ahead it returns one
        // side per conflict, in the order of plan.conflicts.
        const auto declined = doc.merge_station_file(other, [&](const MergePlan &plan) {
            ++asked;
            seen = plan;
            return std::optional<std::vector<MergeSide>>();
        });
        QCOMPARE(declined.result, EventDocument::Merged::Result::declined);
        QCOMPARE(asked, 1);
        QCOMPARE(seen.additions.size(), size_t(3)); // 9's trial, 12's scan, the closed trial
        QCOMPARE(seen.conflicts.size(), size_t(2)); // 7's trial, 9's META
        QCOMPARE(text_of(doc.json()), text_of(before));
        QCOMPARE(rec.saved.size(), 0);

        // The choices follow the order of the plan: theirs for the trial of team 7, ours for the
        // META of team 9. Additions need no choice.
        const auto merged = doc.merge_station_file(other, [](const MergePlan &) {
            return std::optional<std::vector<MergeSide>>({MergeSide::theirs, MergeSide::ours});
        });
        QCOMPARE(merged.result, EventDocument::Merged::Result::saved);
        QCOMPARE(rec.saved.size(), 1);
        // The merge touches several teams and the trial phase, yet it is announced as one change
        // and saved once.
        QCOMPARE(rec.changed.size(), 1);
        QCOMPARE(rec.changed.at(0).at(0).value<EventDocument::Change>(), EventDocument::Change::merge);
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        const Json &db = doc.json();
        QVERIFY(trial_closed(db));                                         // closed there, closed here
        QCOMPARE(team_trial_points(db, QStringLiteral("7")).value(0), 50); // taken from the other file
        QVERIFY(team_meta(db, QStringLiteral("9")) == before.at("teams").at("9").at("meta")); // kept
        QCOMPARE(team_trial_points(db, QStringLiteral("9")).value(0), 100);                   // added
        QCOMPARE(doc.scan_count(), 3);
        // The record names the other file by its absolute path in the platform's own notation and
        // keeps the choice made for each conflict, in the order they were asked.
        const Json &record = db.at("corrections").back();
        QCOMPARE(QString::fromStdString(record.at("action").get<std::string>()), QLatin1String(MERGE));
        QCOMPARE(QString::fromStdString(record.at("file").get<std::string>()),
                 QDir::toNativeSeparators(QFileInfo(other).absoluteFilePath()));
        QVERIFY(record.at("conflicts").at(0).at("choice") == "theirs");
        QVERIFY(record.at("conflicts").at(1).at("choice") == "ours");

        // Merged again, the same file adds nothing: nothing is asked, saved or recorded.
        asked = 0;
        const auto again = doc.merge_station_file(other, [&](const MergePlan &plan) {
            ++asked;
            return std::optional<std::vector<MergeSide>>(
                std::vector<MergeSide>(plan.conflicts.size(), MergeSide::ours));
        });
        // Team 9's META still differs between the files because ours was kept. That alone must not
        // lead to another save or a second record.
        QCOMPARE(again.result, EventDocument::Merged::Result::nothing);
        QCOMPARE(rec.saved.size(), 1);
        QCOMPARE(db.at("corrections").size(), size_t(1));
    }

    void merge_refused_when_the_event_changed_meanwhile() {
        EventDocument doc;
        QVERIFY(make_event(doc));
        const QString other = other_station_file();
        QVERIFY(!other.isEmpty());
        // While the choices are asked, 12 is scanned here with other points: a third conflict
        // that no choice was made for.
        const auto merged = doc.merge_station_file(other, [&doc](const MergePlan &plan) {
            // The scan happens inside the question, after the plan was made. Its fifth field is 99
            // where the other file has 12, so there are now three conflicts and only two choices;
            // applying those could match a choice to the wrong conflict.
            doc.take_scan_line(QStringLiteral("12,250524,103000,114200,99,3,0,5,1,1245,450"));
            return std::optional<std::vector<MergeSide>>(
                std::vector<MergeSide>(plan.conflicts.size(), MergeSide::theirs));
        });
        QCOMPARE(merged.result, EventDocument::Merged::Result::refused);
        QVERIFY2(merged.refusal.contains(QStringLiteral("l'evento è cambiato")), qPrintable(merged.refusal));
        // The refusal is complete: neither the closed trial nor the 50 points for team 7 have been
        // taken over.
        QVERIFY(!trial_closed(doc.json()));
        QCOMPARE(team_trial_points(doc.json(), QStringLiteral("7")).value(0), 100);
    }

    void merge_refuses_with_the_reason_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        // The second column is a part of the refusal text, enough to tell one reason from another.
        // For an unreadable file it is the file name.
        QTest::newRow("another event") << "other-event.vqr.json"
                                       << "titolo";
        QTest::newRow("not an event file") << "garbage.vqr.json"
                                           << "garbage.vqr.json";
        QTest::newRow("this event's own file") << "spring-rally.vqr.json"
                                               << "è il file di questo evento";
    }
    void merge_refuses_with_the_reason() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        EventDocument doc;
        QVERIFY(make_event(doc));
        QVERIFY(write_file_bytes(m_dir.filePath(QStringLiteral("garbage.vqr.json")), "{ not json"));
        const QString other_event = m_dir.filePath(QStringLiteral("other-event.vqr.json"));
        // This slot runs once per row in the same folder, so the file of the row before is removed
        // before it is created again.
        QFile::remove(other_event);
        {
            // The block ends the life of this document before the merge begins, so the other file
            // is not still open here when it is read.
            EventDocument other;
            QVERIFY(other.create(other_event, other.lock_for(other_event), QStringLiteral("Autumn Rally"),
                                 QStringLiteral("25/05/24"), trial_and_accuracy()));
        }
        const QByteArray saved = read_file_bytes(m_path);
        Recorder rec(doc);
        bool asked = false;
        // The question must not be reached: a file that cannot be merged is turned down before the
        // organiser is shown any plan.
        const auto merged = doc.merge_station_file(m_dir.filePath(file), [&](const MergePlan &) {
            asked = true;
            return std::optional<std::vector<MergeSide>>(std::vector<MergeSide>());
        });
        QCOMPARE(merged.result, EventDocument::Merged::Result::refused);
        QVERIFY2(merged.refusal.contains(reason), qPrintable(merged.refusal));
        QVERIFY(!asked);
        QCOMPARE(rec.saved.size(), 0);
        QCOMPARE(read_file_bytes(m_path), saved);
    }

    // The copy follows each save that succeeds, a copy that fails never fails the save, and the
    // next save catches up.
    void standby_copy_follows_every_save() {
        // The folder acting as the stick has its own temporary root, so it can be deleted and made
        // again without touching the event file.
        QTemporaryDir stick_root;
        const QString stick = stick_root.filePath(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(stick));
        EventDocument doc;
        QVERIFY(make_event(doc));
        Recorder rec(doc);
        QSignalSpy written(&doc, &EventDocument::standby_written);
        QSignalSpy failed(&doc, &EventDocument::standby_failed);
        const QString copy = standby_copy_path(m_path, stick);
        // Memory holds a change the next save writes: the copy is the event file as it is.
        const QByteArray filed = read_file_bytes(m_path);
        // The held setup makes memory differ from the file on purpose of the comparison below: a
        // copy made from the tree would contain 7, 4 and 2, a copy of the file does not.
        doc.hold_trial_setup({{7, 4, 2}, default_obstacle_names()});

        // Choosing the folder makes the first copy straight away, without saving the event, so the
        // count of saves stays at 0.
        QVERIFY(doc.set_standby_folder(stick)); // the copy at once, without a save
        QCOMPARE(rec.saved.size(), 0);
        QCOMPARE(written.size(), 1);
        QCOMPARE(read_file_bytes(copy), filed);
        QCOMPARE(doc.standby().written_at, QStringLiteral("2024-05-25T11:00:00"));

        QVERIFY(QDir(stick).removeRecursively()); // the stick is pulled
        // With the folder gone the copy fails, but the scan still reports saved and the event file
        // is complete. The trouble is told by standby_failed alone.
        QVERIFY(doc.take_scan_line(meta_line(QStringLiteral("12"))).saved);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(rec.saved.size(), 1);
        QCOMPARE(read_file_bytes(m_path), format_db(doc.json()));
        QVERIFY(doc.save_failure().isEmpty());
        QCOMPARE(doc.standby().failure, failed.at(0).at(0).toString());
        QVERIFY(!doc.standby().failure.isEmpty());
        // The time of the last good copy stays beside the failure, so it remains visible how old
        // the copy is.
        QCOMPARE(doc.standby().written_at, QStringLiteral("2024-05-25T11:00:00"));

        QVERIFY(QDir().mkpath(stick)); // back in: the next save writes the copy again
        // The clock is moved five minutes on so that the new copy can be told from the first by
        // its time.
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 5, 0)));
        QVERIFY(doc.mark_team_completed(QStringLiteral("9")));
        QCOMPARE(read_file_bytes(copy), read_file_bytes(m_path));
        QVERIFY(doc.standby().failure.isEmpty());
        QCOMPARE(doc.standby().written_at, QStringLiteral("2024-05-25T11:05:00"));

        // A save that did not reach the event file sends nothing to the copy.
        const QByteArray copied = read_file_bytes(copy);
        fail_file_call(FileCall::write, 1, ENOSPC);
        // The armed failure hits the event file, which is written first. The copy keeps its
        // content, and the count of copies stays at two, those of 11:00 and 11:05.
        QVERIFY(!doc.take_scan_line(meta_line(QStringLiteral("15"))).saved);
        QCOMPARE(read_file_bytes(copy), copied);
        QCOMPARE(written.size(), 2);

        // Another event file has no standby folder of this one.
        const QString other = m_dir.filePath(QStringLiteral("other.vqr.json"));
        // Creating another event drops the folder setting. The stick is still there, so a copy of
        // the new event would show up if the setting had been carried over.
        QVERIFY(doc.create(other, doc.lock_for(other), QStringLiteral("Other"), QStringLiteral("26/05/24"),
                           trial_and_accuracy()));
        QCOMPARE(doc.standby().folder, QString());
        QVERIFY(!QFileInfo::exists(standby_copy_path(other, stick)));
    }
};

// The generated main sets up no graphical application, so these tests run without a display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestEventDocumentObject)
#include "tst_event_document_object.moc"
