/*
 * Checks how ranking values and counters are written as text, and the half-even rounding of
 * doubles to a number of decimals. Tables hold picked cases, chiefly decimal fractions that a
 * double stores slightly above or below what is typed. A long run over generated values then
 * compares both the rounded text and the rounded number with std::to_chars. The locale test
 * changes settings of the whole process, so it has to put them back before it checks anything.
 */
#include "model/number_conv.h"
#include "model/value_text.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <charconv>
#include <clocale>
#include <cmath>

using namespace Qt::StringLiterals;

class TestValueText : public QObject {
    Q_OBJECT

private slots:
    void ranking_text_data();
    void ranking_text();
    void ranking_text_ignores_locale();
    void counter_data();
    void counter();
    void rounding_data();
    void rounding();
    void rounding_matches_exact_expansion();
};

// The title picks the format: RANKING in either case gives one decimal after a comma, the other
// titles here a whole number.
void TestValueText::ranking_text_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("80.0") << u"RANKING"_s << 80.0 << u"80,0"_s;
    // 42.25 is exact in binary, so this is a true tie and goes to the even digit 2, while 42.75
    // goes to 8.
    QTest::newRow("42.25 tie to even") << u"RANKING"_s << 42.25 << u"42,2"_s;
    QTest::newRow("42.75 tie to even") << u"RANKING"_s << 42.75 << u"42,8"_s;
    QTest::newRow("-71.25") << u"RANKING"_s << -71.25 << u"-71,2"_s;
    QTest::newRow("2.5") << u"RANKING"_s << 2.5 << u"2,5"_s;
    // Rounded straight to one decimal this would be 2.4. Rounding to two decimals first gives
    // 2.45, whose double lies just above the tie, so the second step gives 2.5.
    QTest::newRow("two decimals first") << u"RANKING"_s << 2.4499999999999997 << u"2,5"_s;
    QTest::newRow("title in upper case") << u"ranking"_s << 42.75 << u"42,8"_s;
    // The double nearest to 0.35 is about 0.34999999999999998, so this is no tie and rounds down;
    // 0.45 is stored slightly above and rounds up.
    QTest::newRow("0.35 lies below") << u"RANKING"_s << 0.35 << u"0,3"_s;
    QTest::newRow("0.45 lies above") << u"RANKING"_s << 0.45 << u"0,5"_s;
    QTest::newRow("0.25 tie") << u"RANKING"_s << 0.25 << u"0,2"_s;
    QTest::newRow("-0.05 lies beyond") << u"RANKING"_s << -0.05 << u"-0,1"_s;
    // Rounding leaves a negative zero, whose sign must not reach the text.
    QTest::newRow("-0.04 shows no sign") << u"RANKING"_s << -0.04 << u"0,0"_s;
    QTest::newRow("negative zero") << u"RANKING"_s << -0.0 << u"0,0"_s;
    QTest::newRow("no grouping") << u"RANKING"_s << 1234567.5 << u"1234567,5"_s;
    // Above 2^63, about 9.22e18, so the digits cannot be had by way of a qint64.
    QTest::newRow("beyond 63 bits") << u"RANKING"_s << 1e20 << u"100000000000000000000,0"_s;
    QTest::newRow("Trial") << u"Trial"_s << 300.0 << u"300"_s;
    QTest::newRow("Accuracy negative") << u"Accuracy"_s << -20.0 << u"-20"_s;
    QTest::newRow("CAP zero") << u"CAP"_s << 0.0 << u"0"_s;
    QTest::newRow("Speed 2^53") << u"Speed"_s << 9007199254740992.0 << u"9007199254740992"_s;
    QTest::newRow("Regularity beyond 63 bits") << u"Regularity"_s << 1e19 << u"10000000000000000000"_s;
}

void TestValueText::ranking_text() {
    QFETCH(QString, title);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(ranking_value_text(title, value), text);
}

// With German rules 12345.75 could come out grouped as 12.345,8. The comma expected here belongs
// to the format, not to the locale.
void TestValueText::ranking_text_ignores_locale() {
    // Both the Qt default locale and the C library's numeric locale: neither may leak in.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Returns null and changes nothing when the system lacks this locale; the test then still
    // covers the Qt half and says so at the end.
    const char *c_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QString ranking = ranking_value_text(u"RANKING"_s, 12345.75);
    const QString whole = ranking_value_text(u"Trial"_s, 12345.0);
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the German locale to the tests after it.
    QLocale::setDefault(saved);
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(ranking, u"12345,8"_s);
    QCOMPARE(whole, u"12345"_s);
    if (!c_locale)
        qInfo("de_DE.UTF-8 not installed: only the Qt locale was changed");
}

