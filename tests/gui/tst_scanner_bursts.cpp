// A keyboard-type scanner types into whichever window has the keyboard. Through the real windows,
// on a fixed steady clock: a code typed at scanner speed is scanned or refused in words wherever
// it arrives (the corrections window, beside the board window, away from the team box on TRIAL),
// and a person's keystrokes there are not taken for a code.

#include "app/dialogs.h"
#include "app/guide_window.h"
#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/event_db.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

constexpr qint64 SCANNER_MS = 2;  ///< per key, as a scanner types
constexpr qint64 PERSON_MS = 150; ///< per key, as a quick hand types

bool stored(const MainWindow &w, const char *team) {
    return db_of(w).contains("teams") && db_of(w)["teams"].contains(team);
}

CorrectionsWindow *open_corrections(WindowFixture &f) {
    corrections_button_of(*f.win)->click();
    CorrectionsWindow *window = corrections_window_of(*f.win);
    // The platform activates the window a moment later.
    if (window && !QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        return nullptr;
    return window;
}

} // namespace

class TestScannerBursts : public QObject {
    Q_OBJECT
private slots:
    void init() { set_fixed_steady_ms(1000000); }
    void cleanup() { set_fixed_steady_ms(-1); }

    void corrections_window_takes_the_code_data() {
        QTest::addColumn<bool>("close_scan");
        QTest::addColumn<qint64>("ms_per_key");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("told");
        QTest::newRow("scan open: scanned")
            << false << SCANNER_MS << true << QStringLiteral("TEAM 78 registrato");
        QTest::newRow("scan closed: refused in words")
            << true << SCANNER_MS << false << QStringLiteral("SCAN chiuso");
        QTest::newRow("typed by hand: no code") << false << PERSON_MS << false << QString();
    }
    void corrections_window_takes_the_code() {
        QFETCH(bool, close_scan);
        QFETCH(qint64, ms_per_key);
        QFETCH(bool, stored);
        QFETCH(QString, told);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        if (close_scan)
            scan_finish_button_of(scan_page_of(*f.win))->click();
        CorrectionsWindow *window = open_corrections(f);
        QVERIFY(window);

        const QString line = WindowFixture::meta_line(QStringLiteral("78"));
        WindowFixture::type_into_active_window(line, ms_per_key);

        QCOMPARE(::stored(*f.win, "78"), stored);
        QCOMPARE(read_back_has_78(f), stored);
        QCOMPARE(corrections_outcome_of(window)->isVisible(), !told.isEmpty());
        if (!told.isEmpty()) {
            QVERIFY2(corrections_outcome_of(window)->text().contains(told),
                     qPrintable(corrections_outcome_of(window)->text()));
            if (!stored) // the refused code is shown, so it can be read and scanned where it belongs
                QVERIFY(corrections_outcome_of(window)->text().contains(line));
        }
        QCOMPARE(QApplication::activeWindow(), window);
    }

