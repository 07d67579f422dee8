/*
 * Checks how an event's JSON becomes ranking columns: one weighted total and five criteria, each a
 * list of teams with values in ranked order. Most tests build a small database from JSON text, run
 * it through build_ranking_columns() or one of the single rankers, and compare the result as
 * "team=value" text, which covers values and order at once. Trial points are earned and rank from
 * high to low; they are subtracted in the total, which like the other columns ranks from low to
 * high. Further tests hold the single rankers, the working of one crew and the full set of columns
 * to the same figures, and check that bad input ends in a RankingError naming the team and key.
 */
#include "model/model_error.h"
#include "model/ranking.h"
#include "model/value_text.h"
#include "support/test_support.h"

#include <QTest>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The text goes to the parser as UTF-8, so characters outside ASCII in a test row arrive intact.
Json parse(const QString &text) {
    return Json::parse(text.toStdString());
}

Json worked_example() {
    return Json::parse(read_file_bytes(fixture_path(u"worked_example.vqr.json"_s)).toStdString());
}

// "3=-71.25 7=42.25 12=80": every pair, values to full precision.
QString pairs(const RankingColumn &col) {
    // 17 significant digits tell any two different doubles apart, so equal texts mean equal
    // values, whereas QCOMPARE on two doubles allows a tiny relative difference. The price is
    // texts such as 42.240000000000002 for 42.24.
    QStringList out;
    for (const RankingRow &row : col.rows)
        out << row.team + u'=' + QString::number(row.value, 'g', 17);
    return out.join(u' ');
}

// An event with all five criteria as given (JSON members of "criteria") and the given teams.
Json make_db(const QString &criteria, const QString &teams) {
    // Both texts are inserted without their outer braces, so an empty one gives an empty object.
    // The two-argument arg() fills both places in one pass and leaves any % inside the texts
    // alone.
    return parse(u"{\"criteria\": {%1}, \"teams\": {%2}}"_s.arg(criteria, teams));
}

// Weights of 1.0 make the total a plain sum minus Trial, and an avg_kmh of 0.0 leaves each team's
// own AVG in force. Regularity has no weight here because it counts with 1.0 without one.
const QString ALL_ON = u"\"accuracy\": {\"enabled\": true, \"weight\": 1.0},"
                       u"\"cap\": {\"enabled\": true, \"weight\": 1.0},"
                       u"\"speed\": {\"enabled\": true, \"weight\": 1.0},"
                       u"\"regularity\": {\"enabled\": true, \"avg_kmh\": 0.0},"
                       u"\"trial\": {\"enabled\": true, \"weight\": 1.0, \"n\": 9}"_s;

// A missing title gives a text that pairs() does not produce for these teams, so the comparison
// fails with a readable reason.
QString column_by(const std::vector<RankingColumn> &cols, const QString &title) {
    for (const RankingColumn &c : cols)
        if (c.title == title)
            return pairs(c);
    return u"<missing>"_s;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, so the two names
// must change together.
class TestRanking : public QObject {
    Q_OBJECT

private slots:
    void worked_example_columns_data();
    void worked_example_columns();
    void board_and_export_agree();
    void crew_working_agrees_with_columns_data();
    void crew_working_agrees_with_columns();
    void regularity_data();
    void regularity();
    void hhmmss_data();
    void hhmmss();
    void values_data();
    void values();
    void ties_keep_teams_order();
    void whole_values_exact_data();
    void whole_values_exact();
    void failures_data();
    void failures();
    void no_database();
};

void TestRanking::worked_example_columns_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    // With all weights at 1.0 team 3 would total 130 + 10 + 3 + 15 - 300 = -142; the expected
    // -71.25 therefore also checks the criteria stored in the fixture.
    QTest::newRow("RANKING") << 0 << u"RANKING"_s << u"3=-71.25 7=42.25 12=80"_s;
    // Teams 7 and 3 tie at 130 and keep their order from the file, not the order of their numbers.
    QTest::newRow("Accuracy") << 1 << u"Accuracy"_s << u"12=120 7=130 3=130"_s;
    QTest::newRow("CAP") << 2 << u"CAP"_s << u"3=10 7=20 12=20"_s;
    QTest::newRow("Speed") << 3 << u"Speed"_s << u"12=0 3=3 7=5"_s;
    QTest::newRow("Regularity") << 4 << u"Regularity"_s << u"3=15 7=31 12=40"_s;
    // The one column that ranks from high to low.
    QTest::newRow("Trial") << 5 << u"Trial"_s << u"3=300 7=180 12=120"_s;
}

void TestRanking::worked_example_columns() {
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const std::vector<RankingColumn> cols = build_ranking_columns(worked_example());
    QCOMPARE(int(cols.size()), 6);
    // The index is checked against the title first, because callers may rely on the fixed order of
    // the columns.
    QCOMPARE(cols[std::size_t(index)].title, title);
    QCOMPARE(pairs(cols[std::size_t(index)]), expected);
}

