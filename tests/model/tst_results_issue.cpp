// Issued results: provisional issues, final results and their reopening, what a change after an
// issue does to the stamp, what final results refuse, and the `results` member in the file.

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_merge.h"
#include "model/model_error.h"
#include "model/results_issue.h"
#include "model/scan_line.h"
#include "model/trial_store.h"

#include "support/test_json.h"
#include "support/test_support.h"

#include <QTest>

namespace {

// Pins the clock to hour h, minute m of 25 May 2024, seconds zero. Stamps, deadlines and refusal
// texts quote the time, so a test calls this before each step whose time it checks later.
void at(int h, int m) {
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(h, m, 0)));
}

// Team 7 scanned and scored, team 12 scanned without a trial result.
Json sample_event() {
    // Both criteria are on, so points from the accuracy part and from the trial count in the
    // rankings. A later change to either part of a team can therefore disturb an issue.
    Criteria criteria;
    criteria.accuracy.enabled = true;
    criteria.trial.enabled = true;
    criteria.trial_n = 3;
    Json db = new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), criteria);
    // Written over whatever new_event_document put there, so that two samples built at different
    // clock times still agree. The merge tests rely on this: their second copy differs only where
    // they edit it.
    db["created_at"] = "2024-05-25T08:00:00";
    db["teams"] = js("{'7': {'meta': {'team': '7', 'data': '250524', 'punti_T': 120},"
                     " 'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0],"
                     " 'completed': true}, 'scanned_at': '2024-05-25T10:40:00'},"
                     "'12': {'meta': {'team': '12', 'data': '250524', 'punti_T': 90},"
                     " 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T10:45:00'}}");
    // Has to agree with the teams above, of which both carry a scanned_at.
    db["scan_count"] = 2;
    return db;
}

// Team 20 is not in sample_event, so this line adds a crew instead of repeating a scan. Its 250524
// is the event's own date, 25/05/24, so the date gives no reason to refuse it.
const QString LATE_LINE = QStringLiteral("20,250524,100000,102630,15,0,0,0,0,125,300");

// Lists the `action` of each correction in stored order, which is the order in which things were
// done. The document is const, so the lookup cannot create a missing `corrections`: call it only
// after something has been recorded.
QStringList actions_of(const Json &db) {
    QStringList out;
    for (const Json &record : db["corrections"])
        out << QString::fromStdString(record["action"].get<std::string>());
    return out;
}

} // namespace

// Each test builds its own document, so none depends on another. The shared state is the fixed
// clock, which Qt Test has reset by init before each test function and each data row.
class TestResultsIssue : public QObject {
    Q_OBJECT

private slots:
    // Gives the 16:05 found in the expected texts of tests that issue something before moving the
    // clock.
    void init() { at(16, 5); }
    void cleanup() { set_fixed_clock(QDateTime()); }

    // Provisional issues count up, final freezes, a reopening lets the next provisional follow.
    void issue_final_reopen() {
        Json db = sample_event();
        QCOMPARE(results_stamp(db), QString());
        // The 30 minutes run from the time of issue: 16:05 plus 30 gives the deadline of 16:35
        // checked below.
        QVERIFY(issue_provisional(db, 30).done());
        QCOMPARE(results_stamp(db), QStringLiteral("PROVVISORIA n. 1 \u2014 emessa alle 16:05"));
        QCOMPARE(protest_deadline(db), QDateTime(QDate(2024, 5, 25), QTime(16, 35, 0)));
        QCOMPARE(protest_deadline_text(db), QStringLiteral("reclami fino alle 16:35"));

        at(16, 40);
        // Leaving out the minutes does not carry over the earlier 30. The deadline belongs to the
        // latest issue, so it disappears although 16:35 had been announced before.
        QVERIFY(issue_provisional(db).done());
        QCOMPARE(results_stamp(db), QStringLiteral("PROVVISORIA n. 2 \u2014 emessa alle 16:40"));
        QCOMPARE(protest_deadline(db), std::nullopt); // the second issue gave no protest time

        at(17, 10);
        QVERIFY(declare_final(db).done());
        QVERIFY(results_final(db));
        QCOMPARE(results_stamp(db), QStringLiteral("DEFINITIVA \u2014 17:10"));
        // Declaring the results final uses up no provisional number: it keeps the 2 of the last
        // provisional.
        QCOMPARE(results_state(db).number, 2);

        at(17, 30);
        QVERIFY(reopen_results(db).done());
        QVERIFY(!results_final(db));
        QCOMPARE(results_stamp(db), QStringLiteral("RIAPERTA \u2014 17:30"));
        at(17, 45);
        // The count goes on across the final and the reopening, so this one is number 3, not 1.
        // Numbers already printed are never given out twice in this sequence.
        QVERIFY(issue_provisional(db).done());
        QCOMPARE(results_stamp(db), QStringLiteral("PROVVISORIA n. 3 \u2014 emessa alle 17:45"));

        // Every issue on the record, at its time.
        QCOMPARE(actions_of(db),
                 QStringLiteral("results_provisional results_provisional results_final results_reopened "
                                "results_provisional")
                     .split(u' '));
        // A provisional's record carries its number and the protest minutes it was given, next to
        // the time from the fixed clock.
        QCOMPARE(text_of(db["corrections"][0]),
                 js_text("{'at':'2024-05-25T16:05:00','action':'results_provisional','number':1,"
                         "'protest_minutes':30}"));
        // The worded list keeps the order of the records, so index 2 is the final and index 3 the
        // reopening. For a provisional, the protest time is worded in the `replaced` column.
        const std::vector<CorrectionInWords> words = corrections_in_words(db);
        QCOMPARE(words[0].action, QStringLiteral("Emessa la provvisoria n. 1"));
        QCOMPARE(words[0].replaced, QStringLiteral("reclami entro 30 minuti"));
        QCOMPARE(words[2].action, QStringLiteral("Risultati dichiarati definitivi"));
        QCOMPARE(words[3].action, QStringLiteral("Risultati riaperti"));
    }

