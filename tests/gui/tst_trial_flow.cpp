// The TRIAL page's side of the team flow: confirming teams in the team box, the order of the two
// handlers, OK TEAM and the scoring reset, FINISH, and the TEAMS list with its colours and sort.
#include "pages/trial_page.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

namespace {
const QVector<int> ZEROS(9, 0);
const QVector<qint64> ZERO_POINTS(9, 0);
const QColor YELLOW(QStringLiteral("#ffff66"));
const QColor GREEN(QStringLiteral("#33cc66"));

// A list from comma-separated texts.
QStringList L(const char *csv) {
    return QString::fromLatin1(csv).split(u',');
}

// Turns an item's brushes into one word, so a whole list can be compared as plain text. Background
// and black text both have to match: the right yellow under another text colour gives "other" and
// fails the comparison.
QString look(const ListRow &item) {
    const QBrush bg = item.background();
    // The style is checked before the colour because a brush without a style still holds a colour,
    // black by default.
    if (bg.style() == Qt::NoBrush)
        return QStringLiteral("default");
    if (bg.color() == YELLOW && item.foreground().color() == Qt::black)
        return QStringLiteral("yellow");
    if (bg.color() == GREEN && item.foreground().color() == Qt::black)
        return QStringLiteral("green");
    return QStringLiteral("other");
}
} // namespace