void TestRanking::board_and_export_agree() {
    const Json db = worked_example();
    const std::vector<RankingColumn> all = build_ranking_columns(db);
    const std::vector<RankingColumn> basic = rank_basic(db);
    QCOMPARE(int(basic.size()), 3);
    QCOMPARE(basic[0].title, u"Accuracy"_s);
    QCOMPARE(basic[1].title, u"CAP"_s);
    QCOMPARE(basic[2].title, u"Speed"_s);
    QCOMPARE(rank_total(db).title, u"RANKING"_s);
    QCOMPARE(rank_regularity(db).title, u"Regularity"_s);
    QCOMPARE(rank_trial(db).title, u"Trial"_s);
    QCOMPARE(pairs(rank_total(db)), pairs(all[0]));
    // The basic columns start one place later in the full set, where index 0 holds the total.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pairs(basic[std::size_t(i)]), pairs(all[std::size_t(i) + 1]));
    QCOMPARE(pairs(rank_regularity(db)), pairs(all[4]));
    QCOMPARE(pairs(rank_trial(db)), pairs(all[5]));
}

void TestRanking::crew_working_agrees_with_columns_data() {
    // The database itself is the column value, so crew_working() and the columns read the same
    // JSON.
    QTest::addColumn<Json>("db");
    QTest::newRow("worked example") << worked_example();
    QTest::newRow("sample event of 40 crews") << Json::parse(
        read_file_bytes(QStringLiteral(VZ_EXAMPLES_DIR "/raduno-delle-colline-2026.vqr.json")).toStdString());
    // Weights whose products round (0.35 * 7), an event average, an override as text, a team
    // without META, points past the obstacles in use.
    QTest::newRow("rounding weights and odd teams") << make_db(
        u"\"accuracy\": {\"enabled\": true, \"weight\": 0.35}, \"cap\": {\"enabled\": true, \"weight\": 1.1},"
        u"\"speed\": {\"enabled\": false, \"weight\": 1.5},"
        u"\"regularity\": {\"enabled\": true, \"avg_kmh\": 27.5},"
        u"\"trial\": {\"enabled\": true, \"weight\": 0.75, \"n\": 2}"_s,
        u"\"1\": {\"meta\": {\"punti_T\": 7, \"P_CAP\": 3, \"PSpeed\": 9, \"ora_P\": \"100000\","
        u" \"ora_A\": \"102630\", \"km_VQ\": 125}, \"trial\": {\"points\": [60, 20, 100]}},"
        u"\"2\": {\"meta\": {\"punti_T\": \" 5 \", \"P_skip\": 2, \"PReg\": \" 15 \"}},"
        u"\"3\": {\"trial\": {\"points\": [100, -5, 0]}}"_s);
}

// The working a score sheet shows gives every team exactly its values and total in the columns.
void TestRanking::crew_working_agrees_with_columns() {
    QFETCH(Json, db);
    const std::vector<RankingColumn> columns = build_ranking_columns(db);
    // Without a team the loop below would check nothing and still pass.
    QVERIFY(!columns.front().rows.empty());
    const auto value_in = [&columns](const QString &title, const QString &team) {
        for (const RankingColumn &c : columns) {
            for (const RankingRow &row : c.rows) {
                if (c.title == title && row.team == team)
                    return row.value;
            }
        }
        // A column or team that is not found gives NaN, which no finite value of the working
        // equals.
        return std::numeric_limits<double>::quiet_NaN();
    };
    for (const RankingRow &row : columns.front().rows) {
        const std::optional<CrewWorking> c = crew_working(db, row.team);
        // Ends the test before the empty optional would be dereferenced.
        QVERIFY(c);
        QCOMPARE(c->total, row.value);
        QCOMPARE(c->accuracy, value_in(u"Accuracy"_s, row.team));
        // Accuracy is the unweighted sum of its three parts; the weight enters only in the total.
        QCOMPARE(double(c->punti_t + c->p_skip + c->p_extra), c->accuracy);
        QCOMPARE(c->cap, value_in(u"CAP"_s, row.team));
        QCOMPARE(c->speed, value_in(u"Speed"_s, row.team));
        QCOMPARE(c->regularity.penalty, value_in(u"Regularity"_s, row.team));
        QCOMPARE(c->trial, value_in(u"Trial"_s, row.team));
        // Adds the listed points again, up to the end of the list or the first trial_n entries,
        // whichever comes first, so the points shown must explain the Trial value.
        qint64 counted = 0;
        for (std::size_t i = 0; i < c->trial_points.size() && qint64(i) < c->trial_n; ++i)
            counted += c->trial_points[i];
        QCOMPARE(double(counted), c->trial);
    }
    // An unknown team has no working at all, not one filled with zeros.
    QCOMPARE(crew_working(db, u"no such team"_s), std::nullopt);
}

