/*
 * Drives the real main window through the life of an event, from creation on the CRITERIA page
 * through SCAN and TRIAL to RANKING, and checks which tabs are open after each step. Each test
 * builds its own window fixture, whose recorded dialog calls and queued answers stand in for the
 * user. State is then compared in three places: the widgets, the event in memory and the file on
 * disk. These are meant to differ at times, above all after a failed save, when memory already
 * holds the change but tabs and file stay as they were. The clock is fixed so that written files
 * can be compared exactly.
 */
#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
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
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

// The order must be that of the tabs in the window, because tab_state looks names up by tab index.
const QStringList TAB_NAMES = {QStringLiteral("CRITERIA"), QStringLiteral("SCAN"), QStringLiteral("TRIAL"),
                               QStringLiteral("RANKING")};

/// "CURRENT:ENABLED,ENABLED" for the tab widget as it stands.
QString tab_state(const MainWindow &w) {
    // After a creation with TRIAL and another criterion this gives "TRIAL:SCAN,TRIAL": TRIAL in
    // front, SCAN and TRIAL enabled. With no current tab the index is -1 and value() leaves the
    // part before the colon empty, where at() would assert.
    QStringList enabled;
    for (int i = 0; i < tabs_of(w)->count(); ++i) {
        if (tabs_of(w)->isTabEnabled(i))
            enabled << TAB_NAMES.at(i);
    }
    return TAB_NAMES.value(tabs_of(w)->currentIndex()) + QLatin1Char(':') + enabled.join(QLatin1Char(','));
}

/// A list written as one literal, items separated by "|".
QStringList words(const char *text) {
    // "create|scan" becomes two items. The items are not trimmed, so a space beside a "|" would
    // end up in the item and match no step or tab state.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

// Sends a real mouse click to the middle of the tab instead of calling setCurrentIndex. The tab
// bar ignores a click on a disabled tab, and course_of_event relies on that for steps which must
// leave the current tab alone.
void click_tab(MainWindow &w, int idx) {
    QTabBar *bar = tabs_of(w)->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(idx).center());
    QCoreApplication::processEvents();
}

/// Makes every later save of the event fail: the temporary file's name is taken by a folder.
void block_saves(const QString &event_file) {
    // A QVERIFY that fails here marks the test as failed but returns only from this helper; the
    // calling test runs on.
    QVERIFY(QDir().mkpath(event_file + QStringLiteral(".tmp")));
}

// Takes the folder of block_saves away again, so that the temporary file can be created and the
// next save goes through.
void unblock_saves(const QString &event_file) {
    QVERIFY(QDir(event_file + QStringLiteral(".tmp")).removeRecursively());
}

/// The red bar under the header, shown and naming the file; empty when it is hidden.
QString save_notice(const MainWindow &w) {
    // isVisible() is true only if the parents are shown as well, so the notice reads as empty in a
    // window that is not on show.
    return save_notice_of(w)->isVisible() ? save_notice_of(w)->text() : QString();
}

} // namespace

// Checks the rules for moving between tabs, for refused or failed steps and for the exact file
// contents. The tests share no window; what could carry over between them is the fixed clock and
// the stored user settings, which init and cleanup reset.
class TestEventFlow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and again before each data row, so before the row's window
    // is built and can read any settings.
    void init() {
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(8, 30, 0)));
        // The TRIAL page remembers its attempt points per user; every test starts from the defaults.
        QSettings settings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        // Empties the whole settings scope, not just the attempt points. sync() then writes the
        // removal out, so that settings objects opened later start from the emptied store.
        settings.clear();
        settings.sync();
    }
    // Runs after failed rows too, so neither the time set by init nor the later one in
    // written_file_byte_for_byte outlasts its test.
    void cleanup() { set_fixed_clock(QDateTime()); }

    void creation_outcome_data();
    void creation_outcome();
    void refused_creation_data();
    void refused_creation();
    void cancelled_folder_is_not_remembered();
    void existing_file_kept_or_replaced_data();
    void existing_file_kept_or_replaced();
    void creation_save_failure_keeps_page_editable();
    void course_of_event_data();
    void course_of_event();
    void finish_scan_without_crew();
    void closing_save_failure_leaves_tabs_data();
    void closing_save_failure_leaves_tabs();
    void written_file_byte_for_byte();
    void trial_setup_of_the_page_reaches_the_next_save();
    void board_rebuilt_only_when_ranking_becomes_current();
};

