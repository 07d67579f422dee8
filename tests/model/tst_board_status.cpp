// What the board says beside the rankings: the crews still to scan and to ride, and the issued
// results' stamp.

#include "model/board_status.h"
#include "model/clock.h"
#include "model/results_issue.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the text and counts that board_status() derives from an event document: crews left to
// scan, crews left to ride and the line about issued results. Data rows carry whole documents as
// Json columns, which is why the type is registered with Qt's metatypes here. Both tests start
// from one sample event. The clock is process-wide state: it is fixed before results are issued,
// and handed back with a null QDateTime afterwards.
Q_DECLARE_METATYPE(Json)

namespace {
/// Entry list 1, 2, 3 (did not start), 4, 5 (retired); crew 1 scanned and done at the trial,
/// crew 2 met on the TRIAL page before its scan, crew 9 scanned without being on the list and
/// not yet at the trial.
Json sample_event() {
    // Worked count: leaving out 3 (DNS) and 5 (RIT), the list holds 1, 2 and 4. Crew 1 has a
    // scanned_at; crew 2 has a team record but no scan, so 2 and 4 remain and to_scan is 2.
    return Json::parse(R"({"event_title": "Rally",
        "criteria": {"accuracy": {"enabled": true}, "trial": {"enabled": true, "n": 9}},
        "teams": {
            "1": {"meta": {"team": "1"}, "scanned_at": "2024-05-25T10:00:00", "trial": {"completed": true}},
            "2": {"trial": {"points": [0, 0, 0, 0, 0, 0, 0, 0, 0]}},
            "9": {"meta": {"team": "9"}, "scanned_at": "2024-05-25T10:01:00", "trial": {}}},
        "entries": [{"team": "1"}, {"team": "2"}, {"team": "3", "status": "DNS"}, {"team": "4"},
                    {"team": "5", "status": "RIT"}]})");
}

// Works on its own copy and sets top-level keys only; a nested change, such as trial_off below,
// needs its own edit.
Json with(Json db, const char *key, Json value) {
    db[key] = std::move(value);
    return db;
}
} // namespace

class TestBoardStatus : public QObject {
    Q_OBJECT
private slots:
    void status_data();
    void status();
    void protest_time_counts_down_data();
    void protest_time_counts_down();
};

void TestBoardStatus::status_data() {
    QTest::addColumn<Json>("db");
    QTest::addColumn<int>("to_scan");
    QTest::addColumn<int>("to_ride");
    QTest::addColumn<QString>("results");

    Json no_list = sample_event();
    no_list.erase("entries");
    Json trial_off = sample_event();
    trial_off["criteria"]["trial"]["enabled"] = false;

    // -1 means there is no count to give, as distinct from 0, which would mean nobody is left.
    QTest::newRow("no event") << Json() << -1 << -1 << QString();
    QTest::newRow("empty document") << Json::object() << -1 << -1 << QString();
    QTest::newRow("list and trial open") << sample_event() << 2 << 1 << QString();
    // Without the list to_scan has no basis, yet to_ride stays 1, so the ride count does not
    // depend on the entries.
    QTest::newRow("no entry list") << no_list << -1 << 1 << QString();
    QTest::newRow("scan closed") << with(sample_event(), "scan_closed", true) << -1 << 1 << QString();
    QTest::newRow("trial closed") << with(sample_event(), "trial_closed", true) << 2 << -1 << QString();
    QTest::newRow("trial off") << trial_off << 2 << -1 << QString();
    // Issued results: the stamp as everywhere else, with the protest time.
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 5, 0)));
    Json provisional = sample_event();
    QVERIFY(issue_provisional(provisional).done());
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(12, 0, 0)));
    // Copied before being declared final, so the provisional row keeps its own 11:05 stamp.
    Json final_results = provisional;
    QVERIFY(declare_final(final_results).done());
    set_fixed_clock(QDateTime());
    QTest::newRow("provisional") << provisional << 2 << 1 << u"PROVVISORIA n. 1 \u2014 emessa alle 11:05"_s;
    QTest::newRow("final") << final_results << 2 << 1 << u"DEFINITIVA \u2014 12:00"_s;
    QTest::newRow("results not this program's")
        << with(sample_event(), "results", "final") << 2 << 1 << QString();
}

void TestBoardStatus::status() {
    QFETCH(Json, db);
    QFETCH(int, to_scan);
    QFETCH(int, to_ride);
    QFETCH(QString, results);
    const BoardStatus s = board_status(db, u"10:20:30"_s);
    QCOMPARE(s.at, u"10:20:30"_s);
    QCOMPARE(s.to_scan, to_scan);
    QCOMPARE(s.to_ride, to_ride);
    QCOMPARE(s.results, results);
}

// The protest time after a provisional issue, counted down on the clock until it has passed.
void TestBoardStatus::protest_time_counts_down_data() {
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("protest");
    QTest::newRow("just issued") << QTime(11, 5, 0) << u"reclami fino alle 11:35 \u00b7 ancora 30 min"_s;
    // 14 min 30 s are left, rounded up to 15; the next row's single second likewise shows as 1
    // min.
    QTest::newRow("part of a minute left counts whole")
        << QTime(11, 20, 30) << u"reclami fino alle 11:35 \u00b7 ancora 15 min"_s;
    QTest::newRow("last second") << QTime(11, 34, 59) << u"reclami fino alle 11:35 \u00b7 ancora 1 min"_s;
    // The deadline itself already counts as closed.
    QTest::newRow("at the deadline") << QTime(11, 35, 0) << u"reclami chiusi alle 11:35"_s;
    QTest::newRow("long after") << QTime(15, 0, 0) << u"reclami chiusi alle 11:35"_s;
}

void TestBoardStatus::protest_time_counts_down() {
    QFETCH(QTime, now);
    QFETCH(QString, protest);
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 5, 0)));
    Json db = sample_event();
    QVERIFY(issue_provisional(db, 30).done());
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), now));
    // The countdown follows the fixed clock, not the 10:20:30 passed in. The text is taken before
    // the clock is released, and compared after, because a failing QCOMPARE returns at once and
    // would leave the clock fixed for later rows.
    const QString results = board_status(db, u"10:20:30"_s).results;
    set_fixed_clock(QDateTime());
    QCOMPARE(results, u"PROVVISORIA n. 1 \u2014 emessa alle 11:05 \u00b7 "_s + protest);
}

QTEST_GUILESS_MAIN(TestBoardStatus)
#include "tst_board_status.moc"