void TestRanking::regularity_data() {
    QTest::addColumn<QString>("meta");
    QTest::addColumn<double>("avg_kmh");
    QTest::addColumn<double>("penalty");

    // The times are put in quotes, but km and avg go in bare, so a row can pass a number, true,
    // null or text with quotes of its own.
    auto times = [](const char *p, const char *a, const char *km, const char *avg) {
        return u"{\"ora_P\": \"%1\", \"ora_A\": \"%2\", \"km_VQ\": %3, \"AVG\": %4}"_s.arg(
            QLatin1String(p), QLatin1String(a), QLatin1String(km), QLatin1String(avg));
    };
    // The table of other inputs, row by row.
    QTest::newRow("59 s late") << times("100000", "102559", "125", "300") << 0.0 << 0.0;
    // 125 at an average of 300 takes 125 / 300 * 3600 = 1500 s, so 10:25:00 is expected. Up to 59
    // s late is free, and from there each second costs 1: 60 - 59 = 1.
    QTest::newRow("60 s late") << times("100000", "102600", "125", "300") << 0.0 << 1.0;
    // An arrival earlier than the start counts as the next day: 900 - 85800 + 86400 = 1500 s,
    // exactly the expected time.
    QTest::newRow("midnight") << times("235000", "001500", "125", "300") << 0.0 << 0.0;
    // 50 / 320 * 3600 = 562.5 s rounds to the even 562. The crew took 501 s and is 61 s early;
    // rounding up to 563 would give 62.
    QTest::newRow("562.5 to even") << times("100000", "100821", "50", "320") << 0.0 << 61.0;
    // avg_kmh is ten times coarser than AVG, so 25.0 acts like an AVG of 250: 1800 s expected,
    // 1590 s taken, 210 s early.
    QTest::newRow("avg_kmh replaces AVG") << times("100000", "102630", "125", "300") << 25.0 << 210.0;
    // An average of 0 gives no expected time, hence no penalty and no division by zero.
    QTest::newRow("average 0") << times("100000", "102630", "125", "0") << 0.0 << 0.0;
    QTest::newRow("five digits")
        << u"{\"ora_P\": \"100000\", \"ora_A\": 93000, \"km_VQ\": 125, \"AVG\": 300}"_s << 0.0 << 0.0;
    // Further edges.
    QTest::newRow("1 s early") << times("100000", "102459", "125", "300") << 0.0 << 1.0;
    QTest::newRow("90 s late") << times("100000", "102630", "125", "300") << 0.0 << 31.0;
    // 125 / 275 * 3600 = 1636.36 s, rounded to 1636; 1590 s taken is 46 s early.
    QTest::newRow("avg_kmh 27.5") << times("100000", "102630", "125", "300") << 27.5 << 46.0;
    QTest::newRow("times as JSON integers")
        << u"{\"ora_P\": 100000, \"ora_A\": 102600, \"km_VQ\": 125, \"AVG\": 300}"_s << 0.0 << 1.0;
    QTest::newRow("numbers as text") << times("100000", "102600", "\"125\"", "\" 300 \"") << 0.0 << 1.0;
    // 25 hours are taken as 90000 s: 88500 s late, less the free 59, is 88441.
    QTest::newRow("no range check on times") << times("000000", "250000", "125", "300") << 0.0 << 88441.0;
    QTest::newRow("arrival absent") << u"{\"ora_P\": \"100000\", \"km_VQ\": 125, \"AVG\": 300}"_s << 0.0
                                    << 0.0;
    // An unusable km_VQ means no penalty, while an unusable AVG is an error, as the failure rows
    // show.
    QTest::newRow("km_VQ not a number") << times("100000", "102630", "\"far\"", "300") << 0.0 << 0.0;
    QTest::newRow("km_VQ true") << times("100000", "102630", "true", "300") << 0.0 << 0.0;
    QTest::newRow("km_VQ negative") << times("100000", "102630", "-125", "300") << 0.0 << 0.0;
    QTest::newRow("AVG absent") << u"{\"ora_P\": \"100000\", \"ora_A\": \"102630\", \"km_VQ\": 125}"_s << 0.0
                                << 0.0;
    QTest::newRow("AVG null") << times("100000", "102630", "125", "null") << 0.0 << 0.0;
    QTest::newRow("empty meta") << u"{}"_s << 0.0 << 0.0;

    // Overrides: first convertible key in order wins, used unchanged.
    QTest::newRow("override text with blanks beats both times")
        << u"{\"ora_P\": \"100000\", \"ora_A\": \"102630\", \"km_VQ\": 125, \"AVG\": 300, \"REG_PEN\": \" 15 \"}"_s
        << 0.0 << 15.0;
    // Text that is no whole number is passed over without an error; PReg converts, so pen_reg is
    // not reached.
    QTest::newRow("unconvertible P_REG passed over")
        << u"{\"P_REG\": \"lots\", \"PReg\": 7, \"pen_reg\": 99}"_s << 0.0 << 7.0;
    // Null and empty text count as absent here, unlike in punti_T and the other counted values,
    // where they are 0.
    QTest::newRow("null and empty text passed over")
        << u"{\"P_REG\": null, \"PReg\": \"\", \"PRegularity\": true, \"REG_PEN\": 4}"_s << 0.0 << 4.0;
    // pen_reg stands first in the object, yet PRegularity wins because it comes earlier in the
    // fixed order of keys.
    QTest::newRow("key order, not member order") << u"{\"pen_reg\": 9, \"PRegularity\": 3}"_s << 0.0 << 3.0;
    QTest::newRow("negative override") << u"{\"pen_reg\": -5}"_s << 0.0 << -5.0;
    QTest::newRow("real override truncated") << u"{\"P_REG\": 15.9}"_s << 0.0 << 15.0;
    // An override ends the work before AVG is read, so the text "x" causes no error. The object
    // has a single closing brace, which lets replace() append a member.
    QTest::newRow("override skips a bad AVG")
        << times("100000", "102630", "125", "\"x\"").replace(u"}"_s, u", \"PReg\": 2}"_s) << 0.0 << 2.0;
    // A real number such as 15.9 is truncated, but decimal text does not convert, so the penalty
    // comes from the times again: 90 - 59 = 31.
    QTest::newRow("no override converts: computed")
        << times("100000", "102630", "125", "300").replace(u"}"_s, u", \"P_REG\": \"1.5\"}"_s) << 0.0 << 31.0;
}

