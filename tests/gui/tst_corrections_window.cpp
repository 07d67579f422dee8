// Corrections through the real window: removing a scan, adding a late crew, scoring a team's
// trial again, each refused and confirmed; the written file, the counters, the tabs and the
// record; a failed save; the crews list and the scanner.

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The values are tab indexes: tests pass them to setCurrentIndex() and compare them with
// currentIndex(), so they must follow the order of the tabs in the window. The enum is unscoped
// and converts to int by itself, but QCOMPARE wants both sides of one type, hence the int(TRIAL)
// and int(RANKING) casts below.
enum Tab { CRITERIA = 0, SCAN = 1, TRIAL = 2, RANKING = 3 };

/// Current tab and enabled tabs: "1|0110".
QString tab_state(const MainWindow &w) {
    QString enabled;
    // One digit per tab, in index order, so a digit's position is its Tab value. "2|0110" reads:
    // TRIAL in front, SCAN and TRIAL enabled, CRITERIA and RANKING not.
    for (int k = 0; k < 4; ++k)
        enabled += tabs_of(w)->isTabEnabled(k) ? u'1' : u'0';
    return QString::number(tabs_of(w)->currentIndex()) + u'|' + enabled;
}

/// Label, header counter and FINISH of the SCAN page.
QString scan_state(const MainWindow &w) {
    // The arg() overload with several strings fills all the places in one pass, so a percent sign
    // inside a label text is not taken for a further place. A result reads "crew scanned 2|002|no
    // finish".
    return QStringLiteral("%1|%2|%3")
        .arg(scanned_label_of(scan_page_of(w))->text(), scan_counter_of(w)->text(),
             scan_finish_button_of(scan_page_of(w))->isEnabled() ? QStringLiteral("finish")
                                                                 : QStringLiteral("no finish"));
}

/// The team keys of a crews list, top to bottom: "7,99,5".
QString crews_shown(const CrewsPanel *panel) {
    // Rows come out in list order and hidden ones are included, so a filter does not change this
    // result. The tests expect the newest scan on top: 5, 99, 7 scanned in that order give
    // "7,99,5".
    const QListView *list = crews_list_of(panel);
    QStringList out;
    for (int k = 0; k < row_count(list); ++k)
        out << list_row(list, k).data(Qt::UserRole).toString();
    return out.join(u',');
}

/// The team keys a crews list shows, the filtered-out rows left out.
QString crews_visible(const CrewsPanel *panel) {
    const QListView *list = crews_list_of(panel);
    QStringList out;
    // The filter hides rows instead of taking them out, so the row count stays the same and each
    // row has to be asked.
    for (int k = 0; k < row_count(list); ++k)
        if (!list_row(list, k).isHidden())
            out << list_row(list, k).data(Qt::UserRole).toString();
    return out.join(u',');
}

/// A keyboard scanner's burst into whatever has the focus in window w.
void burst_into(QWidget *w, const QString &line) {
    // The keys go to the native window and not to a widget, so Qt itself passes them to the focus
    // widget; a burst that lands in the wrong field is therefore noticed. windowHandle() is null
    // for a widget without a native window, so w must be a top-level window already shown.
    QWindow *window = w->windowHandle();
    for (const QChar ch : line) {
        const char16_t u = ch.toUpper().unicode();
        // asciiToKey() knows ASCII only, so anything outside 0x20 to 0x7e is sent as Key_unknown.
        // The text argument still carries the character as given, before toUpper(), and that is
        // what a line edit inserts.
        const Qt::Key key = (u >= 0x20 && u < 0x7f) ? QTest::asciiToKey(char(u)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
    }
    // Return ends the code, as a scanner does. The events still queued are then run, so the caller
    // can check the result at once.
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
    QCoreApplication::processEvents();
}

// Builds the entry a correction is expected to leave in the "corrections" array. "at" is fixed at
// 11:00 on 25 May 2024, so a test that uses this must set the clock to that time before it makes
// the correction. "replaced" holds what the correction took away, and is an empty object when
// nothing was lost.
Json record(const char *action, const QString &team, Json replaced) {
    Json r = Json::object();
    r["at"] = "2024-05-25T11:00:00";
    r["action"] = action;
    r["team"] = team.toStdString();
    r["replaced"] = std::move(replaced);
    return r;
}

} // namespace

// Each test drives a window of its own through a WindowFixture. f.answers is the queue of replies
// to the coming dialogs, in order, and f.calls keeps the dialogs opened so far. With the queue
// empty a confirmation counts as accepted and a line dialog as cancelled; many steps below rely on
// this. A slot whose name ends in _data supplies the rows for the slot it is named after.
class TestCorrectionsWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row. Scans are thus stamped
    // 10:00, while tests that check a record move the clock to 11:00 first, so the two times
    // cannot be mistaken for each other.
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0))); }
    // Runs also after a failed check, which only returns from the test function, so the 11:00 set
    // halfway through a test is not left behind.
    void cleanup() { set_fixed_clock(QDateTime()); }

    void remove_scan_data();
    void remove_scan();
    void late_crew();
    void late_crew_rejected_data();
    void late_crew_rejected();
    void reset_trial();
    void typed_texts_trimmed_of_white_space();
    void ranking_shown_follows_a_correction();
    void failed_save_keeps_the_file();
    void crews_list_keeps_the_scanner_in_the_input();
    void team_filter_finds_crews();
    void code_scanned_into_the_filter_data();
    void code_scanned_into_the_filter();
    void stored_corrections_are_kept();
    void removed_scan_ends_the_team_on_trial();
    void unscanned_team_asks_first_data();
    void unscanned_team_asks_first();
    void unscanned_team_removed();
    void trial_only_event_asks_nothing();
    void counter_and_board_count_the_same_crews();
    void questions_open_over_the_corrections_window();
};

// The two columns steer different things: close_scan decides which window's crews list is used,
// trial_result whether the team's entry outlives its scan.
void TestCorrectionsWindow::remove_scan_data() {
    QTest::addColumn<bool>("close_scan");
    QTest::addColumn<bool>("trial_result");
    QTest::newRow("scan open, no trial result: the entry goes") << false << false;
    QTest::newRow("scan open, trial result stays") << false << true;
    QTest::newRow("scan closed (a test card found later)") << true << false;
}

