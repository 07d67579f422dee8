// The views follow the event row by row: a scan adds one row to the crews lists and to the crews
// still to ride, a trial row or OK TEAM touches none of the crews lists' rows and only its own
// team's row of the TEAMS list, a correction changes the rows it touched; and the lists' models keep the
// order the event gives them.

#include "app/header.h"
#include "app/main_window.h"
#include "model/corrections.h"
#include "model/event_db.h"
#include "pages/corrections_window.h"
#include "pages/crews_model.h"
#include "pages/crews_panel.h"
#include "pages/scan_pane.h"
#include "pages/team_list_model.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

/// Every signal by which a model tells its views that rows changed, counted.
struct RowSignals {
    // The spies start counting here, so a test builds a RowSignals after its set-up and just
    // before the step it measures.
    explicit RowSignals(const QAbstractItemModel *model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , reset(model, &QAbstractItemModel::modelReset)
        , changed(model, &QAbstractItemModel::dataChanged) {}
    /// "inserted rows / removed rows / resets / rows changed".
    QString counts() const {
        // Signals are counted, not rows: a single insertion of two rows reads "1/0/0/0", two scans
        // that each add a row read "2/0/0/0".
        return QStringLiteral("%1/%2/%3/%4")
            .arg(inserted.count())
            .arg(removed.count())
            .arg(reset.count())
            .arg(changed.count());
    }
    /// The first row of each insertion, "0,0".
    QString inserted_at() const {
        // rowsInserted carries the parent, the first row and the last row, so argument 1 is the
        // place where the insertion began.
        QStringList out;
        for (const QList<QVariant> &args : inserted)
            out << QString::number(args.at(1).toInt());
        return out.join(u',');
    }
    QSignalSpy inserted, removed, reset, changed;
};

// The team keys come from the rows' UserRole data, in list order. A row hidden by the filter is
// still a row of the list, so it is left out only with visible_only.
QString keys_of(const QListView *list, bool visible_only = false) {
    QStringList out;
    for (int k = 0; k < row_count(list); ++k) {
        if (!visible_only || !list_row(list, k).isHidden())
            out << list_row(list, k).data(Qt::UserRole).toString();
    }
    return out.join(u',');
}

QString texts_of(const QListView *list) {
    QStringList out;
    for (int k = 0; k < row_count(list); ++k)
        out << list_row(list, k).text();
    return out.join(u',');
}

// The lists are compared as one comma-separated string, so a failed QCOMPARE prints both orders
// whole.
QString join(const std::vector<QString> &keys) {
    return QStringList(keys.begin(), keys.end()).join(u',');
}

} // namespace

// The first three tests drive the whole window and count what the lists' models signal. The others
// drive a model alone and take the expected order from scanned_team_keys() or
// sorted_by_team_number(), so they check that following one change ends in the same rows as
// sorting everything afresh.
class TestViewsFollow : public QObject {
    Q_OBJECT
private slots:
    void scan_adds_one_row_to_every_list();
    void trial_rows_and_ok_team_touch_no_crew_row();
    void removed_scan_takes_one_row_away();
    void crews_model_keeps_the_scan_order_data();
    void crews_model_keeps_the_scan_order();
    void to_ride_rows_keep_team_number_order();
};