void TestRanking::regularity() {
    QFETCH(QString, meta);
    QFETCH(double, avg_kmh);
    QFETCH(double, penalty);
    QCOMPARE(regularity_penalty(parse(meta), avg_kmh), penalty);

    // The same through the column, with the average on the criteria page.
    const Json db = make_db(u"\"regularity\": {\"enabled\": true, \"avg_kmh\": %1}"_s.arg(avg_kmh),
                            u"\"1\": {\"meta\": %1}"_s.arg(meta));
    // The single team in the column must carry the same penalty, which shows that the ranker
    // passes on the average from the criteria.
    QCOMPARE(pairs(rank_regularity(db)), u"1="_s + QString::number(penalty, 'g', 17));
}

void TestRanking::hhmmss_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<qlonglong>("seconds"); // -1: no time

    // 10 * 3600 + 26 * 60 + 30 = 37590.
    QTest::newRow("text") << u"\"102630\""_s << 37590LL;
    QTest::newRow("integer") << u"102630"_s << 37590LL;
    QTest::newRow("leading zero text") << u"\"001500\""_s << 900LL;
    // The doubled backslash leaves \t to the JSON parser, so the field ends in a real tab.
    QTest::newRow("blanks around") << u"\" 100000\\t\""_s << 36000LL;
    QTest::newRow("no range check") << u"\"250000\""_s << 90000LL;
    // Hours, minutes and seconds are each taken as they stand: 99 * 3600 + 99 * 60 + 99 = 362439.
    QTest::newRow("99 everywhere") << u"\"999999\""_s << 362439LL;
    QTest::newRow("five digits") << u"\"93000\""_s << -1LL;
    // JSON integers have no leading zeros, so a time before 10:00:00 can be given only as text.
    QTest::newRow("integer of five digits") << u"93000"_s << -1LL;
    QTest::newRow("seven digits") << u"\"1000000\""_s << -1LL;
    QTest::newRow("blank inside") << u"\"10 000\""_s << -1LL;
    QTest::newRow("letter") << u"\"10000a\""_s << -1LL;
    // Six characters are not enough; each must be a digit.
    QTest::newRow("signed") << u"\"+10000\""_s << -1LL;
    QTest::newRow("negative integer") << u"-10000"_s << -1LL;
    // A real is refused even when it is whole.
    QTest::newRow("real") << u"102630.0"_s << -1LL;
    QTest::newRow("bool") << u"true"_s << -1LL;
    QTest::newRow("null") << u"null"_s << -1LL;
    QTest::newRow("empty") << u"\"\""_s << -1LL;
    // QChar::isDigit() accepts these characters, but a time takes only the digits 0 to 9 of ASCII.
    QTest::newRow("fullwidth digits") << u"\"\uFF11\uFF10\uFF10\uFF10\uFF10\uFF10\""_s << -1LL;
}

void TestRanking::hhmmss() {
    QFETCH(QString, field);
    QFETCH(qlonglong, seconds);
    const std::optional<qint64> got = hhmmss_to_sec(parse(field));
    // Checks both directions: -1 must give no value, and any other number, 0 included, must give
    // one.
    QCOMPARE(got.has_value(), seconds >= 0);
    if (got)
        QCOMPARE(qlonglong(*got), seconds);
}