// Takes team 99 out of three scanned crews, refusing first and accepting next. The expected event
// is made from a copy taken before the correction and only the fields meant to change are edited,
// so a change to any other field fails the comparison too.
void TestCorrectionsWindow::remove_scan() {
    QFETCH(bool, close_scan);
    QFETCH(bool, trial_result);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    for (const char *team : {"5", "99", "7"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    // The trial result is written into the stored event and the event opened again, which gives
    // team 99 both a scan and a score without playing the trial. SCAN is selected again after
    // that, since the reopened window picks its own tab.
    if (trial_result) {
        // Team 99 rode the trial too: one pass on record.
        QVERIFY(f.reopen_with([](Json &db) {
            db["teams"]["99"]["trial"]["states"][0] = 1;
            db["teams"]["99"]["trial"]["points"][0] = 100;
        }));
        tabs_of(*f.win)->setCurrentIndex(SCAN);
    }
    // FINISH asks a question of its own, accepted here because no answer is queued. That is why
    // the confirmations below are looked up with last() and not by their number.
    if (close_scan)
        scan_finish_button_of(scan_page_of(*f.win))->click();
    QCOMPARE(crews_shown(crews_panel_of(scan_page_of(*f.win))), QStringLiteral("7,99,5"));

    // Fetched after the possible reopening, so that it belongs to the window now in f.win. With
    // the scan closed the same steps run on the crews list of the corrections window instead.
    CrewsPanel *panel = crews_panel_of(scan_page_of(*f.win));
    if (close_scan) {
        corrections_button_of(*f.win)->click();
        QVERIFY(corrections_window_of(*f.win) && corrections_window_of(*f.win)->isVisible());
        panel = crews_panel_of(corrections_window_of(*f.win));
    }
    // Moved only after the scans: they keep 10:00 as "scanned_at", and the correction gets 11:00
    // as "at".
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
    // The state to compare with, taken when all the setup is done: the file as bytes, the event in
    // memory and the tabs.
    const QByteArray file = read_file_bytes(f.event_file());
    const Json db = db_of(*f.win);
    const QString tabs = tab_state(*f.win);

    // Refused: nothing changes.
    QVERIFY(!remove_scan_button_of(panel)->isEnabled());
    // The button is disabled until a crew is selected, so a removal has a team to name.
    click_crew(panel, QStringLiteral("99"));
    QCOMPARE(panel->selected_team(), QStringLiteral("99"));
    QVERIFY(remove_scan_button_of(panel)->isEnabled());
    // A single answer, used up by the next click. The click under "Accepted" finds the queue empty
    // and so goes through.
    f.answers = QStringList{QStringLiteral("no")};
    remove_scan_button_of(panel)->click();
    QCOMPARE(f.titles(QStringLiteral("confirm")).last(), QStringLiteral("Rimuovere la scansione?"));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 99")));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("scansione del 25/05/24 10:00:00")));
    // The question tells the operator which of the two outcomes to expect: the trial results stay,
    // or the team leaves the event.
    QVERIFY(f.calls.last().text.contains(trial_result
                                             ? QStringLiteral("I risultati del trial del TEAM restano")
                                             : QStringLiteral("esce dall'evento")));
    // Memory and file are checked apart: the question has to come before the change, not just
    // before the save.
    QCOMPARE(db_of(*f.win), db);
    QCOMPARE(read_file_bytes(f.event_file()), file);

    // Accepted.
    remove_scan_button_of(panel)->click();
    Json expected = db;
    // Both kinds of removal put the META and the scan time on the record. The branches below
    // differ in what happens to the trial part.
    Json replaced = Json::object();
    replaced["meta"] = db["teams"]["99"]["meta"];
    replaced["scanned_at"] = "2024-05-25T10:00:00";
    // With a pass on record the entry for 99 stays, less its two scan fields, and the trial is not
    // copied to the record because nothing of it was lost. Without one the whole entry goes, so
    // its unscored trial moves to the record as well.
    if (trial_result) {
        expected["teams"]["99"].erase("meta");
        expected["teams"]["99"].erase("scanned_at");
    } else {
        replaced["trial"] = db["teams"]["99"]["trial"];
        expected["teams"].erase("99");
    }
    // The stored count is of scans and not of team entries: it falls from 3 to 2 even when 99
    // keeps its entry for the trial.
    expected["scan_count"] = 2;
    expected["corrections"] = Json::array({record("remove_scan", QStringLiteral("99"), replaced)});
    // Compared as bytes, so the layout of the written file counts as much as its values.
    QCOMPARE(read_file_bytes(f.event_file()), format_db(expected));
    QCOMPARE(filed_scan_count(*f.win), 2);
    // The header counts the crews of the event, as the rankings do: a kept trial result keeps 99.
    const QString counter = trial_result ? QStringLiteral("003") : QStringLiteral("002");
    // The label and the header may differ on purpose: with the trial result kept they read "crew
    // scanned 2" and "003".
    QCOMPARE(scan_state(*f.win),
             QStringLiteral("crew scanned 2|%1|%2")
                 .arg(counter, close_scan ? QStringLiteral("no finish") : QStringLiteral("finish")));
    QCOMPARE(tab_state(*f.win), tabs);
    // The list holds scanned crews, so 99 leaves it even when its trial result keeps it in the
    // event.
    QCOMPARE(crews_shown(panel), QStringLiteral("7,5"));
    // Every field of the record, on two lines.
    const QString shown = list_row(crews_list_of(panel), 1).text();
    QCOMPARE(shown.split(u'\n').size(), 2);
    // Each name is looked for with a space behind it, so the label must stand apart from its
    // value. On failure QVERIFY2 prints the text of the row.
    for (const char *key :
         {"data", "ora_P", "ora_A", "punti_T", "P_skip", "P_extra", "P_CAP", "PSpeed", "km_VQ", "AVG"})
        QVERIFY2(shown.contains(QLatin1String(key) + u' '), qPrintable(shown));
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());

    // The corrections window was open all along, so its list of records has to follow the
    // correction without being opened again. Column 0 is the time, 1 the action, 2 the team and 3
    // what was replaced.
    if (close_scan) {
        const QTreeWidget *records = corrections_list_of(corrections_window_of(*f.win));
        QCOMPARE(records->topLevelItemCount(), 1);
        // The time as the window shows dates and times; the stored text in the tooltip.
        QCOMPARE(records->topLevelItem(0)->text(0), QStringLiteral("25/05/24 11:00:00"));
        QCOMPARE(records->topLevelItem(0)->toolTip(0), QStringLiteral("2024-05-25T11:00:00"));
        QCOMPARE(records->topLevelItem(0)->text(1), QStringLiteral("Scansione rimossa"));
        QCOMPARE(records->topLevelItem(0)->text(2), QStringLiteral("99"));
        QVERIFY(records->topLevelItem(0)->text(3).startsWith(QStringLiteral("META: team 99, data 250524")));
    } else {
        // The crew can be scanned again while the scan is open.
        f.scan(WindowFixture::meta_line(QStringLiteral("99")));
        // The record of the removal does not bar the team: the count goes from 2 back to 3 and 99
        // enters the list at the top as the newest scan. This also holds when 99 still had an
        // entry with its trial result.
        QCOMPARE(filed_scan_count(*f.win), 3);
        QCOMPARE(crews_shown(panel), QStringLiteral("99,7,5"));
    }
}

// Adds a crew after the scan was closed, in four steps: the line cancelled, the line given but the
// question refused, then both accepted, then the scan found still closed.
void TestCorrectionsWindow::late_crew() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    // Only once the scan is closed: until then the crew is simply scanned.
    QVERIFY(!add_crew_button_of(crews_panel_of(scan_page_of(*f.win)))->isEnabled());
    scan_finish_button_of(scan_page_of(*f.win))->click();
    // FINISH moves on to TRIAL because the event has that criterion. In an event without it, such
    // as the one in ranking_shown_follows_a_correction(), RANKING comes to the front.
    QCOMPARE(tab_state(*f.win), QStringLiteral("2|0110"));
    corrections_button_of(*f.win)->click();
    CrewsPanel *panel = crews_panel_of(corrections_window_of(*f.win));
    QVERIFY(add_crew_button_of(panel)->isEnabled());

    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
    const QByteArray file = read_file_bytes(f.event_file());
    const Json db = db_of(*f.win);
    // Written with a leading zero on purpose: the question, the key in "teams" and the record must
    // all say 12.
    const QString line = WindowFixture::meta_line(QStringLiteral("012"));

    // Cancelled at the line, and refused at the question: nothing changes.
    add_crew_button_of(panel)->click();
    QCOMPARE(f.titles(QStringLiteral("line")), QStringList{QStringLiteral("Aggiungi equipaggio")});
    // Two dialogs in a row, so two answers in that order: first the text for the line, then the
    // reply to the question.
    f.answers = QStringList{line, QStringLiteral("no")};
    add_crew_button_of(panel)->click();
    QCOMPARE(f.titles(QStringLiteral("confirm")).last(), QStringLiteral("Aggiungere l'equipaggio?"));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 12")));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("data 250524")));
    QCOMPARE(db_of(*f.win), db);
    QCOMPARE(read_file_bytes(f.event_file()), file);

    // "yes" is spelled out here because the line needs an answer and the pair is easier to follow;
    // an empty queue would accept the question as well.
    f.answers = QStringList{line, QStringLiteral("yes")};
    add_crew_button_of(panel)->click();
    Json expected = db;
    // The new entry has the same three parts as a scanned one: META, an unscored trial and the
    // scan time, which is the time of the correction. Only the record in "corrections" tells that
    // the crew came late.
    Json entry = Json::object();
    entry["meta"] = js("{'team': '12', 'data': '250524', 'ora_P': '103000', 'ora_A': '114200', 'punti_T': 12,"
                       " 'P_skip': 3, 'P_extra': 0, 'P_CAP': 5, 'PSpeed': 1, 'km_VQ': 1245, 'AVG': 450}");
    entry["trial"] = js("{'states': Z, 'points': Z}");
    entry["scanned_at"] = "2024-05-25T11:00:00";
    expected["teams"]["12"] = entry;
    expected["scan_count"] = 2;
    // Nothing was overwritten, so the record carries an empty object as "replaced". The field is
    // still there.
    expected["corrections"] = Json::array({record("late_crew", QStringLiteral("12"), Json::object())});
    QCOMPARE(read_file_bytes(f.event_file()), format_db(expected));
    // The scan stays closed and the tabs as they were.
    QVERIFY(db_of(*f.win)["scan_closed"] == Json(true));
    QCOMPARE(tab_state(*f.win), QStringLiteral("2|0110"));
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 2|002|no finish"));
    QCOMPARE(crews_shown(panel), QStringLiteral("12,5"));
    QCOMPARE(corrections_list_of(corrections_window_of(*f.win))->topLevelItemCount(), 1);
}

