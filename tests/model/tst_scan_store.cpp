// Storing a scanned meta record: the date rule, a second scan of a team, the team key and the count.

#include "model/clock.h"
#include "model/scan_store.h"

#include "support/test_json.h"

#include <QTest>

class TestScanStore : public QObject {
    Q_OBJECT

private slots:
    // Makes `scanned_at` predictable: each stored scan is expected at 10:00:00.
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0))); }
    void cleanup() { set_fixed_clock(QDateTime()); }

    void store_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<Json>("record");
        // The outcome travels as an int, so the test casts the real one before comparing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("team");
        QTest::addColumn<Json>("expected");
        // Team 7 has been scanned, while team 9 has only a trial, in the form with `scores`. That
        // is why scan_count is 1 for two teams.
        const Json event =
            js("{'scan_count': 1, 'scan_rules': {'allowed_date': '250524'},"
               " 'teams': {'7': {'meta': {}, 'scanned_at': 'T'}, '9': {'trial': {'scores': [5]}}}}");
        QTest::newRow("new team goes last")
            << event << js("{'team': '12', 'data': '250524'}") << int(ScanOutcome::Stored)
            << QStringLiteral("12")
            << js("{'scan_count': 2, 'scan_rules': {'allowed_date': '250524'},"
                  " 'teams': {'7': {'meta': {}, 'scanned_at': 'T'}, '9': {'trial': {'scores': [5]}},"
                  " '12': {'meta': {'team': '12', 'data': '250524'}, 'trial': {'states': Z, 'points': Z},"
                  " 'scanned_at': '2024-05-25T10:00:00'}}}");
        // What makes a team already scanned is its scan, not its presence, so team 9 is accepted.
        // Storing also turns `scores` [5] into `points` [5] and adds the `states`, without losing
        // the result.
        QTest::newRow("team met on the TRIAL tab keeps its place and its results")
            << event << js("{'team': '9', 'data': '250524'}") << int(ScanOutcome::Stored)
            << QStringLiteral("9")
            << js("{'scan_count': 2, 'scan_rules': {'allowed_date': '250524'},"
                  " 'teams': {'7': {'meta': {}, 'scanned_at': 'T'}, '9': {'trial': {'points': [5], 'states': "
                  "Z},"
                  " 'meta': {'team': '9', 'data': '250524'}, 'scanned_at': '2024-05-25T10:00:00'}}}");
        // A refusal still reports the team, while the document stays equal to `event`, count
        // included.
        QTest::newRow("wrong date") << event << js("{'team': '12', 'data': '260524'}")
                                    << int(ScanOutcome::WrongDate) << QStringLiteral("12") << event;
        // The blanks of a fixed-layout team field, the META line's white space included.
        QTest::newRow("scanned already, with blanks around the number")
            << event << js("{'team': '\\u001f 7 ', 'data': '250524'}") << int(ScanOutcome::AlreadyScanned)
            << QStringLiteral("7") << event;
        // Without `scan_rules` even 'x' passes as a date. The missing scan_count is taken as 0 and
        // appended as 1.
        QTest::newRow("no date rule: any date")
            << js("{'teams': {}}") << js("{'team': '3', 'data': 'x'}") << int(ScanOutcome::Stored)
            << QStringLiteral("3")
            << js("{'teams': {'3': {'meta': {'team': '3', 'data': 'x'}, 'trial': {'states': Z, 'points': Z},"
                  " 'scanned_at': '2024-05-25T10:00:00'}}, 'scan_count': 1}");
    }

    void store() {
        QFETCH(Json, db);
        QFETCH(Json, record);
        QFETCH(int, kind);
        QFETCH(QString, team);
        QFETCH(Json, expected);
        const ScanOutcome outcome = store_scan(db, record);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.team, team);
        // Compares the whole document, so a refused scan that left a trace would fail too.
        QCOMPARE(text_of(db), text_of(expected));
    }
};

QTEST_GUILESS_MAIN(TestScanStore)
#include "tst_scan_store.moc"
