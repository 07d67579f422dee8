#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <QtTest>

namespace {

/// The window's SCAN state in one line: label, header counter, FINISH enabled, scan_started.
QString scan_state(const MainWindow &w) {
    return QStringLiteral("%1|%2|%3|%4")
        .arg(scanned_label_of(scan_page_of(w))->text(), scan_counter_of(w)->text(),
             scan_finish_button_of(scan_page_of(w))->isEnabled() ? QStringLiteral("finish")
                                                                 : QStringLiteral("no finish"),
             filed_scan_count(w) > 0 ? QStringLiteral("started") : QStringLiteral("not started"));
}

/// Colour of one pixel of the widget as drawn, "#rrggbb".
QString pixel(QWidget *w, QPoint at) {
    const QImage img = w->grab().toImage();
    return QColor(img.pixel(at * img.devicePixelRatio())).name();
}

/// What the outcome box shows and how: "hidden", or "<outcome>|<background>|<text>".
QString outcome_look(ScanPane &pane) {
    QLabel *box = scan_outcome_of(&pane);
    if (!box->isVisible())
        return QStringLiteral("hidden");
    return QStringLiteral("%1|%2|%3")
        .arg(box->property("outcome").toString(), pixel(box, QPoint(box->width() / 2, 3)), box->text());
}

/// Counts the alert sounds of the SCAN page.
struct AlertCounter {
    explicit AlertCounter(ScanPane &pane) {
        pane.set_alert_sound([this] { ++count; });
    }
    int count = 0;
};

} // namespace

class TestScan : public QObject {
    Q_OBJECT
private slots:
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0))); }
    void cleanup() { set_fixed_clock(QDateTime()); }

    void rejected_line_data();
    void rejected_line();
    void blank_input_changes_nothing();
    void accepted_scans_count();
    void team_met_on_trial_tab_is_completed_by_scan();
    void blank_inside_fixed_team_field();
    void no_date_rule_accepts_every_date();
    void save_failure_keeps_line_and_counters();
    void white_space_of_the_meta_parser_data();
    void white_space_of_the_meta_parser();
    void frozen_header_fields_give_up_the_focus();
    void scanner_keys_reach_the_input_data();
    void scanner_keys_reach_the_input();
    void save_failure_loses_no_code_of_a_burst();
    void same_code_again_after_a_failed_save_is_saved();
    void code_typed_on_another_tab_is_scanned_data();
    void code_typed_on_another_tab_is_scanned();
    void unsaved_scan_asks_before_closing();
};

void TestScan::rejected_line_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("too short") << QStringLiteral("abc")
                               << QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 3");
    QTest::newRow("ten values") << QStringLiteral("9,250524,103000,114200,1,2,3,4,5,6")
                                << QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 34");
    // A scanner set up with another separator: the refusal says which ones the line may use.
    QTest::newRow("semicolons") << QStringLiteral("9;250524;103000;114200;1;2;3;4;5;6;7")
                                << QStringLiteral(
                                       "ERRORE: META incompleto: attesi 49 char, ricevuti 36 \u2014 "
                                       "separatori ammessi tra i valori: virgola, spazio o tab");
    QTest::newRow("semicolon in a value")
        << QStringLiteral("9,250524,103000,114200,1;2,3,4,5,6,7,8")
        << QStringLiteral("ERRORE: punti_T non numerico: '1;2' \u2014 "
                          "separatori ammessi tra i valori: virgola, spazio o tab");
    QTest::newRow("ten values with tabs")
        << QStringLiteral("9\t250524\t103000\t114200\t1\t2\t3\t4\t5\t6")
        << QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 34 \u2014 "
                          "separatori ammessi tra i valori: virgola, spazio o tab");
    QTest::newRow("other date") << WindowFixture::meta_line(QStringLiteral("9"), QStringLiteral("260524"))
                                << QStringLiteral(
                                       "DATA NON VALIDA (260524 \u2260 250524) \u2014 QR rifiutato");
    QTest::newRow("same team") << WindowFixture::meta_line(QStringLiteral("5"))
                               << QStringLiteral("TEAM 5 già scansionato");
    QTest::newRow("same team, leading zeros")
        << WindowFixture::meta_line(QStringLiteral("005")) << QStringLiteral("TEAM 5 già scansionato");
}