// One row for each check: the length (3 characters against 49), the date (260524 against the
// event's 250524) and the team, where 005 counts as the 5 already scanned.
void TestCorrectionsWindow::late_crew_rejected_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not a META line") << QStringLiteral("abc")
                                     << QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 3");
    QTest::newRow("other date") << WindowFixture::meta_line(QStringLiteral("9"), QStringLiteral("260524"))
                                << QStringLiteral(
                                       "DATA NON VALIDA (260524 \u2260 250524) \u2014 QR rifiutato");
    QTest::newRow("scanned already") << WindowFixture::meta_line(QStringLiteral("005"))
                                     << QStringLiteral("TEAM 5 già scansionato");
}

// A line that fails a check ends in a warning with the reason. The operator is not asked to
// confirm it, and neither memory nor file changes.
void TestCorrectionsWindow::late_crew_rejected() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    const QByteArray file = read_file_bytes(f.event_file());
    const Json db = db_of(*f.win);
    f.win->show_corrections_window();
    // Only the line is answered. If a bad line reached the confirmation, the empty queue would
    // accept it, and the checks on the event below would show it.
    f.answers = QStringList{line};
    add_crew_button_of(crews_panel_of(corrections_window_of(*f.win)))->click();
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Equipaggio non aggiunto")});
    QCOMPARE(f.calls.last().text, shown);
    QVERIFY(f.titles(QStringLiteral("confirm")).size() == 1); // FINISH's question only
    QCOMPARE(db_of(*f.win), db);
    QCOMPARE(read_file_bytes(f.event_file()), file);
}