// The criteria decide which tabs open. Without TRIAL only SCAN does; with TRIAL and another
// criterion both do, TRIAL in front; with TRIAL alone there is nothing to scan for and SCAN stays
// shut.
void TestEventFlow::creation_outcome_data() {
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QString>("tabs");
    QTest::newRow("trial off") << QStringList{QStringLiteral("Accuracy"), QStringLiteral("Regularity")}
                               << QStringLiteral("SCAN:SCAN");
    QTest::newRow("trial and other") << QStringList{QStringLiteral("CAP"), QStringLiteral("TRIAL")}
                                     << QStringLiteral("TRIAL:SCAN,TRIAL");
    QTest::newRow("trial only") << QStringList{QStringLiteral("TRIAL")} << QStringLiteral("TRIAL:TRIAL");
}

// Creates an event for each mix of criteria, then checks the tabs, the name of the file, the
// folder dialog and that the CRITERIA page can no longer be edited.
void TestEventFlow::creation_outcome() {
    QFETCH(QStringList, criteria);
    QFETCH(QString, tabs);
    WindowFixture f;
    QVERIFY(f.create_event(criteria));
    QCOMPARE(tab_state(*f.win), tabs);
    QCOMPARE(f.event_file(), QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024.vqr.json")));
    QCOMPARE(f.titles(QStringLiteral("folder")),
             QStringList{QStringLiteral("Scegli cartella dove salvare il .vqr.json")});
    // The folder dialog is the first dialog of a creation, and with the settings emptied by init
    // it starts from the home folder.
    QCOMPARE(f.calls.first().text, QDir::homePath());

    // Frozen: header fields out of reach and no longer marked, cards and OK disabled.
    for (QLineEdit *field : {event_title_of(*f.win), event_date_of(*f.win)}) {
        QVERIFY(field->isReadOnly());
        QCOMPARE(field->focusPolicy(), Qt::NoFocus);
        QCOMPARE(field->property("required").toBool(), false);
    }
    for (ToggleCard *card :
         {card_of(*f.win, Card::accuracy), card_of(*f.win, Card::cap), card_of(*f.win, Card::speed),
          card_of(*f.win, Card::regularity), card_of(*f.win, Card::trial)}) {
        QVERIFY(!card->isEnabled());
        // Freezing must not lose the choice: a disabled card still shows whether its criterion is
        // part of the event. The text on the card's button is the criterion's name, which is how
        // the two are matched.
        QCOMPARE(card_button_of(card)->isChecked(), criteria.contains(card_button_of(card)->text()));
    }
    QVERIFY(!ok_button_of(*f.win)->isEnabled());
    QVERIFY(!criteria_page_of(*f.win)->isEnabled());

    // Only the "trial off" row ends on SCAN. The focus may arrive with a later event, so the check
    // retries instead of looking once.
    if (tabs_of(*f.win)->currentIndex() == TAB_SCAN)
        QTRY_VERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
}

// Each row breaks one rule of the creation. An empty focus means that the focus is not checked,
// and an empty "says" that no warning text is expected.
void TestEventFlow::refused_creation_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QString>("focus"); // object name of the field that gets the focus, or empty
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("says"); // the start of the warning's text
    const QStringList acc{QStringLiteral("Accuracy")};
    const QStringList bad_date{QStringLiteral("Data non valida")};
    // Three spaces count as no title, so a test for an empty string alone would let this row
    // through.
    QTest::newRow("blank title") << QStringLiteral("   ") << QStringLiteral("250524") << acc
                                 << QStringLiteral("eventTitle") << QStringList{} << QString();
    // An incomplete date takes the focus without a message.
    QTest::newRow("five digits") << QStringLiteral("Rally") << QStringLiteral("25052") << acc
                                 << QStringLiteral("eventDate") << QStringList{} << QString();
    QTest::newRow("no date") << QStringLiteral("Rally") << QString() << acc << QStringLiteral("eventDate")
                             << QStringList{} << QString();
    // Dates are typed as day, month and year in two digits each. Here 310224 has the right length
    // but names 31 February, so it is refused with a message that repeats it as 31/02/24.
    QTest::newRow("31 February") << QStringLiteral("Rally") << QStringLiteral("310224") << acc
                                 << QStringLiteral("eventDate") << bad_date
                                 << QStringLiteral("31/02/24 non è una data del calendario.\nScrivi giorno");
    QTest::newRow("all zeros") << QStringLiteral("Rally") << QStringLiteral("000000") << acc
                               << QStringLiteral("eventDate") << bad_date
                               << QStringLiteral("00/00/00 non è una data del calendario.");
    QTest::newRow("month 13") << QStringLiteral("Rally") << QStringLiteral("011324") << acc
                              << QStringLiteral("eventDate") << bad_date
                              << QStringLiteral("01/13/24 non è una data del calendario.");
    QTest::newRow("no criterion") << QStringLiteral("Rally") << QStringLiteral("250524") << QStringList{}
                                  << QString() << QStringList{QStringLiteral("Criteri mancanti")}
                                  << QStringLiteral("Seleziona almeno un criterio prima di procedere.");
}