void TestScan::rejected_line() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    WindowFixture f;
    AlertCounter alerts(*scan_page_of(*f.win));
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    QCOMPARE(outcome_look(*scan_page_of(*f.win)), QStringLiteral("hidden"));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    const QString before = scan_state(*f.win);
    QCOMPARE(before, QStringLiteral("crew scanned 1|001|finish|started"));
    QCOMPARE(outcome_look(*scan_page_of(*f.win)), QStringLiteral("accepted|#111111|TEAM 5 registrato"));
    QCOMPARE(alerts.count, 0);
    const QByteArray file = read_file_bytes(f.event_file());
    const Json db = db_of(*f.win);

    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 1, 0)));
    f.scan(line);
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), shown);
    // Large on red, with the alert sound; the green count beside it stays as it was.
    QCOMPARE(outcome_look(*scan_page_of(*f.win)), QStringLiteral("rejected|#ff3b30|") + shown);
    QVERIFY(scan_outcome_of(scan_page_of(*f.win))->font().pointSize() >= 24);
    QCOMPARE(alerts.count, 1);
    QCOMPARE(pixel(scanned_label_of(scan_page_of(*f.win)), QPoint(2, 2)), QStringLiteral("#1db954"));
    QCOMPARE(scan_state(*f.win), before);
    QCOMPARE(db_of(*f.win), db); // the earlier meta record and time stay
    QCOMPARE(read_file_bytes(f.event_file()), file);
    // Rejections clear and refocus the input like a success.
    QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
    QVERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());

    // The next good code replaces the refusal with the accepted look.
    f.scan(WindowFixture::meta_line(QStringLiteral("6")));
    QCOMPARE(outcome_look(*scan_page_of(*f.win)), QStringLiteral("accepted|#111111|TEAM 6 registrato"));
    QCOMPARE(alerts.count, 1);
}

void TestScan::blank_input_changes_nothing() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scan(QStringLiteral("abc"));
    const QString preview = meta_box_of(scan_page_of(*f.win))->text();
    const Json db = db_of(*f.win);
    f.scan(QStringLiteral("   "));
    QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(), QStringLiteral("   "));
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), preview);
    QCOMPARE(db_of(*f.win), db);
}

void TestScan::accepted_scans_count() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Speed Limits")}));
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 0|000|no finish|not started"));
    for (int team = 1; team <= 7; ++team) {
        const QString line =
            QStringLiteral("  %1 ").arg(WindowFixture::meta_line(QString::number(team * 10)));
        f.scan(line);
        QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), line.trimmed());
        QCOMPARE(filed_scan_count(*f.win), team);
        QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
        QVERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
    }
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 7|007|finish|started"));
    QCOMPARE(db_of(*f.win)["scan_count"].get<int>(), 7);
    QVERIFY(read_file_bytes(f.event_file()).contains("\"scan_count\": 7"));
    QStringList keys;
    for (const auto &item : db_of(*f.win)["teams"].items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.join(QLatin1Char(',')), QStringLiteral("10,20,30,40,50,60,70"));
}

void TestScan::team_met_on_trial_tab_is_completed_by_scan() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    f.scan(WindowFixture::meta_line(QStringLiteral("1")));
    // Team 4 rode the trial before its scan, with a file of the older format ("scores").
    QVERIFY(f.reopen_with([](Json &db) {
        db["teams"]["4"] = Json::parse(R"({"trial": {"scores": [0, 80, 0, 0, 0, 0, 0, 0, 0]}})");
    }));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    f.scan(WindowFixture::meta_line(QStringLiteral("2")));
    QCOMPARE(filed_scan_count(*f.win), 2); // team 4 is not scanned yet

    f.scan(WindowFixture::meta_line(QStringLiteral("004")));
    QCOMPARE(filed_scan_count(*f.win), 3);
    QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("003"));
    const Json &teams = db_of(*f.win)["teams"];
    QStringList keys;
    for (const auto &item : teams.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.join(QLatin1Char(',')), QStringLiteral("1,4,2"));
    QStringList members;
    for (const auto &item : teams["4"].items())
        members << QString::fromStdString(item.key());
    QCOMPARE(members.join(QLatin1Char(',')), QStringLiteral("trial,meta,scanned_at"));
    // The opening brought the older format up to date (a result on record counts as completed).
    QCOMPARE(teams["4"]["trial"], Json::parse(R"({"points": [0, 80, 0, 0, 0, 0, 0, 0, 0],
                                                   "states": [0, 0, 0, 0, 0, 0, 0, 0, 0], "completed": true})"));
    QCOMPARE(teams["4"]["scanned_at"].get<std::string>(), std::string("2024-05-25T10:00:00"));
}

