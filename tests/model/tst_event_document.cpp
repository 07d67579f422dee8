// The event document's own members: the new document, and criteria, trial setup, date and flow
// state read back from a document.

#include "model/clock.h"
#include "model/event_document.h"
#include "model/trial_store.h"

#include "support/test_json.h"

#include <QTest>

// The first slot checks the full text of a new document and reads parts of it back. The others
// feed small hand-written documents to one reader or closing function each, mostly from a _data
// table, to fix the defaults and the handling of values of the wrong type.
class TestEventDocument : public QObject {
    Q_OBJECT

private slots:
    void new_document() {
        // created_at comes from the clock, so a fixed time is needed for a text that can be
        // compared byte by byte.
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(9, 30, 5)));
        Criteria c;
        // Each pair is the enabled flag and a value. The value is written as weight, except for
        // regularity, where it is written as avg_kmh.
        c.accuracy = {true, 1.0};
        c.cap = {false, 0.25};
        c.speed = {false, 1.75};
        c.regularity = {true, 0.0};
        c.trial = {true, 1.5};
        c.trial_n = 6;
        const Json db =
            new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), c);
        // The clock is reset before the first QCOMPARE because a failing one returns from the slot
        // at once, which would leave the fixed time to the slots that follow.
        set_fixed_clock(QDateTime());
        // Weights and speeds stay fractional (1.0, not 1), n and the counts integers.
        QCOMPARE(
            text_of(db),
            QByteArray(R"({"version":1,"event_title":"Spring Rally 2024","created_at":"2024-05-25T09:30:05",)"
                       R"("criteria_locked":true,"criteria":{"accuracy":{"enabled":true,"weight":1.0},)"
                       R"("cap":{"enabled":false,"weight":0.25},"speed":{"enabled":false,"weight":1.75},)"
                       R"("regularity":{"enabled":true,"avg_kmh":0.0},)"
                       R"("trial":{"enabled":true,"weight":1.5,"n":6}},)"
                       R"("trial_setup":{"attempt_points":[100,60,20],"obstacle_names":["1 Obst.",)"
                       R"("2 Obst.","3 Obst.","4 Obst.","5 Obst.","6 Obst.","7 Obst.","8 Obst.","9 Obst."]},)"
                       R"("scan_count":0,"trial_closed":false,"scan_rules":{"allowed_date":"250524",)"
                       R"("locked":true},"teams":{}})"));
        QCOMPARE(read_criteria(db).trial_n, 6);
        // The date goes in as 25/05/24, is stored as 250524 and must come back in the form it was
        // typed.
        QCOMPARE(shown_event_date(db), QStringLiteral("25/05/24"));
    }

    void criteria_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<bool>("accuracy_on");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("avg_kmh");
        QTest::addColumn<int>("n");
        // These defaults return in the rows below wherever a value is missing or unusable: not
        // enabled, weight 1.0, average 0.0 and n 9.
        QTest::newRow("no criteria: defaults") << js("{'version': 1}") << false << 1.0 << 0.0 << 9;
        QTest::newRow("numbers") << js("{'criteria': {'accuracy': {'enabled': true, 'weight': 0.75},"
                                       " 'regularity': {'avg_kmh': 12.5}, 'trial': {'n': 4}}}")
                                 << true << 0.75 << 12.5 << 4;
        // Numbers stored as texts count, with blanks around them ignored: ' 0.5 ' gives 0.5 and '
        // 5 ' gives 5.
        QTest::newRow("texts as the ranking reads them")
            << js("{'criteria': {'accuracy': {'enabled': true, 'weight': ' 0.5 '},"
                  " 'regularity': {'avg_kmh': '22.25'}, 'trial': {'n': ' 5 '}}}")
            << true << 0.5 << 22.25 << 5;
        // Each member falls back by itself. The text 'yes' does not enable a criterion, and the
        // boolean true is not taken as n = 1 but leaves the default 9.
        QTest::newRow("unconvertible or empty: defaults")
            << js("{'criteria': {'accuracy': {'enabled': 'yes', 'weight': 'heavy'},"
                  " 'regularity': {'avg_kmh': ''}, 'trial': {'n': true}}}")
            << false << 1.0 << 0.0 << 9;
        QTest::newRow("large n kept within 1 to 9")
            << js("{'criteria': {'trial': {'n': 30}}}") << false << 1.0 << 0.0 << 9;
        // A number out of range is moved to the nearest bound instead of being replaced by the
        // default, so -2.5 gives 1 and not 9.
        QTest::newRow("n below one") << js("{'criteria': {'trial': {'n': -2.5}}}") << false << 1.0 << 0.0
                                     << 1;
        // The fraction is cut off, not rounded: 3.9 gives 3.
        QTest::newRow("n fractional")
            << js("{'criteria': {'trial': {'n': 3.9}}}") << false << 1.0 << 0.0 << 3;
    }

    void criteria() {
        QFETCH(Json, db);
        QFETCH(bool, accuracy_on);
        QFETCH(double, accuracy);
        QFETCH(double, avg_kmh);
        QFETCH(int, n);
        const Criteria c = read_criteria(db);
        QCOMPARE(c.accuracy.enabled, accuracy_on);
        QCOMPARE(c.accuracy.value, accuracy);
        QCOMPARE(c.regularity.value, avg_kmh);
        QCOMPARE(c.trial_n, n);
        // No row stores a cap criterion, so its weight must be the default whatever the other
        // members hold.
        QCOMPARE(c.cap.value, 1.0);
    }

    void trial_setup_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<QVector<int>>("points");
        QTest::addColumn<QStringList>("names");
        const QStringList defaults = default_obstacle_names();
        QTest::newRow("absent: defaults") << js("{'version': 1}") << QVector<int>{100, 60, 20} << defaults;
        // Stored lists are taken at their own length: two points and one name are not filled up
        // from the defaults.
        QTest::newRow("stored")
            << js("{'trial_setup': {'attempt_points': [90, 50], 'obstacle_names': ['Ponte']}}")
            << QVector<int>{90, 50} << QStringList{QStringLiteral("Ponte")};
        // Points and names fall back separately. The 7 is no text and becomes an empty name, which
        // keeps its place so that later names would not shift to another obstacle.
        QTest::newRow("only names stored")
            << js("{'trial_setup': {'obstacle_names': ['A', 7]}}") << QVector<int>{100, 60, 20}
            << QStringList{QStringLiteral("A"), QString()};
        // Values beyond a million either way are moved to that bound, and 2.5 is cut to 2.
        QTest::newRow("points kept within a million")
            << js("{'trial_setup': {'attempt_points': [5000000, -5000000, 2.5]}}")
            << QVector<int>{1000000, -1000000, 2} << defaults;
    }

    void trial_setup() {
        QFETCH(Json, db);
        QFETCH(QVector<int>, points);
        QFETCH(QStringList, names);
        const TrialSetup setup = read_trial_setup(db);
        QCOMPARE(setup.attempt_points, points);
        QCOMPARE(setup.obstacle_names, names);
    }

    void shown_date_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<QString>("shown");
        // The six characters are split into pairs, 25, 01 and 25, joined by slashes. Any other
        // length, or the same digits stored as a number, gives an empty text.
        QTest::newRow("six characters")
            << js("{'scan_rules': {'allowed_date': '250125'}}") << QStringLiteral("25/01/25");
        QTest::newRow("other length") << js("{'scan_rules': {'allowed_date': '2501'}}") << QString();
        QTest::newRow("no text") << js("{'scan_rules': {'allowed_date': 250125}}") << QString();
        QTest::newRow("no rule") << js("{'version': 1}") << QString();
    }

    void shown_date() {
        QFETCH(Json, db);
        QFETCH(QString, shown);
        QCOMPARE(shown_event_date(db), shown);
    }

    void flow_state_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<bool>("trial");
        QTest::addColumn<bool>("only");
        QTest::addColumn<bool>("scan");
        QTest::newRow("no event") << Json() << false << false << false;
        // A criterion that is present but disabled does not count against trial_only; in the next
        // row the enabled regularity does.
        QTest::newRow("trial alone")
            << js("{'criteria': {'trial': {'enabled': true}, 'cap': {'enabled': false}}}") << true << true
            << false;
        QTest::newRow("trial and regularity, scan closed")
            << js("{'criteria': {'trial': {'enabled': true}, 'regularity': {'enabled': true}}, "
                  "'scan_closed': true}")
            << true << false << true;
        // Only the boolean true switches a flag on; neither the number 1 nor the text 'true' does.
        QTest::newRow("flags that are no booleans")
            << js("{'criteria': {'trial': {'enabled': 1}}, 'scan_closed': 'true'}") << false << false
            << false;
    }

    void flow_state() {
        QFETCH(Json, db);
        QFETCH(bool, trial);
        QFETCH(bool, only);
        QFETCH(bool, scan);
        QCOMPARE(trial_on(db), trial);
        QCOMPARE(trial_only(db), only);
        QCOMPARE(scan_closed(db), scan);
    }

    void closing_keeps_member_order() {
        // trial_closed exists already and is changed where it stands, while scan_closed is new and
        // goes to the end. The text comparison below would show any other order.
        Json db = js("{'version': 1, 'trial_closed': false, 'teams': {}}");
        close_trial(db);
        close_scan(db);
        QCOMPARE(text_of(db),
                 QByteArray(R"({"version":1,"trial_closed":true,"teams":{},"scan_closed":true})"));
        QVERIFY(trial_closed(db));
    }

    void scan_count() {
        QCOMPARE(stored_scan_count(js("{'scan_count': 3}")), 3LL);
        // A fractional count is cut to 3, and a text or a missing member reads as 0 instead of
        // failing.
        QCOMPARE(stored_scan_count(js("{'scan_count': 3.7}")), 3LL);
        QCOMPARE(stored_scan_count(js("{'scan_count': 'x'}")), 0LL);
        QCOMPARE(stored_scan_count(js("{'version': 1}")), 0LL);
    }
};

QTEST_GUILESS_MAIN(TestEventDocument)
#include "tst_event_document.moc"