// A refused creation must leave no trace: no event in memory, no file, no folder question, and a
// page that can still be edited.
void TestEventFlow::refused_creation() {
    QFETCH(QString, title);
    QFETCH(QString, date);
    QFETCH(QStringList, criteria);
    QFETCH(QString, focus);
    QFETCH(QStringList, warnings);
    QFETCH(QString, says);
    WindowFixture f;
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // checks below need the window active first.
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    // Puts the focus on a widget that no row expects, so that finding it on the title or the date
    // shows that the refusal moved it.
    ok_button_of(*f.win)->setFocus();

    QVERIFY(!f.create_event(criteria, title, date));
    QVERIFY(db_of(*f.win).is_null());
    // An empty folder rules out a left-over temporary file as well as the event file.
    QVERIFY(QDir(f.dir.path()).isEmpty());
    QCOMPARE(f.titles(QStringLiteral("warning")), warnings);
    QVERIFY(f.titles(QStringLiteral("folder")).isEmpty()); // refused before the folder is asked
    if (!says.isEmpty())
        QVERIFY2(f.calls.first().text.startsWith(says), qPrintable(f.calls.first().text));
    if (!focus.isEmpty()) {
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
    QCOMPARE(tab_state(*f.win), QStringLiteral("CRITERIA:CRITERIA"));
    QVERIFY(ok_button_of(*f.win)->isEnabled());
    QVERIFY(event_title_of(*f.win)->property("required").toBool());
}

// Cancelling the folder dialog abandons the creation, and the empty answer must not be kept as the
// folder to use next time.
void TestEventFlow::cancelled_folder_is_not_remembered() {
    WindowFixture f;
    f.answers << QString(); // cancel the folder dialog
    QVERIFY(!f.create_event({QStringLiteral("Accuracy")}));
    QVERIFY(db_of(*f.win).is_null());
    QCOMPARE(tab_state(*f.win), QStringLiteral("CRITERIA:CRITERIA"));

    // The title, date and criteria are still on the page, so a bare click on OK is enough. The
    // count of two covers both attempts: the cancelled dialog and the one asked again.
    ok_button_of(*f.win)->click();
    QCOMPARE(f.titles(QStringLiteral("folder")).size(), 2);
    QVERIFY(QFile::exists(f.event_file()));
}

void TestEventFlow::existing_file_kept_or_replaced_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("keep") << QStringLiteral("no");
    QTest::newRow("replace") << QStringLiteral("yes");
}

