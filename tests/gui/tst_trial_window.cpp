// The TRIAL tab inside the real window: what reaches the event file when teams are entered, rows
// conclude or change after concluding, OK TEAM and FINISH are pressed, another event is opened
// mid-team, the wheel passes over counters, and whole events scored with the mouse.
#include "app/header.h"
#include "app/main_window.h"
#include "model/ranking.h"
#include "model/replacing_file.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>
#include <cerrno>

namespace {
// Reads a stored JSON list into a vector so that QCOMPARE can compare it whole. A null value
// iterates as empty, so a missing list shows up as a size mismatch against the nine expected
// entries. Values must fit int; the 64-bit test compares raw JSON instead.
QVector<int> ints(const Json &arr) {
    QVector<int> out;
    for (const Json &v : arr)
        out << v.get<int>();
    return out;
}

// Builds an expected list: base is taken by value, one slot is replaced and the copy is returned,
// so calls nest. with(1, 60, with(0, 100)) gives 100, 60 and seven zeros. The default has nine
// entries because the stored lists keep that length even when the event uses fewer obstacles.
QVector<int> with(int row, int value, QVector<int> base = QVector<int>(9, 0)) {
    base[row] = value;
    return base;
}

// Splits on commas without trimming, so the text must hold no spaces: "-3000000000,-5" gives the
// two labels "-3000000000" and "-5".
QStringList L(const char *csv) {
    return QString::fromLatin1(csv).split(u',');
}

// One wheel notch over w as the window system delivers it: spontaneous, so that Qt hands the
// focus out by focus policy and passes a notch the widget ignores on to its parents.
void wheel(QWidget *w, int dy) {
    // The event carries the same point twice, in widget and in screen coordinates, so both must
    // come from this one centre.
    const QPointF pos = QRectF(w->rect()).center();
    // Only the angle delta is filled in; 120 units are one notch in Qt, and a negative dy scrolls
    // down.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    // Delivered synchronously, since the event lives on the stack; the caller can check counters
    // and scroll bar as soon as this returns.
    QCoreApplication::instance()->notify(w, &e);
}
} // namespace

// Each test gets its own window and event directory through the fixture, drives the page with
// simulated clicks and keys, and then checks two places: the event file, parsed again through
// file(), and the database in memory, through db_of. The two differ on purpose in the failed-save
// tests. Helpers count rows from 0 and attempts from 1.
class TrialWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;
    // Borrowed from the window that the fixture holds, so it is valid only while f is; a test that
    // builds a new fixture must fetch it again.
    TrialPage *page = nullptr;

    // Returns a bool instead of checking by itself, because a failed QVERIFY in here would leave
    // only this helper; callers write QVERIFY(start()) so that the test itself stops. On failure
    // page stays null. n_obst is the number of obstacles in use.
    bool start(const QStringList &criteria = {QStringLiteral("TRIAL")}, int n_obst = 9) {
        f = std::make_unique<WindowFixture>();
        if (!f->create_event(criteria, QStringLiteral("Spring Rally 2024"), QStringLiteral("250524"), n_obst))
            return false;
        page = trial_page_of(*f->win);
        return true;
    }

    // Parses the file anew on every call, so a check sees what was really saved and not what the
    // window holds in memory.
    Json file() const { return Json::parse(read_file_bytes(f->event_file()).toStdString()); }
    // The key is the team number without leading zeros: a team typed as "012" is found under "12".
    // The lookup works on a temporary copy, so a missing team reads as null and nothing is added
    // to the event.
    Json trial_of(const QString &key) const { return file()["teams"][key.toStdString()]["trial"]; }

    void enter(const QString &text) { enter_team(page, text); }
    void click(QPushButton *b) { click_button(b); }
    // Clicks the name of the obstacle. The tests do this before scoring any row after the first; a
    // newly loaded team can be scored on row 0 straight away.
    void open_row(int r) {
        QTest::mouseClick(page->obstacle_rows()[static_cast<size_t>(r)].name, Qt::LeftButton);
    }
    // r is an index from 0 while a is the attempt number from 1, so fail(0, 1) is the first
    // attempt on the first obstacle.
    QPushButton *fail(int r, int a) { return page->obstacle_rows()[static_cast<size_t>(r)].pair(a).fail; }
    QPushButton *pass(int r, int a) { return page->obstacle_rows()[static_cast<size_t>(r)].pair(a).pass; }
    // Sends one key press per step instead of calling setValue, so the counter changes as it does
    // for the operator and passes through the values in between.
    void up(QSpinBox *s, int times) {
        for (int k = 0; k < times; ++k)
            QTest::keyClick(s, Qt::Key_Up);
    }
    // The page shows what the file holds for the team: the points of every row in use and both
    // totals.
    void shows_stored(const QString &key, const QString &total) {
        // Points are read from the file as 64-bit numbers, because the stored values can go beyond
        // int. A failed comparison returns from this helper only: the test is marked failed, but
        // its following lines still run.
        const Json points = trial_of(key)["points"];
        for (int r = 0; r < page->obstacle_count(); ++r)
            QCOMPARE(page->obstacle_rows()[static_cast<size_t>(r)].pts_lbl->text(),
                     QString::number(points[r].get<qint64>()));
        // The expected total is handed in and not added up here, so the page's own sum is checked
        // against a separate figure.
        QCOMPARE(total_box_of(page)->text(), total);
        QCOMPARE(total_label_of(page)->text(), QStringLiteral("Totale trial: ") + total);
    }
    // Finds a team by the exact text shown in the list, which is the number as typed: "012" and
    // "12" are different here. Yellow #ffff66 marks the team being scored, green #33cc66 one that
    // was left or completed. "missing" and "default" keep an absent item apart from an uncoloured
    // one.
    QString item_colour(const QString &text) const {
        for (int k = 0; k < row_count(teams_list_of(page)); ++k) {
            const ListRow it = list_row(teams_list_of(page), k);
            if (it.text() == text)
                return it.background().style() == Qt::NoBrush ? QStringLiteral("default")
                                                              : it.background().color().name();
        }
        return QStringLiteral("missing");
    }