// Scores team 7, moves on to 8, then has the trial of 7 wiped and scored again. Team 8 stays on
// the page all the while, so the reset must not disturb the team being scored.
void TestCorrectionsWindow::reset_trial() {
    WindowFixture f;
    QVERIFY(
        f.create_event({QStringLiteral("TRIAL")}, QStringLiteral("Trial Day"), QStringLiteral("250524"), 3));
    TrialPage *page = trial_page_of(*f.win);
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TRIAL));
    enter_team(page, QStringLiteral("7"));
    // One pass in the first row gives 100 points, enough for team 7 to have something to reset.
    click_button(page->obstacle_rows()[0].pair(1).pass);
    // Moving on is what completes 7. Team 8 has no result yet, which makes it the case for
    // "nothing to score again" below.
    enter_team(page, QStringLiteral("8")); // 7 counts as completed now; 8 is being scored
    QVERIFY(f.win->document().is_team_completed(QStringLiteral("7")));

    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
    // Taken with 8 entered and 7 completed, so the expected file differs from this one only by the
    // reset.
    const QByteArray file = read_file_bytes(f.event_file());
    const Json db = db_of(*f.win);
    const QString tabs = tab_state(*f.win);

    // A team with nothing to score again is told so.
    f.answers = QStringList{QStringLiteral("8")};
    click_button(reset_trial_button_of(page));
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Nessun trial da rifare")});
    // Refused.
    f.answers = QStringList{QStringLiteral("007"), QStringLiteral("no")};
    click_button(reset_trial_button_of(page));
    QCOMPARE(f.titles(QStringLiteral("confirm")), QStringList{QStringLiteral("Rifare il trial?")});
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 7")));
    // The question shows the points about to be lost, one number for each place and the total: a
    // single 100 and eight zeros make 100.
    QVERIFY(f.calls.last().text.contains(QStringLiteral("punti 100 0 0 0 0 0 0 0 0 (totale 100)")));
    QCOMPARE(db_of(*f.win), db);
    QCOMPARE(read_file_bytes(f.event_file()), file);

    f.answers = QStringList{QStringLiteral("7"), QStringLiteral("yes")};
    click_button(reset_trial_button_of(page));
    // Team 7 keeps its entry and only its trial is replaced. The old trial goes into the record,
    // so the 100 points can still be looked up.
    Json expected = db;
    Json replaced = Json::object();
    replaced["trial"] = db["teams"]["7"]["trial"];
    expected["teams"]["7"]["trial"] = js("{'states': Z, 'points': Z}");
    expected["corrections"] = Json::array({record("reset_trial", QStringLiteral("7"), replaced)});
    QCOMPARE(read_file_bytes(f.event_file()), format_db(expected));
    QCOMPARE(tab_state(*f.win), tabs);
    // Team 8 is still being scored; 7 is no longer green and can be scored anew.
    QCOMPARE(page->current_team(), std::optional<QString>(QStringLiteral("8")));
    const QModelIndex item7 = page->index_of(QStringLiteral("7"));
    QVERIFY(item7.isValid());
    // #33cc66 is the background of a completed team. The row must stay in the list, hence the
    // isValid() check first, and only lose the colour.
    QVERIFY(qvariant_cast<QBrush>(item7.data(Qt::BackgroundRole)).color() !=
            QColor(QStringLiteral("#33cc66")));
    // Entering 7 again must lead to a page that accepts a score: the pass button is enabled and
    // one click gives the first place its 100 points again.
    enter_team(page, QStringLiteral("7"));
    QCOMPARE(page->current_team(), std::optional<QString>(QStringLiteral("7")));
    QVERIFY(page->obstacle_rows()[0].pair(1).pass->isEnabled());
    click_button(page->obstacle_rows()[0].pair(1).pass);
    QCOMPARE(db_of(*f.win)["teams"]["7"]["trial"]["points"][0].get<int>(), 100);
}

// A team number or a META line pasted with white space around it, as the rules trim it.
void TestCorrectionsWindow::typed_texts_trimmed_of_white_space() {
    WindowFixture f;
    QVERIFY(
        f.create_event({QStringLiteral("TRIAL")}, QStringLiteral("Trial Day"), QStringLiteral("250524"), 3));
    TrialPage *page = trial_page_of(*f.win);
    enter_team(page, QStringLiteral("7"));
    click_button(page->obstacle_rows()[0].pair(1).pass);
    // U+001C to U+001F are not white space to QString::trimmed(), so these texts would stay
    // untouched by it. The input must come out as 7: a question about TEAM 7 and no warning.
    f.answers = QStringList{QStringLiteral("\u001f007\u001c"), QStringLiteral("no")};
    click_button(reset_trial_button_of(page));
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList());
    QCOMPARE(f.titles(QStringLiteral("confirm")), QStringList{QStringLiteral("Rifare il trial?")});
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 7")));

    // Only white space: nothing to add, nothing said, as an empty line.
    WindowFixture g;
    // A second event, because the first has TRIAL alone and adding a late crew needs a scan that
    // was opened and then closed.
    QVERIFY(g.create_event({QStringLiteral("Accuracy")}));
    g.scan(WindowFixture::meta_line(QStringLiteral("5")));
    scan_finish_button_of(scan_page_of(*g.win))->click();
    const QByteArray file = read_file_bytes(g.event_file());
    g.win->show_corrections_window();
    // Counted after FINISH asked its question, so the difference below is due to the add button
    // alone.
    const qsizetype calls = g.calls.size();
    // The ideographic space U+3000 between two control characters: nothing is left after trimming,
    // so the line is handled as a cancelled one and not as a bad META line, which would bring a
    // warning.
    g.answers = QStringList{QStringLiteral("\u001f\u3000\u001e")};
    add_crew_button_of(crews_panel_of(corrections_window_of(*g.win)))->click();
    QCOMPARE(g.calls.size(), calls + 1); // the line dialog alone
    QCOMPARE(read_file_bytes(g.event_file()), file);
}

