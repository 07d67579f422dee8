// Both FINISH buttons ask before they close the scan or the trial for good: No changes nothing,
// Yes closes as before, and a scanner's burst ending in Return never answers the question.
#include "app/confirm_dialog.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

/// Current tab index and the enabled tabs, e.g. "1:1,2".
QString tab_summary(const MainWindow &w) {
    // Two summaries are equal only when the current tab and the set of enabled tabs both match, so
    // one string comparison shows whether an answer moved anything.
    QStringList enabled;
    for (int i = 0; i < tabs_of(w)->count(); ++i) {
        if (tabs_of(w)->isTabEnabled(i))
            enabled << QString::number(i);
    }
    return QStringLiteral("%1:%2").arg(tabs_of(w)->currentIndex()).arg(enabled.join(QLatin1Char(',')));
}

/// Colours of the TEAMS list, "team=colour" in list order.
QStringList list_looks(const TrialPage *page) {
    // A row without a brush is told by its style and written as "none", because a default QBrush
    // still carries a colour (black) and would otherwise read like a painted row.
    QStringList out;
    for (int k = 0; k < row_count(teams_list_of(page)); ++k) {
        const ListRow it = list_row(teams_list_of(page), k);
        out << it.text() + QLatin1Char('=') +
                   (it.background().style() == Qt::NoBrush ? QStringLiteral("none")
                                                           : it.background().color().name());
    }
    return out;
}

} // namespace

// Data rows name the button under test as "scan" or "trial", and prepare() and finish_of() both
// branch on that word. Both work on the shared fixture, so prepare() has to run first.
class TestFinishConfirm : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    /// A mixed event with crews 1, 2 and 3 scanned; for the trial, the scan is closed and team 1
    /// is being scored with obstacle 1 passed.
    void prepare(const QString &which) {
        // A failing QVERIFY or QCOMPARE returns from this helper alone, so callers ask
        // QTest::currentTestFailed() before they go on.
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        tabs_of(*f->win)->setCurrentIndex(TAB_SCAN);
        for (const char *team : {"1", "2", "3"})
            f->scan(WindowFixture::meta_line(QString::fromLatin1(team)));
        // The scan is closed through its own FINISH button, and the tab check below stops the
        // preparation if it did not close.
        if (which == QLatin1String("trial")) {
            click_button(scan_finish_button_of(scan_page_of(*f->win)));
            QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));
            enter_team(trial_page_of(*f->win), QStringLiteral("1"));
            // The team is not confirmed after this row, so team 1 stays in scoring while 2 and 3
            // have no trial result, which is the state the trial texts of answer_data() describe.
            click_button(trial_page_of(*f->win)->obstacle_rows()[0].pair(1).pass);
        }
        // Calls recorded during the preparation are dropped, so a test can count the questions of
        // its own click.
        f->calls.clear();
    }

    QPushButton *finish_of(const QString &which) const {
        return which == QLatin1String("scan") ? scan_finish_button_of(scan_page_of(*f->win))
                                              : finish_trial_button_of(trial_page_of(*f->win));
    }