// One team per row: its entry, the criteria, and the expected value of one column.
void TestRanking::values_data() {
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("value");

    const QString no_meta =
        u"{\"trial\": {\"states\": [1,1,0,0,0,0,0,0,0], \"points\": [100,60,0,0,0,0,0,0,0]}}"_s;
    QTest::newRow("trial only: accuracy 0") << ALL_ON << no_meta << u"Accuracy"_s << 0.0;
    QTest::newRow("trial only: regularity 0") << ALL_ON << no_meta << u"Regularity"_s << 0.0;
    // 100 + 60 = 160 trial points at weight 0.75 take 120 off the total. The pattern includes "n",
    // so only the weight of trial is replaced.
    QTest::newRow("trial only: total -w*Trial")
        << QString(ALL_ON).replace(u"\"weight\": 1.0, \"n\""_s, u"\"weight\": 0.75, \"n\""_s) << no_meta
        << u"RANKING"_s << -120.0;

    // Gives Accuracy 12 + 3 + 1 = 16, CAP 5, Speed 2 and Regularity 7, the figures behind the rows
    // that use it.
    const QString meta = u"{\"meta\": {\"punti_T\": 12, \"P_skip\": 3, \"P_extra\": 1, \"P_CAP\": 5, "
                         u"\"PSpeed\": 2, \"P_REG\": 7}}"_s;
    QTest::newRow("disabled criterion keeps its column")
        << u"\"cap\": {\"enabled\": false, \"weight\": 1.0}"_s << meta << u"CAP"_s << 5.0;
    // Only Speed counts, 2 * 1.5 = 3; criteria that are not listed add nothing either.
    QTest::newRow("disabled criteria add nothing")
        << u"\"cap\": {\"enabled\": false, \"weight\": 1.0}, \"speed\": {\"enabled\": true, \"weight\": 1.5}"_s
        << meta << u"RANKING"_s << 3.0;
    QTest::newRow("enabled must be true, not truthy")
        << u"\"accuracy\": {\"enabled\": 1}, \"cap\": {\"enabled\": \"yes\"}"_s << meta << u"RANKING"_s
        << 0.0;
    QTest::newRow("missing weight is 1.0")
        << u"\"accuracy\": {\"enabled\": true}"_s << meta << u"RANKING"_s << 16.0;
    // The 7 comes from the P_REG override, so the average of 12.5 plays no part.
    QTest::newRow("regularity weight 1.0 without a weight key")
        << u"\"regularity\": {\"enabled\": true, \"avg_kmh\": 12.5}"_s << meta << u"RANKING"_s << 7.0;
    QTest::newRow("weight as text") << u"\"accuracy\": {\"enabled\": true, \"weight\": \" 0.5 \"}"_s << meta
                                    << u"RANKING"_s << 8.0;
    QTest::newRow("no criteria at all") << QString() << meta << u"RANKING"_s << 0.0;

    // Counted values.
    QTest::newRow("null, empty, false and 0 count 0")
        << ALL_ON << u"{\"meta\": {\"punti_T\": null, \"P_skip\": \"\", \"P_extra\": false, \"P_CAP\": 0}}"_s
        << u"Accuracy"_s << 0.0;
    // Each part is truncated before the sum: 12 - 2 + 0 = 10. Adding first would give 9.5 and then
    // 9.
    QTest::newRow("real truncated toward zero")
        << ALL_ON << u"{\"meta\": {\"punti_T\": 12.9, \"P_skip\": -2.9, \"P_extra\": -0.5}}"_s
        << u"Accuracy"_s << 10.0;
    QTest::newRow("text with sign and blanks")
        << ALL_ON << u"{\"meta\": {\"punti_T\": \" -3 \", \"P_skip\": \"+0012\"}}"_s << u"Accuracy"_s << 9.0;
    // Twice 2^63 - 1, plus 2, is 2^64; a sum kept in 64 bits would wrap around to 0.
    QTest::newRow("sum beyond 64 bits stays whole")
        << ALL_ON
        << u"{\"meta\": {\"punti_T\": 9223372036854775807, \"P_skip\": 9223372036854775807, \"P_extra\": 2}}"_s
        << u"Accuracy"_s << 18446744073709551616.0;

    // Trial points and n.
    const QString points = u"{\"trial\": {\"points\": [100, 60, 20, 5, 5, 5, 5, 5, 5]}}"_s;
    QTest::newRow("n 3 of nine") << u"\"trial\": {\"enabled\": true, \"n\": 3}"_s << points << u"Trial"_s
                                 << 180.0;
    QTest::newRow("n absent is 9") << u"\"trial\": {\"enabled\": true}"_s << points << u"Trial"_s << 210.0;
    // n becomes 2, so 100 + 60 = 160.
    QTest::newRow("n real truncated") << u"\"trial\": {\"n\": 2.9}"_s << points << u"Trial"_s << 160.0;
    QTest::newRow("n as text") << u"\"trial\": {\"n\": \" 1 \"}"_s << points << u"Trial"_s << 100.0;
    QTest::newRow("n 0") << u"\"trial\": {\"n\": 0}"_s << points << u"Trial"_s << 0.0;
    // A negative n counts no entry, just like 0.
    QTest::newRow("n negative") << u"\"trial\": {\"n\": -2}"_s << points << u"Trial"_s << 0.0;
    QTest::newRow("short list summed whole")
        << u"\"trial\": {\"n\": 9}"_s << u"{\"trial\": {\"points\": [10, -30]}}"_s << u"Trial"_s << -20.0;
    // Text, real, null and false all convert, so the entries past n raise no error, and only the
    // first is added.
    QTest::newRow("entries past n converted, not added")
        << u"\"trial\": {\"n\": 1}"_s << u"{\"trial\": {\"points\": [10, \"7\", 2.5, null, false]}}"_s
        << u"Trial"_s << 10.0;
    QTest::newRow("no trial record") << ALL_ON << u"{\"meta\": {}}"_s << u"Trial"_s << 0.0;
    // A null entry counts as a team without data, while any other value that is no object is an
    // error.
    QTest::newRow("null entry") << ALL_ON << u"null"_s << u"Trial"_s << 0.0;

    // Rounding of the total to two decimals.
    auto acc = [](const char *weight, int punti) {
        return std::make_pair(
            u"\"accuracy\": {\"enabled\": true, \"weight\": %1}"_s.arg(QLatin1String(weight)),
            u"{\"meta\": {\"punti_T\": %1}}"_s.arg(punti));
    };
    const auto r1 = acc("1.1", 3);
    // The product is slightly above 3.3 in binary, and rounding to two decimals removes the
    // excess.
    QTest::newRow("1.1 * 3") << r1.first << r1.second << u"RANKING"_s << 3.3;
    const auto r2 = acc("0.35", 7);
    QTest::newRow("0.35 * 7") << r2.first << r2.second << u"RANKING"_s << 2.45;
    const auto r3 = acc("2.675", 1);
    // The double nearest to 2.675 is slightly smaller, so 2.67 is right. Multiplying by 100 before
    // rounding would give exactly 267.5 and lose that difference.
    QTest::newRow("2.675 lies below") << r3.first << r3.second << u"RANKING"_s << 2.67;
    const auto r4 = acc("0.125", 1);
    // 0.125 is exact in binary, a true tie, and goes to the even digit.
    QTest::newRow("0.125 tie to even") << r4.first << r4.second << u"RANKING"_s << 0.12;
    const auto r5 = acc("-0.001", 1);
    // -0.001 rounds to zero and must not keep its minus sign.
    QTest::newRow("tiny negative gives zero") << r5.first << r5.second << u"RANKING"_s << 0.0;
}