void TestScan::blank_inside_fixed_team_field() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("CAP")}));
    // 0, blank, 7 as the team field of the 49-character layout.
    const QString line = QStringLiteral("0 7") + QStringLiteral("250524103000114200") +
                         QStringLiteral("00120003000000050001") + QStringLiteral("01245450");
    QCOMPARE(line.size(), 49);
    f.scan(line);
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), line);
    QVERIFY(db_of(*f.win)["teams"].contains("7"));
    QCOMPARE(db_of(*f.win)["teams"]["7"]["meta"]["team"].get<std::string>(), std::string(" 7"));
    f.scan(WindowFixture::meta_line(QStringLiteral("7")));
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), QStringLiteral("TEAM 7 già scansionato"));
}

void TestScan::no_date_rule_accepts_every_date() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("CAP")}));
    QVERIFY(f.reopen_with([](Json &db) { db["scan_rules"]["allowed_date"] = ""; }));
    f.scan(WindowFixture::meta_line(QStringLiteral("1"), QStringLiteral("010199")));
    QVERIFY(f.reopen_with([](Json &db) { db["scan_rules"].erase("allowed_date"); }));
    f.scan(WindowFixture::meta_line(QStringLiteral("2"), QStringLiteral("020299")));
    QCOMPARE(filed_scan_count(*f.win), 2);
}

void TestScan::save_failure_keeps_line_and_counters() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    const QByteArray file = read_file_bytes(f.event_file());
    QVERIFY(QDir().mkpath(f.event_file() + QStringLiteral(".tmp")));

    const QString line = WindowFixture::meta_line(QStringLiteral("8"));
    AlertCounter alerts(*scan_page_of(*f.win));
    f.scan(line);
    // Told without a box, which the scanner's next Return would close: in the preview box and
    // in the red bar, both naming the file.
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    const QString file_name = QDir::toNativeSeparators(f.event_file());
    QVERIFY(meta_box_of(scan_page_of(*f.win))
                ->text()
                .startsWith(QStringLiteral("ERRORE: QR non salvato su disco")));
    QVERIFY(meta_box_of(scan_page_of(*f.win))->text().contains(file_name));
    QCOMPARE(outcome_look(*scan_page_of(*f.win)),
             QStringLiteral("rejected|#ff3b30|") + meta_box_of(scan_page_of(*f.win))->text());
    QCOMPARE(alerts.count, 1);
    QVERIFY(save_notice_of(*f.win)->isVisible());
    QVERIFY(save_notice_of(*f.win)->text().contains(file_name));
    QCOMPARE(save_notice_of(*f.win)->accessibleName(), QStringLiteral("Salvataggio non riuscito"));
    QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(), line);
    QCOMPARE(scan_input_of(scan_page_of(*f.win))->selectedText(), line);
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 0|000|no finish|not started"));
    QCOMPARE(read_file_bytes(f.event_file()), file);
    QVERIFY(tabs_of(*f.win)->isTabEnabled(TAB_TRIAL)); // no flow rule ran: TRIAL is still open
    // Memory keeps the scan, so the same code is now a repeat.
    QCOMPARE(db_of(*f.win)["scan_count"].get<int>(), 1);
    scan_input_of(scan_page_of(*f.win))->clear();
    f.scan(line);
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), QStringLiteral("TEAM 8 già scansionato"));
}

void TestScan::white_space_of_the_meta_parser_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // in the preview box; empty: nothing happens
    const QString line = WindowFixture::meta_line(QStringLiteral("5"));
    QTest::newRow("lone group separator") << QStringLiteral("\x1d") << QString();
    QTest::newRow("only separators and blanks") << QStringLiteral("\x1c \x1d\x1e\x1f\t") << QString();
    QTest::newRow("trailing group separator") << line + QStringLiteral("\x1d") << line;
    QTest::newRow("leading record separator, trailing unit separator")
        << QStringLiteral("\x1e") + line + QStringLiteral("\x1f") << line;
}