    void refused_issues_data() {
        QTest::addColumn<QString>("before"); // what was done first
        QTest::addColumn<QString>("attempt");
        // An int stands in for an optional: 0 passes no minutes at all, -1 passes a real 0, and
        // other positive values pass as they are. The test body does this translation.
        QTest::addColumn<int>("protest");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("provisional while final")
            << "final"
            << "provisional" << 0
            << "I risultati sono già definitivi (DEFINITIVA \u2014 16:05): "
               "per emettere una nuova provvisoria vanno prima riaperti.";
        QTest::newRow("final twice") << "final"
                                     << "final" << 0
                                     << "I risultati sono già definitivi (DEFINITIVA \u2014 16:05).";
        QTest::newRow("reopen what is not final")
            << "provisional"
            << "reopen" << 0 << "I risultati non sono definitivi: non c'è nulla da riaprire.";
        // The -1 reaches issue_provisional as 0 minutes, which is why the message quotes 0. The
        // shortest time accepted is 1 minute.
        QTest::newRow("no protest time")
            << ""
            << "provisional" << -1 << "Tempo per i reclami non valido (0): da 1 a 1440 minuti.";
        // One past the upper limit: a day has 24 * 60 = 1440 minutes.
        QTest::newRow("protest time over a day")
            << ""
            << "provisional" << 1441 << "Tempo per i reclami non valido (1441): da 1 a 1440 minuti.";
        // An issue rests on computed rankings, so one value that cannot be converted stops it. The
        // refusal names the team, the member and the value, so that the user can find it.
        QTest::newRow("a ranking that cannot be computed")
            << "bad value"
            << "final" << 0
            << "Classifica non calcolabile (squadra 7, meta/punti_T: valore non convertibile \"12a\"): "
               "nessun risultato emesso.";
        // Each issue must leave a record in `corrections`. When that member is not a list that can
        // be extended, issuing is refused instead of going unrecorded.
        QTest::newRow("corrections not this program's")
            << "foreign corrections"
            << "provisional" << 0
            << "Il file dell'evento ha un elenco \"corrections\" che questo programma non sa leggere: "
               "nessun risultato viene emesso, perché l'emissione non potrebbe essere registrata.";
        // 2147483647 is the largest 32-bit int, so the next provisional number would overflow.
        QTest::newRow("no provisional number left")
            << "numbers spent"
            << "provisional" << 0
            << "Numero delle provvisorie esaurito (2147483647): nessun risultato emesso.";
        QTest::newRow("no event") << "no event"
                                  << "provisional" << 0
                                  << "Nessun evento aperto: non ci sono risultati da emettere.";
    }