void TestRanking::values() {
    QFETCH(QString, criteria);
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(double, value);
    const Json db = make_db(criteria, u"\"1\": %1"_s.arg(entry));
    const std::vector<RankingColumn> cols = build_ranking_columns(db);
    QCOMPARE(int(cols.size()), 6);
    QCOMPARE(column_by(cols, title), u"1="_s + QString::number(value, 'g', 17));
    // -0.0 and 0.0 compare equal, so the sign bit has to be looked at separately.
    if (title == u"RANKING"_s && value == 0.0)
        QVERIFY(!std::signbit(cols[0].rows[0].value)); // a zero total is shown without a sign
}

// Whole sums and their order, exact where a double has no room: two teams, each text as shown.
void TestRanking::whole_values_exact_data() {
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("teams");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    const QString trial = u"\"trial\": {\"enabled\": true, \"n\": 9}"_s;
    // 2^53 + 1 is the first whole number a double cannot hold; it would be shown as
    // 9007199254740992.
    QTest::newRow("2^53 + 1 alone") << ALL_ON
                                    << u"\"1\": {\"meta\": {\"punti_T\": 9007199254740993}}, \"2\": {}"_s
                                    << u"Accuracy"_s << u"2=0 1=9007199254740993"_s;
    // 9223372036854775807 + 20 fits neither a signed 64-bit integer nor, exactly, a double.
    QTest::newRow("past the 64-bit maximum")
        << ALL_ON << u"\"1\": {\"meta\": {\"punti_T\": 9223372036854775807, \"P_skip\": 20}}, \"2\": {}"_s
        << u"Accuracy"_s << u"2=0 1=9223372036854775827"_s;
    QTest::newRow("past the 64-bit minimum")
        << ALL_ON << u"\"1\": {\"meta\": {\"punti_T\": -9223372036854775807, \"P_extra\": -20}}, \"2\": {}"_s
        << u"Accuracy"_s << u"1=-9223372036854775827 2=0"_s;
    // As doubles the two values would be equal and team 1 would stay first; sorting on the whole
    // values puts team 2 ahead.
    QTest::newRow("one apart above 2^53 sort apart")
        << ALL_ON
        << u"\"1\": {\"meta\": {\"P_CAP\": 9007199254740993}}, \"2\": {\"meta\": {\"P_CAP\": 9007199254740992}}"_s
        << u"CAP"_s << u"2=9007199254740992 1=9007199254740993"_s;
    QTest::newRow("Speed above 2^53")
        << ALL_ON << u"\"1\": {\"meta\": {\"PSpeed\": \"9007199254740995\"}}, \"2\": {}"_s << u"Speed"_s
        << u"2=0 1=9007199254740995"_s;
    // 9007199254740992 + 1 must keep its last digit in the sum.
    QTest::newRow("trial points, descending")
        << trial
        << u"\"1\": {\"trial\": {\"points\": [9007199254740992, 1]}}, \"2\": {\"trial\": {\"points\": [9007199254740992]}}"_s
        << u"Trial"_s << u"1=9007199254740993 2=9007199254740992"_s;
}

void TestRanking::whole_values_exact() {
    QFETCH(QString, criteria);
    QFETCH(QString, teams);
    QFETCH(QString, title);
    QFETCH(QString, expected);
    const std::vector<RankingColumn> cols = build_ranking_columns(make_db(criteria, teams));
    for (const RankingColumn &col : cols) {
        if (col.title != title)
            continue;
        QStringList shown;
        // ranking_value_text() gets the whole row, since its double alone could not give back
        // these digits.
        for (const RankingRow &row : col.rows)
            shown << row.team + u'=' + ranking_value_text(col.title, row);
        QCOMPARE(shown.join(u' '), expected);
        return;
    }
    // Reached only if no column has the title, because a match returns above; a misspelt title
    // thus cannot pass unnoticed.
    QFAIL("no such column");
}

