// Opening a saved event: where it lands, what it restores, what it normalises, what it rejects.

#include "app/header.h"
#include "app/main_window.h"
#include "model/db_writer.h"
#include "pages/multiplier_control.h"
#include "pages/ranking_page.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// Just accuracy and trial vary between the tests. The other criteria are off but still carry their
// values, because the cards show those even when unchecked.
Json criteria(bool accuracy, bool trial, int n = 9) {
    Json c = Json::object();
    c["accuracy"] = {{"enabled", accuracy}, {"weight", 1.0}};
    c["cap"] = {{"enabled", false}, {"weight", 0.5}};
    c["speed"] = {{"enabled", false}, {"weight", 1.25}};
    c["regularity"] = {{"enabled", false}, {"avg_kmh", 0.0}};
    c["trial"] = {{"enabled", trial}, {"weight", 1.5}, {"n", n}};
    return c;
}

// One crew's entry. The team number goes into the meta block as text and need not be spelled like
// the key it is stored under.
Json scanned_team(const std::string &team) {
    Json t = Json::object();
    t["meta"] = {{"team", team},  {"data", "250125"}, {"ora_P", "103000"}, {"ora_A", "114200"},
                 {"punti_T", 12}, {"P_skip", 3},      {"P_extra", 0},      {"P_CAP", 5},
                 {"PSpeed", 1},   {"km_VQ", 1245},    {"AVG", 450}};
    // All nine obstacles are unplayed and there is no "completed" flag, so such a team does not
    // appear in the TEAMS list of the trial page.
    t["trial"] = {{"states", Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0})},
                  {"points", Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0})}};
    t["scanned_at"] = "2025-01-25T10:30:00";
    return t;
}

// An event file as the program writes it, with `scans` crews scanned.
Json stored_event(bool accuracy, bool trial, int scans, bool scan_closed, bool trial_closed) {
    // The defaults suit a consistent file: scan_count equals the number of teams and the criteria
    // are locked. Tests that need a contradiction change the returned object before saving it.
    Json db = Json::object();
    db["version"] = 1;
    db["event_title"] = "Raduno d'Inverno";
    db["created_at"] = "2025-01-25T09:00:00";
    db["criteria_locked"] = true;
    db["criteria"] = criteria(accuracy, trial);
    // Points and the first two names differ from the defaults of 100, 60, 20 and "1 Obst.", so a
    // setup that was not restored shows up in the comparison.
    db["trial_setup"] = {{"attempt_points", Json::array({90, 50, 10})},
                         {"obstacle_names", Json::array({"Ponte", "Buca", "3 Obst.", "4 Obst.", "5 Obst.",
                                                         "6 Obst.", "7 Obst.", "8 Obst.", "9 Obst."})}};
    db["scan_count"] = scans;
    db["trial_closed"] = trial_closed;
    // The same date as in the scanned teams, in its six-digit form.
    db["scan_rules"] = {{"allowed_date", "250125"}, {"locked", true}};
    // Stays an empty object when nothing has been scanned, so the key is present in each file.
    db["teams"] = Json::object();
    for (int i = 1; i <= scans; ++i)
        db["teams"][std::to_string(i)] = scanned_team(std::to_string(i));
    // The key is written for a closed scan alone; a file without it counts as still scanning.
    // trial_closed, in contrast, is written either way.
    if (scan_closed)
        db["scan_closed"] = true;
    return db;
}

// Indexes come out in ascending order, so expected lists must name the tabs in the order of the
// tab bar.
QList<int> enabled_tabs(const MainWindow &w) {
    QList<int> enabled;
    for (int i = 0; i < tabs_of(w)->count(); ++i) {
        if (tabs_of(w)->isTabEnabled(i))
            enabled << i;
    }
    return enabled;
}

// Returns the rows in the order shown; a test that does not care about the order sorts the result.
QStringList list_texts(const QListView *list) {
    QStringList texts;
    for (int i = 0; i < row_count(list); ++i)
        texts << list_row(list, i).text();
    return texts;
}

} // namespace