// Counters are padded with zeros to three digits and longer ones are not cut. A negative count
// gets no padding: -7 stays "-7".
void TestValueText::counter_data() {
    QTest::addColumn<qlonglong>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0LL << u"000"_s;
    QTest::newRow("7") << 7LL << u"007"_s;
    QTest::newRow("42") << 42LL << u"042"_s;
    QTest::newRow("999") << 999LL << u"999"_s;
    QTest::newRow("1234") << 1234LL << u"1234"_s;
    QTest::newRow("negative") << -7LL << u"-7"_s;
}

void TestValueText::counter() {
    QFETCH(qlonglong, count);
    QFETCH(QString, text);
    QCOMPARE(counter_text(count), text);
}

void TestValueText::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("rounded");

    // The double nearest to 2.675 is about 2.67499999999999982, so 2.67 is right; scaling by 100
    // before rounding could turn it into a false tie.
    QTest::newRow("2.675 lies below") << 2.675 << 2 << 2.67;
    QTest::newRow("0.125 tie to even") << 0.125 << 2 << 0.12;
    QTest::newRow("0.375 tie to even") << 0.375 << 2 << 0.38;
    QTest::newRow("1.005 lies below") << 1.005 << 2 << 1.0;
    QTest::newRow("1.1*3") << 1.1 * 3 << 2 << 3.3;
    QTest::newRow("0.35*7") << 0.35 * 7 << 2 << 2.45;
    QTest::newRow("42.254") << 42.254 << 2 << 42.25;
    QTest::newRow("42.255 lies above") << 42.255 << 2 << 42.26;
    QTest::newRow("-71.25 unchanged") << -71.25 << 2 << -71.25;
    QTest::newRow("-2.675") << -2.675 << 2 << -2.67;
    // A double this large has no fractional part, so it has to come back unchanged.
    QTest::newRow("large integer unchanged") << 1e300 << 2 << 1e300;
    QTest::newRow("tiny") << 1e-300 << 2 << 0.0;
    QTest::newRow("562.5 to even") << 562.5 << 0 << 562.0;
    QTest::newRow("563.5 to even") << 563.5 << 0 << 564.0;
    QTest::newRow("0.5 to even") << 0.5 << 0 << 0.0;
    QTest::newRow("1499.9999999999998") << 1499.9999999999998 << 0 << 1500.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
}

void TestValueText::rounding() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, rounded);
    const double got = round_half_even(value, decimals);
    QCOMPARE(got, rounded);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit is checked apart: it may be set only
    // when the expected result is below zero.
    QVERIFY(!std::signbit(got) || rounded < 0);
}

void TestValueText::rounding_matches_exact_expansion() {
    // std::to_chars writes the exact binary value rounded with ties to even: an independent oracle.
    // Values on a grid of quarters, eighths and thousandths hit exact ties and near-ties.
    QRandomGenerator rng(20240525);
    // The fixed seed gives the same values on each run, so a reported mismatch can be repeated.
    for (int i = 0; i < 200000; ++i) {
        const int kind = i % 3;
        const qint64 n = qint64(rng.bounded(2000000)) - 1000000;
        // Eighths give exact ties, as 1 / 8 = 0.125 at two decimals; thousandths give near-ties
        // such as 2.675; the two products add the error of earlier arithmetic.
        const double x = kind == 0 ? double(n) / 8 : kind == 1 ? double(n) / 1000 : double(n) * 0.01 * 1.1;
        for (int decimals = 0; decimals <= 2; ++decimals) {
            char buf[64];
            const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
            // std::to_chars writes no terminating NUL, so the length comes from the end pointer.
            QString expected = QString::fromLatin1(buf, res.ptr - buf);
            // True when all but the sign and the point are zeros: "-0.00" has 5 characters and 5 -
            // 1 - 1 = 3 zeros. "-0.05" has only two and keeps its sign.
            if (expected.startsWith(u'-') && expected.count(u'0') == expected.size() - 1 - (decimals > 0))
                expected.remove(0, 1); // "-0.00" is written without its sign
            const QString text = fixed_text_half_even(x, decimals);
            if (text != expected)
                QFAIL(qPrintable(u"%1 at %2 decimals: %3, expected %4"_s.arg(x, 0, 'g', 17)
                                     .arg(decimals)
                                     .arg(text, expected)));
            // Parsed from the buffer, which still holds any sign; that does no harm, as -0.0
            // equals 0.0 in the comparison below.
            double parsed = 0;
            std::from_chars(buf, res.ptr, parsed);
            // An exact comparison on purpose: QCOMPARE allows doubles a small relative difference
            // and could hide an error in the last bit.
            if (round_half_even(x, decimals) != parsed)
                QFAIL(qPrintable(u"round_half_even(%1, %2)"_s.arg(x, 0, 'g', 17).arg(decimals)));
        }
    }
}

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_value_text.moc"
