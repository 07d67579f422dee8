// Storing trial results into the event database: reading stored elements as integers, rows into
// short or odd arrays, the completed flag and the trial setup.
#include "model/trial_store.h"

#include <QtTest>
#include <climits>

// Qt Test runs a slot ending in _data before the slot it is named after and then calls that slot
// once per row. A column's name and type must match its QFETCH or QTEST, or the test aborts at run
// time instead of failing to compile.
class TrialStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Values are given as JSON text so that the parser picks the stored type, as it would for a
    // real file. Anything that is neither a number nor the text of an integer is expected as 0,
    // the boolean true included.
    void stored_elements_as_integers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("value");
        QTest::newRow("integer") << "7" << 7;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("fraction cut toward zero") << "2.9" << 2;
        QTest::newRow("negative fraction cut toward zero") << "-2.9" << -2;
        // The inner quotes belong to the JSON, so this parses to a text with blanks and a sign,
        // not to a number.
        QTest::newRow("text with blanks and sign") << "\" +12 \"" << 12;
        QTest::newRow("text that is no integer") << "\"12a\"" << 0;
        QTest::newRow("boolean") << "true" << 0;
        // Too large a number stops at the end of the range. A plain narrowing cast would keep only
        // the low 32 bits and give 1215752191, which looks like a real score.
        QTest::newRow("beyond int") << "99999999999" << INT_MAX;
    }
    void stored_elements_as_integers() {
        QFETCH(QString, json);
        QFETCH(int, value);
        QCOMPARE(trial_int(Json::parse(json.toStdString())), value);
    }

    // The same reading rules with a 64-bit range: values that trial_int would cut to the int
    // limits have to come through whole here.
    void stored_points_in_64_bits_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("value");
        QTest::newRow("beyond int") << "-99999999999" << qint64(-99999999999);
        QTest::newRow("text beyond int") << "\" 3000000000 \"" << qint64(3000000000);
        // This is 2^64 - 1, which the JSON parser holds as an unsigned number. Cast to signed it
        // would become -1, so the upper limit is expected instead.
        QTest::newRow("beyond 64 bits") << "18446744073709551615" << LLONG_MAX;
        // This parses as a double. Converting a double beyond the target's range is undefined in
        // C++, so the range has to be checked before the cast.
        QTest::newRow("fraction beyond 64 bits") << "-1e30" << LLONG_MIN;
        QTest::newRow("fraction cut toward zero") << "-2.9" << qint64(-2);
    }
    void stored_points_in_64_bits() {
        QFETCH(QString, json);
        QFETCH(qint64, value);
        QCOMPARE(trial_int64(Json::parse(json.toStdString())), value);
    }

    // The total is compared as text because a sum of 64-bit points can need more than 64 bits.
    void points_total_data() {
        QTest::addColumn<QVector<qint64>>("points");
        QTest::addColumn<QString>("total");
        QTest::newRow("none") << QVector<qint64>{} << "0";
        QTest::newRow("two int minimums") << QVector<qint64>{INT_MIN, INT_MIN} << "-4294967296";
        QTest::newRow("up to the 64-bit maximum")
            << QVector<qint64>{LLONG_MAX - 5, 5} << "9223372036854775807";
        // One more than a qint64 holds: adding the points in that type would overflow.
        QTest::newRow("past the 64-bit maximum") << QVector<qint64>{LLONG_MAX, 1} << "9223372036854775808";
        QTest::newRow("past the 64-bit minimum")
            << QVector<qint64>{LLONG_MIN, LLONG_MIN} << "-18446744073709551616";
    }
    void points_total() {
        QFETCH(QVector<qint64>, points);
        QTEST(trial_points_total_text(points), "total");
    }

    // A row is worth its pass points less the penalties, with no floor at zero: 60 - 2 * 1 - 1 * 3
    // = 55, and without a pass 0 - 4 * 1 - 2 * 3 = -10.
    void row_points_data() {
        QTest::addColumn<int>("pass_points");
        QTest::addColumn<int>("knock_downs");
        QTest::addColumn<int>("reverses");
        QTest::addColumn<int>("points");
        // With the default penalties: 1 per knock-down, 3 per reverse.
        QTest::newRow("clean pass") << 100 << 0 << 0 << 100;
        QTest::newRow("pass less both penalties") << 60 << 2 << 1 << 55;
        QTest::newRow("no pass: penalties go negative") << 0 << 4 << 2 << -10;
        QTest::newRow("counters at their maximum") << 20 << 20 << 20 << -60;
    }
    void row_points() {
        QFETCH(int, pass_points);
        QFETCH(int, knock_downs);
        QFETCH(int, reverses);
        QTEST(obstacle_row_points(pass_points, knock_downs, reverses, default_trial_penalties()), "points");
    }

    // Rows count from 0, so row 3 fills the fourth place of both arrays. Comparing the whole dump
    // also pins the member order: states before points is not alphabetical, so insertion order has
    // to survive.
    void row_into_a_new_team() {
        Json db = Json::parse(R"({"teams": {}})");
        QVERIFY(store_trial_row(db, QStringLiteral("12"), 3, 2, 57));
        QCOMPARE(db.dump(), std::string(R"({"teams":{"12":{"trial":{"states":[0,0,0,2,0,0,0,0,0],)"
                                        R"("points":[0,0,0,57,0,0,0,0,0]}}}})"));
    }

    void row_into_odd_arrays() {
        // A short array is padded up to the row; something that is no array becomes nine zeros.
        Json db = Json::parse(R"({"teams": {"4": {"trial": {"states": [1], "points": "x"}}}})");
        // Row 2 needs three elements, so [1] grows to [1,0,0] and no further. Only the array built
        // from scratch, points, gets all nine.
        QVERIFY(store_trial_row(db, QStringLiteral("4"), 2, 0, 0));
        QCOMPARE(db["teams"]["4"]["trial"]["states"].dump(), std::string("[1,0,0]"));
        QCOMPARE(db["teams"]["4"]["trial"]["points"].size(), size_t(9));
        // Nine rows are numbered 0 to 8, so row 9 is refused.
        QVERIFY(!store_trial_row(db, QStringLiteral("4"), 9, 1, 1));
    }

    // The row is refused, yet the trial is still given its arrays: points[0] reads as 0. Had they
    // been left out, get<int>() would throw on a null.
    void completed_team_takes_no_rows() {
        Json db = Json::parse(R"({"teams": {"4": {"trial": {"completed": true}}}})");
        QVERIFY(!store_trial_row(db, QStringLiteral("4"), 0, 1, 100));
        QCOMPARE(db["teams"]["4"]["trial"]["points"][0].get<int>(), 0);
    }

    // Existing members stay in front and untouched; the missing trial gets both arrays of zeros
    // before the completed flag.
    void mark_completed_prepares_the_entry() {
        Json db = Json::parse(R"({"teams": {"1": {"meta": {}}}})");
        mark_trial_completed(db, QStringLiteral("1"));
        QCOMPARE(db["teams"]["1"].dump(), std::string(R"({"meta":{},"trial":{"states":[0,0,0,0,0,0,0,0,0],)"
                                                      R"("points":[0,0,0,0,0,0,0,0,0],"completed":true}})"));
    }

    // The last argument decides: with true the old scores member is taken over and removed, so the
    // 5 shows up as a positive value; with false the trial is prepared without it and scores stays
    // where it was.
    void legacy_scores_move_only_on_entering() {
        const Json legacy = Json::parse(R"({"teams": {"2": {"trial": {"scores": [5]}}}})");
        Json entering = legacy;
        QVERIFY(trial_has_positive(prepared_team_trial(entering, QStringLiteral("2"), true)));
        QVERIFY(!entering["teams"]["2"]["trial"].contains("scores"));
        // A fresh copy, because the first call has already changed its own.
        Json row = legacy;
        QVERIFY(!trial_has_positive(prepared_team_trial(row, QStringLiteral("2"), false)));
        QVERIFY(row["teams"]["2"]["trial"].contains("scores"));
    }

    // An existing trial_setup is replaced where it stands, between version and teams, which the
    // dump would show if it moved.
    void trial_setup_keeps_its_place() {
        Json db = Json::parse(R"({"version": 1, "trial_setup": {"attempt_points": [1, 2, 3]}, "teams": {}})");
        store_trial_setup(db, {100, 70, 20}, {QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(db.dump(), std::string(R"({"version":1,"trial_setup":{"attempt_points":[100,70,20],)"
                                        R"("obstacle_names":["A","B"]},"teams":{}})"));
        // With no trial_setup to replace, the member is added at the end, and an empty list of
        // names is still written as an array.
        Json none = Json::parse(R"({"teams": {}})");
        store_trial_setup(none, {1, 2, 3}, {});
        QCOMPARE(none.dump(), std::string(R"({"teams":{},"trial_setup":{"attempt_points":[1,2,3],)"
                                          R"("obstacle_names":[]}})"));
    }
};

QTEST_APPLESS_MAIN(TrialStoreTest)
#include "tst_trial_store.moc"