// Puts another file where the event would be saved. Answering no must leave that file and the
// window untouched; answering yes must write the new event over it.
void TestEventFlow::existing_file_kept_or_replaced() {
    QFETCH(QString, answer);
    WindowFixture f;
    const QString path = QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024.vqr.json"));
    // The earlier content lacks "criteria_locked", so finding that key afterwards proves that the
    // file was replaced.
    const QByteArray earlier("{\"event_title\": \"an earlier event\"}");
    QVERIFY(write_file_bytes(path, earlier));
    // Answers are used up in the order of the dialogs: first the folder, then yes or no to the
    // question about the existing file.
    f.answers << f.dir.path() << answer;

    const bool created = f.create_event({QStringLiteral("Speed Limits")});
    QCOMPARE(f.titles(QStringLiteral("question")), QStringList{QStringLiteral("File esistente")});
    // Call 0 is the folder dialog, so the question is call 1.
    const Dialogs::Call question = f.calls.at(1);
    QVERIFY(question.text.contains(QStringLiteral("spring-rally-2024.vqr.json")));
    QVERIFY(question.text.contains(QDir::toNativeSeparators(f.dir.path())));

    if (answer == QLatin1String("no")) {
        QVERIFY(!created);
        QCOMPARE(read_file_bytes(path), earlier);
        // The question has to come before any writing, so a refusal leaves no temporary file
        // either.
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
        QVERIFY(db_of(*f.win).is_null());
        QVERIFY(event_path_of(*f.win).isEmpty());
        QCOMPARE(tab_state(*f.win), QStringLiteral("CRITERIA:CRITERIA"));
        QVERIFY(next_ok_asks_for_folder(f, *f.win)); // declined: the next OK asks for a folder again
        QVERIFY(ok_button_of(*f.win)->isEnabled());
    } else {
        QVERIFY(created);
        QVERIFY(read_file_bytes(path).contains("\"criteria_locked\": true"));
        QCOMPARE(tab_state(*f.win), QStringLiteral("SCAN:SCAN"));
    }
}

// A creation whose save fails must be repeatable: the page stays open for editing, and OK tries
// again with the folder already chosen.
void TestEventFlow::creation_save_failure_keeps_page_editable() {
    WindowFixture f;
    const QString path = QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024.vqr.json"));
    // Must come before the creation. The title "Spring Rally 2024" gives the file name
    // spring-rally-2024, so the path is known in advance.
    block_saves(path);

    QVERIFY(!f.create_event({QStringLiteral("TRIAL")}, QStringLiteral("Spring Rally 2024"),
                            QStringLiteral("250524"), 4));
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Salvataggio non riuscito")});
    QVERIFY(f.calls.last().text.contains(QDir::toNativeSeparators(path)));
    // Memory already holds the new event...
    QCOMPARE(event_path_of(*f.win), path);
    QCOMPARE(QFileInfo(event_path_of(*f.win)).absolutePath(), f.dir.path());
    // The 4 obstacles passed to create_event have reached both the event in memory and the TRIAL
    // page, although no file was written.
    QCOMPARE(db_of(*f.win)["criteria"]["trial"]["n"].get<int>(), 4);
    QCOMPARE(trial_page_of(*f.win)->obstacle_count(), 4);
    // ...but nothing was frozen or unlocked.
    QVERIFY(event_title_of(*f.win)->property("required").toBool());
    QVERIFY(!event_title_of(*f.win)->isReadOnly());
    QVERIFY(card_of(*f.win, Card::trial)->isEnabled());
    QVERIFY(ok_button_of(*f.win)->isEnabled());
    QCOMPARE(tab_state(*f.win), QStringLiteral("CRITERIA:CRITERIA"));
    QVERIFY(save_notice(*f.win).contains(QDir::toNativeSeparators(path)));

    // OK again repeats the creation in the same folder without asking for it.
    unblock_saves(path);
    ok_button_of(*f.win)->click();
    QCoreApplication::processEvents();
    // Still one folder dialog in total, the one of the failed attempt.
    QCOMPARE(f.titles(QStringLiteral("folder")).size(), 1);
    QVERIFY(QFile::exists(path));
    QCOMPARE(tab_state(*f.win), QStringLiteral("TRIAL:TRIAL"));
    // The successful save must also take down the red bar that the failed one put up.
    QCOMPARE(save_notice(*f.win), QString());
}