// The ranking is already in front when the corrections are made, so its list has to be refreshed
// each time without a change of tab.
void TestCorrectionsWindow::ranking_shown_follows_a_correction() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(QStringLiteral("99,250524,103000,114200,1,0,0,0,0,1245,450")); // a test card, ranked first
    scan_finish_button_of(scan_page_of(*f.win))->click();
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(RANKING));
    // The list is looked up on each call and not kept, so the result does not depend on whether a
    // correction refills the list or replaces it.
    const auto teams_ranked = [&f] {
        QStringList out;
        const QListWidget *list = ranking_list_of(ranking_page_of(*f.win), QStringLiteral("Accuracy"));
        for (int k = 0; k < list->count(); ++k)
            out << list->item(k)->data(RankingRole::Team).toString();
        return out.join(u',');
    };
    QCOMPARE(teams_ranked(), QStringLiteral("99,5"));
    f.win->show_corrections_window();
    click_crew(crews_panel_of(corrections_window_of(*f.win)), QStringLiteral("99"));
    // No answer is queued, so the removal is accepted.
    remove_scan_button_of(crews_panel_of(corrections_window_of(*f.win)))->click();
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(RANKING));
    QCOMPARE(teams_ranked(), QStringLiteral("5"));
    // Team 99 returns with the same figures as team 5 and no longer with those of the test card.
    // It therefore loses the lead and comes after 5, which also shows that nothing of the removed
    // scan is used again.
    f.answers = QStringList{WindowFixture::meta_line(QStringLiteral("99"))};
    add_crew_button_of(crews_panel_of(corrections_window_of(*f.win)))->click();
    QCOMPARE(teams_ranked(), QStringLiteral("5,99"));
}

void TestCorrectionsWindow::failed_save_keeps_the_file() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(WindowFixture::meta_line(QStringLiteral("6")));
    const QByteArray file = read_file_bytes(f.event_file());
    // A directory now has the name the save needs for its temporary file, so the save fails before
    // the event file itself is touched.
    QVERIFY(QDir().mkpath(f.event_file() + QStringLiteral(".tmp")));
    click_crew(crews_panel_of(scan_page_of(*f.win)), QStringLiteral("5"));
    remove_scan_button_of(crews_panel_of(scan_page_of(*f.win)))->click();
    // The only warning is the one about the save. The file still has both crews, byte for byte.
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Salvataggio non riuscito")});
    QCOMPARE(read_file_bytes(f.event_file()), file);
    // Memory keeps the change, as after every failed save; nothing is shown as done.
    QVERIFY(!db_of(*f.win)["teams"].contains("5"));
    // size() returns size_t and QCOMPARE takes two values of the same type, hence size_t(1).
    QCOMPARE(db_of(*f.win)["corrections"].size(), size_t(1));
    // The event in memory is down to one crew, yet the page goes on showing 2 and 002: the display
    // is not brought up to date after a failed save.
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 2|002|finish"));
}

// On SCAN the keys of the scanner go to whatever has the focus. If a click on the crews list kept
// the focus there, the next code would be lost, so the list has to hand it back to the input.
void TestCorrectionsWindow::crews_list_keeps_the_scanner_in_the_input() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    // hasFocus() is true only in the active window, so the focus checks mean nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    ScanPane *scan = scan_page_of(*f.win);
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    QTRY_VERIFY(scan_input_of(scan)->hasFocus());

    for (const char *team : {"6", "7"}) {
        // Whatever held the focus, a click on the list gives it back to the scan input.
        meta_box_of(scan)->setFocus();
        click_crew(crews_panel_of(scan), QStringLiteral("5"));
        // Checked without waiting, because a scanner may start to type right after the click.
        QVERIFY(scan_input_of(scan)->hasFocus());
        QVERIFY(!crews_list_of(crews_panel_of(scan))->hasFocus());
        // The scanner's burst goes where the focus is: a whole code and Return at once.
        QWidget *target = QApplication::focusWidget();
        WindowFixture::type(target, WindowFixture::meta_line(QString::fromLatin1(team)));
        WindowFixture::press_return(target);
        QCoreApplication::processEvents();
        QCOMPARE(meta_box_of(scan)->text(), WindowFixture::meta_line(QString::fromLatin1(team)));
    }
    QCOMPARE(filed_scan_count(*f.win), 3);
    QCOMPARE(crews_shown(crews_panel_of(scan)), QStringLiteral("7,6,5"));
    // Two scans changed the list after team 5 was clicked, and the selection is still on 5. It
    // follows the team and not the row: 5 is now the last of three.
    QCOMPARE(crews_panel_of(scan)->selected_team(), QStringLiteral("5"));
    // With NoFocus a click on the button leaves the focus in the scan input as well.
    QVERIFY(remove_scan_button_of(crews_panel_of(scan))->focusPolicy() == Qt::NoFocus);
}