    // A refused issue says why and leaves the document exactly as it was.
    void refused_issues() {
        QFETCH(QString, before);
        QFETCH(QString, attempt);
        QFETCH(int, protest);
        QFETCH(QString, refusal);
        Json db = sample_event();
        // Brings the document to the state named by the row. An empty `before` matches no branch
        // and leaves the sample with nothing issued.
        if (before == QLatin1String("final"))
            QVERIFY(declare_final(db).done());
        else if (before == QLatin1String("provisional"))
            QVERIFY(issue_provisional(db).done());
        else if (before == QLatin1String("bad value"))
            db["teams"]["7"]["meta"]["punti_T"] = "12a";
        else if (before == QLatin1String("foreign corrections"))
            db["corrections"] = "not a list";
        else if (before == QLatin1String("numbers spent"))
            db["results"] = js("{'state': 'provisional', 'number': 2147483647, 'issues': []}");
        else if (before == QLatin1String("no event"))
            db = Json();
        // Copied after the preparation and before the attempt, so the last comparison sees only
        // what the refused call did.
        const Json kept = db;
        // Turns the column back into an optional: 0 stays empty, -1 becomes 0, and 1441 is passed
        // on unchanged.
        std::optional<int> minutes;
        if (protest != 0)
            minutes = protest < 0 ? 0 : protest;
        ResultsOutcome outcome;
        if (attempt == QLatin1String("provisional"))
            outcome = issue_provisional(db, minutes);
        else if (attempt == QLatin1String("final"))
            outcome = declare_final(db);
        else
            outcome = reopen_results(db);
        QCOMPARE(outcome.refusal, refusal);
        // Comparing the whole text also catches a half-done issue, such as a record added to
        // `corrections` before the refusal.
        QCOMPARE(text_of(db), text_of(kept));
    }

    void change_after_issue_data() {
        // Each row takes a different route into the rankings. A new route that can alter them
        // needs a row here and a branch in the test.
        QTest::addColumn<QString>("change");
        QTest::newRow("a scan") << "scan";
        QTest::newRow("a trial row") << "trial row";
        QTest::newRow("a correction") << "remove scan";
        QTest::newRow("a merge") << "merge";
    }

    // A change of the rankings after an issue shows until the next issue; the stamp of the issue
    // itself stays on the record.
    void change_after_issue() {
        QFETCH(QString, change);
        Json db = sample_event();
        // Issued at 16:05 with 20 minutes, so protests are open until 16:25. The change comes at
        // 16:20, while that time is still running.
        QVERIFY(issue_provisional(db, 20).done());
        at(16, 20);
        if (change == QLatin1String("scan")) {
            QVERIFY(take_scan_line(db, LATE_LINE).stored);
        } else if (change == QLatin1String("trial row")) {
            // Team 12 has no trial result in the sample, so a scored row changes its points.
            QVERIFY(store_trial_row(db, QStringLiteral("12"), 0, 1, 100));
        } else if (change == QLatin1String("remove scan")) {
            QVERIFY(remove_scan(db, QStringLiteral("12")));
        } else {
            // The incoming copy differs from the sample only in the trial of team 12, scored there
            // and blank here. The callback answers `ours` to any conflict, so `changed` can be
            // true only if that trial comes in without being settled in our favour.
            Json theirs = sample_event();
            theirs["teams"]["12"]["trial"] =
                js("{'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0]}");
            QVERIFY(merge_into(
                        db, theirs, [](const MergeConflict &) { return MergeSide::ours; },
                        QStringLiteral("laptop"))
                        .changed);
        }
        QVERIFY(results_state(db).changed);
        QCOMPARE(results_stamp(db), QStringLiteral("modificata dopo la provvisoria n. 1"));
        // At 16:20 the 16:25 deadline has not passed, yet none is given: a deadline holds only
        // while the rankings it was issued with are current.
        QCOMPARE(protest_deadline(db), std::nullopt); // the issued rankings are no longer shown

        at(16, 30);
        // A new issue takes the changed rankings as its own, which clears the mark and moves the
        // number on to 2.
        QVERIFY(issue_provisional(db).done());
        QCOMPARE(results_stamp(db), QStringLiteral("PROVVISORIA n. 2 \u2014 emessa alle 16:30"));
    }

    // What leaves the rankings as issued leaves the stamp as it is.
    void change_that_keeps_rankings() {
        Json db = sample_event();
        QVERIFY(issue_provisional(db).done());
        // The document does change here, but no team's points do. The stamp must therefore follow
        // the rankings and not just any edit.
        mark_trial_completed(db, QStringLiteral("12")); // OK TEAM on a team that scored nothing
        close_trial(db);
        QCOMPARE(results_stamp(db), QStringLiteral("PROVVISORIA n. 1 \u2014 emessa alle 16:05"));
    }