// Steps and expected states are paired by position, so both lists of a row need the same number of
// items; a shorter expected list would make at(i) assert in course_of_event.
void TestEventFlow::course_of_event_data() {
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected"); // tab state after each step
    QTest::newRow("trial off") << QStringList{QStringLiteral("Accuracy")}
                               << words("create|scan|scan|close scan")
                               << words("SCAN:SCAN|SCAN:SCAN|SCAN:SCAN|RANKING:RANKING");
    // The first crew scanned shuts TRIAL until the scan is closed, so the "select trial" after it
    // has no effect. Once the scan is closed SCAN is still enabled, yet selecting it ends on TRIAL
    // again. Closing the trial leaves RANKING alone, and the last click on SCAN does nothing.
    QTest::newRow("trial after the scan")
        << QStringList{QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}
        << words("create|select scan|select trial|select scan|scan|select trial|scan|close scan|select "
                 "scan|close trial|select scan")
        << words("TRIAL:SCAN,TRIAL|SCAN:SCAN,TRIAL|TRIAL:SCAN,TRIAL|SCAN:SCAN,TRIAL|SCAN:SCAN|SCAN:SCAN|SCAN:"
                 "SCAN|TRIAL:SCAN,TRIAL|TRIAL:SCAN,TRIAL|RANKING:RANKING|RANKING:RANKING");
    // The trial may also be closed first. That leads to SCAN rather than RANKING, because the scan
    // is still open; RANKING opens only when both are closed.
    QTest::newRow("trial before the scan")
        << QStringList{QStringLiteral("Regularity"), QStringLiteral("TRIAL")}
        << words("create|close trial|scan|close scan")
        << words("TRIAL:SCAN,TRIAL|SCAN:SCAN|SCAN:SCAN|RANKING:RANKING");
    QTest::newRow("trial only") << QStringList{QStringLiteral("TRIAL")} << words("create|close trial")
                                << words("TRIAL:TRIAL|RANKING:RANKING");
}

// Plays the steps of a row in one window and compares the tab state after each, so that a failure
// names the first step that went wrong.
void TestEventFlow::course_of_event() {
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    WindowFixture f;
    // Counted up before each scan, so the crews are 1, 2, 3 and no scan repeats a team already
    // stored.
    int team = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("create")) {
            QVERIFY(f.create_event(criteria));
        } else if (step == QLatin1String("scan")) {
            f.scan(WindowFixture::meta_line(QString::number(++team)));
        } else if (step == QLatin1String("select scan")) {
            click_tab(*f.win, 1);
        } else if (step == QLatin1String("select trial")) {
            click_tab(*f.win, 2);
        } else if (step == QLatin1String("close scan")) {
            scan_finish_button_of(scan_page_of(*f.win))->click();
        } else if (step == QLatin1String("close trial")) {
            // FINISH opens once a team has been scored; the flow does not depend on the scores.
            finish_trial_button_of(trial_page_of(*f.win))->setEnabled(true);
            finish_trial_button_of(trial_page_of(*f.win))->click();
        }
        QCoreApplication::processEvents();
        QVERIFY2(
            tab_state(*f.win) == expected.at(i),
            qPrintable(QStringLiteral("after step %1 (%2): %3").arg(i + 1).arg(step, tab_state(*f.win))));
        // Looks at the tab really reached, not the one asked for: in "trial after the scan" two of
        // the "select scan" steps end on another tab, where the scan field has no claim to the
        // focus.
        if (step == QLatin1String("select scan") && tabs_of(*f.win)->currentIndex() == TAB_SCAN)
            QVERIFY(scan_input_of(scan_page_of(*f.win))->hasFocus());
        // Whatever the nested tab changes did, the page on show can be worked on.
        QVERIFY(tabs_of(*f.win)->currentWidget()->isEnabled());
    }
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    const QByteArray file = read_file_bytes(f.event_file());
    // Compares two booleans: the file holds the closing flag as true exactly when the row contains
    // that step. This covers rows that never close the scan, such as "trial only".
    QCOMPARE(file.contains("\"scan_closed\": true"), steps.contains(QStringLiteral("close scan")));
    QCOMPARE(file.contains("\"trial_closed\": true"), steps.contains(QStringLiteral("close trial")));
}