// Drives a real page through its widgets and plays the main window in the callbacks. What the page
// reports is recorded in the members below, which init() empties before each test function and
// data row, so a test reads just its own events.
class TrialFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TrialPage> page;
    QSet<QString> completed;         // what the fake main window answers to the completed query
    QStringList team_changes;        // "team" for a team change, "setup:team" for a setup change
    QStringList list_at_team_change; // TEAMS texts and looks when the team-change callback ran
    QStringList marked_completed;    // what OK TEAM handed over
    int row_updates = 0;

    // Stands in for the main window: a confirmed team gets fresh rows.
    void make_page(int n_obst = 9) {
        page = std::make_unique<TrialPage>(
            [this](const QString &t, bool only_setup) {
                if (only_setup) {
                    team_changes << QStringLiteral("setup:") + t;
                    return;
                }
                // The list is captured inside the callback, before the rows are filled, because
                // after the confirmation a test can no longer tell what the list held at that
                // moment. An empty list joins to one empty string.
                team_changes << t;
                list_at_team_change << list_state().join(u',');
                page->init_rows_from_team(ZEROS, ZERO_POINTS);
            },
            [this](int, int, int) { ++row_updates; });
        page->set_team_queries([this](const QString &t) { return completed.contains(t); },
                               [this](const QString &t) { marked_completed << t; });
        page->set_obstacle_count(n_obst);
        page->resize(1500, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    void enter(const QString &text) { enter_team(page.get(), text); }
    void click(QPushButton *b) { click_button(b); }

    // Texts with their looks, top to bottom: "12:yellow".
    QStringList list_state() const {
        QStringList out;
        for (int k = 0; k < row_count(teams_list_of(page.get())); ++k) {
            const ListRow item = list_row(teams_list_of(page.get()), k);
            out << item.text() + u':' + look(item);
        }
        return out;
    }

    // Passes the first rows at their first attempt. The first row is already open after a team is
    // confirmed, because the callback in make_page() fills the rows; the following ones are opened
    // by a click on their name. A team has to be confirmed before the call.
    void pass_rows(int count) {
        for (int k = 0; k < count; ++k) {
            if (k > 0)
                QTest::mouseClick(page->obstacle_rows()[static_cast<size_t>(k)].name, Qt::LeftButton);
            click(page->obstacle_rows()[static_cast<size_t>(k)].pair(1).pass);
        }
    }

    // The blank state of the scoring side, shared by OK TEAM and by entering a completed team. It
    // goes through the rows beyond the obstacle count too, as after make_page(3).
    void check_reset_rows() {
        for (const ObstacleRow &row : page->obstacle_rows()) {
            QVERIFY(row.attempts().locked());
            QCOMPARE(row.attempts().next(), 1);
            QVERIFY(!row.attempts().done());
            QCOMPARE(row.kd->value(), 0);
            QCOMPARE(row.rv->value(), 0);
            QCOMPARE(row.pts_lbl->text(), QStringLiteral("0"));
            QVERIFY(!row.kd->isEnabled());
            QVERIFY(!row.rv->isEnabled());
            for (const AttemptPair &p : row.buttons) {
                QVERIFY(!p.fail->isEnabled() && !p.pass->isEnabled());
                QVERIFY(!p.fail->isChecked() && !p.pass->isChecked());
                QVERIFY(!p.fail->isHidden() && !p.pass->isHidden());
            }
        }
        QCOMPARE(total_box_of(page.get())->text(), QStringLiteral("points"));
        QCOMPARE(total_label_of(page.get())->text(), QStringLiteral("Totale trial: 0"));
    }

private slots:
    // The page reads its remembered values from this store, so it is emptied before a page is
    // made; values left by one test would otherwise show up in the next.
    void init() {
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        s.clear();
        s.sync();
        completed.clear();
        team_changes.clear();
        list_at_team_change.clear();
        marked_completed.clear();
        row_updates = 0;
    }

    void confirming_a_new_team() {
        make_page();
        enter(QStringLiteral(" 12 "));
        QCOMPARE(team_changes, QStringList{QStringLiteral("12")});
        // The team change ran first: the list did not show the team yet.
        QCOMPARE(list_at_team_change, QStringList{QString()});
        QCOMPARE(list_state(), QStringList{QStringLiteral("12:yellow")});
        QCOMPARE(current_row(teams_list_of(page.get())).text(), QStringLiteral("12"));
        QVERIFY(current_row(teams_list_of(page.get())).isSelected());
        QCOMPARE(page->current_team().value_or(QString()), QStringLiteral("12"));
        // Confirming a team locks the header values. OK TEAM and FINISH stay off as nothing has
        // been scored yet, while the first row is open for its first attempt.
        QVERIFY(!attempt_points_spin_of(page.get(), 1)->isEnabled());
        QVERIFY(!knock_down_spin_of(page.get())->isEnabled());
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
        QVERIFY(!finish_trial_button_of(page.get())->isEnabled());
        QCOMPARE(page->obstacle_rows()[0].pair(1).pass->isEnabled(), true);
    }

    // What a paste can put into the box, trimmed as the scanned teams are.
    void team_box_trimmed_of_white_space_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ideographic space and tab") << QStringLiteral("\u3000 12\t");
        QTest::newRow("information separators") << QStringLiteral("\u001f12\u001c");
        QTest::newRow("paragraph separator") << QStringLiteral("12\u2029");
    }
    void team_box_trimmed_of_white_space() {
        QFETCH(QString, text);
        make_page();
        team_box_of(page.get())->setFocus();
        team_box_of(page.get())->setText(text);
        QTest::keyClick(team_box_of(page.get()), Qt::Key_Return);
        QCOMPARE(team_changes, QStringList{QStringLiteral("12")});
        QCOMPARE(list_state(), QStringList{QStringLiteral("12:yellow")});
    }

    // A box of blanks is trimmed to nothing and the confirmation stops there: no callback, no
    // item, and the header values remain open for editing, unlike after a real team.
    void empty_team_box_does_nothing() {
        make_page();
        enter(QStringLiteral("   "));
        QVERIFY(team_changes.isEmpty());
        QCOMPARE(row_count(teams_list_of(page.get())), 0);
        QVERIFY(attempt_points_spin_of(page.get(), 1)->isEnabled());
    }

    void second_team_greens_the_first() {
        make_page();
        enter(QStringLiteral("4"));
        pass_rows(1);
        enter(QStringLiteral("9"));
        QCOMPARE(team_changes, (QStringList{QStringLiteral("4"), QStringLiteral("9")}));
        // Leaving 4 for 9 turns 4 green though OK TEAM was not pressed, so green in the list does
        // not prove that a team was handed over as completed.
        QCOMPARE(list_state(), (QStringList{QStringLiteral("4:green"), QStringLiteral("9:yellow")}));
        QVERIFY(marked_completed.isEmpty()); // left, not closed
        QCOMPARE(page->current_team().value_or(QString()), QStringLiteral("9"));

        // The list only shows: clicking 4 does not select it (its highlight would look yellow).
        QListView *list = teams_list_of(page.get());
        const QPoint at = list_row(list, 0).rect().center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!list_row(list, 0).isSelected());
        QVERIFY(list_row(list, 1).isSelected());
        QCOMPARE(current_row(list).text(), QStringLiteral("9"));
    }

    void same_team_again_stays_yellow() {
        make_page();
        enter(QStringLiteral("4"));
        // The box still holds 4 after the first confirmation, so Return alone confirms it again.
        // The callback runs a second time, but the team keeps its single item and is not greened
        // as a team that was left.
        QTest::keyClick(team_box_of(page.get()), Qt::Key_Return);
        QCOMPARE(team_changes.size(), 2);
        QCOMPARE(list_state(), QStringList{QStringLiteral("4:yellow")});
    }

    void completed_team_is_not_loaded_data() {
        QTest::addColumn<int>("knock_downs");
        QTest::addColumn<bool>("finish");
        QTest::newRow("counters at 0: FINISH as before") << 0 << false;
        // The reset sets the counter to 0, which recomputes the row and enables FINISH.
        QTest::newRow("a counter reset: FINISH enabled") << 2 << true;
    }
    void completed_team_is_not_loaded() {
        QFETCH(int, knock_downs);
        QFETCH(bool, finish);
        make_page();
        enter(QStringLiteral("3"));
        // Each key press raises the first row's knock-down counter by one: with 2 the reset has a
        // value to bring back to 0, with 0 it changes nothing.
        for (int k = 0; k < knock_downs; ++k)
            QTest::keyClick(page->obstacle_rows()[0].kd, Qt::Key_Up);
        // FINISH is forced off so that the check at the end shows whether the reset itself turned
        // it on.
        finish_trial_button_of(page.get())->setEnabled(false);
        completed << QStringLiteral("5");
        team_changes.clear();
        enter(QStringLiteral("5"));
        QVERIFY(team_changes.isEmpty());
        // 5 is added in green and not loaded. 3 keeps its yellow even though there is no current
        // team any more, since this path does not green the team that was left.
        QCOMPARE(list_state(), (QStringList{QStringLiteral("3:yellow"), QStringLiteral("5:green")}));
        QVERIFY(!has_selection(teams_list_of(page.get())));
        QVERIFY(team_box_of(page.get())->text().isEmpty());
        QVERIFY(!page->current_team());
        check_reset_rows();
        QCOMPARE(finish_trial_button_of(page.get())->isEnabled(), finish);
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
    }

    void ok_team_closes_the_team() {
        make_page(3);
        enter(QStringLiteral("12"));
        QTest::keyClick(page->obstacle_rows()[0].kd, Qt::Key_Up);
        pass_rows(2);
        // With three obstacles OK TEAM opens once all three rows are concluded: two are passed,
        // and the third is concluded by its third fail, not by the first or second.
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
        QTest::mouseClick(page->obstacle_rows()[2].name, Qt::LeftButton);
        click(page->obstacle_rows()[2].pair(1).fail);
        click(page->obstacle_rows()[2].pair(2).fail);
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
        click(page->obstacle_rows()[2].pair(3).fail);
        QVERIFY(ok_team_button_of(page.get())->isEnabled());
        finish_trial_button_of(page.get())->setEnabled(false);

        click(ok_team_button_of(page.get()));
        QCOMPARE(marked_completed, QStringList{QStringLiteral("12")});
        QCOMPARE(list_state(), QStringList{QStringLiteral("12:green")});
        QVERIFY(!has_selection(teams_list_of(page.get())));
        QVERIFY(team_box_of(page.get())->text().isEmpty());
        QVERIFY(!page->current_team());
        check_reset_rows();
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
        QVERIFY(finish_trial_button_of(page.get())->isEnabled());
    }

    void rows_can_be_opened_with_no_team_loaded() {
        make_page();
        enter(QStringLiteral("12"));
        pass_rows(9);
        click(ok_team_button_of(page.get()));
        const int before = row_updates;
        // The target row still opens; its conclusion is reported, and the main window drops it.
        QTest::mouseClick(page->obstacle_rows()[0].name, Qt::LeftButton);
        click(page->obstacle_rows()[0].pair(1).pass);
        QCOMPARE(row_updates, before + 1);
        QVERIFY(!ok_team_button_of(page.get())->isEnabled()); // no current team
    }

    void finish_greens_every_item_before_the_window_closes_the_trial() {
        make_page();
        page->set_scanned_teams({QStringLiteral("1"), QStringLiteral("2")});
        enter(QStringLiteral("3"));
        pass_rows(1);
        QStringList seen_by_window;
        // Qt runs a signal's slots in the order of connection, so this one, added to the finished
        // page, takes the place of the window's handler and records the list as the page has left
        // it.
        connect(finish_trial_button_of(page.get()), &QPushButton::clicked, page.get(),
                [&] { seen_by_window = list_state(); });
        click(finish_trial_button_of(page.get()));
        const QStringList all_green = {QStringLiteral("1:green"), QStringLiteral("2:green"),
                                       QStringLiteral("3:green")};
        QCOMPARE(seen_by_window, all_green);
        QCOMPARE(list_state(), all_green);
        QVERIFY(!page->current_team());
        // Unlike OK TEAM, FINISH leaves the box text and the scored rows as they are, though the
        // current team is dropped.
        QCOMPARE(team_box_of(page.get())->text(), QStringLiteral("3")); // untouched
        QVERIFY(page->obstacle_rows()[0].attempts().done());
    }

    void resort_orders_team_texts_data() {
        QTest::addColumn<QStringList>("teams");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers by value") << L("10,2,7") << L("2,7,10");
        // 7 and 007 have the same value, so they stay in the order given, 7 first; the sort has to
        // be stable.
        QTest::newRow("equal values keep their order") << L("7,10,007,2") << L("2,7,007,10");
        // 0A7 starts with a digit but is not a number, so it goes with the texts. There the codes
        // decide: 0 (48), A (65), B (66), a (97), which puts capitals before small letters.
        QTest::newRow("other texts after the numbers, by character codes")
            << L("B2,10,a1,0A7,2,A1") << L("2,10,0A7,A1,B2,a1");
        // Twenty nines are beyond an unsigned 64-bit integer, whose largest value is
        // 18446744073709551615, so the values cannot be compared by converting them to one; the
        // 30-digit number still has to come after the 20-digit one.
        QTest::newRow("numbers longer than any integer")
            << L("123456789012345678901234567890,99999999999999999999,5")
            << L("5,99999999999999999999,123456789012345678901234567890");
    }
    void resort_orders_team_texts() {
        QFETCH(QStringList, teams);
        QFETCH(QStringList, sorted);
        make_page();
        page->set_scanned_teams(teams);
        // Adding teams keeps the order given; the sorting happens in mark_completed(). It makes
        // new items, so the loop below checks that these are centred as well.
        page->mark_completed(teams); // the re-sort
        QStringList got;
        for (int k = 0; k < row_count(teams_list_of(page.get())); ++k) {
            got << list_row(teams_list_of(page.get()), k).text();
            QCOMPARE(list_row(teams_list_of(page.get()), k).textAlignment(), int(Qt::AlignCenter));
        }
        QCOMPARE(got, sorted);
    }

    void opened_event_lists_its_completed_teams() {
        make_page();
        completed = {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("7")};
        const QStringList keys = {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("7")};
        page->set_scanned_teams(keys);
        QCOMPARE(list_state(), (QStringList{QStringLiteral("10:default"), QStringLiteral("2:default"),
                                            QStringLiteral("7:default")}));
        page->mark_completed(keys);
        QCOMPARE(list_state(), (QStringList{QStringLiteral("2:green"), QStringLiteral("7:green"),
                                            QStringLiteral("10:green")}));
        page->mark_completed({});
        QCOMPARE(row_count(teams_list_of(page.get())), 3);
        // An opened event's list, built at once, is the same.
        page->show_completed_teams(keys);
        // show_completed_teams() was called on a list that already held the three teams, and there
        // are still three items: it does not append doubles.
        QCOMPARE(list_state(), (QStringList{QStringLiteral("2:green"), QStringLiteral("7:green"),
                                            QStringLiteral("10:green")}));
    }

    // Items are found through an index from team to item; the re-sort replaces every item, and
    // the teams entered afterwards must land on the new ones, without doubles.
    void teams_entered_after_a_resort_find_their_items() {
        make_page();
        completed = {QStringLiteral("10"), QStringLiteral("2")};
        page->set_scanned_teams(L("10,2,7"));
        page->mark_completed(L("10,2"));
        enter(QStringLiteral("7"));
        QCOMPARE(list_state(), L("2:green,7:yellow,10:green"));
        QCOMPARE(current_row(teams_list_of(page.get())).text(), QStringLiteral("7"));

        completed << QStringLiteral("5");
        page->mark_completed(L("5"));
        // 5 was not in the list, so mark_completed() adds it at its sorted place. 7 is the current
        // team and stays yellow through the rebuild.
        QCOMPARE(list_state(), L("2:green,5:green,7:yellow,10:green"));
        enter(QStringLiteral("3"));
        // A newly entered team goes to the end, so 3 stands after 10 until the next re-sort; 7
        // turns green as the team that was left.
        QCOMPARE(list_state(), L("2:green,5:green,7:green,10:green,3:yellow"));
        QCOMPARE(current_row(teams_list_of(page.get())).text(), QStringLiteral("3"));
        enter(QStringLiteral("7"));
        QCOMPARE(list_state(), L("2:green,5:green,7:yellow,10:green,3:green"));
        QCOMPARE(current_row(teams_list_of(page.get())).text(), QStringLiteral("7"));
    }

    void resort_rebuilds_the_colours() {
        make_page();
        enter(QStringLiteral("8"));
        enter(QStringLiteral("30")); // 8 greened by being left, not completed
        completed << QStringLiteral("4");
        enter(QStringLiteral("4"));  // completed: green, page cleared
        enter(QStringLiteral("12")); // current, yellow
        page->mark_completed({QStringLiteral("4")});
        // Colours are worked out anew and not carried over. 8 was green and 30 was entered too,
        // but neither is completed or current, so both lose their colour; 4 is completed and 12 is
        // current.
        QCOMPARE(list_state(), (QStringList{QStringLiteral("4:green"), QStringLiteral("8:default"),
                                            QStringLiteral("12:yellow"), QStringLiteral("30:default")}));
    }

    void setup_change_reports_the_team_box() {
        make_page();
        enter(QStringLiteral("12"));
        team_changes.clear();
        // Editing an obstacle name counts as a setup change: one notice with the team in the box,
        // and no team change, so the scored rows are not filled again.
        QLineEdit *name = page->obstacle_rows()[1].name;
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("X"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(team_changes, QStringList{QStringLiteral("setup:12")});
    }
};

QTEST_MAIN(TrialFlowTest)
#include "tst_trial_flow.moc"