// Records already in a file must survive as they are: opening must not rewrite them, and a new
// correction is added behind them.
void TestCorrectionsWindow::stored_corrections_are_kept() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    // An event without corrections has no record list.
    QVERIFY(!read_file_bytes(f.event_file()).contains("corrections"));

    // A file written elsewhere, with a record of its own.
    Json stored = db_of(*f.win);
    // The record has a key of its own, "by", and a team that is not in the event. Neither may be
    // dropped or turned down.
    stored["corrections"] = js("[{'at': '2024-05-25T09:00:00', 'action': 'remove_scan', 'team': '3',"
                               " 'replaced': {'scanned_at': '2024-05-25T08:00:00'}, 'by': 'jury'}]");
    const QString path = f.dir.filePath(QStringLiteral("other.vqr.json"));
    QVERIFY(write_file_bytes(path, format_db(stored)));
    f.answers = QStringList{path};
    open_button_of(*f.win)->click();
    QCOMPARE(event_path_of(*f.win), path);
    // Opening alone writes nothing different: the file is still the same bytes.
    QCOMPARE(read_file_bytes(path), format_db(stored));

    f.win->show_corrections_window();
    QCOMPARE(corrections_list_of(corrections_window_of(*f.win))->topLevelItemCount(), 1);
    // This record has no META in "replaced", so the column shows just the time of the scan.
    QCOMPARE(corrections_list_of(corrections_window_of(*f.win))->topLevelItem(0)->text(3),
             QStringLiteral("scansione del 25/05/24 08:00:00"));
    click_crew(crews_panel_of(corrections_window_of(*f.win)), QStringLiteral("5"));
    remove_scan_button_of(crews_panel_of(corrections_window_of(*f.win)))->click();
    const Json after = db_of(*f.win);
    QCOMPARE(after["corrections"].size(), size_t(2));
    // The old record is still the first one and its text is unchanged, "by" included. The new
    // record follows at index 1.
    QCOMPARE(text_of(after["corrections"][0]), text_of(stored["corrections"][0]));
    QCOMPARE(corrections_list_of(corrections_window_of(*f.win))->topLevelItemCount(), 2);
}

// Team numbers typed into the filter show the crews whose number begins with them; the filter
// keeps the focus on SCAN, and Return gives it back to the scan input.
void TestCorrectionsWindow::team_filter_finds_crews() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    // Needed for the focus checks below, which are true only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    // Scanned in this order, the list reads "7,120,1,12,3" from the top. The expected rows below
    // keep that order and are not sorted by number.
    for (const char *team : {"3", "12", "1", "120", "7"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    CrewsPanel *panel = crews_panel_of(scan_page_of(*f.win));
    QTest::mouseClick(crew_filter_of(panel), Qt::LeftButton);
    QTRY_VERIFY(crew_filter_of(panel)->hasFocus());
    // "1" matches the start of 120, 1 and 12. "1201" matches none of them, "007" loses its zeros
    // and finds 7, and an empty filter shows all five.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"1", "120,1,12"}, {"12", "120,12"}, {"120", "120"},
                 {"1201", ""},      {"007", "7"},     {"", "7,120,1,12,3"}};
    for (const auto &c : cases) {
        // Cleared with real key presses, as an operator would do it. The filter is left with the
        // focus for the text that follows.
        crew_filter_of(panel)->selectAll();
        QTest::keyClick(crew_filter_of(panel), Qt::Key_Backspace);
        WindowFixture::type(crew_filter_of(panel), QString::fromLatin1(c.typed));
        QCOMPARE(crews_visible(panel), QString::fromLatin1(c.shown));
        QVERIFY(crew_filter_of(panel)->hasFocus());
    }
    // A crew scanned while filtering: the list is rebuilt and filtered again.
    WindowFixture::type(crew_filter_of(panel), QStringLiteral("3"));
    // Return hands the focus over but leaves the "3" in the filter. That is why team 30, scanned
    // next, is shown with 3 while the other four crews stay hidden.
    QTest::keyClick(crew_filter_of(panel), Qt::Key_Return);
    QTRY_VERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
    f.scan(WindowFixture::meta_line(QStringLiteral("30")));
    QCOMPARE(crews_visible(panel), QStringLiteral("30,3"));
}

void TestCorrectionsWindow::code_scanned_into_the_filter_data() {
    QTest::addColumn<bool>("in_corrections_window");
    QTest::addColumn<bool>("close_scan");
    QTest::addColumn<QString>("line");
    const QString separated = WindowFixture::meta_line(QStringLiteral("44"));
    // The same values as the separated line, in fixed widths and without separators: 044, 250524,
    // 103000, 114200, then 0012, 0003, 0000, 0005, 0001, 01245 and 450. That makes 3 + 18 + 20 + 5
    // + 3 = 49 characters, the length a META line without separators must have.
    const QString fixed = QStringLiteral("0442505241030001142000012000300000005000101245450");
    QTest::newRow("SCAN page, separated") << false << false << separated;
    QTest::newRow("SCAN page, fixed layout") << false << false << fixed;
    QTest::newRow("corrections window, scan open") << true << false << separated;
    QTest::newRow("corrections window, scan closed") << true << true << separated;
}

// A code the scanner types into the filter is scanned as if typed into the scan input; with the
// scan closed it stays in the filter, in view.
void TestCorrectionsWindow::code_scanned_into_the_filter() {
    QFETCH(bool, in_corrections_window);
    QFETCH(bool, close_scan);
    QFETCH(QString, line);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    if (close_scan)
        scan_finish_button_of(scan_page_of(*f.win))->click();
    // The window and the panel are switched together: the keys are sent to the window, and its own
    // filter must have the focus.
    QWidget *window = f.win.get();
    CrewsPanel *panel = crews_panel_of(scan_page_of(*f.win));
    if (in_corrections_window) {
        f.win->show_corrections_window();
        window = corrections_window_of(*f.win);
        panel = crews_panel_of(corrections_window_of(*f.win));
    }
    window->activateWindow();
    // The window has to be active before the click, or the filter would not get the focus that the
    // burst depends on.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(crew_filter_of(panel), Qt::LeftButton);
    QTRY_VERIFY(crew_filter_of(panel)->hasFocus());

    burst_into(window, line);
    // The count stays at 1, team 5 alone. The whole line is still in the filter, so the operator
    // can see what was scanned.
    if (close_scan) {
        QCOMPARE(filed_scan_count(*f.win), 1);
        QCOMPARE(crew_filter_of(panel)->text(), line);
        return;
    }
    QCOMPARE(filed_scan_count(*f.win), 2);
    QVERIFY(db_of(*f.win)["teams"].contains("44"));
    // The META box of the SCAN page shows the code as typed, in either layout, also when it came
    // in through the corrections window.
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), line);
    // The filter must be empty again. Left in place, the code would hide both crews, and the last
    // check expects to see 44 and 5.
    QVERIFY(crew_filter_of(panel)->text().isEmpty());
    QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
    QCOMPARE(crews_visible(panel), QStringLiteral("44,5"));
}