// The rule that a scan needs at least one crew is kept by the closing itself, not just by the
// disabled button.
void TestEventFlow::finish_scan_without_crew() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    click_tab(*f.win, 1);
    const QByteArray before = read_file_bytes(f.event_file());
    // FINISH starts disabled; closing the scan is refused even when it is reached.
    QVERIFY(!scan_finish_button_of(scan_page_of(*f.win))->isEnabled());
    // click() does nothing on a disabled button, so it is enabled by hand to reach the check
    // behind it.
    scan_finish_button_of(scan_page_of(*f.win))->setEnabled(true);
    scan_finish_button_of(scan_page_of(*f.win))->click();
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Nessun equipaggio")});
    QCOMPARE(f.calls.last().text,
             QStringLiteral("Scansiona almeno un equipaggio prima di concludere lo SCAN."));
    QCOMPARE(tab_state(*f.win), QStringLiteral("SCAN:SCAN,TRIAL"));
    // The refusal comes before the event is touched, unlike a failed save, which leaves the flag
    // set in memory.
    QVERIFY(!db_of(*f.win).contains("scan_closed"));
    QCOMPARE(read_file_bytes(f.event_file()), before);
}

void TestEventFlow::closing_save_failure_leaves_tabs_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("scan") << QStringLiteral("scan");
    QTest::newRow("trial") << QStringLiteral("trial");
}

// If the save fails while the scan or the trial is being closed, the tabs must not move on,
// because the file does not yet record the closing.
void TestEventFlow::closing_save_failure_leaves_tabs() {
    QFETCH(QString, which);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    click_tab(*f.win, 1);
    f.scan(WindowFixture::meta_line(QStringLiteral("3")));
    // The scanned crew has shut TRIAL, so the trial row closes the scan first, while saves still
    // work, to get TRIAL in front.
    if (which == QLatin1String("trial")) {
        scan_finish_button_of(scan_page_of(*f.win))->click();
        QCOMPARE(tab_state(*f.win), QStringLiteral("TRIAL:SCAN,TRIAL"));
    }
    // State and file are noted after the preparation and before saves are blocked, so the
    // comparisons below see the effect of the failed closing alone.
    const QString before = tab_state(*f.win);
    const QByteArray file_before = read_file_bytes(f.event_file());
    block_saves(f.event_file());

    if (which == QLatin1String("scan"))
        scan_finish_button_of(scan_page_of(*f.win))->click();
    else {
        finish_trial_button_of(trial_page_of(*f.win))->setEnabled(true);
        finish_trial_button_of(trial_page_of(*f.win))->click();
    }
    QCoreApplication::processEvents();

    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Salvataggio non riuscito")});
    QVERIFY(f.calls.last().text.contains(QDir::toNativeSeparators(f.event_file())));
    QVERIFY(save_notice(*f.win).contains(QDir::toNativeSeparators(f.event_file())));
    QCOMPARE(tab_state(*f.win), before);
    QCOMPARE(read_file_bytes(f.event_file()), file_before);
    // Memory runs ahead of the file here: the closing flag is already true although the file is
    // unchanged. Code that reads the event in memory cannot take the flag as proof that the
    // closing was saved.
    if (which == QLatin1String("scan")) {
        QCOMPARE(db_of(*f.win)["scan_closed"].get<bool>(), true);
    } else {
        QCOMPARE(db_of(*f.win)["trial_closed"].get<bool>(), true);
        QVERIFY(trial_finished_of(*f.win));
    }
}