void TestViewsFollow::scan_adds_one_row_to_every_list() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    // Two crews are there before the counting starts, so that the filter has a row to hide and the
    // selection a row to hold.
    for (const char *team : {"5", "12"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    // The corrections window has a crews panel of its own. It is opened before the scans that
    // count, so that two panels follow the same event at once.
    corrections_button_of(*f.win)->click();
    CrewsPanel *scan_panel = crews_panel_of(scan_page_of(*f.win));
    CrewsPanel *window_panel = crews_panel_of(corrections_window_of(*f.win));
    // The SCAN page's list filtered on "1", the corrections window's with 12 selected.
    crew_filter_of(scan_panel)->setText(QStringLiteral("1"));
    // Of the crews 12 and 5 only 12 contains a "1", so 5 is hidden.
    QCOMPARE(keys_of(crews_list_of(scan_panel), true), QStringLiteral("12"));
    click_crew(window_panel, QStringLiteral("12"));
    QCOMPARE(window_panel->selected_team(), QStringLiteral("12"));

    // Filter and selection are set by now, so what is counted from here on comes from the two
    // scans below.
    const RowSignals on_scan_page(crews_list_of(scan_panel)->model());
    const RowSignals in_window(crews_list_of(window_panel)->model());
    const RowSignals to_ride(to_ride_list_of(trial_page_of(*f.win))->model());
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    for (const char *team : {"17", "23"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));

    // Two scans make two insertions of their own, each at row 0 because the newest crew stands on
    // top. A list filled anew would show up as a reset or as removed rows.
    for (const RowSignals *spy : {&on_scan_page, &in_window}) {
        QCOMPARE(spy->counts(), QStringLiteral("2/0/0/0"));
        QCOMPARE(spy->inserted_at(), QStringLiteral("0,0"));
    }
    // Without visible_only the row of 23 is listed too, though the filter "1" hides it.
    QCOMPARE(keys_of(crews_list_of(scan_panel)), QStringLiteral("23,17,12,5"));
    // The new rows pass the filter as the others did; the selection stays where it was.
    QCOMPARE(keys_of(crews_list_of(scan_panel), true), QStringLiteral("17,12"));
    // Team 12 was selected in row 0 and stands in row 2 now, below 23 and 17: the selection has to
    // go with the crew, not with the row number.
    QCOMPARE(window_panel->selected_team(), QStringLiteral("12"));
    QVERIFY(remove_scan_button_of(window_panel)->isEnabled());
    QVERIFY(list_row(crews_list_of(window_panel), 0).text().startsWith(QStringLiteral("TEAM 23 ")));
    QCOMPARE(to_ride.counts(), QStringLiteral("2/0/0/0"));
    // The crews to ride are in team number order, not newest first as in the crews lists, so the
    // same two scans end up at the bottom here.
    QCOMPARE(texts_of(to_ride_list_of(trial_page_of(*f.win))), QStringLiteral("5,12,17,23"));
    QCOMPARE(to_ride_label_of(trial_page_of(*f.win))->text(), QStringLiteral("TO RIDE: 4"));
}

void TestViewsFollow::trial_rows_and_ok_team_touch_no_crew_row() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}, QStringLiteral("Rally"),
                           QStringLiteral("250524"), 2));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    for (const char *team : {"5", "12", "7"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    scan_finish_button_of(scan_page_of(*f.win))->click(); // the scan closes, TRIAL opens
    TrialPage *page = trial_page_of(*f.win);
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_TRIAL));
    // One complete ride: the team is entered, pass is pressed in pair 1 of both obstacles, and OK
    // TEAM closes it. The second obstacle's name is clicked before its pass button is used.
    const auto ride = [&](const QString &team) {
        enter_team(page, team);
        for (size_t k = 0; k < 2; ++k) {
            if (k > 0)
                QTest::mouseClick(page->obstacle_rows()[k].name, Qt::LeftButton);
            click_button(page->obstacle_rows()[k].pair(1).pass);
        }
        click_button(ok_team_button_of(page));
    };
    // Team 7 rides before the spies exist. With its row already in the TEAMS list, a change that
    // strays beyond team 12's row has something to hit and is noticed below.
    ride(QStringLiteral("7")); // a team in the TEAMS list before
    const RowSignals crews(crews_list_of(crews_panel_of(scan_page_of(*f.win)))->model());
    const RowSignals to_ride(to_ride_list_of(page)->model());
    const QAbstractItemModel *teams_model = teams_list_of(page)->model();
    const RowSignals teams(teams_model);
    ride(QStringLiteral("12"));
    // This shows that the ride really reached the event; without it the zero counts below would
    // also hold if nothing had happened. A missing "completed" reads as false.
    QVERIFY(db_of(*f.win)["teams"]["12"]["trial"].value("completed", false));

    QCOMPARE(crews.counts(), QStringLiteral("0/0/0/0"));
    // The TEAMS list: team 12's row and no other, never the whole list again.
    QCOMPARE(teams.reset.count(), 0);
    QCOMPARE(teams.removed.count(), 0);
    // Whether team 12 had a row before it rode is left open: it may come in once, but not twice.
    QVERIFY(teams.inserted.count() <= 1);
    QVERIFY(!teams.changed.isEmpty());
    QStringList rows_changed;
    // dataChanged names the first and the last index of a block of rows, both included. The block
    // is spread out into team texts, so one signal that covers the whole list cannot pass as a
    // change of one row.
    for (const QList<QVariant> &args : teams.changed) {
        const auto from = args.at(0).value<QModelIndex>();
        const auto to = args.at(1).value<QModelIndex>();
        for (int r = from.row(); r <= to.row(); ++r)
            rows_changed << teams_model->index(r, 0).data().toString();
    }
    // The obstacles and OK TEAM may each report the same row. How often is of no interest, only
    // which teams were touched.
    rows_changed.removeDuplicates();
    QCOMPARE(rows_changed, QStringList{QStringLiteral("12")});
    // Only the team that rode leaves the crews to ride, once.
    QCOMPARE(to_ride.counts(), QStringLiteral("0/1/0/0"));
    // Of 5, 12 and 7, team 7 left the list before the spies were made and 12 has just left, so 5
    // remains.
    QCOMPARE(texts_of(to_ride_list_of(page)), QStringLiteral("5"));
    QCOMPARE(to_ride_label_of(page)->text(), QStringLiteral("TO RIDE: 1"));
}