    void final_refuses_changes_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        // Each refusal ends with the same advice, kept in one place so that the rows differ only
        // in what is refused.
        const QString tail = QStringLiteral(". Per cambiarli vanno prima riaperti (Riapri risultati).");
        QTest::newRow("scan")
            << "scan"
            << QStringLiteral("Risultati DEFINITIVI dalle 16:05: nessuna scansione viene più registrata") +
                   tail;
        // A late crew is refused in the words used for a correction, not those for a scan,
        // although the same line is handed in.
        QTest::newRow("late crew")
            << "late crew"
            << QStringLiteral("Risultati DEFINITIVI dalle 16:05: nessuna correzione viene più fatta") + tail;
        QTest::newRow("merge") << "merge"
                               << QStringLiteral("Risultati DEFINITIVI dalle 16:05: nessun file di un'altra "
                                                 "stazione viene più unito") +
                                      tail;
        QTest::newRow("trial") << "trial"
                               << QStringLiteral(
                                      "Risultati DEFINITIVI dalle 16:05: il trial non si valuta più") +
                                      tail;
        QTest::newRow("correction")
            << "correction"
            << QStringLiteral("Risultati DEFINITIVI dalle 16:05: nessuna correzione viene più fatta") + tail;
    }

    // Final means final: each change is refused with its reason and the document stays as it was;
    // once reopened, the same change goes through.
    void final_refuses_changes() {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        Json db = sample_event();
        // Closed before the final so that each row runs in the same state. After the reopening,
        // the scan and the late crew must both be accepted with the scan closed.
        close_scan(db);
        QVERIFY(declare_final(db).done());
        Json theirs = sample_event();
        // A team that our copy lacks, so the merge has something to bring in when it is planned.
        theirs["teams"]["20"] = js("{'trial': {'states': Z, 'points': Z, 'completed': true}}");
        // Reduces each change to its refusal text, where an empty string means accepted. The trial
        // and correction rows ask refused_while_final directly instead of making a change.
        const auto attempt = [&](Json &doc) -> QString {
            if (change == QLatin1String("scan"))
                return take_scan_line(doc, LATE_LINE).rejection;
            if (change == QLatin1String("late crew"))
                return add_late_crew(doc, LATE_LINE).rejection;
            if (change == QLatin1String("merge"))
                return plan_merge(doc, theirs).refusal;
            return ::refused_while_final(doc, change == QLatin1String("trial") ? ResultsChange::trial
                                                                               : ResultsChange::correction);
        };
        // Taken after the final is declared, so its own record does not count as a difference.
        const Json kept = db;
        QCOMPARE(attempt(db), refusal);
        QCOMPARE(text_of(db), text_of(kept));

        QVERIFY(reopen_results(db).done());
        // The same lambda runs again on the reopened document, so only the reopening can explain
        // the different answer.
        QCOMPARE(attempt(db), QString());
    }

    // `results` goes last, in this layout, and reads back to the same bytes.
    void stored_results_byte_for_byte() {
        Json db = sample_event();
        // Nothing changes between this issue and the final at 17:00, so both must carry the same
        // digest.
        QVERIFY(issue_provisional(db, 15).done());
        at(17, 0);
        QVERIFY(declare_final(db).done());
        const QByteArray text = format_db(db);
        // Read from the document because it depends on the computed rankings. Its length is still
        // checked: SHA-256 gives 32 bytes, written as 64 hex digits.
        const QByteArray digest = QByteArray::fromStdString(db["results"]["issues"][0]["rankings_sha256"]);
        QCOMPARE(digest.size(), 64);
        // Fixes member order and indentation as well as values. The final issue has no
        // `protest_minutes` member at all, and the last line pins `corrections` directly after
        // `results`.
        const QByteArray expected = "  \"results\": {\n"
                                    "    \"state\": \"final\",\n"
                                    "    \"number\": 1,\n"
                                    "    \"issues\": [\n"
                                    "      {\n"
                                    "        \"state\": \"provisional\",\n"
                                    "        \"number\": 1,\n"
                                    "        \"at\": \"2024-05-25T16:05:00\",\n"
                                    "        \"protest_minutes\": 15,\n"
                                    "        \"rankings_sha256\": \"" +
                                    digest +
                                    "\"\n"
                                    "      },\n"
                                    "      {\n"
                                    "        \"state\": \"final\",\n"
                                    "        \"number\": 1,\n"
                                    "        \"at\": \"2024-05-25T17:00:00\",\n"
                                    "        \"rankings_sha256\": \"" +
                                    digest +
                                    "\"\n"
                                    "      }\n"
                                    "    ]\n"
                                    "  },\n"
                                    "  \"corrections\": [";
        QVERIFY2(text.contains(expected), text.constData());
        QVERIFY(text.indexOf("\"teams\"") < text.indexOf("\"results\""));

        // Read as an opened event is read, normalised and written again: the same bytes, still final.
        Json reread = parse_db_text(text);
        // Normalising must leave `results` alone: a member reordered or added here would break the
        // byte comparison that follows.
        migrate_db(reread);
        QCOMPARE(format_db(reread), text);
        QVERIFY(results_final(reread));
        QCOMPARE(results_stamp(reread), QStringLiteral("DEFINITIVA \u2014 17:00"));
    }

    // An event file without `results` opens as before, with no result issued.
    void file_without_results() {
        const Json db = read_db_file(fixture_path(QStringLiteral("worked_example.vqr.json")));
        QVERIFY(!db.contains("results"));
        QCOMPARE(results_state(db).kind, ResultsState::none);
        QCOMPARE(results_stamp(db), QString());
        // With nothing issued there is nothing to protect, so the empty answer lets the scan
        // through.
        QCOMPARE(::refused_while_final(db, ResultsChange::scan), QString());
    }

    void reader_refuses_bad_results_data() {
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<QString>("message");
        // A well-formed issue, put first in a row below so that the fault sits in the second one.
        const QByteArray issue = "{'state': 'provisional', 'number': 1, 'at': '2024-05-25T16:05:00'}";
        QTest::newRow("not an object") << QByteArray("[]") << "results: non è un oggetto";
        QTest::newRow("unknown state")
            << QByteArray("{'state': 'done', 'number': 1, 'issues': []}")
            << "results/state: non è \"provisional\", \"final\" o \"reopened\" (\"done\")";
        QTest::newRow("state missing") << QByteArray("{'number': 1, 'issues': []}") << "results/state: manca";
        // The message quotes the value as JSON writes it, so the text "1" keeps its quotes while
        // the -1 of the next row has none.
        QTest::newRow("number a text") << QByteArray("{'state': 'final', 'number': '1', 'issues': []}")
                                       << "results/number: non è un intero non negativo (\"1\")";
        QTest::newRow("negative number") << QByteArray("{'state': 'final', 'number': -1, 'issues': []}")
                                         << "results/number: non è un intero non negativo (-1)";
        QTest::newRow("issues not an array") << QByteArray("{'state': 'final', 'number': 1, 'issues': {}}")
                                             << "results/issues: non è un array di oggetti";
        // Issues are counted from 1 in messages: the only element, at index 0, is reported as
        // results/issues/1.
        QTest::newRow("issue not an object") << QByteArray("{'state': 'final', 'number': 1, 'issues': [3]}")
                                             << "results/issues/1: non è un oggetto";
        QTest::newRow("issue time a number")
            << QByteArray("{'state': 'final', 'number': 1, 'issues': [" + issue +
                          ", {'state': 'final', "
                          "'number': 1, 'at': 1600}]}")
            << "results/issues/2/at: non è un testo (1600)";
        // A number of the right kind is not enough: 1.5 is refused, not rounded to whole minutes.
        QTest::newRow("protest minutes fractional")
            << QByteArray("{'state': 'provisional', 'number': 1, 'issues': [{'state': 'provisional', "
                          "'number': 1, 'at': '2024-05-25T16:05:00', 'protest_minutes': 1.5}]}")
            << "results/issues/1/protest_minutes: non è un intero non negativo (1.5)";
    }

    // Wrong types in `results` are refused with the member named.
    void reader_refuses_bad_results() {
        QFETCH(QByteArray, results);
        QFETCH(QString, message);
        // The rest of the document is kept minimal, so that the message can only come from
        // `results`.
        const QByteArray text = js_text("{'version': 1, 'teams': {}, 'results': " + results + "}");
        try {
            parse_db_text(text);
            // Reached only when the bad text was accepted. QFAIL records the failure and returns
            // without throwing, so the catch below cannot hide it.
            QFAIL("read");
        } catch (const DbReadError &e) {
            QCOMPARE(e.message(), message);
        }
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestResultsIssue)
#include "tst_results_issue.moc"
