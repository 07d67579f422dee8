// Corrections on the event document: what each one changes, what it records and when it refuses.

#include "model/clock.h"
#include "model/corrections.h"

#include "support/test_json.h"

#include <QTest>

namespace {

// Runs each correction on a copy of the same small event and compares the resulting document, as
// text, with a hand-written one. The rows of correction_data feed correction, which picks the
// function from the action word, then checks the teams, the scan count and the record left behind.
// The clock stands still at 11:00:00 during a test, which makes the times in records and new scans
// predictable. Further tests call the functions directly for the refusal messages, for appending
// to an existing record list, for the order of the scanned crews and for the records put into
// Italian. Objects keep insertion order here, so the last member is the one added last.
QString last_member(const Json &object) {
    QString key;
    for (auto it = object.begin(); it != object.end(); ++it)
        key = QString::fromStdString(it.key());
    return key;
}

// Team 7 scanned with a pass stored, team 9 scanned without results, team 4 met on the TRIAL tab
// only and failed out (completed), team 5 scanned and completed by OK TEAM.
const char *const EVENT =
    "{'scan_count': 3, 'scan_rules': {'allowed_date': '250524'}, 'teams': {"
    "'7': {'meta': {'team': '7'}, 'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0]},"
    " 'scanned_at': '2024-05-25T09:00:00'},"
    "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T09:30:00'},"
    "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
    "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, 'scores': [1]},"
    " 'scanned_at': '2024-05-25T09:30:00'}},"
    "'scan_closed': true}";

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// its namesake, and init and cleanup run around every row.
class TestCorrections : public QObject {
    Q_OBJECT

private slots:
    // The same moment as the '2024-05-25T11:00:00' in the expected records and in the scanned_at
    // of a late crew; changing one means changing the others.
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0))); }
    // Runs after a failed row too, so the fixed time does not outlast the test that needed it.
    void cleanup() { set_fixed_clock(QDateTime()); }

    // The argument is a bare team number for "remove" and "reset", but a whole META line for
    // "late". Refused rows carry null documents in the two expected columns, because correction
    // returns before it compares them.
    void correction_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("done");
        QTest::addColumn<Json>("expected_teams");
        QTest::addColumn<Json>("expected_record");

        // Team 7 has a pass worth 100 points, so its entry survives with the trial alone. The
        // record keeps just what was taken out, meta and scanned_at, and not the trial that
        // stayed.
        QTest::newRow("remove a scan, trial results stay")
            << "remove"
            << "7" << true
            << js("{'7': {'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0]}},"
                  "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, "
                  "'scores': [1]}, 'scanned_at': '2024-05-25T09:30:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'remove_scan', 'team': '7',"
                  " 'replaced': {'meta': {'team': '7'}, 'scanned_at': '2024-05-25T09:00:00'}}");
        // The trial of team 9 is all zeros, so nothing is worth keeping and the key itself goes.
        // The record then holds the trial as well, after scanned_at, although the entry had it
        // before; the text comparison pins that order.
        QTest::newRow("remove a scan without trial results: the entry goes, no gap")
            << "remove"
            << "9" << true
            << js("{'7': {'meta': {'team': '7'}, 'trial': {'states': [1,0,0,0,0,0,0,0,0], "
                  "'points': [100,0,0,0,0,0,0,0,0]}, 'scanned_at': '2024-05-25T09:00:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, "
                  "'scores': [1]}, 'scanned_at': '2024-05-25T09:30:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'remove_scan', 'team': '9',"
                  " 'replaced': {'meta': {'team': '9'}, 'scanned_at': '2024-05-25T09:30:00',"
                  " 'trial': {'states': Z, 'points': Z}}}");
        // Team 4 has an entry but no scanned_at: being listed under teams is not enough, there
        // must be a scan to take back.
        QTest::newRow("remove: a team never scanned") << "remove"
                                                      << "4" << false << Json() << Json();
        QTest::newRow("remove: no such team") << "remove"
                                              << "12" << false << Json() << Json();

        // A single pass is enough to allow a reset; the trial need not be completed. The zeroed
        // trial stays between meta and scanned_at, and the scan itself is untouched.
        QTest::newRow("reset a trial with a pass")
            << "reset"
            << "7" << true
            << js("{'7': {'meta': {'team': '7'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:00:00'},"
                  "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, "
                  "'scores': [1]}, 'scanned_at': '2024-05-25T09:30:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'reset_trial', 'team': '7',"
                  " 'replaced': {'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': "
                  "[100,0,0,0,0,0,0,0,0]}}}");
        // The states of team 5 are all zero, so it is the completed mark that makes this trial
        // resettable. The members completed and scores are dropped, not set to false or emptied,
        // and the record keeps the whole old trial.
        QTest::newRow("reset a completed trial: completed and scores go")
            << "reset"
            << "5" << true
            << js("{'7': {'meta': {'team': '7'}, 'trial': {'states': [1,0,0,0,0,0,0,0,0], "
                  "'points': [100,0,0,0,0,0,0,0,0]}, 'scanned_at': '2024-05-25T09:00:00'},"
                  "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'reset_trial', 'team': '5',"
                  " 'replaced': {'trial': {'states': Z, 'points': Z, 'completed': true, 'scores': [1]}}}");
        // Team 9 has neither a pass nor a completed mark, so a reset would change nothing and is
        // refused instead of leaving an empty record.
        QTest::newRow("reset: a trial not completed") << "reset"
                                                      << "9" << false << Json() << Json();
        QTest::newRow("reset: no such team") << "reset"
                                             << "12" << false << Json() << Json();

        // The line's values land in meta in order: team, date and the two times as text, the other
        // seven as integers, so 1245 becomes km_VQ and 450 becomes AVG. The new entry also gets a
        // zeroed trial and the fixed time as scanned_at. Nothing was there before, hence the empty
        // 'replaced'.
        QTest::newRow("late crew goes last, the scan stays closed")
            << "late"
            << "12,250524,103000,114200,12,3,0,5,1,1245,450" << true
            << js("{'7': {'meta': {'team': '7'}, 'trial': {'states': [1,0,0,0,0,0,0,0,0], "
                  "'points': [100,0,0,0,0,0,0,0,0]}, 'scanned_at': '2024-05-25T09:00:00'},"
                  "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true}},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, "
                  "'scores': [1]}, 'scanned_at': '2024-05-25T09:30:00'},"
                  "'12': {'meta': {'team': '12', 'data': '250524', 'ora_P': '103000', 'ora_A': '114200',"
                  " 'punti_T': 12, 'P_skip': 3, 'P_extra': 0, 'P_CAP': 5, 'PSpeed': 1, 'km_VQ': 1245,"
                  " 'AVG': 450}, 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T11:00:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'late_crew', 'team': '12', 'replaced': {}}");
        // "004" is reduced to "4" and so finds the existing entry instead of adding a second one.
        // The completed trial is kept, meta and scanned_at are appended behind it, and 'replaced'
        // stays empty because nothing was overwritten.
        QTest::newRow("late crew: a team met on the TRIAL tab keeps its place")
            << "late"
            << "004,250524,103000,114200,12,3,0,5,1,1245,450" << true
            << js("{'7': {'meta': {'team': '7'}, 'trial': {'states': [1,0,0,0,0,0,0,0,0], "
                  "'points': [100,0,0,0,0,0,0,0,0]}, 'scanned_at': '2024-05-25T09:00:00'},"
                  "'9': {'meta': {'team': '9'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': '2024-05-25T09:30:00'},"
                  "'4': {'trial': {'states': Z, 'points': Z, 'completed': true},"
                  " 'meta': {'team': '4', 'data': '250524', 'ora_P': '103000', 'ora_A': '114200',"
                  " 'punti_T': 12, 'P_skip': 3, 'P_extra': 0, 'P_CAP': 5, 'PSpeed': 1, 'km_VQ': 1245,"
                  " 'AVG': 450}, 'scanned_at': '2024-05-25T11:00:00'},"
                  "'5': {'meta': {'team': '5'}, 'trial': {'states': Z, 'points': Z, 'completed': true, "
                  "'scores': [1]}, 'scanned_at': '2024-05-25T09:30:00'}}")
            << js("{'at': '2024-05-25T11:00:00', 'action': 'late_crew', 'team': '4', 'replaced': {}}");
        // The date matches allowed_date and the line is well formed, so the earlier scan of team 9
        // is the sole ground for refusal.
        QTest::newRow("late crew: scanned already")
            << "late"
            << "9,250524,103000,114200,12,3,0,5,1,1245,450" << false << Json() << Json();
        // Team 12 is new, which leaves the date as the one obstacle: 260524 against the allowed
        // 250524.
        QTest::newRow("late crew: other date")
            << "late"
            << "12,260524,103000,114200,12,3,0,5,1,1245,450" << false << Json() << Json();
        // A line that cannot be parsed has to come back as "not stored"; correction catches no
        // exception, so one thrown here would fail the row.
        QTest::newRow("late crew: not a META line") << "late"
                                                    << "abc" << false << Json() << Json();
    }

    // Runs one row: applies the action to a copy of EVENT, then checks either that nothing changed
    // or that teams, count and record are as expected.
    void correction() {
        QFETCH(QString, action);
        QFETCH(QString, argument);
        QFETCH(bool, done);
        QFETCH(Json, expected_teams);
        QFETCH(Json, expected_record);
        const Json before = js(EVENT);
        Json db = before;
        bool result = false;
        // The last branch takes every word other than "remove" and "reset", so a misspelt action
        // in a new row would run as a late crew.
        if (action == QLatin1String("remove"))
            result = remove_scan(db, argument);
        else if (action == QLatin1String("reset"))
            result = reset_team_trial(db, argument);
        else
            result = add_late_crew(db, argument).stored;
        QCOMPARE(result, done);
        if (!done) {
            // Compares the whole document, so a refused correction may not even leave an empty
            // corrections list behind.
            QCOMPARE(text_of(db), text_of(before));
            return;
        }
        QCOMPARE(text_of(db["teams"]), text_of(expected_teams));
        // The expected count is worked out from the entries that have scanned_at, not written in
        // the table: removing team 7 gives 2, a reset leaves 3, and late crew 12 makes 4.
        QCOMPARE(db["scan_count"].get<int>(),
                 int(std::count_if(db["teams"].begin(), db["teams"].end(),
                                   [](const Json &e) { return e.contains("scanned_at"); })));
        QVERIFY(db["scan_closed"] == Json(true)); // a correction reopens nothing
        // The record is the last top-level member, alone in a new array.
        QCOMPARE(last_member(db), QStringLiteral("corrections"));
        QCOMPARE(text_of(db["corrections"]), text_of(Json::array({expected_record})));
    }

    // The three calls can share one document because a refusal leaves it as it was.
    void late_crew_rejections_are_the_scans() {
        Json db = js(EVENT);
        QCOMPARE(add_late_crew(db, QStringLiteral("9,250524,103000,114200,12,3,0,5,1,1245,450")).rejection,
                 QStringLiteral("TEAM 9 già scansionato"));
        // The message names the date on the line first and the allowed one second.
        QCOMPARE(add_late_crew(db, QStringLiteral("12,260524,103000,114200,12,3,0,5,1,1245,450")).rejection,
                 QStringLiteral("DATA NON VALIDA (260524 \u2260 250524) \u2014 QR rifiutato"));
        QVERIFY(add_late_crew(db, QStringLiteral("abc")).rejection.startsWith(QStringLiteral("ERRORE: ")));
    }

    void records_are_appended() {
        // An existing record list is kept as it is, foreign members of its records included.
        Json db = js(EVENT);
        db["corrections"] = js("[{'at': 'earlier', 'action': 'remove_scan', 'team': '3', 'note': 'x'}]");
        // Added after the record list on purpose: if a correction erased the list and wrote it
        // again, "corrections" would become the last member and the check below would notice.
        db["after"] = 1;
        QVERIFY(corrections_recordable(db));
        QVERIFY(remove_scan(db, QStringLiteral("7")));
        // Works because the entry of team 7 outlives the removal of its scan, thanks to its pass.
        // Team 9 would not do here, since its entry would be gone by now.
        QVERIFY(reset_team_trial(db, QStringLiteral("7")));
        QCOMPARE(last_member(db), QStringLiteral("after"));
        QCOMPARE(db["corrections"].size(), size_t(3));
        QCOMPARE(text_of(db["corrections"][0]),
                 text_of(js("{'at': 'earlier', 'action': 'remove_scan', 'team': '3', 'note': 'x'}")));
        QVERIFY(db["corrections"][2]["action"] == Json("reset_trial"));

        // A value that is not a list cannot take another record, and the same goes for a document
        // that is null; both must be recognised before a correction is tried.
        db["corrections"] = "not a list";
        QVERIFY(!corrections_recordable(db));
        QVERIFY(!corrections_recordable(Json()));
    }

    // The document lists 7, 9, 4 and 5. Team 4 has no scanned_at and is left out; the others are
    // sorted by time, latest first.
    void crews_newest_first() {
        QStringList order;
        for (const ScannedCrew &crew : scanned_crews(js(EVENT)))
            order << crew.team + u' ' + crew.scanned_at;
        // 9 and 5 were scanned in the same second: the later entry first.
        QCOMPARE(order, (QStringList{QStringLiteral("5 2024-05-25T09:30:00"),
                                     QStringLiteral("9 2024-05-25T09:30:00"),
                                     QStringLiteral("7 2024-05-25T09:00:00")}));
        QVERIFY(scanned_crews(Json()).empty());
    }

    // The expected text is the four fields of an entry joined by '|': time, action, team and what
    // was replaced. The 'T' and 'S' show that times are printed as stored, without being parsed.
    void corrections_in_words_data() {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("words");
        QTest::newRow("remove") << js("{'at': 'T', 'action': 'remove_scan', 'team': '9', 'replaced': {"
                                      "'meta': {'team': '9', 'punti_T': 12}, 'scanned_at': 'S', "
                                      "'trial': {'states': Z, 'points': Z}}}")
                                << QStringLiteral("T|Scansione rimossa|9|META: team 9, punti_T 12; "
                                                  "scansione del S; trial: stati 0 0 0 0 0 0 0 0 0, "
                                                  "punti 0 0 0 0 0 0 0 0 0 (totale 0)");
        // The total is the sum of the points, 60 - 5 = 55, and lists shorter than nine are printed
        // at their own length.
        QTest::newRow("reset") << js("{'at': 'T', 'action': 'reset_trial', 'team': '5', 'replaced': {"
                                     "'trial': {'states': [2,1], 'points': [60,-5], 'completed': true}}}")
                               << QStringLiteral("T|Trial azzerato, da rifare|5|trial: stati 2 1, "
                                                 "punti 60 -5 (totale 55), completato sì");
        QTest::newRow("late crew") << js("{'at': 'T', 'action': 'late_crew', 'team': '12', 'replaced': {}}")
                                   << QStringLiteral(
                                          "T|Equipaggio aggiunto dopo la chiusura dello SCAN|12|nulla");
        // A record that is a bare number still yields an entry, with three empty fields and
        // "nulla", so a damaged record does not vanish from the list.
        QTest::newRow("not an object") << Json(3) << QStringLiteral("|||nulla");
    }

    void corrections_in_words() {
        QFETCH(Json, record);
        QFETCH(QString, words);
        Json db = js("{'teams': {}}");
        db["corrections"] = Json::array({record});
        // The leading :: is needed: inside the class the plain name finds this test method, which
        // takes no arguments.
        const std::vector<CorrectionInWords> list = ::corrections_in_words(db);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(QStringList({list[0].at, list[0].action, list[0].team, list[0].replaced}).join(u'|'), words);
    }
};

QTEST_GUILESS_MAIN(TestCorrections)
#include "tst_corrections.moc"