    // What is typed into a text field of the corrections window stays there.
    void corrections_window_field_keeps_its_typing() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        CorrectionsWindow *window = open_corrections(f);
        QVERIFY(window);
        auto *field = new QLineEdit(window);
        field->show();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        const QString line = WindowFixture::meta_line(QStringLiteral("78"));
        WindowFixture::type_into_active_window(line, SCANNER_MS);
        QCOMPARE(field->text(), line);
        QVERIFY(!stored(*f.win, "78"));
        QVERIFY(corrections_outcome_of(window)->isHidden());
    }

    // Opened beside the main window, the board gives the keyboard back: the next code is scanned.
    void board_window_leaves_the_keyboard() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        f.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
        QTest::keyClick(scan_input_of(scan_page_of(*f.win)), Qt::Key_B, Qt::ControlModifier);
        QVERIFY(board_window_of(*f.win) && board_window_of(*f.win)->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), f.win.get());

        WindowFixture::type_into_active_window(WindowFixture::meta_line(QStringLiteral("78")), SCANNER_MS);
        QVERIFY(stored(*f.win, "78"));
        QCOMPARE(scan_outcome_of(scan_page_of(*f.win))->text(), QStringLiteral("TEAM 78 registrato"));
    }

    // The guide (F1) is read beside the scan: a code read while it is in front is scanned.
    void guide_window_passes_the_code_on() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        f.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
        QTest::keyClick(scan_input_of(scan_page_of(*f.win)), Qt::Key_F1);
        auto *guide = f.win->findChild<GuideWindow *>();
        QVERIFY(guide && guide->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), guide);

        WindowFixture::type_into_active_window(WindowFixture::meta_line(QStringLiteral("78")), SCANNER_MS);
        QVERIFY(stored(*f.win, "78"));
        QCOMPARE(scan_outcome_of(scan_page_of(*f.win))->text(), QStringLiteral("TEAM 78 registrato"));
    }

    // A message box of the program (a refused late crew, say) is not closed by a scanner's
    // Return: it stays up and says that the code was not stored. A Return of its own closes it.
    void message_box_keeps_the_code() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        Dialogs::set_answerer({}); // the real box from here on
        const QString line = WindowFixture::meta_line(QStringLiteral("78"));
        bool open_after_burst = false;
        QString told;
        bool closed_by_return = false;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            box->activateWindow();
            if (QTest::qWaitFor([box] { return QGuiApplication::focusWindow() == box->windowHandle(); })) {
                WindowFixture::type_into_active_window(line, SCANNER_MS);
                open_after_burst = box->isVisible();
                told = box->informativeText();
                set_fixed_steady_ms(steady_ms() + 5000);
                QTest::keyClick(box->focusWidget(), Qt::Key_Return);
                closed_by_return = !box->isVisible();
            }
            if (box->isVisible())
                box->reject();
        });
        Dialogs::warning(f.win.get(), QStringLiteral("Equipaggio non aggiunto"),
                         QStringLiteral("Data non valida"));

        QVERIFY(open_after_burst);
        QVERIFY2(told.contains(line) && told.contains(QStringLiteral("NON")), qPrintable(told));
        QVERIFY(closed_by_return);
        QVERIFY(!stored(*f.win, "78"));
    }

    // Any other dialog of the program (a choice, a merge, a plain one) stays up when a code is
    // scanned into it, and the bar under the header says the code was not stored.
    void dialog_keeps_the_code_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a choice") << QStringLiteral("choice");
        QTest::newRow("a dialog with a default button") << QStringLiteral("plain");
    }
    void dialog_keeps_the_code() {
        QFETCH(QString, kind);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        Dialogs::set_answerer({}); // the real dialog from here on
        const QString line = WindowFixture::meta_line(QStringLiteral("78"));
        bool open_after_burst = false;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            dialog->activateWindow();
            if (QTest::qWaitFor(
                    [dialog] { return QGuiApplication::focusWindow() == dialog->windowHandle(); })) {
                WindowFixture::type_into_active_window(line, SCANNER_MS);
                open_after_burst = dialog->isVisible();
            }
            if (auto *d = qobject_cast<QDialog *>(dialog))
                d->reject();
        });
        if (kind == QLatin1String("choice")) {
            Dialogs::choose_item(f.win.get(), QStringLiteral("Scanner"), QStringLiteral("Come?"),
                                 {QStringLiteral("Tastiera"), QStringLiteral("Porta seriale")}, 0);
        } else {
            QDialog dialog(f.win.get());
            auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
            ok->setDefault(true);
            QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
            dialog.exec();
        }
        QVERIFY(open_after_burst);
        const QString told = scanner_notice_of(*f.win)->text();
        QVERIFY2(scanner_notice_of(*f.win)->isVisible() && told.contains(line) &&
                     told.contains(QStringLiteral("NON")),
                 qPrintable(told));
        QVERIFY(!stored(*f.win, "78"));
    }

    // Team 5 half scored, the focus on an attempt button; then keys typed there.
    void trial_page_hands_on_only_a_code_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("ms_per_key");
        QTest::addColumn<bool>("scanned");
        QTest::newRow("a digit and Return") << QStringLiteral("6") << PERSON_MS << false;
        QTest::newRow("a digit at scanner speed") << QStringLiteral("6") << SCANNER_MS << false;
        QTest::newRow("a META line by hand")
            << WindowFixture::meta_line(QStringLiteral("78")) << PERSON_MS << false;
        QTest::newRow("a scanner's code")
            << WindowFixture::meta_line(QStringLiteral("78")) << SCANNER_MS << true;
    }
    void trial_page_hands_on_only_a_code() {
        QFETCH(QString, typed);
        QFETCH(qint64, ms_per_key);
        QFETCH(bool, scanned);
        WindowFixture f;
        // Creation lands on TRIAL while the scan is open.
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        f.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
        TrialPage *page = trial_page_of(*f.win);
        QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_TRIAL));
        enter_team(page, QStringLiteral("5"));
        QPushButton *pass = page->obstacle_rows()[0].pair(1).pass;
        click_button(pass);
        pass->setFocus();
        QTRY_VERIFY(pass->hasFocus());

        WindowFixture::type_into_active_window(typed, ms_per_key);

        QCOMPARE(tabs_of(*f.win)->currentIndex(), scanned ? int(TAB_SCAN) : int(TAB_TRIAL));
        QCOMPARE(stored(*f.win, "78"), scanned);
        QCOMPARE(scan_outcome_of(scan_page_of(*f.win))->isVisible(), scanned);
        QCOMPARE(team_box_of(page)->text(), QStringLiteral("5"));
    }

private:
    static bool read_back_has_78(const WindowFixture &f);
};

bool TestScannerBursts::read_back_has_78(const WindowFixture &f) {
    QFile file(f.event_file());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().contains("\"78\"");
}

QTEST_MAIN(TestScannerBursts)
#include "tst_scanner_bursts.moc"