// The scan of the team being scored is removed: the page no longer scores it, so no later row
// writes the removed crew back as a team of its own.
void TestCorrectionsWindow::removed_scan_ends_the_team_on_trial() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")},
                           QStringLiteral("Spring Rally 2024"), QStringLiteral("250524"), 3));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    for (const char *team : {"3", "4"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    TrialPage *page = trial_page_of(*f.win);
    enter_team(page, QStringLiteral("3"));
    QCOMPARE(page->current_team().value_or(QString()), QStringLiteral("3"));

    corrections_button_of(*f.win)->click();
    click_crew(crews_panel_of(corrections_window_of(*f.win)), QStringLiteral("3"));
    remove_scan_button_of(crews_panel_of(corrections_window_of(*f.win)))->click();
    QVERIFY(!db_of(*f.win)["teams"].contains("3"));

    QVERIFY(!page->current_team());
    QVERIFY(team_box_of(page)->text().isEmpty());
    QVERIFY(!page->obstacle_rows()[0].pair(1).pass->isEnabled());
    // click() on a disabled button does nothing, so this goes through the button just as the
    // operator would.
    page->obstacle_rows()[0].pair(1).pass->click(); // a click the page lets through changes nothing
    QVERIFY(!db_of(*f.win)["teams"].contains("3"));
    // The file is read again because memory and file may differ; the crew must not return in
    // either.
    QVERIFY(!Json::parse(read_file_bytes(f.event_file()).toStdString())["teams"].contains("3"));
    // The team is gone from the page's list too, so it cannot be picked there.
    QVERIFY(!page->index_of(QStringLiteral("3")).isValid());
}

// A team typed on TRIAL that was never scanned: the operator is asked (a confirmation, default
// No, naming the team); No leaves it out, Yes enters it as before.
void TestCorrectionsWindow::unscanned_team_asks_first_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("no: left out") << QStringLiteral("no");
    QTest::newRow("yes: entered") << QStringLiteral("yes");
}

// Team 12 was scanned and is entered first without a question. Team 13 was not, and the answer
// decides whether it joins the event.
void TestCorrectionsWindow::unscanned_team_asks_first() {
    QFETCH(QString, answer);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    f.scan(WindowFixture::meta_line(QStringLiteral("12")));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    TrialPage *page = trial_page_of(*f.win);

    // Drops the question FINISH asked, so the confirmations counted below come from the TRIAL page
    // alone.
    f.calls.clear();
    enter_team(page, QStringLiteral("12")); // scanned: no question
    QVERIFY(f.titles(QStringLiteral("confirm")).isEmpty());
    // Taken after 12 was entered, so for the answer No the file must be exactly this one.
    const QByteArray file = read_file_bytes(f.event_file());

    f.answers = QStringList{answer};
    enter_team(page, QStringLiteral("13"));
    QCOMPARE(f.titles(QStringLiteral("confirm")), QStringList{QStringLiteral("TEAM mai scansionato")});
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 13")));
    const bool yes = answer == QLatin1String("yes");
    QCOMPARE(db_of(*f.win)["teams"].contains("13"), yes);
    // After No the page goes on with team 12, the one entered before; the refused number does not
    // replace it.
    QCOMPARE(page->current_team().value_or(QString()), yes ? QStringLiteral("13") : QStringLiteral("12"));
    // An accepted team counts as a crew of the event although it has no scan: one scanned and one
    // entered make 002.
    QCOMPARE(scan_counter_of(*f.win)->text(), yes ? QStringLiteral("002") : QStringLiteral("001"));
    // After No the box is emptied and the notice says why. Nothing is written and 13 does not
    // appear in the list.
    if (!yes) {
        QVERIFY(team_box_of(page)->text().isEmpty());
        QCOMPARE(team_notice_of(page)->text(), QStringLiteral("TEAM 13 non inserito"));
        QCOMPARE(read_file_bytes(f.event_file()), file);
        QVERIFY(!page->index_of(QStringLiteral("13")).isValid());
    }
}

// A team entered on TRIAL without a scan is taken out by a correction, on the record.
void TestCorrectionsWindow::unscanned_team_removed() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")},
                           QStringLiteral("Spring Rally 2024"), QStringLiteral("250524"), 3));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    f.scan(WindowFixture::meta_line(QStringLiteral("12")));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    TrialPage *page = trial_page_of(*f.win);
    enter_team(page, QStringLiteral("13")); // answered yes
    click_button(page->obstacle_rows()[0].pair(1).pass);
    QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("002"));
    corrections_button_of(*f.win)->click();
    CorrectionsWindow *window = corrections_window_of(*f.win);
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(11, 0, 0)));
    // Taken with 13 and its points in the event, because the record must carry that entry in full.
    const Json db = db_of(*f.win);

    // Refused: a scanned team, a team not in the event, then the operator's No.
    // A warning takes an answer too (an empty one).
    f.answers = QStringList{QStringLiteral("12"), QString(),           QStringLiteral("99"), QString(),
                            QStringLiteral("13"), QStringLiteral("no")};
    for (int k = 0; k < 3; ++k)
        remove_unscanned_button_of(window)->click();
    QCOMPARE(f.titles(QStringLiteral("warning")),
             (QStringList{QStringLiteral("Nessun TEAM senza scansione"),
                          QStringLiteral("Nessun TEAM senza scansione")}));
    // The last six calls are line, warning, line, warning, line, confirmation. Five from the end
    // is thus the first warning, the one for the scanned team 12, and it points to the button that
    // removes a scan.
    QVERIFY(f.calls.at(f.calls.size() - 5).text.contains(QStringLiteral("Rimuovi scansione")));
    QCOMPARE(f.titles(QStringLiteral("confirm")).last(), QStringLiteral("Rimuovere il TEAM?"));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("TEAM 13")));
    QVERIFY(f.calls.last().text.contains(QStringLiteral("punti 100 0 0 0 0 0 0 0 0")));
    QCOMPARE(db_of(*f.win), db);

    // The leading zero is dropped here as well: the key erased and the team on the record are 13.
    f.answers = QStringList{QStringLiteral("013"), QStringLiteral("yes")};
    remove_unscanned_button_of(window)->click();
    // The entry of 13 moves whole into "replaced", points included. "scan_count" is not edited,
    // since 13 was never among the scans, while the header counts crews and falls from 002 to 001.
    Json expected = db;
    expected["teams"].erase("13");
    expected["corrections"] = Json::array({record("remove_team", QStringLiteral("13"), db["teams"]["13"])});
    QCOMPARE(read_file_bytes(f.event_file()), format_db(expected));
    QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("001"));
    // Team 13 was the one being scored, so the page has to let go of it, as it does after the
    // removal of a scan.
    QVERIFY(!page->current_team());
    QVERIFY(!page->index_of(QStringLiteral("13")).isValid());
    QCOMPARE(corrections_list_of(window)->topLevelItemCount(), 1);
    QCOMPARE(corrections_list_of(window)->topLevelItem(0)->text(1),
             QStringLiteral("TEAM senza scansione rimosso"));
}