private slots:
    // QtTest runs this before each data row too, so settings stored by one window do not reach the
    // next.
    void init() {
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        s.clear();
        s.sync();
    }
    // This runs after a failed test as well, so the window is gone before init() clears the
    // settings again.
    void cleanup() { f.reset(); }

    // closed_member is looked up as raw text in the saved file and tabs_after_yes has the form of
    // tab_summary(); both are read for the "yes" rows alone.
    void answer_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("closed_member");
        QTest::addColumn<QString>("tabs_after_yes");
        // Closed for the scanner, not for a late crew: the question says where that goes.
        const QStringList scan_told{QStringLiteral("per sempre"),
                                    QStringLiteral("Un equipaggio arrivato in ritardo si aggiunge ancora da "
                                                   "CORREZIONI con \"Aggiungi equipaggio\u2026\"."),
                                    QStringLiteral("Equipaggi scansionati: 3.")};
        // Of the three scanned crews, team 1 is named apart as being scored, which leaves 3 - 1 =
        // 2 in the count: teams 2 and 3.
        const QStringList trial_told{
            QStringLiteral("per sempre"),
            QStringLiteral("Equipaggi scansionati ancora senza risultato del trial: 2 (TEAM 2, 3)."),
            QStringLiteral("TEAM 1 è in valutazione")};
        // The question reads the same whatever the answer will be, so both answers share the
        // expected texts.
        for (const char *answer : {"no", "yes"}) {
            // "2:1,2" means that TRIAL has become the current tab while SCAN stays enabled beside
            // it.
            QTest::newRow(qPrintable(QStringLiteral("scan, %1").arg(QLatin1String(answer))))
                << QStringLiteral("scan") << QString::fromLatin1(answer)
                << QStringLiteral("Chiudere lo SCAN?") << scan_told << QStringLiteral("\"scan_closed\": true")
                << QStringLiteral("2:1,2");
            // "3:3" means that RANKING is current and the one tab still enabled.
            QTest::newRow(qPrintable(QStringLiteral("trial, %1").arg(QLatin1String(answer))))
                << QStringLiteral("trial") << QString::fromLatin1(answer)
                << QStringLiteral("Chiudere il TRIAL?") << trial_told
                << QStringLiteral("\"trial_closed\": true") << QStringLiteral("3:3");
        }
    }

    void answer() {
        QFETCH(QString, which);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QStringList, told);
        QFETCH(QString, closed_member);
        QFETCH(QString, tabs_after_yes);
        prepare(which);
        if (QTest::currentTestFailed())
            return;
        // The state is recorded after prepare(), which itself changes the file, the tabs and the
        // list colours.
        const QByteArray file_before = read_file_bytes(f->event_file());
        const QString tabs_before = tab_summary(*f->win);
        const QStringList looks_before = list_looks(trial_page_of(*f->win));

        // The answer is queued before the click, because the question is put and answered while
        // the click is still being handled.
        f->answers << answer;
        click_button(finish_of(which));

        QCOMPARE(f->calls.size(), 1);
        QCOMPARE(f->calls.first().kind, QStringLiteral("confirm"));
        QCOMPARE(f->calls.first().title, title);
        for (const QString &part : told)
            QVERIFY2(f->calls.first().text.contains(part), qPrintable(f->calls.first().text));

        if (answer == QLatin1String("no")) {
            QCOMPARE(read_file_bytes(f->event_file()), file_before);
            QCOMPARE(tab_summary(*f->win), tabs_before);
            // In the trial rows prepare() has already closed the scan, so No must leave
            // scan_closed true there and false in the scan rows. An absent member counts as false.
            QCOMPARE(db_of(*f->win).value("scan_closed", false), which == QLatin1String("trial"));
            QCOMPARE(db_of(*f->win).value("trial_closed", false), false);
            QVERIFY(!trial_finished_of(*f->win));
            QCOMPARE(list_looks(trial_page_of(*f->win)), looks_before);
            if (which == QLatin1String("trial")) {
                // The team being scored stays on the page, ready for its next row.
                QCOMPARE(trial_page_of(*f->win)->current_team().value_or(QString()), QStringLiteral("1"));
                QVERIFY(finish_trial_button_of(trial_page_of(*f->win))->isEnabled());
            } else {
                QVERIFY(scan_input_of(scan_page_of(*f->win))->isEnabled());
            }
        } else {
            // This is a plain text search, so it also depends on the file's spacing after the
            // colon.
            QVERIFY(read_file_bytes(f->event_file()).contains(closed_member.toUtf8()));
            QCOMPARE(tab_summary(*f->win), tabs_after_yes);
        }
    }

    // The trial question of a trial-only event has no scanned crews to speak of.
    void trial_only_question_names_no_crews() {
        f = std::make_unique<WindowFixture>();
        QVERIFY(f->create_event({QStringLiteral("TRIAL")}, QStringLiteral("Spring Rally 2024"),
                                QStringLiteral("250524"), 1));
        enter_team(trial_page_of(*f->win), QStringLiteral("4"));
        click_button(trial_page_of(*f->win)->obstacle_rows()[0].pair(1).pass);
        // Confirming team 4 ends its scoring, so the question has no team in evaluation to
        // mention.
        click_button(ok_team_button_of(trial_page_of(*f->win)));
        f->calls.clear();
        f->answers << QStringLiteral("no");
        // A disabled button emits no click, so it is enabled by hand to make sure the question is
        // reached.
        finish_trial_button_of(trial_page_of(*f->win))->setEnabled(true);
        click_button(finish_trial_button_of(trial_page_of(*f->win)));
        QCOMPARE(f->calls.size(), 1);
        const QString text = f->calls.first().text;
        // The stem without its last letter matches the singular and the plural of the Italian word
        // alike.
        QVERIFY2(!text.contains(QStringLiteral("scansionat")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("in valutazione")), qPrintable(text));
    }

    // The real question, as a scanner meets it: a whole code and Return typed at once while it is up.
    void scanner_burst_never_answers_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("scan") << QStringLiteral("scan");
        QTest::newRow("trial") << QStringLiteral("trial");
    }

    void scanner_burst_never_answers() {
        QFETCH(QString, which);
        prepare(which);
        if (QTest::currentTestFailed())
            return;
        const QByteArray file_before = read_file_bytes(f->event_file());
        const QString tabs_before = tab_summary(*f->win);
        Dialogs::set_answerer({}); // the real dialog from here on

        // Both flags start at the value that fails the checks below, so a timer that never ran
        // cannot pass for a good result.
        bool open_after_burst = false;
        bool open_after_second_burst = true;
        // The timer is set before the click, because the click blocks in the dialog's own event
        // loop and the typing has to happen inside it.
        QTimer::singleShot(0, [&] {
            // The later timer copies this pointer, since this lambda has already returned when
            // that one runs.
            auto *dialog = qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::keyClicks(dialog->focusWidget(), WindowFixture::meta_line(QStringLiteral("9")));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            open_after_burst = dialog->isVisible();
            // After the guard time Return still means No, even with Yes focused.
            QTimer::singleShot(ConfirmDialog::guard_ms + 100, [&, dialog] {
                // With Yes focused, Return would press it if the dialog left the key to the
                // button. The dialog closing with the file unchanged shows that the key meant No.
                yes_button_of(dialog)->setFocus();
                QTest::keyClick(yes_button_of(dialog), Qt::Key_Return);
                open_after_second_burst = dialog->isVisible();
            });
        });
        // This returns once the second Return has closed the dialog, so the checks below see the
        // final state.
        click_button(finish_of(which));

        QVERIFY(open_after_burst);
        QVERIFY(!open_after_second_burst);
        QCOMPARE(read_file_bytes(f->event_file()), file_before);
        QCOMPARE(tab_summary(*f->win), tabs_before);
        QVERIFY(!trial_finished_of(*f->win));
    }

    // Past the guard time a scanner's code is neither an answer nor lost without a word: the
    // question stays and shows the code that was not stored.
    void scanner_burst_after_the_guard_time_is_told() {
        prepare(QStringLiteral("scan"));
        if (QTest::currentTestFailed())
            return;
        const QByteArray file_before = read_file_bytes(f->event_file());
        Dialogs::set_answerer({});
        constexpr qint64 shown_at = 1000000;
        // The steady clock is fixed before the dialog opens, so its guard time can be passed by
        // moving the clock instead of waiting.
        set_fixed_steady_ms(shown_at);
        const QString line = WindowFixture::meta_line(QStringLiteral("9"));
        bool open_after_burst = false;
        QString notice;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<ConfirmDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // One millisecond past the guard time is enough to leave it.
            set_fixed_steady_ms(shown_at + ConfirmDialog::guard_ms + 1);
            dialog->activateWindow();
            // The code is typed into the active window, so the dialog must really have the focus
            // before the typing starts.
            QVERIFY(QTest::qWaitFor(
                [dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }));
            WindowFixture::type_into_active_window(line, 2);
            open_after_burst = dialog->isVisible();
            // A hidden notice is recorded as empty text, which then fails the check for the code.
            notice = confirm_scan_notice_of(dialog)->isVisible() ? confirm_scan_notice_of(dialog)->text()
                                                                 : QString();
            // The burst is expected to leave the dialog open, so it is closed here; otherwise the
            // click below would not return.
            dialog->reject();
        });
        click_button(finish_of(QStringLiteral("scan")));
        // The clock is put back before the checks, because a failed check leaves the test at once
        // and would skip this call.
        set_fixed_steady_ms(-1);

        QVERIFY(open_after_burst);
        QVERIFY2(notice.contains(line) && notice.contains(QStringLiteral("NON")), qPrintable(notice));
        QCOMPARE(read_file_bytes(f->event_file()), file_before);
        // Team 9 is not among the crews prepare() scanned, so finding it here would mean the burst
        // had been stored.
        QVERIFY(!db_of(*f->win)["teams"].contains("9"));
    }

    void yes_takes_a_click() {
        ConfirmDialog dialog(QStringLiteral("Chiudere lo SCAN?"), QStringLiteral("Testo"),
                             QStringLiteral("Chiudi lo SCAN"));
        QTimer::singleShot(0, [&] {
            // Keys of the guard time, even the Yes text's first letter, answer nothing; a click does.
            QCOMPARE(dialog.focusWidget(), no_button_of(&dialog));
            // Space normally presses the focused button, and Tab moves the focus on before the
            // second space, so unguarded keys could press a button here.
            QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Cc \t "));
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(yes_button_of(&dialog), Qt::LeftButton);
        });
        // The typed keys left the dialog open, so Accepted can only come from the click on Yes,
        // made without waiting for the guard time to end.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestFinishConfirm)
#include "tst_finish_confirm.moc"