// Each test works on a fresh WindowFixture, which supplies the main window, a folder, queued
// dialog answers and a record of the dialogs shown. Most tests build a file with stored_event,
// change a few keys, open it and compare window, memory and file.
class TestOpenEvent : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    // Writes db as an event file in the fixture's folder and opens it through OPEN….
    QString open_event(const Json &db, const QString &name = QStringLiteral("evento.vqr.json")) {
        QString path = f->dir.filePath(name);
        // Uses the program's own writer, so the file on disk has the same format as a saved event.
        save_db_atomic(db, path);
        open_path(path);
        return path;
    }

    void open_path(const QString &path) {
        // The answer has to be queued before the click, because the click itself runs the dialog
        // and an unanswered one counts as cancelled.
        f->answers << path;
        open_button_of(*f->win)->click();
        // Delivers events posted during the opening, so the checks that follow see the settled
        // window.
        QCoreApplication::processEvents();
    }

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    // Runs after failed tests too, so the old window and its folder are gone before the next
    // fixture is made.
    void cleanup() { f.reset(); }

    // Each row gives the state stored in the file, then the tab that must be current and the
    // complete list of enabled tabs.
    void lands_where_the_event_stood_data() {
        QTest::addColumn<bool>("accuracy");
        QTest::addColumn<bool>("trial");
        QTest::addColumn<int>("scans");
        QTest::addColumn<bool>("scan_closed");
        QTest::addColumn<bool>("trial_closed");
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("enabled");

        // The tab constants are cast to int because a value must have exactly the type its column
        // was declared with.
        QTest::newRow("trial off, scan open")
            << true << false << 2 << false << false << int(TAB_SCAN) << QList<int>{TAB_SCAN};
        QTest::newRow("trial off, scan closed")
            << true << false << 2 << true << false << int(TAB_RANKING) << QList<int>{TAB_RANKING};
        // With no crew scanned, a mixed event opens on TRIAL, but SCAN stays reachable so that
        // scanning can begin.
        QTest::newRow("mixed, no scan, trial open")
            << true << true << 0 << false << false << int(TAB_TRIAL) << QList<int>{TAB_SCAN, TAB_TRIAL};
        // The difference from the row above is the two scans: a scan under way keeps the operator
        // on SCAN and closes TRIAL.
        QTest::newRow("mixed, scans, scan and trial open")
            << true << true << 2 << false << false << int(TAB_SCAN) << QList<int>{TAB_SCAN};
        // A closed trial does not end the event; the open scan still decides the tab.
        QTest::newRow("mixed, scan open, trial closed")
            << true << true << 2 << false << true << int(TAB_SCAN) << QList<int>{TAB_SCAN};
        // Closing the scan opens TRIAL again, and SCAN stays enabled beside it.
        QTest::newRow("mixed, scan closed, trial open")
            << true << true << 2 << true << false << int(TAB_TRIAL) << QList<int>{TAB_SCAN, TAB_TRIAL};
        // Once both parts are closed, RANKING is the one tab left.
        QTest::newRow("mixed, both closed")
            << true << true << 2 << true << true << int(TAB_RANKING) << QList<int>{TAB_RANKING};
        // Without a scanned criterion there is no SCAN tab to offer, whatever the scan flags say.
        QTest::newRow("trial only, open")
            << false << true << 0 << false << false << int(TAB_TRIAL) << QList<int>{TAB_TRIAL};
        QTest::newRow("trial only, closed")
            << false << true << 0 << false << true << int(TAB_RANKING) << QList<int>{TAB_RANKING};
    }

    void lands_where_the_event_stood() {
        QFETCH(bool, accuracy);
        QFETCH(bool, trial);
        QFETCH(int, scans);
        QFETCH(bool, scan_closed);
        QFETCH(bool, trial_closed);
        QFETCH(int, current);
        QFETCH(QList<int>, enabled);

        open_event(stored_event(accuracy, trial, scans, scan_closed, trial_closed));
        QCOMPARE(tabs_of(*f->win)->currentIndex(), current);
        QCOMPARE(enabled_tabs(*f->win), enabled);
        QCOMPARE(trial_finished_of(*f->win), trial_closed);
        // Compares just whether there are scans at all; exact counts are checked in the tests on
        // restoring and merging.
        QCOMPARE(filed_scan_count(*f->win) > 0, scans > 0);
        // The criteria of an opened event are frozen in every one of these cases, so the
        // confirming button, the cards and the obstacle count are all disabled.
        QVERIFY(!ok_button_of(*f->win)->isEnabled());
        QVERIFY(!card_of(*f->win, Card::accuracy)->isEnabled());
        QVERIFY(!obstacle_count_spin_of(*f->win)->isEnabled());
    }

    void restores_header_criteria_and_trial_setup() {
        Json db = stored_event(true, true, 3, false, false);
        db["criteria"]["cap"]["enabled"] = true;
        // Five obstacles, although the stored setup still lists nine names.
        db["criteria"]["trial"]["n"] = 5;
        db["criteria"]["speed"]["weight"] = 3.0; // outside the control's range: clamped
        const QString path = open_event(db);

        QCOMPARE(event_title_of(*f->win)->text(), QStringLiteral("Raduno d'Inverno"));
        // The header pads the count to three digits: 3 is shown as 003.
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("003"));
        QCOMPARE(event_date_of(*f->win)->text(), QStringLiteral("25/01/25"));
        // A date taken from the file is no longer asked for: the field is read-only, refuses focus
        // and loses its "required" mark.
        QVERIFY(event_date_of(*f->win)->isReadOnly());
        QCOMPARE(event_date_of(*f->win)->focusPolicy(), Qt::NoFocus);
        QCOMPARE(event_date_of(*f->win)->property("required").toBool(), false);
        // The title is the event's: frozen as after a creation, so no scanned code types into it.
        QVERIFY(event_title_of(*f->win)->isReadOnly());
        QCOMPARE(event_title_of(*f->win)->focusPolicy(), Qt::NoFocus);
        QCOMPARE(event_title_of(*f->win)->property("required").toBool(), false);

        QVERIFY(card_button_of(card_of(*f->win, Card::accuracy))->isChecked());
        QVERIFY(card_button_of(card_of(*f->win, Card::cap))->isChecked());
        QVERIFY(!card_button_of(card_of(*f->win, Card::speed))->isChecked());
        QVERIFY(card_button_of(card_of(*f->win, Card::trial))->isChecked());
        QCOMPARE(card_of(*f->win, Card::cap)->control_value(), 0.5);
        // The stored 3.0 comes back as 1.75, the upper limit of the control, and it is loaded even
        // though the speed card is unchecked.
        QCOMPARE(card_of(*f->win, Card::speed)->control_value(), 1.75);
        QCOMPARE(card_of(*f->win, Card::trial)->control_value(), 1.5);
        QCOMPARE(obstacle_count_spin_of(*f->win)->value(), 5);
        // The spin box on the criteria tab and the trial page each hold the count, and both must
        // follow the file.
        QCOMPARE(trial_page_of(*f->win)->obstacle_count(), 5);

        const TrialSetup setup = trial_page_of(*f->win)->read_setup();
        QCOMPARE(setup.attempt_points, (QVector<int>{90, 50, 10}));
        QCOMPARE(setup.obstacle_names.value(0), QStringLiteral("Ponte"));
        QCOMPARE(setup.obstacle_names.value(1), QStringLiteral("Buca"));

        // A scan under way: SCAN current with its count, FINISH and focus.
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_SCAN));
        QCOMPARE(scanned_label_of(scan_page_of(*f->win))->text(), QStringLiteral("crew scanned 3"));
        QVERIFY(scan_finish_button_of(scan_page_of(*f->win))->isEnabled());
        // Focus can arrive later than the opening itself, so the check is repeated until it holds
        // or times out.
        QTRY_VERIFY(scan_input_of(scan_page_of(*f->win))->hasFocus());
        QCOMPARE(event_path_of(*f->win), path);
        // Comparing QDir objects instead of strings ignores different spellings of the same
        // folder.
        QCOMPARE(QDir(QFileInfo(event_path_of(*f->win)).absolutePath()), QDir(f->dir.path()));
    }

    // The cards read a stored value as the ranking does: a weight kept as text shows the weight
    // the ranking uses.
    void cards_read_values_as_the_ranking_data() {
        // The stored values are Json, so one column can hold numbers as well as texts; the other
        // two columns are the texts the cards must show.
        QTest::addColumn<Json>("weight");
        QTest::addColumn<Json>("speed");
        QTest::addColumn<QString>("weight_text");
        QTest::addColumn<QString>("speed_text");
        QTest::newRow("numbers") << Json(1.25) << Json(12.5) << QStringLiteral("1.25")
                                 << QStringLiteral("12.50 km/h");
        // Blanks around a number are ignored: " 0.5 " is shown as 0.50.
        QTest::newRow("texts with blanks")
            << Json(" 0.5 ") << Json("22.75") << QStringLiteral("0.50") << QStringLiteral("22.75 km/h");
        // A text that is no number does not stop the opening; the weight falls back to 1.00 and
        // the speed to 0.00.
        QTest::newRow("unconvertible texts: defaults")
            << Json("heavy") << Json("fast") << QStringLiteral("1.00") << QStringLiteral("0.00 km/h");
        QTest::newRow("empty texts: defaults")
            << Json("") << Json("") << QStringLiteral("1.00") << QStringLiteral("0.00 km/h");
    }

    void cards_read_values_as_the_ranking() {
        QFETCH(Json, weight);
        QFETCH(Json, speed);
        QFETCH(QString, weight_text);
        QFETCH(QString, speed_text);
        Json db = stored_event(true, false, 0, false, false);
        db["criteria"]["accuracy"]["weight"] = weight;
        // The regularity criterion is disabled in this file, but its card must still show the
        // stored speed.
        db["criteria"]["regularity"]["avg_kmh"] = speed;
        open_event(db);
        const MultiplierControl *control = multiplier_of(card_of(*f->win, Card::accuracy));
        // The lookup returns a pointer; a card without a multiplier should fail the test here
        // instead of crashing on the next line.
        QVERIFY(control);
        QCOMPARE(weight_spin_of(control)->text(), weight_text);
        QCOMPARE(speed_spin_of(card_of(*f->win, Card::regularity))->text(), speed_text);
    }

    void file_without_trial_setup_shows_defaults() {
        Json db = stored_event(false, true, 0, false, false);
        // Leaves the event otherwise complete, so the missing setup is the sole reason for falling
        // back.
        db.erase("trial_setup");
        open_event(db);
        const TrialSetup setup = trial_page_of(*f->win)->read_setup();
        QCOMPARE(setup.attempt_points, (QVector<int>{100, 60, 20}));
        QStringList defaults;
        // The default names count from 1, "1 Obst." to "9 Obst.".
        for (int n = 1; n <= 9; ++n)
            defaults << QStringLiteral("%1 Obst.").arg(n);
        QCOMPARE(setup.obstacle_names, defaults);
    }

    void date_of_another_length_leaves_the_field_alone() {
        Json db = stored_event(true, false, 0, false, false);
        // Four digits instead of six cannot fill the date, so the field keeps its bare separators,
        // stays editable and is still marked as required.
        db["scan_rules"]["allowed_date"] = "2501";
        open_event(db);
        QCOMPARE(event_date_of(*f->win)->text(), QStringLiteral("//"));
        QVERIFY(!event_date_of(*f->win)->isReadOnly());
        QCOMPARE(event_date_of(*f->win)->property("required").toBool(), true);
    }

    void normalises_and_rewrites_the_file() {
        // Three teams cover the cases: "007" is completed and padded, "12" needs no change, and
        // "000" has the older layout with "scores".
        Json db = stored_event(false, true, 0, false, false);
        Json completed = scanned_team("007");
        completed["trial"]["completed"] = true;
        Json legacy = Json::object();
        legacy["trial"] = {{"scores", Json::array({60, 0, 0})}};
        db["teams"]["007"] = completed;
        db["teams"]["12"] = scanned_team("12");
        db["teams"]["000"] = legacy;
        const QString path = open_event(db);

        // Reads the file back from disk, since the point is that the normalised event has been
        // saved and not just held in memory.
        Json stored = Json::parse(read_file_bytes(path).toStdString());
        QStringList keys;
        for (const auto &[key, value] : stored["teams"].items())
            keys << QString::fromStdString(key);
        // Leading zeros go, "000" keeps one digit, and the teams keep their places in the file;
        // sorting would have put "0" first.
        QCOMPARE(keys, (QStringList{QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("0")}));
        // The old scores move to "points" unchanged, still with three entries, and the old key
        // disappears.
        QCOMPARE(stored["teams"]["0"]["trial"]["points"], Json::array({60, 0, 0}));
        QVERIFY(!stored["teams"]["0"]["trial"].contains("scores"));
        // A team in the older layout counts as completed although its entry has no such flag.
        QCOMPARE(stored["teams"]["0"]["trial"]["completed"], Json(true));
        QCOMPARE(stored, db_of(*f->win));

        // The TEAMS list shows exactly the completed teams.
        QStringList shown = list_texts(teams_list_of(trial_page_of(*f->win)));
        // Sorted because the order of the list is not part of this check; "12" is absent for want
        // of the completed flag.
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("0"), QStringLiteral("7")}));
    }

    // An empty document is neither normalised nor saved, and reading it adds nothing.
    void empty_document_stays_empty() {
        const QString path = f->dir.filePath(QStringLiteral("vuoto.vqr.json"));
        // Written as raw bytes, so that the later comparison can tell whether the program has
        // touched the file.
        QVERIFY(write_file_bytes(path, QByteArray("{}")));
        open_path(path);
        QCOMPARE(event_path_of(*f->win), path);
        // An empty object, unlike the null value held before anything is opened: the document is
        // open but holds no event.
        QCOMPARE(db_of(*f->win), Json::object());
        QCOMPARE(read_file_bytes(path), QByteArray("{}"));
        QVERIFY(!ok_button_of(*f->win)->isEnabled());

        // It holds no event: a scan on the SCAN tab it lands on is refused where the operator
        // looks, and nothing is stored.
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_SCAN));
        // The scan itself is well formed, so the refusal comes from the absence of an event and
        // not from the code.
        f->scan(WindowFixture::meta_line(QStringLiteral("7"), QStringLiteral("250125")));
        QCOMPARE(meta_box_of(scan_page_of(*f->win))->text(),
                 QStringLiteral("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        QCOMPARE(db_of(*f->win), Json::object());
        QCOMPARE(read_file_bytes(path), QByteArray("{}"));
        QCOMPARE(filed_scan_count(*f->win), 0);
    }

    // Staying on RANKING passes through no tab change, yet the board shows the new event; a
    // running pager keeps running.
    void board_follows_the_opened_event() {
        Json first = stored_event(true, false, 2, true, false);
        open_event(first, QStringLiteral("primo.vqr.json"));
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_RANKING));
        // The pointer is kept across the second opening, so the page must refill this list and not
        // replace it.
        const QListWidget *total = ranking_list_of(ranking_page_of(*f->win), QStringLiteral("RANKING"));
        QCOMPARE(total->count(), 2);
        // Starts the pager, so the second opening has a running timer that it could stop by
        // mistake.
        ranking_page_of(*f->win)->toggle_pager(QStringLiteral("RANKING"));

        // An independent copy: adding a third team here leaves the first event at two.
        Json second = first;
        second["teams"]["3"] = scanned_team("3");
        second["scan_count"] = 3;
        open_event(second, QStringLiteral("secondo.vqr.json"));
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_RANKING));
        // The current tab did not change, so the third row can only come from a refresh made by
        // the opening itself.
        QCOMPARE(total->count(), 3);
        QVERIFY(ranking_page_of(*f->win)->pagers().value(QStringLiteral("RANKING")).timer->isActive());
        QVERIFY(f->titles(QStringLiteral("warning")).isEmpty());
    }

    void opening_twice_gives_the_same_result() {
        const QString path = open_event(stored_event(true, true, 2, true, false));
        // Taken after the first opening, when any rewriting is already done; opening again must
        // leave the same bytes.
        const QByteArray first = read_file_bytes(path);
        const int tab = tabs_of(*f->win)->currentIndex();
        open_path(path);
        QCOMPARE(read_file_bytes(path), first);
        QCOMPARE(tabs_of(*f->win)->currentIndex(), tab);
        QCOMPARE(enabled_tabs(*f->win), (QList<int>{TAB_SCAN, TAB_TRIAL}));
    }

    void merged_keys_are_reported_in_the_preview_box() {
        Json db = stored_event(false, true, 0, false, false);
        // Two spellings of team 7 whose trials differ: this one has a single obstacle played,
        // while 007 also has 60 points at the second.
        Json a = Json::object();
        a["trial"] = {{"states", Json::array({1, 0, 0, 0, 0, 0, 0, 0, 0})},
                      {"points", Json::array({100, 0, 0, 0, 0, 0, 0, 0, 0})}};
        Json b = Json::object();
        b["trial"] = {{"states", Json::array({1, 2, 0, 0, 0, 0, 0, 0, 0})},
                      {"points", Json::array({100, 60, 0, 0, 0, 0, 0, 0, 0})}};
        db["teams"]["7"] = a;
        db["teams"]["007"] = b;
        open_event(db);
        // Both keys reduce to "7", so one team is left.
        QCOMPARE(db_of(*f->win)["teams"].size(), std::size_t(1));
        // The 60 points stand in the 007 entry alone, so the merge must not drop them in favour of
        // the shorter trial.
        QCOMPARE(db_of(*f->win)["teams"]["7"]["trial"]["points"][1], Json(60));
        // The operator is told which team was merged; the check asks for the number and leaves the
        // wording open.
        QVERIFY(meta_box_of(scan_page_of(*f->win))->text().contains(QStringLiteral("7")));
        QVERIFY(!meta_box_of(scan_page_of(*f->win))->text().isEmpty());
    }

    // Keys 1 and 001 both scanned: the merge keeps one scan and recounts the file's scan_count,
    // and the header counter, the count label and FINISH show that count at once.
    void merge_that_drops_a_scan_shows_the_file_count() {
        Json db = stored_event(true, false, 2, false, false);
        // A third entry for a crew already stored under "1"; the count of 3 below matches the file
        // before the merge.
        db["teams"]["001"] = scanned_team("1");
        db["scan_count"] = 3;
        const QString path = open_event(db);
        QCOMPARE(db_of(*f->win)["teams"].size(), std::size_t(2));
        // Looks at the text on disk, because a corrected count in memory would not show that it
        // was saved.
        QVERIFY(read_file_bytes(path).contains("\"scan_count\": 2"));
        QCOMPARE(filed_scan_count(*f->win), 2);
        // Two crews remain after the merge, and the header, the label and the stored count must
        // agree on that.
        QCOMPARE(scan_counter_of(*f->win)->text(), QStringLiteral("002"));
        QCOMPARE(scanned_label_of(scan_page_of(*f->win))->text(), QStringLiteral("crew scanned 2"));
        QVERIFY(scan_finish_button_of(scan_page_of(*f->win))->isEnabled());
        QVERIFY(filed_scan_count(*f->win) > 0);
    }

    // The contents fall into two groups: bytes that are not acceptable JSON text, and valid JSON
    // whose structure does not fit an event.
    void rejected_files_keep_what_was_open_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1,");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"teams\": {}}");
        // The bytes FF and FE cannot occur in UTF-8, although the JSON around them is well formed.
        QTest::newRow("not UTF-8") << QByteArray("{\"event_title\": \"\xFF\xFE\"}");
        QTest::newRow("top level not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("teams not an object") << QByteArray("{\"teams\": [1]}");
        QTest::newRow("team entry not an object") << QByteArray("{\"teams\": {\"7\": 3}}");
        QTest::newRow("states of the wrong type")
            << QByteArray("{\"teams\": {\"7\": {\"trial\": {\"states\": \"x\"}}}}");
        // A parser that calls itself for each bracket could run out of stack here; the file has to
        // be refused without a crash.
        QTest::newRow("deep nesting") << QByteArray(100000, '[');
        // The length is given because the text contains a NUL. Without it the array would end
        // after 13 bytes and hold a valid document; 13 + 1 + 7 makes 21.
        QTest::newRow("NUL byte, then more text") << QByteArray("{\"teams\": {}}\0garbage", 21);
        // Twenty digits exceed even an unsigned 64-bit integer, and the file must be refused, not
        // opened with a rounded value.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("{\"teams\": {\"7\": {\"meta\": {\"km_VQ\": 99999999999999999999}}}}");
    }

    // Runs each bad file twice, first with no event open and then over an open one, because the
    // state to be preserved differs.
    void rejected_files_keep_what_was_open() {
        QFETCH(QByteArray, content);
        const QString bad = f->dir.filePath(QStringLiteral("bad.vqr.json"));
        QVERIFY(write_file_bytes(bad, content));

        // At start-up: the message goes to the preview box, nothing else changes.
        open_path(bad);
        // Compares the beginning alone, as the rest of the message depends on the cause.
        QVERIFY(
            meta_box_of(scan_page_of(*f->win))->text().startsWith(QStringLiteral("Errore apertura DB: ")));
        QVERIFY(db_of(*f->win).is_null());
        QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_CRITERIA));
        QCOMPARE(enabled_tabs(*f->win), QList<int>{TAB_CRITERIA});
        // The confirming button stays usable, so a new event can still be created after the failed
        // opening.
        QVERIFY(ok_button_of(*f->win)->isEnabled());

        // With an event open, that event stays open.
        const QString good = open_event(stored_event(true, false, 2, false, false));
        // A copy and not a reference, so the comparison would notice a half-replaced event.
        const Json before = db_of(*f->win);
        open_path(bad);
        QVERIFY(
            meta_box_of(scan_page_of(*f->win))->text().startsWith(QStringLiteral("Errore apertura DB: ")));
        QCOMPARE(db_of(*f->win), before);
        QCOMPARE(event_path_of(*f->win), good);
        // Refusing a file also means leaving its bytes as they were.
        QCOMPARE(read_file_bytes(bad), content);
    }

    void byte_order_mark_is_named() {
        const QString bad = f->dir.filePath(QStringLiteral("bom.vqr.json"));
        // What follows the mark is the empty document that is otherwise accepted, so the mark is
        // the one reason for refusing.
        QVERIFY(write_file_bytes(bad, QByteArray("\xEF\xBB\xBF{}")));
        open_path(bad);
        const QString message = meta_box_of(scan_page_of(*f->win))->text().toLower();
        // Either word will do, in upper or lower case; the message is printed if neither is found.
        QVERIFY2(message.contains(QStringLiteral("bom")) || message.contains(QStringLiteral("byte")),
                 qPrintable(message));
    }

    void cancelled_dialog_changes_nothing() {
        open_button_of(*f->win)->click(); // no answer queued: the dialog is cancelled
        QCOMPARE(f->calls.size(), 1);
        QCOMPARE(f->calls[0].kind, QStringLiteral("open"));
        QCOMPARE(f->calls[0].title, QStringLiteral("Apri database"));
        QCOMPARE(f->calls[0].filter, QStringLiteral("VE Zuvuzid (*.vqr.json)"));
        // With no event open there is no event folder yet, so the dialog starts in the home
        // directory.
        QCOMPARE(QDir(f->calls[0].text), QDir::home());
        QVERIFY(db_of(*f->win).is_null());
        QVERIFY(meta_box_of(scan_page_of(*f->win))->text().isEmpty());
    }

    void next_dialog_starts_in_the_event_folder() {
        open_event(stored_event(true, false, 1, false, false));
        // No answer is queued for this second dialog, so it is cancelled; what counts is the
        // folder it was started in.
        open_button_of(*f->win)->click();
        QCOMPARE(QDir(f->calls.last().text), QDir(f->dir.path()));
    }

    void failed_save_is_reported_and_the_opening_completes() {
        const QString path = f->dir.filePath(QStringLiteral("locked.vqr.json"));
        // Saved before the obstacle is put in place, since this writer would be blocked by it as
        // well.
        save_db_atomic(stored_event(true, true, 0, false, false), path);
        // A directory where the temporary file must go makes every save fail, also as root.
        QVERIFY(QDir().mkpath(path + QStringLiteral(".tmp")));
        const QByteArray before = read_file_bytes(path);

        open_path(path);
        // The event has no teams to rename, yet the opening still tries to save, and its failure
        // is reported exactly once.
        QCOMPARE(f->titles(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Salvataggio non riuscito")});
        // The failed save must leave the previous file complete, not truncated or partly written.
        QCOMPARE(read_file_bytes(path), before);
        QVERIFY(save_notice_of(*f->win)->isVisible());
        // The window shows the opened event, its criteria frozen, whatever its save did.
        QCOMPARE(event_path_of(*f->win), path);
        QCOMPARE(event_title_of(*f->win)->text(), QStringLiteral("Raduno d'Inverno"));
        QVERIFY(!ok_button_of(*f->win)->isEnabled());
        // Guards against a half-finished opening, in which the error would leave the window on
        // CRITERIA with the fields still open.
        QVERIFY(!tabs_of(*f->win)->isTabEnabled(TAB_CRITERIA));
        QVERIFY(tabs_of(*f->win)->currentIndex() != int(TAB_CRITERIA));
    }
};

// The window tests need a full widget application, which this macro sets up before running the
// slots.
QTEST_MAIN(TestOpenEvent)
#include "tst_open_event.moc"