// Pins the complete text of the file after the creation and after one scan. Key order, two-space
// indents, decimals such as 1.0 and the lack of a final line break all count, so any change to the
// written format fails here.
void TestEventFlow::written_file_byte_for_byte() {
    WindowFixture f;
    // Set before the creation, so it must appear in the file as the trial weight 1.5, while the
    // untouched cards write 1.0.
    card_of(*f.win, Card::trial)->set_control_value(1.5);
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")},
                           QStringLiteral("Spring Rally 2024"), QStringLiteral("250524"), 6));
    // Used in both expected texts, because a scan must change nothing in this part. The event has
    // 6 obstacles, hence "n": 6, but the list of names is always written with all nine.
    const QString criteria = QStringLiteral(R"(  "criteria": {
    "accuracy": {
      "enabled": true,
      "weight": 1.0
    },
    "cap": {
      "enabled": false,
      "weight": 1.0
    },
    "speed": {
      "enabled": false,
      "weight": 1.0
    },
    "regularity": {
      "enabled": false,
      "avg_kmh": 0.0
    },
    "trial": {
      "enabled": true,
      "weight": 1.5,
      "n": 6
    }
  },
  "trial_setup": {
    "attempt_points": [
      100,
      60,
      20
    ],
    "obstacle_names": [
      "1 Obst.",
      "2 Obst.",
      "3 Obst.",
      "4 Obst.",
      "5 Obst.",
      "6 Obst.",
      "7 Obst.",
      "8 Obst.",
      "9 Obst."
    ]
  },
)");
    // The creation time is the 08:30:00 fixed by init, and the date typed as 250524 becomes the
    // allowed date of the scan rules.
    const QString created = QStringLiteral(R"({
  "version": 1,
  "event_title": "Spring Rally 2024",
  "created_at": "2024-05-25T08:30:00",
  "criteria_locked": true,
)") + criteria + QStringLiteral(R"(  "scan_count": 0,
  "trial_closed": false,
  "scan_rules": {
    "allowed_date": "250524",
    "locked": true
  },
  "teams": {}
})");
    QCOMPARE(QString::fromUtf8(read_file_bytes(f.event_file())), created);

    click_tab(*f.win, 1);
    // Moves the clock on, so that scanned_at (09:05:07) cannot be confused with created_at, which
    // must keep 08:30:00.
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(9, 5, 7)));
    // Leading zeros are dropped: the crew read as "007" is stored under the key "7", and its
    // "team" value is "7" as well.
    f.scan(WindowFixture::meta_line(QStringLiteral("007")));
    QStringList nine;
    // The states and the points each have nine entries even in an event of 6 obstacles, one to a
    // line. The ten spaces are the indent at that depth and have to match the writer exactly.
    for (int i = 0; i < 9; ++i)
        nine << QStringLiteral("          0");
    const QString zeros =
        QStringLiteral("[\n") + nine.join(QStringLiteral(",\n")) + QStringLiteral("\n        ]");
    const QString scanned = QStringLiteral(R"({
  "version": 1,
  "event_title": "Spring Rally 2024",
  "created_at": "2024-05-25T08:30:00",
  "criteria_locked": true,
)") + criteria + QStringLiteral(R"(  "scan_count": 1,
  "trial_closed": false,
  "scan_rules": {
    "allowed_date": "250524",
    "locked": true
  },
  "teams": {
    "7": {
      "meta": {
        "team": "7",
        "data": "250524",
        "ora_P": "103000",
        "ora_A": "114200",
        "punti_T": 12,
        "P_skip": 3,
        "P_extra": 0,
        "P_CAP": 5,
        "PSpeed": 1,
        "km_VQ": 1245,
        "AVG": 450
      },
      "trial": {
        "states": )") + zeros +
                            QStringLiteral(R"(,
        "points": )") + zeros +
                            QStringLiteral(R"(
      },
      "scanned_at": "2024-05-25T09:05:07"
    }
  }
})");
    QCOMPARE(QString::fromUtf8(read_file_bytes(f.event_file())), scanned);
}

