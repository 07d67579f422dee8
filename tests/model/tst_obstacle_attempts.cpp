// The attempt state of one obstacle row, without widgets: every transition from a script of
// operator inputs to the state, the marks and the enabled inputs it leaves.
#include "model/obstacle_attempts.h"

#include <QStringList>
#include <QTest>

namespace {

// One pair as a letter: '-' nothing marked, 'F' failed, 'P' passed.
QString marks(const ObstacleAttempts &s) {
    // One letter per attempt in order, so "FP-" reads as failed at 1, passed at 2, nothing at 3.
    QString out;
    for (int a = 1; a <= 3; ++a)
        out += s.mark(a) == AttemptMark::fail ? u'F' : s.mark(a) == AttemptMark::pass ? u'P' : u'-';
    return out;
}

// Enabled pairs 1-3, then the counters, as 0/1.
QString enabled(const ObstacleAttempts &s) {
    // The counters share one switch, so the last two digits are equal: "01011" means pair 2 and
    // both counters take input.
    QString out;
    for (int a = 1; a <= 3; ++a)
        out += s.pair_enabled(a) ? u'1' : u'0';
    out += s.counters_enabled() ? QStringLiteral("11") : QStringLiteral("00");
    return out;
}

constexpr int POINTS[] = {100, 60, 20}; // the pass points of attempts 1 to 3

// Tokens: O open, L leave, C close, R reset; F<n> / P<n> a click on the fail / pass button of
// attempt n. Each click adds one letter to the outcomes: '-' refused, '.' taken without a
// report, or the state it reports.
QString run(ObstacleAttempts &s, const QString &script) {
    QString outcomes;
    for (const QString &tok : script.split(u' ', Qt::SkipEmptyParts)) {
        // Skipping empty parts leaves each token at least one character, which at(0) needs; an
        // empty script runs no step.
        const QChar op = tok.at(0);
        if (op == u'O') {
            s.open();
        } else if (op == u'L') {
            s.leave();
        } else if (op == u'C') {
            s.close();
        } else if (op == u'R') {
            s.reset();
        } else {
            // The number must be 1 to 3 here, because it also indexes POINTS; attempts outside
            // that range have a test of their own that calls click() directly.
            const int a = tok.mid(1).toInt();
            const AttemptOutcome out =
                s.click(a, op == u'P' ? AttemptMark::pass : AttemptMark::fail, POINTS[a - 1]);
            // A report of 0 is still a report and adds "0"; an accepted click with an empty
            // optional adds the dot.
            outcomes += !out.accepted ? QStringLiteral("-")
                        : out.report  ? QString::number(*out.report)
                                      : QStringLiteral(".");
        }
    }
    return outcomes;
}

} // namespace

class TestObstacleAttempts : public QObject {
    Q_OBJECT

private slots:
    // The outcomes column holds what each click answered along the way, the other columns the
    // state after the last token.
    void transitions_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("outcomes");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("concluded");

