// Obstacle rows driven with the mouse: opening rows in order, every case of an attempt click, the
// pair looks, row points with penalties, the rows of a loaded team and the rows beyond the count.
#include "pages/trial_page.h"
#include "support/trial_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {
// One entry for each of the nine obstacle rows: the stored states and the stored points of a team
// that has not scored yet.
const QVector<int> ZEROS(9, 0);
const QVector<qint64> ZERO_POINTS(9, 0);

// One pair as a letter: '-' both buttons unchecked at 56 px, 'F' / 'P' the checked button alone
// at 112 px with the other hidden; '?' anything else.
QChar pair_look(const ObstacleRow &row, int a) {
    // Attempts count from 1 here. The widths are laid-out geometry, so the page must have been
    // shown before they can be read.
    const QPushButton *f = row.pair(a).fail;
    const QPushButton *p = row.pair(a).pass;
    // isHidden reads the button's own hide flag, so a pair inside a closed row still counts as
    // shown.
    if (!f->isChecked() && !p->isChecked() && !f->isHidden() && !p->isHidden() && f->width() == 56 &&
        p->width() == 56)
        return u'-';
    if (f->isChecked() && !p->isChecked() && !f->isHidden() && p->isHidden() && f->width() == 112)
        return u'F';
    if (p->isChecked() && !f->isChecked() && !p->isHidden() && f->isHidden() && p->width() == 112)
        return u'P';
    // A half-updated pair, such as a checked button whose partner is still visible, gives a letter
    // that no expected look contains, so the comparison fails.
    return u'?';
}

// Joins the letters of attempts 1 to 3: fail, fail, pass reads "FFP", and an untouched row reads
// "---".
QString row_look(const ObstacleRow &row) {
    return QString(pair_look(row, 1)) + pair_look(row, 2) + pair_look(row, 3);
}

// Enabled pairs 1-3, then the knock-down and reverse counters, as 0/1.
QString row_enabled(const ObstacleRow &row) {
    // An open row at attempt 1 gives "10011": pair 1 on, pairs 2 and 3 off, both counters on.
    QString s;
    for (int a = 1; a <= 3; ++a) {
        const bool f = row.pair(a).fail->isEnabled();
        const bool p = row.pair(a).pass->isEnabled();
        // The two buttons of a pair are expected to switch together; a pair with just one enabled
        // gives '?', which matches no expected value.
        s += f && p ? u'1' : (!f && !p ? u'0' : u'?');
    }
    s += row.kd->isEnabled() ? u'1' : u'0';
    s += row.rv->isEnabled() ? u'1' : u'0';
    return s;
}
} // namespace