// The input's blank test and trim are the META parser's: a GS1 scanner's separators are blanks.
void TestScan::white_space_of_the_meta_parser() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    meta_box_of(scan_page_of(*f.win))->setText(QStringLiteral("before"));
    // The line edit drops control characters typed as keys; they arrive as a paste or an input
    // method (a scanner's keyboard wedge) hands them over.
    scan_input_of(scan_page_of(*f.win))->insert(typed);
    QTest::keyClick(f.win->windowHandle(), Qt::Key_Return);
    if (shown.isEmpty()) {
        QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), QStringLiteral("before"));
        QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(), typed);
        QCOMPARE(filed_scan_count(*f.win), 0);
    } else {
        QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), shown);
        QCOMPARE(filed_scan_count(*f.win), 1);
    }
}

// The date was typed last before OK: once frozen it must not keep the keystrokes that follow.
void TestScan::frozen_header_fields_give_up_the_focus() {
    WindowFixture f;
    event_date_of(*f.win)->setFocus();
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    QCOMPARE(tabs_of(*f.win)->currentIndex(), 2);
    QVERIFY(!event_date_of(*f.win)->hasFocus());
    QVERIFY(!event_title_of(*f.win)->hasFocus());
}

void TestScan::scanner_keys_reach_the_input_data() {
    QTest::addColumn<QString>("before"); // what moved the focus before the scanner's burst
    for (const char *row : {"click on the preview box", "click on the header counter", "Tab key",
                            "FINISH pressed and declined", "OPEN… cancelled", "window left and re-entered"})
        QTest::newRow(row) << QString::fromUtf8(row);
}

// Whatever took the focus on the SCAN tab, a whole code and Return typed in one burst is a scan.
void TestScan::scanner_keys_reach_the_input() {
    QFETCH(QString, before);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    f.scanner_burst(WindowFixture::meta_line(QStringLiteral("4")));
    QCOMPARE(filed_scan_count(*f.win), 1);

    QWidget other;
    if (before.startsWith(QLatin1String("click on the preview")))
        QTest::mouseClick(meta_box_of(scan_page_of(*f.win)), Qt::LeftButton);
    else if (before.startsWith(QLatin1String("click on the header")))
        QTest::mouseClick(scan_counter_of(*f.win), Qt::LeftButton);
    else if (before == QLatin1String("Tab key"))
        QTest::keyClick(f.win->windowHandle(), Qt::Key_Tab);
    else if (before.startsWith(QLatin1String("FINISH"))) {
        f.answers << QStringLiteral("no");
        QTest::mouseClick(scan_finish_button_of(scan_page_of(*f.win)), Qt::LeftButton);
        QCOMPARE(f.titles(QStringLiteral("confirm")).size(), 1);
    } else if (before.startsWith(QLatin1String("OPEN"))) {
        QTest::mouseClick(open_button_of(*f.win), Qt::LeftButton);
        QCOMPARE(f.titles(QStringLiteral("open")).size(), 1);
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QCoreApplication::processEvents();

    const QString line = WindowFixture::meta_line(QStringLiteral("5"));
    f.scanner_burst(line);
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), line);
    QCOMPARE(filed_scan_count(*f.win), 2);
    QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
    QVERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
}

// The scanner's next code arrives right after a failed save: it must neither vanish in a box nor
// be glued onto the kept line, and the next save that succeeds writes every crew.
void TestScan::save_failure_loses_no_code_of_a_burst() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString tmp = f.event_file() + QStringLiteral(".tmp");
    QVERIFY(QDir().mkpath(tmp));

    const QString second = WindowFixture::meta_line(QStringLiteral("9"));
    f.scanner_burst(WindowFixture::meta_line(QStringLiteral("8")));
    f.scanner_burst(second);
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(), second);
    QVERIFY(meta_box_of(scan_page_of(*f.win))
                ->text()
                .startsWith(QStringLiteral("ERRORE: QR non salvato su disco")));
    QVERIFY(save_notice_of(*f.win)->isVisible());
    QCOMPARE(db_of(*f.win)["scan_count"].get<int>(), 2);

    QVERIFY(QDir(tmp).removeRecursively());
    f.scanner_burst(WindowFixture::meta_line(QStringLiteral("10")));
    QVERIFY(!save_notice_of(*f.win)->isVisible());
    QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 3|003|finish|started"));
    const Json stored = Json::parse(read_file_bytes(f.event_file()).toStdString());
    QStringList keys;
    for (const auto &item : stored["teams"].items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.join(QLatin1Char(',')), QStringLiteral("8,9,10"));
}