// Without other criteria there is no scan to miss: every team is entered on TRIAL without a question.
void TestCorrectionsWindow::trial_only_event_asks_nothing() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("TRIAL")}));
    TrialPage *page = trial_page_of(*f.win);
    enter_team(page, QStringLiteral("7"));
    QCOMPARE(f.titles(QStringLiteral("confirm")), QStringList());
    QCOMPARE(page->current_team().value_or(QString()), QStringLiteral("7"));
    QVERIFY(db_of(*f.win)["teams"].contains("7"));
}

// The header and the board count the crews of the event alike, also after reopening it.
void TestCorrectionsWindow::counter_and_board_count_the_same_crews() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(SCAN);
    for (const char *team : {"1", "2"})
        f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    enter_team(trial_page_of(*f.win), QStringLiteral("13")); // answered yes: a third crew
    QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("003"));

    // Copied now, because the window that knows the path is destroyed below.
    const QString path = f.event_file();
    // A second fixture with its own window opens the file of the first. The old window must be
    // gone before the open button is clicked, or its lock would still be on the event.
    WindowFixture other;
    other.answers = QStringList{path};
    f.win.reset(); // its lock goes with it
    open_button_of(*other.win)->click();
    QCOMPARE(event_path_of(*other.win), path);
    other.win->toggle_board_window();
    // The board starts its footer with the plain number, the header pads it to three digits; both
    // must stand for the same three crews.
    QVERIFY(board_footer_of(board_window_of(*other.win))->text().startsWith(QStringLiteral("3 equipaggi")));
    QCOMPARE(scan_counter_of(*other.win)->text(), QStringLiteral("003"));
}

// Questions asked from the corrections window open over it, so the answer returns to it.
void TestCorrectionsWindow::questions_open_over_the_corrections_window() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    corrections_button_of(*f.win)->click();
    CorrectionsWindow *window = corrections_window_of(*f.win);
    // The window becomes active only after some events have run, so the check is repeated until it
    // holds. The steps below need it active.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    f.calls.clear();

    click_crew(crews_panel_of(window), QStringLiteral("5"));
    f.answers = QStringList{QStringLiteral("no")};
    remove_scan_button_of(crews_panel_of(window))->click();
    // The date 010101 is not that of the event, so the line is refused. This gives a third dialog,
    // the warning, without adding a crew.
    f.answers = QStringList{WindowFixture::meta_line(QStringLiteral("6"), QStringLiteral("010101"))};
    add_crew_button_of(crews_panel_of(window))->click();
    QCOMPARE(f.calls.size(), 3); // the question, the line, the refusal
    for (const Dialogs::Call &call : std::as_const(f.calls))
        QCOMPARE(call.parent, window);
    // Also after the dialogs the operator is back in the corrections window and not in the main
    // one.
    QCOMPARE(QApplication::activeWindow(), window);

    // A closing dialog leaves no window active for a moment (here: the main one): the refusal
    // still belongs to the corrections window that asked for the line.
    f.calls.clear();
    // Takes the place of the fixture's own answers, so it must note the calls itself for
    // f.titles() and f.calls to go on working. It holds f by reference and is used while f is
    // alive.
    Dialogs::set_answerer([&f](const Dialogs::Call &call) {
        f.calls.push_back(call);
        if (call.kind != QLatin1String("line"))
            return QString();
        // While the line is being answered the main window is brought to the front. A refusal that
        // looked up the active window only now would open over the wrong one; the parent has to be
        // settled before the line is asked for.
        f.win->activateWindow();
        if (!QTest::qWaitFor([&f] { return QApplication::activeWindow() == f.win.get(); }))
            return QString(); // the test then fails on the missing refusal
        return WindowFixture::meta_line(QStringLiteral("6"), QStringLiteral("010101"));
    });
    add_crew_button_of(crews_panel_of(window))->click();
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Equipaggio non aggiunto")});
    QCOMPARE(f.calls.last().parent, window);
    // Brought back to the front so that the next step starts from a real change of window.
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);

    // The same question asked while the main window is in front opens over it.
    f.calls.clear();
    f.win->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), f.win.get());
    f.answers = QStringList{QStringLiteral("no")};
    // The signal is sent directly, since a click into the panel is not what is tested here: the
    // same request now comes from the SCAN page, and the dialog's parent must be the main window.
    emit crews_panel_of(scan_page_of(*f.win))->remove_requested(QStringLiteral("5"));
    QCOMPARE(f.calls.size(), 1);
    QCOMPARE(f.calls.first().parent, f.win.get());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCorrectionsWindow)
#include "tst_corrections_window.moc"