// Each test builds a page with make_page, loads a team through init_rows_from_team and then plays
// a click script with run. The page answers through its callback, which fills reports, while
// row_look and row_enabled read the widgets back.
class ObstacleRowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TrialPage> page;
    // Every callback as "row:attempt:points", in the order received. The row counts from 0 and
    // attempt 0 means that no attempt is passed, so "0:2:60" is obstacle 1 passed at the second
    // attempt.
    QStringList reports;
    // Once a mismatch sets this to false it stays false until init, because each new check is
    // combined with the old value.
    bool label_matched_report = true;

    // The callback reads page, which is assigned after the constructor has returned; a pass
    // reported during construction would therefore reach the wrong page or none. When a page
    // already exists, it is destroyed after the new one is built.
    void make_page(int n_obst = 9) {
        page = std::make_unique<TrialPage>(nullptr, [this](int r, int s, int p) {
            reports << QStringLiteral("%1:%2:%3").arg(r).arg(s).arg(p);
            // A pass is recomputed before it is reported (a fail-out reports 0 whatever the row shows).
            if (s > 0)
                label_matched_report =
                    label_matched_report &&
                    page->obstacle_rows()[static_cast<size_t>(r)].pts_lbl->text().toInt() == p;
        });
        // The count is set before the page is shown, so the first layout already reflects it.
        page->set_obstacle_count(n_obst);
        page->resize(1500, 900);
        page->show();
        // Clicks and button widths need a window that is really on screen. A failed QVERIFY
        // returns from this helper, not from the test that called it.
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    // Tokens "<row><op>[<n>]": F/P click the fail/pass button of attempt n, N presses the name
    // field, K/R press Up n times on the knock-down/reverse counter.
    void run(const QString &script) {
        // Skipping empty parts turns an empty script into no tokens at all, which leaves the rows
        // exactly as loaded.
        for (const QString &tok : script.split(u' ', Qt::SkipEmptyParts)) {
            // The row is a single digit counted from 0, so "2F1" is a fail at attempt 1 of
            // obstacle 3.
            const ObstacleRow &row = page->obstacle_rows()[static_cast<size_t>(tok.at(0).digitValue())];
            const QChar op = tok.at(1);
            // N carries no number and gets 0, which its branch does not use.
            const int n = tok.size() > 2 ? tok.mid(2).toInt() : 0;
            if (op == u'F' || op == u'P') {
                QPushButton *b = op == u'F' ? row.pair(n).fail : row.pair(n).pass;
                // A hidden or disabled button ends the script here and names the token. After a
                // fail the pass button is hidden, so a script must first click the same fail
                // button again to clear it: "0F1 0F1 0P1".
                QVERIFY2(!b->isHidden() && b->isEnabled(), qPrintable(tok));
                QTest::mouseClick(b, Qt::LeftButton);
            } else if (op == u'N') {
                // No check on the state of the row here: pressing the name of a closed or left row
                // is a case of its own and must simply have no effect.
                QTest::mouseClick(row.name, Qt::LeftButton);
            } else {
                // Any letter other than F, P, N and K ends up on the reverse counter.
                QSpinBox *s = op == u'K' ? row.kd : row.rv;
                QVERIFY2(s->isEnabled(), qPrintable(tok));
                // Single key presses make the counter change n times, so "0K2" after a pass yields
                // two reports and not one.
                for (int k = 0; k < n; ++k)
                    QTest::keyClick(s, Qt::Key_Up);
            }
        }
    }

private slots:
    // QtTest calls this before every data row as well, so reports of one script cannot leak into
    // the next.
    void init() {
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        s.clear();
        // Writes the clearing out at once, so that settings objects created later start from an
        // empty store.
        s.sync();
        reports.clear();
        label_matched_report = true;
    }

    // next runs from 1 to 4, where 4 means that the third attempt has been used; chosen is the
    // passed attempt, or 0 for none. The state columns describe the row named by "row", while
    // reported covers the whole page.
    void transitions_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("rv_value");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("reported");

        // clang-format off
        // script, reverse value, checked row: next, done, locked, chosen, enabled, look, points, reports
        QTest::newRow("loaded: first row open at attempt 1")
            << "" << 3 << 0 << 1 << false << false << 0 << "10011" << "---" << "0" << "";
        // A closed row is locked although it is not done, and it still stands at attempt 1.
        QTest::newRow("loaded: later rows closed")
            << "" << 3 << 1 << 1 << false << true << 0 << "00000" << "---" << "0" << "";
        // Obstacle 1 is not concluded yet, so obstacle 2 is not the row whose turn it is.
        QTest::newRow("closed, not the target: press does nothing")
            << "1N" << 3 << 1 << 1 << false << true << 0 << "00000" << "---" << "0" << "";
        QTest::newRow("closed, the target: press opens it")
            << "0P1 1N" << 3 << 1 << 1 << false << false << 0 << "10011" << "---" << "0" << "0:1:100";
        QTest::newRow("fail at 1 opens attempt 2")
            << "0F1" << 3 << 0 << 2 << false << false << 0 << "11011" << "F--" << "0" << "";
        QTest::newRow("fail at 2 opens attempt 3")
            << "0F1 0F2" << 3 << 0 << 3 << false << false << 0 << "11111" << "FF-" << "0" << "";
        // Failing out locks the row but leaves its buttons and counters enabled, unlike leaving it
        // for the next row.
        QTest::newRow("fail at 3 fails out")
            << "0F1 0F2 0F3" << 3 << 0 << 4 << true << true << 0 << "11111" << "FFF" << "0" << "0:0:0";
        // The extra clicks do reach enabled buttons; it is the lock that keeps marks, points and
        // reports as they were.
        QTest::newRow("failed out: further clicks change nothing")
            << "0F1 0F2 0F3 0F3 0F1" << 3 << 0 << 4 << true << true << 0 << "11111" << "FFF" << "0" << "0:0:0";
        // A pass concludes the row without locking it: its own pair stays enabled so that the pass
        // can be cleared again.
        QTest::newRow("pass at 1")
            << "0P1" << 3 << 0 << 2 << true << false << 1 << "10011" << "P--" << "100" << "0:1:100";
        QTest::newRow("pass at 2 after a fail")
            << "0F1 0P2" << 3 << 0 << 3 << true << false << 2 << "01011" << "FP-" << "60" << "0:2:60";
        QTest::newRow("pass at 3 after two fails")
            << "0F1 0F2 0P3" << 3 << 0 << 4 << true << false << 3 << "00111" << "FFP" << "20" << "0:3:20";
        // The second click on the checked button unchecks it and brings both buttons back, while
        // next stays at 3.
        QTest::newRow("clearing an earlier fail")
            << "0F1 0F2 0F1" << 3 << 0 << 3 << false << false << 0 << "11111" << "-F-" << "0" << "";
        QTest::newRow("failing a cleared earlier attempt again keeps attempt 3 open")
            << "0F1 0F2 0F1 0F1" << 3 << 0 << 3 << false << false << 0 << "11111" << "FF-" << "0" << "";
        // The pass at 1 moves next back to 2 and scores 100, but the fail already marked at
        // attempt 2 stays visible.
        QTest::newRow("pass at a cleared earlier attempt")
            << "0F1 0F2 0F1 0P1" << 3 << 0 << 2 << true << false << 1 << "10011" << "PF-" << "100" << "0:1:100";
        // Only the position goes back: both fail marks remain, while pairs 2 and 3 are disabled.
        QTest::newRow("own name press goes back to attempt 1")
            << "0F1 0F2 0N" << 3 << 0 << 1 << false << false << 0 << "10011" << "FF-" << "0" << "";
        // The second report, with attempt 0, withdraws the pass. next stays at 2, so pairs 1 and 2
        // are both open.
        QTest::newRow("clearing a pass reports the row not concluded")
            << "0P1 0P1" << 3 << 0 << 2 << false << false << 0 << "11011" << "---" << "0" << "0:1:100 0:0:0";
        QTest::newRow("clearing a pass at 3")
            << "0F1 0F2 0P3 0P3" << 3 << 0 << 4 << false << false << 0 << "11111" << "FF-" << "0" << "0:3:20 0:0:0";
        // Opening obstacle 2 is what locks obstacle 1 and disables all its widgets; its mark and
        // points stay.
        QTest::newRow("passed row left when the next opens")
            << "0P1 1N" << 3 << 0 << 2 << true << true << 1 << "00000" << "P--" << "100" << "0:1:100";
        QTest::newRow("failed-out row left when the next opens")
            << "0F1 0F2 0F3 1N" << 3 << 0 << 4 << true << true << 0 << "00000" << "FFF" << "0" << "0:0:0";
        QTest::newRow("a left row cannot be opened again")
            << "0P1 1N 0N" << 3 << 0 << 2 << true << true << 1 << "00000" << "P--" << "100" << "0:1:100";
        QTest::newRow("pressing a left row keeps the next one open")
            << "0P1 1N 1F1 0N" << 3 << 1 << 2 << false << false << 0 << "11011" << "F--" << "0" << "0:1:100";
        QTest::newRow("row 3 not opened while row 2 is open")
            << "0P1 1N 2N" << 3 << 2 << 1 << false << true << 0 << "00000" << "---" << "0" << "0:1:100";
        // A knock-down costs 1 and a reverse costs the reverse value, here 3: 100, 99, 98, then
        // 95.
        QTest::newRow("each counter step after a pass reports the new points")
            << "0P1 0K2 0R1" << 3 << 0 << 2 << true << false << 1 << "10011" << "P--" << "95" << "0:1:100 0:1:99 0:1:98 0:1:95";
        // The label shows the penalty as -1, yet the report for a failed-out row keeps 0 points.
        QTest::newRow("a counter step after a fail-out reports 0")
            << "0F1 0F2 0F3 0K1" << 3 << 0 << 4 << true << true << 0 << "11111" << "FFF" << "-1" << "0:0:0 0:0:0";
        QTest::newRow("a counter step on an open row reports nothing")
            << "0F1 0K1" << 3 << 0 << 2 << false << false << 0 << "11011" << "F--" << "-1" << "";
        // Penalties entered before the pass count as well: 100 - 2 * 1 - 1 * 3 = 95.
        QTest::newRow("2 knock-downs and 1 reverse: 95")
            << "0K2 0R1 0P1" << 3 << 0 << 2 << true << false << 1 << "10011" << "P--" << "95" << "0:1:95";
        QTest::newRow("obstacle 3: fail at 1, pass at 2")
            << "0P1 1N 1P1 2N 2F1 2P2" << 3 << 2 << 3 << true << false << 2 << "01011" << "FP-" << "60" << "0:1:100 1:1:100 2:2:60";
        QTest::newRow("knock-downs then fail out show the penalty")
            << "0K2 0F1 0F2 0F3" << 3 << 0 << 4 << true << true << 0 << "11111" << "FFF" << "-2" << "0:0:0";
        // With a reverse value of 5, five reverses cost 25, so a pass at the third attempt gives
        // 20 - 25 = -5. The result is not cut off at 0.
        QTest::newRow("negative points of a pass are reported")
            << "0R5 0F1 0F2 0P3" << 5 << 0 << 4 << true << false << 3 << "00111" << "FFP" << "-5" << "0:3:-5";
        // clang-format on
    }
    void transitions() {
        QFETCH(QString, script);
        QFETCH(int, rv_value);
        QFETCH(int, row);
        make_page();
        // The reverse value is in place before the first click, since an attempt click disables
        // this field.
        reverse_spin_of(page.get())->setValue(rv_value);
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        run(script);
        // A failed check inside run returns from run alone. Without this test the comparisons
        // below would judge a script that stopped halfway.
        if (QTest::currentTestFailed())
            return;
        const ObstacleRow &r = page->obstacle_rows()[static_cast<size_t>(row)];
        QTEST(r.attempts().next(), "next");
        QTEST(r.attempts().done(), "done");
        QTEST(r.attempts().locked(), "locked");
        // chosen is empty without a pass; 0 can stand for that because attempts count from 1.
        QTEST(r.attempts().chosen().value_or(0), "chosen");
        QTEST(row_enabled(r), "enabled");
        QTEST(row_look(r), "look");
        QTEST(r.pts_lbl->text(), "points");
        QTEST(reports.join(u' '), "reported");
        QVERIFY(label_matched_report);
    }

    void attempt_click_locks_header() {
        make_page();
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        QVERIFY(attempt_points_spin_of(page.get(), 1)->isEnabled());
        // One fail is enough, even though it does not conclude the row: points already in play
        // must not change value.
        run(QStringLiteral("0F1"));
        QVERIFY(!attempt_points_spin_of(page.get(), 1)->isEnabled());
        QVERIFY(!reverse_spin_of(page.get())->isEnabled());
    }

    void totals_follow_the_rows() {
        make_page();
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        // Obstacle 1 gives 100; obstacle 2 gives 60 for the second attempt less 3 knock-downs, 57.
        // Together 157.
        run(QStringLiteral("0P1 1N 1K3 1F1 1P2"));
        QCOMPARE(total_label_of(page.get())->text(), QStringLiteral("Totale trial: 157"));
        QCOMPARE(total_box_of(page.get())->text(), QStringLiteral("157"));
        QVERIFY(finish_trial_button_of(page.get())->isEnabled()); // every recompute enables FINISH
    }

    void rows_beyond_the_count() {
        make_page(5);
        // The sevens belong to obstacles 6 to 9, beyond the count of five, and must not reach the
        // labels, which show 0.
        page->init_rows_from_team(ZEROS, QVector<qint64>{0, 0, 0, 0, 0, 7, 7, 7, 7});
        for (size_t k = 5; k < 9; ++k) {
            const ObstacleRow &r = page->obstacle_rows()[k];
            QVERIFY(!r.name->isEnabled());
            QCOMPARE(r.name->styleSheet(), QStringLiteral("color:#777;"));
            QCOMPARE(r.pts_lbl->text(), QStringLiteral("0"));
            QCOMPARE(r.pts_lbl->styleSheet(), QStringLiteral("color:#777;"));
            QCOMPARE(row_enabled(r), QStringLiteral("00000"));
            QCOMPARE(row_look(r), QStringLiteral("---"));
        }
        // Obstacle 5 is the last one counted and carries no grey style.
        QCOMPARE(page->obstacle_rows()[4].name->styleSheet(), QString());
        run(QStringLiteral("0P1 1N 1P1 2N 2P1 3N 3P1"));
        // Four of five obstacles are passed; the fifth still has to be concluded.
        QVERIFY(!page->all_rows_concluded());
        // Failing out concludes a row just as a pass does, adding 0 to the total of 4 * 100.
        run(QStringLiteral("4N 4F1 4F2 4F3"));
        QVERIFY(page->all_rows_concluded());
        QCOMPARE(total_label_of(page.get())->text(), QStringLiteral("Totale trial: 400"));
        // Row 6 is the next in order but beyond the count: neither its name nor a forced click opens it.
        const ObstacleRow &sixth = page->obstacle_rows()[5];
        QTest::mouseClick(sixth.name, Qt::LeftButton);
        QCOMPARE(row_enabled(sixth), QStringLiteral("00000"));
        // Enabling the button by force lets the click through, so the page itself has to refuse it
        // and uncheck the button again.
        sixth.pair(1).pass->setEnabled(true);
        QTest::mouseClick(sixth.pair(1).pass, Qt::LeftButton);
        QVERIFY(!sixth.attempts().done());
        QVERIFY(!sixth.pair(1).pass->isChecked());
        // Four passes and one fail-out; the forced click has added no report.
        QCOMPARE(reports.size(), 5);

        // The next team of an event with all nine obstacles gets the rows back.
        page->set_obstacle_count(9);
        // sixth still refers to the same row after the count has changed, so the rows must be
        // reused and not rebuilt.
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        QVERIFY(sixth.name->isEnabled());
        QCOMPARE(sixth.name->styleSheet(), QString());
        QCOMPARE(sixth.pts_lbl->styleSheet(), QString());
    }

    void loading_a_team_restarts_the_rows() {
        make_page();
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        // Leaves obstacle 1 passed with two knock-downs and obstacle 2 open after a fail, so the
        // reload has marks, locks and an active row to undo.
        run(QStringLiteral("0K2 0F1 0P2 1N 1F1"));
        // A second team without OK TEAM: counters stay, scoring starts over at obstacle 1.
        page->init_rows_from_team(ZEROS, ZERO_POINTS);
        QCOMPARE(page->obstacle_rows()[0].kd->value(), 2);
        QCOMPARE(row_look(page->obstacle_rows()[0]), QStringLiteral("---"));
        QCOMPARE(row_enabled(page->obstacle_rows()[0]), QStringLiteral("10011"));
        QCOMPARE(row_enabled(page->obstacle_rows()[1]), QStringLiteral("00000"));
        QVERIFY(!page->obstacle_rows()[0].attempts().done());
        // Obstacle 1 accepts clicks again, but no row counts as active until one is used.
        QVERIFY(!page->active_row());
        run(QStringLiteral("0P1"));
        // The two knock-downs that stayed on the counter are charged to the new pass: 100 - 2 =
        // 98.
        QCOMPARE(reports.last(), QStringLiteral("0:1:98"));
    }

    void stored_rows_are_shown_not_restored() {
        make_page();
        // Both lists are shorter than nine, and the points shorter than the states; the missing
        // entries count as not scored.
        page->init_rows_from_team(QVector<int>{1, 0}, QVector<qint64>{100});
        const ObstacleRow &first = page->obstacle_rows()[0];
        QCOMPARE(first.pts_lbl->text(), QStringLiteral("100"));
        QVERIFY(!first.attempts().done());
        // A stored state of 1 closes the row without replaying its attempts, so it is locked but
        // not done.
        QVERIFY(first.attempts().locked());
        QCOMPARE(row_enabled(first), QStringLiteral("00000"));
        // The first row with state 0 is the one that opens, here obstacle 2.
        QCOMPARE(row_enabled(page->obstacle_rows()[1]), QStringLiteral("10011"));
        QCOMPARE(total_label_of(page.get())->text(), QStringLiteral("Totale trial: 100"));
    }
};

// Supplies main with the application object. The moc include below is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(ObstacleRowsTest)
#include "tst_obstacle_rows.moc"