private slots:
    // QtTest runs this before every test function and again for each data row, so settings written
    // by one case cannot reach the next. sync() writes the cleared state out before the window is
    // built.
    void init() {
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        s.clear();
        s.sync();
    }
    // Runs after failed tests too. The pointer goes first because resetting the fixture destroys
    // the window that page points into.
    void cleanup() {
        page = nullptr;
        f.reset();
    }

    void entering_a_new_team() {
        QVERIFY(start());
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));
        // Typed with a leading zero on purpose: the file must use the key "12", while the list
        // goes on showing "012".
        enter(QStringLiteral("012"));
        const Json t = trial_of(QStringLiteral("12"));
        QCOMPARE(ints(t["states"]), QVector<int>(9, 0));
        QCOMPARE(ints(t["points"]), QVector<int>(9, 0));
        QVERIFY(!t.contains("completed"));
        QCOMPARE(file()["teams"].size(), size_t(1));
        QCOMPARE(item_colour(QStringLiteral("012")), QStringLiteral("#ffff66"));
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("001"));
        // With a team entered the attempt points can no longer be edited, while the first attempt
        // on the first row is open.
        QVERIFY(!attempt_points_spin_of(page, 1)->isEnabled());
        QVERIFY(pass(0, 1)->isEnabled());
        // Entering alone enables neither button; a row has to be scored first.
        QVERIFY(!ok_team_button_of(page)->isEnabled());
        QVERIFY(!finish_trial_button_of(page)->isEnabled());
        QCOMPARE(total_box_of(page)->text(), QStringLiteral("0"));
    }

    // The crews scanned that have not ridden, by team number whatever the scan order: shown as they
    // are scanned, gone once a row of theirs passes; teams met only on the TRIAL tab were never
    // scanned and are not listed.
    void scanned_teams_still_to_ride() {
        QVERIFY(start({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        // Joins the count and the listed teams into one string, so that a wrong number, a wrong
        // team and a wrong order all fail the same comparison.
        auto to_ride = [this] {
            QStringList keys;
            for (int k = 0; k < row_count(to_ride_list_of(page)); ++k)
                keys << list_row(to_ride_list_of(page), k).text();
            return to_ride_label_of(page)->text() + u'|' + keys.join(u',');
        };
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 0|"));
        tabs_of(*f->win)->setCurrentIndex(TAB_SCAN);
        // The order is mixed and "005" has leading zeros. The list must sort by number, giving
        // 2,3,5,8,10; sorted as text, 10 would come first.
        for (const char *team : {"10", "3", "005", "8", "2"})
            f->scan(WindowFixture::meta_line(QString::fromLatin1(team)));
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 5|2,3,5,8,10"));
        scan_finish_button_of(scan_page_of(*f->win))->click(); // the scan closes, TRIAL opens
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));
        QVERIFY(page->isVisible());
        QVERIFY(to_ride_list_of(page)->isVisible());
        enter(QStringLiteral("5"));
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 5|2,3,5,8,10")); // entered is not ridden
        open_row(0);
        click(pass(0, 1));
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 4|2,3,8,10"));
        // Team 12 was never scanned, so entering it must change neither the count nor the list.
        enter(QStringLiteral("12"));
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 4|2,3,8,10"));

        // Opening the file shows the same.
        page->set_teams_to_ride({});
        // The list was emptied just above, so what appears next has to come from the opened file.
        // The answer is queued before the dialog is asked for.
        f->answers << f->event_file();
        f->win->open_db_dialog();
        QCOMPARE(to_ride(), QStringLiteral("TO RIDE: 4|2,3,8,10"));
    }

    void no_event_database_stores_nothing() {
        // The TRIAL tab is disabled then; the window's operations must still leave everything alone.
        f = std::make_unique<WindowFixture>();
        page = trial_page_of(*f->win);
        // What the page hands over when a team is entered and the setup is changed.
        team_box_of(page)->setText(QStringLiteral("12"));
        // The signal is emitted by hand because the tab is disabled without an event and the box
        // cannot be typed into.
        emit team_box_of(page)->editingFinished();
        // Adds one to the present value, since a spin box signals only a real change; setting a
        // number it already holds would test nothing.
        attempt_points_spin_of(page, 1)->setValue(attempt_points_spin_of(page, 1)->value() + 1);
        QVERIFY(db_of(*f->win).is_null());
        QVERIFY(!f->win->document().is_team_completed(QStringLiteral("12")));
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("000"));
        // No event means no file: the directory must stay empty, and the next check makes sure no
        // dialog was asked for either.
        QVERIFY(QDir(f->dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(f->calls.isEmpty());
    }

    // The expected state is the number of the attempt that was passed, or 0 if none was. Attempts
    // are worth 100, 60 and 20 points. The third case gives 20 - 5x5 = -5, which must not be cut
    // off at 0; a fail-out gives 0 whatever the penalties.
    void every_concluded_row_is_stored_data() {
        QTest::addColumn<int>("knock_downs");
        QTest::addColumn<int>("reverses");
        QTest::addColumn<int>("reverse_value");
        QTest::addColumn<QString>("clicks"); // on row 0: F<a> / P<a>
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("points");
        QTest::newRow("pass at 1: 100 - 2x1 - 1x3") << 2 << 1 << 3 << "P1" << 1 << 95;
        QTest::newRow("pass at 2") << 0 << 0 << 3 << "F1 P2" << 2 << 60;
        QTest::newRow("negative points are stored") << 0 << 5 << 5 << "F1 F2 P3" << 3 << -5;
        QTest::newRow("failed out stores 0 and shows 0") << 2 << 0 << 3 << "F1 F2 F3" << 0 << 0;
    }
    void every_concluded_row_is_stored() {
        QFETCH(int, knock_downs);
        QFETCH(int, reverses);
        QFETCH(int, reverse_value);
        QFETCH(QString, clicks);
        QFETCH(int, state);
        QFETCH(int, points);
        QVERIFY(start());
        reverse_spin_of(page)->setValue(reverse_value);
        enter(QStringLiteral("7"));
        // The penalties are counted before the row concludes here; the test after this one adds
        // them afterwards.
        up(page->obstacle_rows()[0].kd, knock_downs);
        up(page->obstacle_rows()[0].rv, reverses);
        for (const QString &c : clicks.split(u' ')) {
            // Checked before every click, so for "F1 F2 P3" the state must still be 0 after each
            // of the two fails.
            QVERIFY(!trial_of(QStringLiteral("7"))["states"][0].get<int>()); // nothing before the end
            // The first character picks the button and the rest is the attempt number: "P3"
            // presses pass on attempt 3.
            click(c[0] == u'F' ? fail(0, c.mid(1).toInt()) : pass(0, c.mid(1).toInt()));
        }
        const Json t = trial_of(QStringLiteral("7"));
        QCOMPARE(ints(t["states"]), with(0, state));
        QCOMPARE(ints(t["points"]), with(0, points));
        // The page shows what was stored (a fail-out shows 0 despite its knock-downs).
        QCOMPARE(page->obstacle_rows()[0].pts_lbl->text(), QString::number(points));
        QCOMPARE(total_box_of(page)->text(), QString::number(points));
        QCOMPARE(total_label_of(page)->text(), QStringLiteral("Totale trial: %1").arg(points));
    }

    // The reverse value stays at its default of 3 here: 100 - 4 = 96, 60 - 2x3 = 54, and 20 - 1 -
    // 7x3 = -2. A failed-out row stays at 0 through the later penalties.
    void penalties_after_the_conclusion_are_stored_data() {
        QTest::addColumn<QString>("clicks"); // on row 0: F<a> / P<a>
        QTest::addColumn<int>("knock_downs");
        QTest::addColumn<int>("reverses");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("points");
        QTest::newRow("pass at 1, then four knock-downs") << "P1" << 4 << 0 << 1 << 96;
        QTest::newRow("pass at 2, then two reverses") << "F1 P2" << 0 << 2 << 2 << 54;
        QTest::newRow("pass at 3, then below zero") << "F1 F2 P3" << 1 << 7 << 3 << -2;
        QTest::newRow("failed out keeps 0") << "F1 F2 F3" << 2 << 1 << 0 << 0;
    }
    void penalties_after_the_conclusion_are_stored() {
        // The judge calls knock-downs and reverses after the car has left the obstacle.
        QFETCH(QString, clicks);
        QFETCH(int, knock_downs);
        QFETCH(int, reverses);
        QFETCH(int, state);
        QFETCH(int, points);
        QVERIFY(start());
        enter(QStringLiteral("40"));
        for (const QString &c : clicks.split(u' '))
            click(c[0] == u'F' ? fail(0, c.mid(1).toInt()) : pass(0, c.mid(1).toInt()));
        // The points at the moment of conclusion, before any penalty; file and page must already
        // agree here.
        const int base = trial_of(QStringLiteral("40"))["points"][0].get<int>();
        shows_stored(QStringLiteral("40"), QString::number(base));
        // One press per round, knock-downs first and then reverses, with the file read after each.
        // A save that came only with the last change would fail on the way.
        for (int k = 0; k < knock_downs + reverses; ++k) {
            up(k < knock_downs ? page->obstacle_rows()[0].kd : page->obstacle_rows()[0].rv, 1);
            const Json t = trial_of(QStringLiteral("40"));
            QCOMPARE(ints(t["states"]), with(0, state));
            shows_stored(QStringLiteral("40"), QString::number(t["points"][0].get<int>()));
        }
        QCOMPARE(ints(trial_of(QStringLiteral("40"))["points"]), with(0, points));

        // The next obstacle adds to the stored points.
        open_row(1);
        click(pass(1, 1));
        // Concluding row 1 must leave the corrected points of row 0 alone: after four knock-downs
        // the list starts 96, 100.
        QCOMPARE(ints(trial_of(QStringLiteral("40"))["points"]), with(1, 100, with(0, points)));
        shows_stored(QStringLiteral("40"), QString::number(points + 100));
        // The ranking is worked out from the stored points, so it has to include the late
        // penalties as well. Only one team exists, hence the first row.
        QCOMPARE(rank_trial(db_of(*f->win)).rows[0].value, double(points + 100));
    }

    void a_cleared_pass_is_stored_as_not_concluded_data() {
        QTest::addColumn<QString>("clicks"); // on row 0: F<a> / P<a>; the last click sets the pass
        QTest::newRow("pass at 1") << "P1";
        QTest::newRow("pass at 3") << "F1 F2 P3";
    }
    void a_cleared_pass_is_stored_as_not_concluded() {
        QFETCH(QString, clicks);
        // Two obstacles are enough to finish the team with OK TEAM further down; the stored lists
        // still have nine entries.
        QVERIFY(start({QStringLiteral("TRIAL")}, 2));
        const QString key = QStringLiteral("12");
        enter(key);
        // Remembers the button pressed last, which is the pass; pressing it a second time takes
        // the pass back.
        QPushButton *last = nullptr;
        for (const QString &c : clicks.split(u' ')) {
            last = c[0] == u'F' ? fail(0, c.mid(1).toInt()) : pass(0, c.mid(1).toInt());
            click(last);
        }
        QVERIFY(ints(trial_of(key)["states"])[0] > 0);
        // The team counts as completed through its stored pass alone; OK TEAM has not been
        // pressed.
        QVERIFY(f->win->document().is_team_completed(key));

        click(last); // clears the pass
        QCOMPARE(ints(trial_of(key)["states"]), QVector<int>(9, 0));
        QCOMPARE(ints(trial_of(key)["points"]), QVector<int>(9, 0));
        shows_stored(key, QStringLiteral("0"));
        // With its only pass gone the team is open again, which is what lets it be entered a
        // second time below.
        QVERIFY(!f->win->document().is_team_completed(key));

        // Left for another team and entered again, it is scored from obstacle 1.
        enter(QStringLiteral("13"));
        // Green here means only that the team was left: no pass of it is stored, and entering it
        // again turns it yellow.
        QCOMPARE(item_colour(key), QStringLiteral("#33cc66"));
        enter(key);
        QCOMPARE(item_colour(key), QStringLiteral("#ffff66"));
        QCOMPARE(team_box_of(page)->text(), key);
        QVERIFY(pass(0, 1)->isEnabled() && !pass(0, 1)->isChecked() && !fail(0, 1)->isChecked());
        QVERIFY(!page->obstacle_rows()[0].attempts().done());
        shows_stored(key, QStringLiteral("0"));
        click(pass(0, 1));
        open_row(1);
        click(fail(1, 1));
        click(pass(1, 2));
        click(ok_team_button_of(page));
        const Json t = trial_of(key);
        QVERIFY(t["completed"].get<bool>());
        // Pass at attempt 1 on the first row and at attempt 2 on the second: the states start 1, 2
        // and the points 100, 60.
        QCOMPARE(ints(t["states"]), with(1, 2, with(0, 1)));
        QCOMPARE(ints(t["points"]), with(1, 60, with(0, 100)));
    }

    void a_team_stays_completed_while_another_pass_is_stored() {
        QVERIFY(start());
        enter(QStringLiteral("12"));
        click(pass(0, 1));
        open_row(1);
        click(pass(1, 1));
        // Pressing the checked pass again clears row 1 only. Row 0 keeps state 1 and its 100
        // points, and one stored pass is enough to keep the team completed.
        click(pass(1, 1)); // only the second pass is cleared
        QCOMPARE(ints(trial_of(QStringLiteral("12"))["states"]), with(0, 1));
        shows_stored(QStringLiteral("12"), QStringLiteral("100"));
        QVERIFY(f->win->document().is_team_completed(QStringLiteral("12")));
    }

    void second_team_without_ok_team() {
        QVERIFY(start());
        enter(QStringLiteral("4"));
        up(page->obstacle_rows()[0].kd, 1);
        click(fail(0, 1));
        // Typing the next number is all it takes to leave a team; no OK TEAM is needed, and no
        // "completed" flag is written for the team left behind.
        enter(QStringLiteral("9"));
        QCOMPARE(item_colour(QStringLiteral("4")), QStringLiteral("#33cc66"));
        QCOMPARE(item_colour(QStringLiteral("9")), QStringLiteral("#ffff66"));
        QVERIFY(!trial_of(QStringLiteral("4")).contains("completed"));
        // Unlike OK TEAM, a plain change of team does not reset the counters.
        QCOMPARE(page->obstacle_rows()[0].kd->value(), 1); // counters are kept
        // The attempts do start over: only the first fail can be pressed, although the previous
        // team had already used it.
        QVERIFY(fail(0, 1)->isEnabled() && !fail(0, 2)->isEnabled());
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("002"));
    }

    void a_team_with_a_stored_pass_cannot_be_scored_again() {
        QVERIFY(start());
        enter(QStringLiteral("4"));
        click(pass(0, 1));
        // The raw bytes are compared, not the parsed content, so any change to the file at all
        // would be noticed.
        const QByteArray before = read_file_bytes(f->event_file());
        enter(QStringLiteral("4"));
        QCOMPARE(item_colour(QStringLiteral("4")), QStringLiteral("#33cc66"));
        QVERIFY(team_box_of(page)->text().isEmpty());
        // "points" is what the total box shows while no team is loaded; a loaded team without
        // points shows "0".
        QCOMPARE(total_box_of(page)->text(), QStringLiteral("points"));
        QVERIFY(!pass(0, 1)->isEnabled());
        QVERIFY(!pass(0, 1)->isChecked());
        QCOMPARE(read_file_bytes(f->event_file()), before); // not loaded: nothing stored
    }

    void a_team_with_only_fails_starts_over() {
        QVERIFY(start());
        enter(QStringLiteral("4"));
        click(fail(0, 1));
        click(fail(0, 2));
        // A fail-out is stored as state 0 with 0 points, the same as a row never touched. Nothing
        // in the file blocks the team, so it loads again with every attempt open.
        click(fail(0, 3));
        open_row(1);
        click(fail(1, 1));
        enter(QStringLiteral("4"));
        QCOMPARE(item_colour(QStringLiteral("4")), QStringLiteral("#ffff66"));
        QVERIFY(pass(0, 1)->isEnabled());
        QVERIFY(!page->obstacle_rows()[0].attempts().done());
        QVERIFY(!fail(1, 1)->isChecked());
    }

    void ok_team_completes_the_team() {
        QVERIFY(start({QStringLiteral("TRIAL")}, 3));
        enter(QStringLiteral("12"));
        for (int r = 0; r < 3; ++r) {
            if (r > 0)
                open_row(r);
            // OK TEAM must stay disabled until the last row in use is concluded, so this is
            // checked before each of the three passes.
            QVERIFY(!ok_team_button_of(page)->isEnabled());
            click(pass(r, 1));
        }
        // Rows beyond the count are grey.
        QVERIFY(!page->obstacle_rows()[3].name->isEnabled());
        QCOMPARE(page->obstacle_rows()[3].name->styleSheet(), QStringLiteral("color:#777;"));
        // Added after the last pass and before OK TEAM: the third row goes from 100 to 97 at the
        // default reverse value of 3.
        up(page->obstacle_rows()[2].rv, 1);
        click(ok_team_button_of(page));
        const Json t = trial_of(QStringLiteral("12"));
        QVERIFY(t["completed"].get<bool>());
        // The reverse after the last pass counts; the counters the reset then clears do not.
        QCOMPARE(ints(t["points"]), (QVector<int>{100, 100, 97, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(item_colour(QStringLiteral("12")), QStringLiteral("#33cc66"));
        QVERIFY(team_box_of(page)->text().isEmpty());
        QVERIFY(finish_trial_button_of(page)->isEnabled());
        // OK TEAM sets the counters back to 0 on all rows, which must not be taken for a
        // correction of the team just stored.
        for (const ObstacleRow &row : page->obstacle_rows())
            QVERIFY(row.kd->value() == 0 && row.rv->value() == 0);

        // Entering it again loads nothing.
        enter(QStringLiteral("12"));
        QVERIFY(team_box_of(page)->text().isEmpty());
        QVERIFY(!pass(0, 1)->isEnabled());
    }

    // Two separate reasons block a team: a stored pass, or the completed flag set by OK TEAM. The
    // last case fails out and so has no pass, which leaves only the flag.
    void re_entering_a_completed_team_says_why_data() {
        QTest::addColumn<QString>("clicks"); // on row 0: F<a> / P<a>; O presses OK TEAM
        QTest::addColumn<QString>("typed");
        QTest::newRow("a stored pass") << "P1"
                                       << "12";
        QTest::newRow("typed with a leading zero") << "P1"
                                                   << "012";
        QTest::newRow("OK TEAM after a fail-out") << "F1 F2 F3 O"
                                                  << "12";
    }
    void re_entering_a_completed_team_says_why() {
        QFETCH(QString, clicks);
        QFETCH(QString, typed);
        // With a single obstacle, one fail-out concludes the team and makes OK TEAM available.
        QVERIFY(start({QStringLiteral("TRIAL")}, 1));
        // The label is looked up by its object name, so the name set on the page has to stay the
        // same as this text.
        auto *notice = page->findChild<QLabel *>(QStringLiteral("trialTeamNotice"));
        QVERIFY(notice);
        enter(QStringLiteral("12"));
        for (const QString &c : clicks.split(u' ')) {
            if (c == u'O')
                click(ok_team_button_of(page));
            else
                click(c[0] == u'F' ? fail(0, c.mid(1).toInt()) : pass(0, c.mid(1).toInt()));
        }
        QVERIFY(notice->text().isEmpty());
        const QByteArray before = read_file_bytes(f->event_file());
        // Forgets the dialogs recorded so far, so that the empty check below speaks for the
        // re-entry alone.
        f->calls.clear();

        enter(typed);
        // The notice repeats the number as it was typed: "012" is shown with its zero although the
        // team is stored as 12.
        QCOMPARE(notice->text(), QStringLiteral("TEAM %1 già completato").arg(typed));
        QVERIFY(notice->isVisible());
        QVERIFY(f->calls.isEmpty()); // no box: the keyboard stays where it was
        QVERIFY(team_box_of(page)->text().isEmpty());
        QCOMPARE(total_box_of(page)->text(), QStringLiteral("points"));
        QCOMPARE(read_file_bytes(f->event_file()), before);

        // The next team that is loaded takes the notice away.
        enter(QStringLiteral("13"));
        QVERIFY(notice->text().isEmpty());
        QCOMPARE(team_box_of(page)->text(), QStringLiteral("13"));
    }

    void opening_another_event_ends_the_team() {
        QVERIFY(start());
        const QString first = f->event_file();
        const QString other = f->dir.filePath(QStringLiteral("other.vqr.json"));
        // Copied before any team is entered, so the copy has the same setup and an empty team
        // list.
        QVERIFY(QFile::copy(first, other)); // an event without teams
        enter(QStringLiteral("12"));
        up(page->obstacle_rows()[0].kd, 2);
        click(pass(0, 1));
        open_row(1);
        up(page->obstacle_rows()[1].rv, 1);
        // Leaves row 1 open after one fail, so the other event is opened while a team is half
        // scored: 98 points stored on row 0 and a penalty pending on row 1.
        click(fail(1, 1));
        const QByteArray first_before = read_file_bytes(first);
        QCOMPARE(ints(trial_of(QStringLiteral("12"))["points"]), with(0, 98));

        // The answer has to be queued first, because the file dialog is asked for during the
        // click.
        f->answers << other;
        click(open_button_of(*f->win));
        QCOMPARE(event_path_of(*f->win), other);
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));
        QVERIFY(team_box_of(page)->text().isEmpty());
        QVERIFY(!page->current_team());
        QCOMPARE(row_count(teams_list_of(page)), 0);
        QCOMPARE(total_box_of(page)->text(), QStringLiteral("points"));
        QCOMPARE(total_label_of(page)->text(), QStringLiteral("Totale trial: 0"));
        QVERIFY(!ok_team_button_of(page)->isEnabled());
        for (const ObstacleRow &row : page->obstacle_rows()) {
            // The rows must be locked and not done: a row that was merely concluded would also
            // refuse clicks, but for the wrong reason.
            QVERIFY(row.attempts().locked() && !row.attempts().done());
            QVERIFY(row.kd->value() == 0 && row.rv->value() == 0);
            QVERIFY(!row.kd->isEnabled() && !row.pair(1).pass->isEnabled());
            QVERIFY(!row.pair(1).pass->isChecked() && !row.pair(1).fail->isChecked());
        }
        // file() reads the copy from here on; team 12 must not have been carried over into it.
        QCOMPARE(file()["teams"].size(), size_t(0));

        // A row the operator goes on scoring belongs to no team of either event.
        open_row(0);
        click(pass(0, 1));
        QCOMPARE(file()["teams"].size(), size_t(0));
        // The first file is compared as well, since a late save under the old path would not show
        // in the copy.
        QCOMPARE(read_file_bytes(first), first_before);
    }

    void creating_an_event_ends_the_team() {
        // The TRIAL tab is disabled before the first event, so the team is put on the page directly.
        f = std::make_unique<WindowFixture>();
        page = trial_page_of(*f->win);
        team_box_of(page)->setText(QStringLiteral("12"));
        emit team_box_of(page)->editingFinished();
        // The page takes the team even without an event, which gives the creation below something
        // to end.
        QCOMPARE(page->current_team(), std::optional<QString>(QStringLiteral("12")));
        QVERIFY(f->create_event({QStringLiteral("TRIAL")}));
        QVERIFY(team_box_of(page)->text().isEmpty());
        QVERIFY(!page->current_team());
        // The click comes after the event exists; if the page still held team 12, it would be
        // stored in the new file.
        open_row(0);
        click(pass(0, 1));
        QCOMPARE(file()["teams"].size(), size_t(0));
    }

    void the_wheel_scrolls_the_page_unless_a_counter_has_the_focus() {
        QVERIFY(start());
        // Focus is handed out only in an active window, and the focus checks below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(f->win.get()));
        // The tab holds the scroll area and the page sits inside it, so the bar that moves belongs
        // to the tab's widget.
        QScrollBar *bar =
            qobject_cast<QScrollArea *>(tabs_of(*f->win)->widget(TAB_TRIAL))->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the TRIAL page has to scroll on the test screen");

        // Before any team: the header's attempt points.
        wheel(attempt_points_spin_of(page, 1), -120);
        QCOMPARE(attempt_points_spin_of(page, 1)->value(), 100);
        QVERIFY(bar->value() > 0);
        // Back to the top, so that the next position measured comes from the notches sent over the
        // counter alone.
        bar->setValue(0);

        enter(QStringLiteral("12"));
        QSpinBox *kd = page->obstacle_rows()[0].kd;
        for (int k = 0; k < 3; ++k)
            wheel(kd, -120);
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        // Upward notches would raise the counter if it took them, so a value of 0 together with a
        // smaller scroll position shows that the page received them.
        for (int k = 0; k < 3; ++k)
            wheel(kd, 120);
        QCOMPARE(kd->value(), 0);
        QVERIFY(!kd->hasFocus());
        QVERIFY(bar->value() < scrolled);
        shows_stored(QStringLiteral("12"), QStringLiteral("0"));
        click(pass(0, 1));
        shows_stored(QStringLiteral("12"), QStringLiteral("100"));

        // A disabled counter lets the page scroll as well.
        wheel(page->obstacle_rows()[8].kd, -120);
        QVERIFY(bar->value() > 0);

        // Clicked first, the counter takes the wheel.
        QTest::mouseClick(kd, Qt::LeftButton);
        QVERIFY(kd->hasFocus());
        // The click may have left the page at any position, so the bar is compared with its value
        // from just before the notch.
        const int before = bar->value();
        wheel(kd, 120);
        QCOMPARE(kd->value(), 1);
        QCOMPARE(bar->value(), before);
        // The notch counts as a knock-down after the conclusion and is saved at once: 100 - 1 =
        // 99.
        QCOMPARE(ints(trial_of(QStringLiteral("12"))["points"]), with(0, 99));
        shows_stored(QStringLiteral("12"), QStringLiteral("99"));
    }

    void stored_points_add_up_in_64_bits_data() {
        QTest::addColumn<QString>("points"); // the stored list
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("total");
        // Each value fits int, but the sum, -4294967296, does not; adding in int would overflow.
        QTest::newRow("two int minimums")
            << "[-2147483648, -2147483648]" << L("-2147483648,-2147483648") << "-4294967296";
        QTest::newRow("beyond int") << "[-3000000000, -5]" << L("-3000000000,-5") << "-3000000005";
        // Nine times the smallest 64-bit number is -83010348331692982272. The sum itself no longer
        // fits 64 bits, and the page must still show it exactly.
        QTest::newRow("sum beyond 64 bits")
            << "[-9223372036854775808, -9223372036854775808, -9223372036854775808, -9223372036854775808, "
               "-9223372036854775808, -9223372036854775808, -9223372036854775808, -9223372036854775808, "
               "-9223372036854775808]"
            << QStringList(9, QStringLiteral("-9223372036854775808")) << "-83010348331692982272";
    }
    void stored_points_add_up_in_64_bits() {
        QFETCH(QString, points);
        QFETCH(QStringList, labels);
        QFETCH(QString, total);
        QVERIFY(start());
        // Puts the list into the event and opens it again, because clicks on the page cannot
        // produce points of this size.
        QVERIFY(f->reopen_with(
            [&](Json &db) { db["teams"]["5"]["trial"]["points"] = Json::parse(points.toStdString()); }));
        // Taken after the opening, which may have adjusted the list; the next comparison is only
        // about entering the team, which must not rewrite it.
        const Json stored = db_of(*f->win)["teams"]["5"]["trial"]["points"]; // as the opening left them
        enter(QStringLiteral("5"));
        QCOMPARE(db_of(*f->win)["teams"]["5"]["trial"]["points"], stored);
        for (int r = 0; r < labels.size(); ++r)
            QCOMPARE(page->obstacle_rows()[static_cast<size_t>(r)].pts_lbl->text(), labels[r]);
        QCOMPARE(total_box_of(page)->text(), total);
        QCOMPARE(total_label_of(page)->text(), QStringLiteral("Totale trial: ") + total);
        // The full list of nine is left out because its sum does not fit the qint64 used here. The
        // smaller totals are held exactly by a double, so the texts can be compared.
        if (labels.size() < 9) // the ranking adds the same
            QCOMPARE(QString::number(qint64(rank_trial(db_of(*f->win)).rows[0].value)), total);
    }

    void row_with_an_empty_team_box_is_not_stored() {
        QVERIFY(start({QStringLiteral("TRIAL")}, 1));
        enter(QStringLiteral("12"));
        click(pass(0, 1));
        // OK TEAM empties the team box, so the row scored below has no team to belong to.
        click(ok_team_button_of(page));
        const QByteArray before = read_file_bytes(f->event_file());
        open_row(0);
        click(fail(0, 1));
        click(pass(0, 2));
        QCOMPARE(read_file_bytes(f->event_file()), before);
        // Memory is checked besides the file: a nameless team added there would reach the disk
        // only with a later save.
        QCOMPARE(db_of(*f->win)["teams"].size(), size_t(1));
    }

    void failed_save_of_ok_team_is_reported_and_the_page_moves_on() {
        QVERIFY(start({QStringLiteral("TRIAL")}, 1));
        enter(QStringLiteral("12"));
        click(pass(0, 1));
        // Armed after the pass has been saved, so the first file creation to fail is the one made
        // for OK TEAM.
        fail_file_call(FileCall::create, 1, ENOENT); // the next save cannot make its file
        f->calls.clear();
        click(ok_team_button_of(page));
        QCOMPARE(f->titles(QStringLiteral("warning")).size(), 1);
        // Read through db_of, since the file still holds the state from before the failed save.
        QVERIFY(db_of(*f->win)["teams"]["12"]["trial"]["completed"].get<bool>()); // memory keeps it
        QVERIFY(team_box_of(page)->text().isEmpty());
        QCOMPARE(item_colour(QStringLiteral("12")), QStringLiteral("#33cc66"));
        QVERIFY(finish_trial_button_of(page)->isEnabled());
    }

    void failed_save_of_a_row_keeps_memory() {
        QVERIFY(start());
        enter(QStringLiteral("12"));
        fail_file_call(FileCall::create, 1, ENOENT);
        f->calls.clear();
        up(page->obstacle_rows()[0].kd, 1);
        click(pass(0, 1));
        // Exactly one warning for the knock-down and the pass together; the operator is not told
        // twice.
        QCOMPARE(f->titles(QStringLiteral("warning")).size(), 1);
        QCOMPARE(db_of(*f->win)["teams"]["12"]["trial"]["points"][0].get<int>(), 99);
        // Not reloaded from the database after the failure: the row shows its own points.
        QCOMPARE(page->obstacle_rows()[0].pts_lbl->text(), QStringLiteral("99"));
    }

    void setup_changes_are_stored() {
        QVERIFY(start());
        // Ctrl+A selects the old number so that the typed digits replace it and are not added to
        // it.
        QTest::keyClick(attempt_points_spin_of(page, 2), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(attempt_points_spin_of(page, 2), QStringLiteral("70"));
        // Only the second entry differs from the default 100, 60, 20.
        QCOMPARE(ints(file()["trial_setup"]["attempt_points"]), (QVector<int>{100, 70, 20}));
        QCOMPARE(file()["teams"].size(), size_t(0)); // only the setup

        enter(QStringLiteral("12"));
        click(pass(0, 1));
        const Json team_before = trial_of(QStringLiteral("12"));
        QLineEdit *name = page->obstacle_rows()[3].name;
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ponte"));
        // The edit is ended with Return, as the operator would, and the name is looked up in the
        // file right after.
        QTest::keyClick(name, Qt::Key_Return);
        const Json names = file()["trial_setup"]["obstacle_names"];
        // The whole list of nine names is stored although one was edited; the next row still has
        // its default, "5 Obst.", numbered from 1.
        QCOMPARE(names.size(), size_t(9));
        QCOMPARE(QString::fromStdString(names[3].get<std::string>()), QStringLiteral("Ponte"));
        QCOMPARE(QString::fromStdString(names[4].get<std::string>()), QStringLiteral("5 Obst."));
        // Renaming an obstacle touches the setup alone; the points and states of the team being
        // scored stay as they were.
        QCOMPARE(trial_of(QStringLiteral("12")), team_before);
        QCOMPARE(page->obstacle_rows()[0].pts_lbl->text(), QStringLiteral("100"));
    }

    void legacy_scores_mark_the_team_completed() {
        QVERIFY(start());
        Json trial = Json::object();
        // An older layout with "scores" in place of states and points. The 40 belongs to the
        // second obstacle and must end up at the same index in the points.
        trial["scores"] = Json::array({0, 40, 0, 0, 0, 0, 0, 0, 0});
        QVERIFY(f->reopen_with([&](Json &db) { db["teams"]["5"]["trial"] = trial; }));
        enter(QStringLiteral("5"));
        const Json t = trial_of(QStringLiteral("5"));
        // The old list has to be gone from the file, not kept beside the new one, so that there is
        // a single source for the points.
        QVERIFY(!t.contains("scores"));
        QCOMPARE(ints(t["points"]), with(1, 40));
        QVERIFY(t["completed"].get<bool>());
        QCOMPARE(item_colour(QStringLiteral("5")), QStringLiteral("#33cc66"));
        // A converted team is treated like one completed on the page: entering it loads nothing
        // and leaves the rows closed.
        QVERIFY(team_box_of(page)->text().isEmpty());
        QVERIFY(!pass(0, 1)->isEnabled());
    }

    void finish_closes_the_trial() {
        QVERIFY(start({QStringLiteral("TRIAL")}, 1));
        enter(QStringLiteral("3"));
        click(pass(0, 1));
        enter(QStringLiteral("8"));
        QVERIFY(!finish_trial_button_of(page)->isEnabled()); // disabled on entry...
        // A single fail does not conclude the row, yet it is enough to make FINISH available
        // again.
        click(fail(0, 1));                                   // ...until a row is recomputed
        click(finish_trial_button_of(page));
        QCOMPARE(item_colour(QStringLiteral("3")), QStringLiteral("#33cc66"));
        // Team 8 has no pass and was never confirmed with OK TEAM, but closing the trial turns it
        // green as well.
        QCOMPARE(item_colour(QStringLiteral("8")), QStringLiteral("#33cc66"));
        QVERIFY(file()["trial_closed"].get<bool>());
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_RANKING));
    }

    // A trial-only event from creation through two teams to the RANKING tab.
    void whole_trial_only_event() {
        QVERIFY(start({QStringLiteral("TRIAL")}, 3));
        QCOMPARE(file()["criteria"]["trial"]["n"].get<int>(), 3);

        enter(QStringLiteral("7"));
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["points"]), QVector<int>(9, 0));
        up(page->obstacle_rows()[0].kd, 1);
        click(pass(0, 1));
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["points"]), with(0, 99));
        open_row(1);
        click(fail(1, 1));
        click(fail(1, 2));
        click(fail(1, 3));
        // Three fails on the second obstacle leave its state at 0, so only the first obstacle
        // counts as passed.
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["states"]), with(0, 1));
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["points"]), with(0, 99));
        open_row(2);
        click(fail(2, 1));
        click(pass(2, 2));
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["states"]), (QVector<int>{1, 0, 2, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(ints(trial_of(QStringLiteral("7"))["points"]), (QVector<int>{99, 0, 60, 0, 0, 0, 0, 0, 0}));
        // The fail-out adds nothing: 99 + 0 + 60 = 159.
        QCOMPARE(total_box_of(page)->text(), QStringLiteral("159"));
        click(ok_team_button_of(page));
        QVERIFY(trial_of(QStringLiteral("7"))["completed"].get<bool>());

        enter(QStringLiteral("3"));
        // The knock-down counted for team 7 must not carry over; OK TEAM has reset it.
        QCOMPARE(page->obstacle_rows()[0].kd->value(), 0);
        click(fail(0, 1));
        click(fail(0, 2));
        click(pass(0, 3));
        QCOMPARE(ints(trial_of(QStringLiteral("3"))["points"]), with(0, 20));
        open_row(1);
        click(pass(1, 1));
        QCOMPARE(ints(trial_of(QStringLiteral("3"))["points"]), (QVector<int>{20, 100, 0, 0, 0, 0, 0, 0, 0}));
        open_row(2);
        // Two reverses before the pass at the default value of 3 each: 100 - 2x3 = 94.
        up(page->obstacle_rows()[2].rv, 2);
        click(pass(2, 1));
        QCOMPARE(ints(trial_of(QStringLiteral("3"))["points"]),
                 (QVector<int>{20, 100, 94, 0, 0, 0, 0, 0, 0}));
        click(ok_team_button_of(page));
        QVERIFY(trial_of(QStringLiteral("3"))["completed"].get<bool>());

        click(finish_trial_button_of(page));
        QVERIFY(file()["trial_closed"].get<bool>());
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_RANKING));
        const RankingColumn trial_col = rank_trial(db_of(*f->win));
        QCOMPARE(trial_col.rows.size(), size_t(2));
        // The higher total comes first, although team 7 was scored earlier: team 3 has 20 + 100 +
        // 94 = 214 against 159.
        QCOMPARE(trial_col.rows[0].team, QStringLiteral("3"));
        QCOMPARE(trial_col.rows[0].value, 214.0);
        QCOMPARE(trial_col.rows[1].team, QStringLiteral("7"));
        QCOMPARE(trial_col.rows[1].value, 159.0);
    }

    // A mixed event: crews scanned first, then a team that was never scanned is scored.
    void mixed_event() {
        QVERIFY(start({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}, 1));
        tabs_of(*f->win)->setCurrentIndex(TAB_SCAN);
        for (int t = 1; t <= 12; ++t)
            f->scan(WindowFixture::meta_line(QString::number(t)));
        QCOMPARE(filed_scan_count(*f->win), 12LL);
        click(scan_finish_button_of(scan_page_of(*f->win)));
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));

        enter(QStringLiteral("13"));
        // The counter goes from 12 scanned crews to 13, so a team entered only for the trial is
        // counted too.
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("013"));
        click(pass(0, 1));
        QCOMPARE(ints(trial_of(QStringLiteral("13"))["points"]), with(0, 100));
        click(ok_team_button_of(page));
        enter(QStringLiteral("5"));
        // Team 5 was scanned, so its trial data must join the scan data under the same key and not
        // replace it.
        QVERIFY(file()["teams"]["5"].contains("meta"));
        click(fail(0, 1));
        click(pass(0, 2));
        QCOMPARE(ints(trial_of(QStringLiteral("5"))["points"]), with(0, 60));
        click(ok_team_button_of(page));
        click(finish_trial_button_of(page));
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_RANKING));
        // Twelve scanned crews plus team 13. Team 5 already existed, so scoring it adds no entry.
        QCOMPARE(file()["teams"].size(), size_t(13));
    }
};

// Provides main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file; without it the program does not
// link.
QTEST_MAIN(TrialWindowTest)
#include "tst_trial_window.moc"