void TestRanking::ties_keep_teams_order() {
    // Equal values in every column, and in Trial two groups of equal values.
    const Json db = make_db(ALL_ON, u"\"5\": {\"meta\": {\"punti_T\": 1, \"P_REG\": 2},"
                                    u"        \"trial\": {\"points\": [10]}},"
                                    u"\"2\": {\"meta\": {\"punti_T\": 1, \"P_REG\": 2},"
                                    u"        \"trial\": {\"points\": [20]}},"
                                    u"\"9\": {\"meta\": {\"punti_T\": 1, \"P_REG\": 2},"
                                    u"        \"trial\": {\"points\": [10]}},"
                                    u"\"1\": {\"meta\": {\"punti_T\": 1, \"P_REG\": 2},"
                                    u"        \"trial\": {\"points\": [20]}}"_s);
    // The teams stand as 5, 2, 9, 1, neither rising nor falling, so a sort that is not stable or
    // that falls back on the team name shows up.
    const std::vector<RankingColumn> cols = build_ranking_columns(db);
    QCOMPARE(column_by(cols, u"Accuracy"_s), u"5=1 2=1 9=1 1=1"_s);
    QCOMPARE(column_by(cols, u"CAP"_s), u"5=0 2=0 9=0 1=0"_s);
    QCOMPARE(column_by(cols, u"Regularity"_s), u"5=2 2=2 9=2 1=2"_s);
    QCOMPARE(column_by(cols, u"Trial"_s), u"2=20 1=20 5=10 9=10"_s);
    // Accuracy 1 + Regularity 2 - Trial gives 3 - 20 = -17 and 3 - 10 = -7; each pair of equal
    // totals keeps its order.
    QCOMPARE(column_by(cols, u"RANKING"_s), u"2=-17 1=-17 5=-7 9=-7"_s);

    // 42.254 and 42.25 tie after rounding: the first in `teams` stays first although it is larger.
    const Json close =
        make_db(u"\"accuracy\": {\"enabled\": true, \"weight\": 0.001},"
                u"\"cap\": {\"enabled\": true, \"weight\": 0.01}"_s,
                u"\"8\": {\"meta\": {\"punti_T\": 42254}}, \"4\": {\"meta\": {\"P_CAP\": 4225}},"
                u"\"6\": {\"meta\": {\"P_CAP\": 4224}}"_s);
    // Sorting on the totals before rounding would put team 4 ahead of team 8.
    QCOMPARE(pairs(rank_total(close)), u"6=42.240000000000002 8=42.25 4=42.25"_s);
}

void TestRanking::failures_data() {
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("failing"); // which of trial, basic, regularity, total fail
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("key");

    // An error stays with the rankers that read the field: Trial and Regularity still work for
    // this team.
    QTest::newRow("P_CAP text") << ALL_ON << u"{\"meta\": {\"P_CAP\": \"12a4\"}}"_s << u"basic total"_s
                                << u"7"_s << u"meta/P_CAP"_s;
    // true is refused although false counts as 0.
    QTest::newRow("punti_T true") << ALL_ON << u"{\"meta\": {\"punti_T\": true}}"_s << u"basic total"_s
                                  << u"7"_s << u"meta/punti_T"_s;
    // Blanks alone are refused although empty text counts as 0.
    QTest::newRow("P_extra blanks only") << ALL_ON << u"{\"meta\": {\"P_extra\": \"  \"}}"_s
                                         << u"basic total"_s << u"7"_s << u"meta/P_extra"_s;
    // 1e19 is above the 64-bit maximum of about 9.22e18; a single value must fit, while a sum may
    // go past it.
    QTest::newRow("PSpeed beyond 64 bits")
        << ALL_ON << u"{\"meta\": {\"PSpeed\": 1e19}}"_s << u"basic total"_s << u"7"_s << u"meta/PSpeed"_s;
    QTest::newRow("P_skip decimal text")
        << ALL_ON << u"{\"meta\": {\"P_skip\": \"1.5\"}}"_s << u"basic total"_s << u"7"_s << u"meta/P_skip"_s;
    // Entries past n are converted too, so the sixth one, index 5 in the key, fails although only
    // three count.
    QTest::newRow("points entry past n") << u"\"trial\": {\"enabled\": true, \"n\": 3}"_s
                                         << u"{\"trial\": {\"points\": [1, 2, 3, 4, 5, \"x\", 7, 8, 9]}}"_s
                                         << u"trial total"_s << u"7"_s << u"trial/points/5"_s;
    QTest::newRow("points entry an array") << ALL_ON << u"{\"trial\": {\"points\": [[1]]}}"_s
                                           << u"trial total"_s << u"7"_s << u"trial/points/0"_s;
    QTest::newRow("points not a list")
        << ALL_ON << u"{\"trial\": {\"points\": 5}}"_s << u"trial total"_s << u"7"_s << u"trial/points"_s;
    // AVG is read even though the arrival is missing, so the bad text is reported instead of
    // giving a penalty of 0.
    QTest::newRow("AVG text") << ALL_ON << u"{\"meta\": {\"ora_P\": \"100000\", \"AVG\": \"fast\"}}"_s
                              << u"regularity total"_s << u"7"_s << u"meta/AVG"_s;
    QTest::newRow("AVG bool") << ALL_ON << u"{\"meta\": {\"AVG\": false}}"_s << u"regularity total"_s
                              << u"7"_s << u"meta/AVG"_s;
    // An average in the criteria replaces AVG, which is then not read and cannot fail.
    QTest::newRow("AVG unused with avg_kmh")
        << u"\"regularity\": {\"enabled\": true, \"avg_kmh\": 25.0}"_s << u"{\"meta\": {\"AVG\": \"fast\"}}"_s
        << QString() << QString() << QString();
    QTest::newRow("meta not an object")
        << ALL_ON << u"{\"meta\": [1, 2]}"_s << u"basic regularity total"_s << u"7"_s << u"meta"_s;
    QTest::newRow("trial not an object")
        << ALL_ON << u"{\"trial\": \"done\"}"_s << u"trial total"_s << u"7"_s << u"trial"_s;
    // The entry itself is at fault, so the error names the team and leaves the key empty.
    QTest::newRow("entry not an object")
        << ALL_ON << u"17"_s << u"trial basic regularity total"_s << u"7"_s << QString();
    // Errors in the criteria belong to no team. A weight is read only for the total, so the other
    // rankers do not fail.
    QTest::newRow("weight of an enabled criterion")
        << u"\"cap\": {\"enabled\": true, \"weight\": \"heavy\"}"_s << u"{}"_s << u"total"_s << QString()
        << u"criteria/cap/weight"_s;
    QTest::newRow("weight bool") << u"\"trial\": {\"enabled\": true, \"weight\": true}"_s << u"{}"_s
                                 << u"total"_s << QString() << u"criteria/trial/weight"_s;
    QTest::newRow("weight of a disabled criterion is not read")
        << u"\"cap\": {\"enabled\": false, \"weight\": \"heavy\"}"_s << u"{}"_s << QString() << QString()
        << QString();
    // A disabled trial still has its column, which needs n; the same holds for avg_kmh in the next
    // row.
    QTest::newRow("trial n") << u"\"trial\": {\"enabled\": false, \"n\": \"nine\"}"_s << u"{}"_s
                             << u"trial total"_s << QString() << u"criteria/trial/n"_s;
    QTest::newRow("avg_kmh") << u"\"regularity\": {\"enabled\": false, \"avg_kmh\": \"x\"}"_s << u"{}"_s
                             << u"regularity total"_s << QString() << u"criteria/regularity/avg_kmh"_s;
    QTest::newRow("criterion not an object")
        << u"\"speed\": true"_s << u"{}"_s << u"total"_s << QString() << u"criteria/speed"_s;
    // 1e306 / 1e-300 overflows to infinity, which is reported under km_VQ instead of reaching the
    // column.
    QTest::newRow("expected time not finite")
        << ALL_ON
        << u"{\"meta\": {\"ora_P\": \"100000\", \"ora_A\": \"102630\", \"km_VQ\": 1e306, \"AVG\": 1e-300}}"_s
        << u"regularity total"_s << u"7"_s << u"meta/km_VQ"_s;
    // Each field is valid, but 10 * 1e308 overflows on its own, so the error names the team
    // without a key.
    QTest::newRow("total not finite")
        << u"\"accuracy\": {\"enabled\": true, \"weight\": 1e308}, \"trial\": {\"enabled\": true, \"weight\": 1e308}"_s
        << u"{\"meta\": {\"punti_T\": 10}, \"trial\": {\"points\": [10]}}"_s << u"total"_s << u"7"_s
        << QString();
}