        // clang-format off
        // script, outcomes: next, done, locked, chosen, base, marks, enabled, concluded
        QTest::newRow("built: nothing enabled")
            << "" << "" << 1 << false << false << 0 << 0 << "---" << "00000" << false;
        QTest::newRow("opened at attempt 1")
            << "O" << "" << 1 << false << false << 0 << 0 << "---" << "10011" << false;
        QTest::newRow("closed row refuses a click")
            << "C F1" << "-" << 1 << false << true << 0 << 0 << "---" << "00000" << false;
        // With next at 1 both clicks are refused and change nothing: the state is that of a row
        // just opened.
        QTest::newRow("a later attempt than the next refuses")
            << "O F2 P3" << "--" << 1 << false << false << 0 << 0 << "---" << "10011" << false;
        QTest::newRow("fail at 1 opens attempt 2")
            << "O F1" << "." << 2 << false << false << 0 << 0 << "F--" << "11011" << false;
        QTest::newRow("fail at 2 opens attempt 3")
            << "O F1 F2" << ".." << 3 << false << false << 0 << 0 << "FF-" << "11111" << false;
        // The third fail locks the row while all pairs stay enabled, so the lock cannot be read
        // from pair_enabled().
        QTest::newRow("fail at 3 fails out, locked, reported 0")
            << "O F1 F2 F3" << "..0" << 4 << true << true << 0 << 0 << "FFF" << "11111" << true;
        QTest::newRow("failed out takes no more clicks")
            << "O F1 F2 F3 F1 P3" << "..0--" << 4 << true << true << 0 << 0 << "FFF" << "11111" << true;
        // next moves on to 2, yet pair 2 stays off: a chosen pass leaves on just its own pair,
        // through which it can be taken back.
        QTest::newRow("pass at 1 concludes, only its pair left")
            << "O P1" << "1" << 2 << true << false << 1 << 100 << "P--" << "10011" << true;
        QTest::newRow("pass at 2 earns attempt 2's points")
            << "O F1 P2" << ".2" << 3 << true << false << 2 << 60 << "FP-" << "01011" << true;
        QTest::newRow("pass at 3 after two fails")
            << "O F1 F2 P3" << "..3" << 4 << true << false << 3 << 20 << "FFP" << "00111" << true;
        QTest::newRow("pass chosen: an earlier attempt refuses")
            << "O F1 P2 F1" << ".2-" << 3 << true << false << 2 << 60 << "FP-" << "01011" << true;
        // The second P2 takes the pass back: chosen and base return to 0, the fail at 1 stays, and
        // all pairs open because next is still 3.
        QTest::newRow("pass cleared: reported 0, pairs up to the next")
            << "O F1 P2 P2" << ".20" << 3 << false << false << 0 << 0 << "F--" << "11111" << false;
        // is_concluded() is not the same as done(): here no pass is chosen and done is false, but
        // the third attempt has been used.
        QTest::newRow("pass at 3 cleared: next stays 4, still concluded")
            << "O F1 F2 P3 P3" << "..30" << 4 << false << false << 0 << 0 << "FF-" << "11111" << true;
        // Clearing a fail reports nothing and does not give the attempt back.
        QTest::newRow("fail cleared: next unchanged")
            << "O F1 F1" << ".." << 2 << false << false << 0 << 0 << "---" << "11011" << false;
        QTest::newRow("earlier fail cleared while no pass is chosen")
            << "O F1 F2 F1" << "..." << 3 << false << false << 0 << 0 << "-F-" << "11111" << false;
        QTest::newRow("pass after a cleared pass")
            << "O P1 P1 P1" << "101" << 2 << true << false << 1 << 100 << "P--" << "10011" << true;
        QTest::newRow("left: locked, result kept, inputs off")
            << "O P1 L" << "1" << 2 << true << true << 1 << 100 << "P--" << "00000" << true;
        QTest::newRow("left row refuses clicks")
            << "O P1 L P1" << "1-" << 2 << true << true << 1 << 100 << "P--" << "00000" << true;
        // open() lifts the lock that leaving set and restarts at attempt 1, so pair 2 is off again
        // although the fail at 1 is still marked.
        QTest::newRow("reopened after leaving: attempt 1, result kept")
            << "O F1 L O" << "." << 1 << false << false << 0 << 0 << "F--" << "10011" << false;
        // The enabled pairs are still those of the pass at 2, although next is back at 1.
        QTest::newRow("reset: unscored, lock and inputs kept")
            << "O F1 P2 R" << ".2" << 1 << false << false << 0 << 0 << "---" << "01011" << false;
        // L leaves next at 2 after the same pass, while C puts it back to 1.
        QTest::newRow("closed after a pass: attempt 1, locked, marks kept")
            << "O P1 C" << "1" << 1 << true << true << 1 << 100 << "P--" << "00000" << true;
        // clang-format on
    }

    void transitions() {
        QFETCH(QString, script);
        ObstacleAttempts s;
        // The script must run first, since the lines below read the state it leaves; QTEST
        // compares with the named column of the current row.
        QTEST(run(s, script), "outcomes");
        QTEST(s.next(), "next");
        QTEST(s.done(), "done");
        QTEST(s.locked(), "locked");
        // 0 can stand for no chosen pass because attempts count from 1.
        QTEST(s.chosen().value_or(0), "chosen");
        QTEST(s.base(), "base");
        QTEST(marks(s), "marks");
        QTEST(enabled(s), "enabled");
        QTEST(s.is_concluded(), "concluded");
    }

    void out_of_range_clicks_refused_data() {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("role");
        QTest::newRow("attempt 0") << 0 << int(AttemptMark::fail);
        QTest::newRow("attempt 4") << 4 << int(AttemptMark::pass);
        // Attempt 1 is open to clicks here, so the role alone causes the refusal.
        QTest::newRow("no role") << 1 << int(AttemptMark::none);
    }
    void out_of_range_clicks_refused() {
        QFETCH(int, attempt);
        QFETCH(int, role);
        ObstacleAttempts s;
        // Without this the row would have no enabled pair, and a refusal would prove nothing about
        // the arguments.
        s.open();
        QVERIFY(!s.click(attempt, AttemptMark(role), 100).accepted);
        QCOMPARE(marks(s), QStringLiteral("---"));
        QCOMPARE(s.next(), 1);
    }
};

QTEST_APPLESS_MAIN(TestObstacleAttempts)
#include "tst_obstacle_attempts.moc"