// Once the disk is mended the operator scans the held code again: memory calls it a repeat, but
// the file must get it and the page must show it counted.
void TestScan::same_code_again_after_a_failed_save_is_saved() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString tmp = f.event_file() + QStringLiteral(".tmp");
    QVERIFY(QDir().mkpath(tmp));
    const QString line = WindowFixture::meta_line(QStringLiteral("8"));
    f.scanner_burst(line);
    QVERIFY(save_notice_of(*f.win)->isVisible());

    QVERIFY(QDir(tmp).removeRecursively());
    scan_input_of(scan_page_of(*f.win))->clear();
    f.scanner_burst(line);
    QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), QStringLiteral("TEAM 8 già scansionato"));
    QVERIFY(!save_notice_of(*f.win)->isVisible());
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 1|001|finish|started"));
    const Json stored = Json::parse(read_file_bytes(f.event_file()).toStdString());
    QVERIFY(stored["teams"].contains("8"));
    QCOMPARE(stored["scan_count"].get<int>(), 1);
}

void TestScan::unsaved_scan_asks_before_closing() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString tmp = f.event_file() + QStringLiteral(".tmp");
    QVERIFY(QDir().mkpath(tmp));
    f.scan(WindowFixture::meta_line(QStringLiteral("8")));

    f.answers << QStringLiteral("no");
    QVERIFY(!f.win->close());
    QCOMPARE(f.titles(QStringLiteral("confirm")), QStringList{QStringLiteral("Evento non salvato")});
    QVERIFY(f.calls.last().text.contains(QDir::toNativeSeparators(f.event_file())));
    QVERIFY(f.win->isVisible());

    QVERIFY(QDir(tmp).removeRecursively());
    f.scan(WindowFixture::meta_line(QStringLiteral("9")));
    QVERIFY(f.win->close()); // saved: nothing to ask
    QCOMPARE(f.titles(QStringLiteral("confirm")).size(), 1);
}

void TestScan::code_typed_on_another_tab_is_scanned_data() {
    QTest::addColumn<QString>("focus"); // where the focus is when the scanner types
    QTest::newRow("nothing focused") << QStringLiteral("none");
    QTest::newRow("a button of the page") << QStringLiteral("button");
}

// With TRIAL on, creation lands on TRIAL while the scan is open: codes typed there are scans.
void TestScan::code_typed_on_another_tab_is_scanned() {
    QFETCH(QString, focus);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_TRIAL));
    if (focus == QLatin1String("button")) {
        ok_team_button_of(trial_page_of(*f.win))->setEnabled(true);
        ok_team_button_of(trial_page_of(*f.win))->setFocus();
    } else if (QApplication::focusWidget()) {
        QApplication::focusWidget()->clearFocus();
    }

    f.scanner_burst(WindowFixture::meta_line(QStringLiteral("21")));
    f.scanner_burst(WindowFixture::meta_line(QStringLiteral("22")));
    QCoreApplication::processEvents();

    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_SCAN));
    QCOMPARE(scan_state(*f.win), QStringLiteral("crew scanned 2|002|finish|started"));
    const QByteArray file = read_file_bytes(f.event_file());
    QVERIFY(file.contains("\"21\"") && file.contains("\"22\""));
    QVERIFY(scan_input_of(scan_page_of(*f.win))->text().isEmpty());
    // The team box of the TRIAL page still takes what is typed into it.
    QVERIFY(team_box_of(trial_page_of(*f.win))->text().isEmpty());
}

QTEST_MAIN(TestScan)
#include "tst_scan.moc"