void TestRanking::failures() {
    QFETCH(QString, criteria);
    QFETCH(QString, entry);
    QFETCH(QString, failing);
    QFETCH(QString, team);
    QFETCH(QString, key);
    // The faulty team comes second, so the error has to name the team that failed and not simply
    // the first one.
    const Json db = make_db(criteria, u"\"1\": {}, \"7\": %1"_s.arg(entry));
    // A copy for the comparison at the end: ranking must leave the database unchanged, also when
    // it fails halfway.
    const Json before = db;

    // Wrapping each ranker in a function of the same type lets one loop check them all on one
    // database.
    const std::vector<std::pair<QString, std::function<void()>>> calls = {
        {u"trial"_s, [&] { rank_trial(db); }},           {u"basic"_s, [&] { rank_basic(db); }},
        {u"regularity"_s, [&] { rank_regularity(db); }}, {u"total"_s, [&] { rank_total(db); }},
        {u"all"_s, [&] { build_ranking_columns(db); }},
    };
    const QStringList expected_failing = failing.split(u' ', Qt::SkipEmptyParts);
    for (const auto &[name, call] : calls) {
        // The full set fails as soon as any one of its columns fails; no partial result is
        // returned.
        const bool should_fail = expected_failing.contains(name) || (name == u"all"_s && !failing.isEmpty());
        try {
            call();
            // Reached only when the call returned normally, which is wrong for a ranker listed as
            // failing.
            QVERIFY2(!should_fail, qPrintable(name + u" did not fail"_s));
        } catch (const RankingError &e) {
            QVERIFY2(should_fail, qPrintable(name + u" failed: "_s + e.message()));
            QCOMPARE(e.team(), team);
            QCOMPARE(e.key(), key);
            QVERIFY(!e.message().isEmpty());
        }
    }
    QVERIFY(db == before);
}

void TestRanking::no_database() {
    // A null database gives no columns at all, whereas one without teams gives six empty ones.
    QVERIFY(build_ranking_columns(Json()).empty());

    // No teams: six empty columns, titles in order.
    for (const Json &db : {parse(u"{}"_s), make_db(ALL_ON, QString()), parse(u"{\"teams\": null}"_s)}) {
        const std::vector<RankingColumn> cols = build_ranking_columns(db);
        QStringList titles;
        for (const RankingColumn &c : cols) {
            titles << c.title;
            QVERIFY(c.rows.empty());
        }
        // The titles are joined in the order returned, so this checks their number and their
        // places as well.
        QCOMPARE(titles.join(u','), u"RANKING,Accuracy,CAP,Speed,Regularity,Trial"_s);
    }

    try {
        build_ranking_columns(parse(u"{\"teams\": [1]}"_s));
        // Reached only if no exception came; teams may be absent or null, but not a list.
        QFAIL("teams as a list accepted");
    } catch (const RankingError &e) {
        QCOMPARE(e.team(), QString());
        QCOMPARE(e.key(), u"teams"_s);
    }
}

// Starts a QCoreApplication without a GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestRanking)
#include "tst_ranking.moc"