void TestViewsFollow::removed_scan_takes_one_row_away() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    // 99 is scanned between the others, so it stands in the middle of the crews lists (7, 99, 5)
    // but last among the crews to ride (5, 7, 99). The removal is thus tried at two different
    // places.
    for (const char *team : {"5", "99", "7"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    corrections_button_of(*f.win)->click();
    CorrectionsWindow *window = corrections_window_of(*f.win);
    const RowSignals on_scan_page(crews_list_of(crews_panel_of(scan_page_of(*f.win)))->model());
    const RowSignals in_window(crews_list_of(crews_panel_of(window))->model());
    const RowSignals to_ride(to_ride_list_of(trial_page_of(*f.win))->model());
    // The list starts empty, so the single line found at the end must come from the removal.
    QCOMPARE(corrections_list_of(window)->topLevelItemCount(), 0);

    click_crew(crews_panel_of(window), QStringLiteral("99"));
    remove_scan_button_of(crews_panel_of(window))->click();
    QVERIFY(!has_team_entry(db_of(*f.win), QStringLiteral("99")));

    // Each of the three models gives up one row and is not filled again.
    for (const RowSignals *spy : {&on_scan_page, &in_window, &to_ride})
        QCOMPARE(spy->counts(), QStringLiteral("0/1/0/0"));
    QCOMPARE(keys_of(crews_list_of(crews_panel_of(window))), QStringLiteral("7,5"));
    QCOMPARE(keys_of(crews_list_of(crews_panel_of(scan_page_of(*f.win)))), QStringLiteral("7,5"));
    QCOMPARE(texts_of(to_ride_list_of(trial_page_of(*f.win))), QStringLiteral("5,7"));
    QCOMPARE(corrections_list_of(window)->topLevelItemCount(), 1);
    // The removal is itself listed as a correction, with the team in column 2.
    QCOMPARE(corrections_list_of(window)->topLevelItem(0)->text(2), QStringLiteral("99"));
    // The selected crew is gone and no neighbour takes its place, so the button that removes a
    // scan has nothing to act on.
    QCOMPARE(crews_panel_of(window)->selected_team(), QString());
    QVERIFY(!remove_scan_button_of(crews_panel_of(window))->isEnabled());
}

// Each case: the crews of an event as "key@time" in file order, then one crew added to it (or
// scanned again, when it is there already without a scan). The rows must be those of
// scanned_crews() after the model followed the added team.
void TestViewsFollow::crews_model_keeps_the_scan_order_data() {
    // A crew without a time, such as "3@", has an entry in the event but no scan.
    QTest::addColumn<QString>("crews");
    QTest::addColumn<QString>("added");
    QTest::newRow("a newer scan goes on top") << "1@10:00:00,2@10:00:05"
                                              << "3@10:00:09";
    // Crews 2 and 3 share 10:00:05. The later one in the file goes on top, which gives 3, 2, 1.
    QTest::newRow("the same second, later in the file, on top") << "1@10:00:00,2@10:00:05"
                                                                << "3@10:00:05";
    // The time decides and not the moment of adding: 10:00:02 lies between the others, which gives
    // 2, 3, 1.
    QTest::newRow("an older scan (the clock put back)") << "1@10:00:00,2@10:00:05"
                                                        << "3@10:00:02";
    // Crew 3 has held the first place in the file since before its scan, so at the same second it
    // belongs below 2.
    QTest::newRow("the same second, earlier in the file") << "3@,1@10:00:00,2@10:00:05"
                                                          << "3@10:00:05";
    QTest::newRow("the first crew") << ""
                                    << "4@10:00:00";
}

void TestViewsFollow::crews_model_keeps_the_scan_order() {
    QFETCH(QString, crews);
    QFETCH(QString, added);
    Json db = Json::object({{"teams", Json::object()}});
    // Writes one "key@time" crew into the event. The "@" has to be there even without a time, as
    // parts[1] is read in any case. A key that exists is replaced by a fresh entry.
    const auto put = [&db](const QString &crew) {
        const QStringList parts = crew.split(u'@');
        Json &entry = db["teams"][parts[0].toStdString()];
        entry = Json::object();
        if (!parts[1].isEmpty()) {
            entry["scanned_at"] = QStringLiteral("2024-05-25T%1").arg(parts[1]).toStdString();
            entry["meta"] = Json::object({{"data", "250524"}});
        }
    };
    // Skipping empty parts turns the empty text of "the first crew" into no crews at all.
    for (const QString &crew : crews.split(u',', Qt::SkipEmptyParts))
        put(crew);
    CrewsModel model;
    // The event is handed over once. The crew added below reaches the model through follow_team()
    // alone, with no second show_event(), which is the path under test.
    model.show_event(db);
    QCOMPARE(join([&] {
                 std::vector<QString> rows;
                 for (int k = 0; k < model.rowCount(); ++k)
                     rows.push_back(model.team_at(k));
                 return rows;
             }()),
             join(scanned_team_keys(db)));
    put(added);
    model.follow_team(added.section(u'@', 0, 0));
    QStringList rows;
    for (int k = 0; k < model.rowCount(); ++k) {
        rows << model.team_at(k);
        // row_of() must be the inverse of team_at() for each row, also for those that moved down
        // when a row came in above them.
        QCOMPARE(model.row_of(model.team_at(k)), k);
    }
    QCOMPARE(rows.join(u','), join(scanned_team_keys(db)));
    // What a row says is read from the event as it stands now.
    const int top = model.row_of(added.section(u'@', 0, 0));
    QVERIFY(model.index(top).data().toString().contains(QStringLiteral("data 250524")));
}

void TestViewsFollow::to_ride_rows_keep_team_number_order() {
    TeamListModel model;
    QStringList kept;
    // The nine keys hold "3" and "7" twice, "007" beside "7", and two that are not numbers. A
    // repeated key must not make a second row, so seven rows are expected.
    for (const char *team : {"12", "3", "007", "7", "B2", "100", "3", "A", "7"}) {
        model.insert_in_order(QString::fromLatin1(team));
        if (!kept.contains(QString::fromLatin1(team)))
            kept << QString::fromLatin1(team);
    }
    const auto rows = [&model] {
        QStringList out;
        for (int k = 0; k < model.rowCount(); ++k)
            out << model.text_at(k);
        return out;
    };
    QCOMPARE(rows(), sorted_by_team_number(kept));
    // "99" was never put in, so taking it out has to leave the rows as they are.
    for (const char *team : {"7", "A", "99"}) {
        model.remove_in_order(QString::fromLatin1(team));
        kept.removeAll(QString::fromLatin1(team));
    }
    QCOMPARE(rows(), sorted_by_team_number(kept));
    // "007" and "7" are different keys: removing "7" must not take the row that only has the same
    // number.
    QVERIFY(rows().contains(QStringLiteral("007")));
}

QTEST_MAIN(TestViewsFollow)
#include "tst_views_follow.moc"