// The attempt points and obstacle names on the TRIAL page may be changed before an event exists.
// They must not be lost at the creation, though they reach the file only with the save after it.
void TestEventFlow::trial_setup_of_the_page_reaches_the_next_save() {
    WindowFixture f;
    QStringList names;
    for (int n = 1; n <= 9; ++n)
        names << QStringLiteral("Gate %1").arg(n);
    // Must run before create_event, so that the creation meets a page that no longer shows the
    // defaults.
    trial_page_of(*f.win)->load_setup({90, 50, 10}, names);
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));

    // The file of the creation holds the defaults; memory already holds what the page shows.
    const QByteArray created = read_file_bytes(f.event_file());
    QVERIFY(created.contains("\"1 Obst.\""));
    QVERIFY(!created.contains("Gate"));
    QCOMPARE(db_of(*f.win)["trial_setup"]["attempt_points"], Json::parse("[90, 50, 10]"));
    QCOMPARE(db_of(*f.win)["trial_setup"]["obstacle_names"][0].get<std::string>(), std::string("Gate 1"));

    click_tab(*f.win, 1);
    // Storing a crew saves the whole event, and so carries the page's setup into the file.
    f.scan(WindowFixture::meta_line(QStringLiteral("2")));
    const Json saved = Json::parse(read_file_bytes(f.event_file()).toStdString());
    // Comparing parsed values instead of text keeps this test independent of the layout that
    // written_file_byte_for_byte checks.
    QCOMPARE(saved["trial_setup"]["attempt_points"], Json::parse("[90, 50, 10]"));
    QCOMPARE(saved["trial_setup"]["obstacle_names"][8].get<std::string>(), std::string("Gate 9"));
}

// The ranking lists are filled when RANKING comes to the front, not at each scan.
void TestEventFlow::board_rebuilt_only_when_ranking_becomes_current() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("CAP")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("1")));
    f.scan(WindowFixture::meta_line(QStringLiteral("2")));
    // Fetched before the first build and read again after it, so a rebuild has to refill this same
    // widget and not replace it.
    QListWidget *total = ranking_list_of(ranking_page_of(*f.win), QStringLiteral("RANKING"));
    QVERIFY(total);
    QCOMPARE(total->count(), 0); // not built while another tab is current

    // With CAP alone there is no trial to wait for, so closing the scan goes straight to RANKING
    // and builds the list of two crews.
    scan_finish_button_of(scan_page_of(*f.win))->click();
    QCOMPARE(tab_state(*f.win), QStringLiteral("RANKING:RANKING"));
    QCOMPARE(total->count(), 2);

    // A row that no rebuild would keep: staying on RANKING rebuilds nothing.
    total->addItem(QStringLiteral("kept"));
    // Selecting the tab that is already current makes QTabWidget report no change. The 2 crews and
    // the added row therefore stay, which gives 3; a rebuild would bring the count back to 2.
    tabs_of(*f.win)->setCurrentIndex(TAB_RANKING);
    QCoreApplication::processEvents();
    QCOMPARE(total->count(), 3);
}

// Supplies main() with an application object, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestEventFlow)
#include "tst_event_flow.moc"
