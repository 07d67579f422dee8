/*
 * Checks the main window as a whole: its state before an event exists, its size and tab widths,
 * the header, the window-wide keys and the accessible names. Apart from the tab width test, which
 * resizes a bare MainWindow, each test builds its own WindowFixture and reaches the widgets
 * through the support helpers. The key test goes furthest: it creates an event, brings up the
 * right tab, focuses a field, sends the key and reduces what happened to one string. Showing,
 * activating, focusing and maximising take effect through the event loop, so those steps are
 * waited for before the next one relies on them.
 */
#include "app/guide_window.h"
#include "app/header.h"
#include "app/main_window.h"
#include "pages/board_window.h"
#include "pages/ranking_page.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {
/// A text field that claims every key with a meaning of its own before the window's shortcuts,
/// as a line edit does under the X11 key scheme with Ctrl+E (end of line) and the like.
class ClaimingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Qt sends ShortcutOverride to the focused widget before it tries the shortcuts. Once
    // accepted, the key arrives as an ordinary key press and no QShortcut fires, so a window
    // relying on QShortcut alone would miss it.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
};
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void starts_with_criteria_only();
    void tab_width_shares_the_window_data();
    void tab_width_shares_the_window();
    void restored_window_is_maximised_again();
    void fits_a_laptop_screen();
    void header_without_logo_file();
    void print_shortcut_is_window_wide();
    void window_keys_work_from_every_widget_data();
    void window_keys_work_from_every_widget();
    void every_control_has_an_accessible_name();
};

void TestMainWindow::starts_with_criteria_only() {
    WindowFixture f;
    MainWindow &w = *f.win;
    QCOMPARE(w.windowTitle(), QStringLiteral("VE Zuvuzid"));
    QCOMPARE(w.objectName(), QStringLiteral("root"));
    QCOMPARE(tabs_of(w)->count(), 4);
    // Labels and pages are listed in tab order, so one index serves the text, the page and the
    // enabled state.
    const QStringList labels{QStringLiteral("CRITERIA"), QStringLiteral("SCAN"), QStringLiteral("TRIAL"),
                             QStringLiteral("RANKING")};
    const QList<QWidget *> pages{criteria_page_of(w), scan_page_of(w), trial_page_of(w), ranking_page_of(w)};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs_of(w)->tabText(i), labels.at(i));
        const auto *area = qobject_cast<QScrollArea *>(tabs_of(w)->widget(i));
        QVERIFY(area);
        // The RANKING tab holds the results' header line above the rankings.
        QVERIFY(area->widget() == pages.at(i) || area->widget()->isAncestorOf(pages.at(i)));
        // Without an event, CRITERIA at index 0 is the one tab that can be used.
        QCOMPARE(tabs_of(w)->isTabEnabled(i), i == 0);
    }
    QCOMPARE(scan_counter_of(w)->text(), QStringLiteral("000"));
    QVERIFY(scan_counter_of(w)->isReadOnly());
    QVERIFY(!scan_finish_button_of(scan_page_of(w))->isEnabled());
    // No event has been created yet, so the document is null rather than an empty object, and the
    // counts must cope with that.
    QVERIFY(db_of(w).is_null());
    QCOMPARE(filed_scan_count(w), 0);
    QVERIFY(!trial_finished_of(w));

    // Clicking a disabled tab does nothing.
    QTabBar *bar = tabs_of(w)->tabBar();
    for (int i = 1; i < 4; ++i) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QCOMPARE(tabs_of(w)->currentIndex(), int(TAB_CRITERIA));
    }
    QVERIFY(criteria_page_of(w)->isEnabled());
}

// The expected values fit a quarter of the window width, rounded down, less 6, and never below
// 160. For 1366 that is 341 - 6 = 335; 667 gives 166 - 6 = 160, just at the limit; 500 would give
// 119 and is held at 160.
void TestMainWindow::tab_width_shares_the_window_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tab_w");
    QTest::newRow("1920") << 1920 << 474;
    QTest::newRow("1366") << 1366 << 335;
    QTest::newRow("800") << 800 << 194;
    QTest::newRow("667") << 667 << 160;
    QTest::newRow("500") << 500 << 160;
}

void TestMainWindow::tab_width_shares_the_window() {
    QFETCH(int, width);
    QFETCH(int, tab_w);
    MainWindow w;
    // The pages are wider than a small screen; let the window go narrower than they are.
    w.setMinimumSize(1, 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(width, 700);
    // A resize may reach the window only after some turns of the event loop, so the width is
    // polled before the tabs are measured.
    QTRY_COMPARE(w.width(), width);
    QTabBar *bar = tabs_of(w)->tabBar();
    QCOMPARE(bar->styleSheet(), QStringLiteral("QTabBar::tab { width: %1px; }").arg(tab_w));
    // What the tabs really measure: the width plus the 4px gap of the application sheet.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(bar->tabRect(i).width(), tab_w + 4);
}

// Every page, the TRIAL page with its fixed sizes included, scrolls rather than making the window
// larger than a 1366 x 768 screen, where its buttons would be out of reach.
void TestMainWindow::fits_a_laptop_screen() {
    WindowFixture f;
    // The window can be held open by its layout's hint or by an explicit minimum, so the larger of
    // the two counts in each direction.
    const QSize least = f.win->minimumSizeHint().expandedTo(f.win->minimumSize());
    QVERIFY2(least.width() <= 1366 && least.height() <= 740,
             qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));
    // The tab's direct widget is the scroll area; without a focus policy it is no extra stop for
    // the keyboard between the real controls.
    for (int i = 0; i < tabs_of(*f.win)->count(); ++i)
        QCOMPARE(tabs_of(*f.win)->widget(i)->focusPolicy(), Qt::NoFocus);
}

void TestMainWindow::restored_window_is_maximised_again() {
    WindowFixture f;
    QTRY_VERIFY(f.win->isMaximized());
    f.win->showNormal();
    // This has to be checked before events are processed again, because the window maximises
    // itself on a later turn, which the next line waits for.
    QVERIFY(!f.win->isMaximized());
    QTRY_VERIFY(f.win->isMaximized());
}

void TestMainWindow::header_without_logo_file() {
    // The test needs the logo to be absent beside the executable; with a file there, the empty
    // pixmap below would prove nothing.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/VE Zuvuzid.png")));
    WindowFixture f;
    auto *logo = header_of(*f.win)->findChild<QLabel *>(QStringLiteral("logo"));
    QVERIFY(logo);
    QVERIFY(logo->pixmap().isNull());
    // The label keeps its height without a picture, so the header does not shrink.
    QCOMPARE(logo->height(), 52);
    auto *title = header_of(*f.win)->findChild<QLabel *>(QStringLiteral("appTitle"));
    QCOMPARE(title->text(), QStringLiteral("VE ZUVUZID"));
    QVERIFY(title->isVisible());
    QVERIFY(title->x() > logo->x());
}

void TestMainWindow::print_shortcut_is_window_wide() {
    WindowFixture f;
    const auto shortcuts = f.win->findChildren<QShortcut *>();
    // The shortcut is found by its key sequence, since nothing else here identifies it.
    const auto it = std::find_if(shortcuts.begin(), shortcuts.end(), [](const QShortcut *s) {
        return s->key() == QKeySequence(QStringLiteral("Ctrl+P"));
    });
    QVERIFY(it != shortcuts.end());
    // With this context the shortcut works while its parent's window is active, whichever child
    // has the focus. The parent must therefore be the main window itself.
    QCOMPARE((*it)->context(), Qt::WindowShortcut);
    QCOMPARE((*it)->parent(), f.win.get());
}

// The window's keys work whichever widget has the focus, also a text field that has a meaning of
// its own for the key (Ctrl+E is the end of the line there); F11 is full screen on every desktop.
void TestMainWindow::window_keys_work_from_every_widget_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("effect");
    // Effects that open a file dialog are written as the recorded call's kind and title; the
    // others are names the test gives to a window state.
    const std::pair<const char *, const char *> keys[] = {
        {"Ctrl+E", "save: Salva ranking come CSV"},
        {"Ctrl+P", "save: Salva ranking come PDF"},
        {"Ctrl+O", "open: Apri database"},
        {"Ctrl+B", "board window"},
        {"F11", "full screen"},
        {"F1", "guide"},
    };
    // Three places and six keys give 18 rows. The test reads the place back from the row's name,
    // so " in the " must stay in the format.
    for (const char *where : {"scan input", "team box", "claiming field"}) {
        for (const auto &[key, effect] : keys)
            QTest::addRow("%s in the %s", key, where)
                << QKeySequence(QString::fromLatin1(key)) << QString::fromLatin1(effect);
    }
}

void TestMainWindow::window_keys_work_from_every_widget() {
    QFETCH(QKeySequence, key);
    QFETCH(QString, effect);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    // For "Ctrl+E in the scan input" the section after the separator is "scan input".
    const QString where = QString::fromLatin1(QTest::currentDataTag()).section(QStringLiteral(" in the "), 1);
    QLineEdit *field = where == QLatin1String("scan input") ? scan_input_of(scan_page_of(*f.win))
                       : where == QLatin1String("team box") ? team_box_of(trial_page_of(*f.win))
                                                            : new ClaimingField(trial_page_of(*f.win));
    // A child made after its parent is on screen stays hidden until shown, and a hidden field
    // cannot take the focus. The claiming field belongs to the trial page, which deletes it.
    field->show();
    // The field's own tab must be current for the same reason: widgets on the other tabs are
    // hidden.
    tabs_of(*f.win)->setCurrentIndex(where == QLatin1String("scan input") ? TAB_SCAN : TAB_TRIAL);
    QTest::qWait(20); // a change of tab maximises the window again on the next turns
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // Calls made while the event was created are dropped, so the first one left belongs to the
    // key.
    f.calls.clear();

    QTest::keySequence(field, key);
    QCoreApplication::processEvents();

    // The window states are tried before the recorded calls. A warning that the guide was not
    // found counts as "guide", so the F1 rows pass with or without the guide installed, and that
    // case must precede the general one, which would report its kind and title.
    QString seen;
    if (f.win->isFullScreen())
        seen = QStringLiteral("full screen");
    else if (board_window_of(*f.win) && board_window_of(*f.win)->isVisible())
        seen = QStringLiteral("board window");
    else if (auto *guide = f.win->findChild<GuideWindow *>();
             (guide && guide->isVisible()) ||
             (!f.calls.isEmpty() && f.calls.first().title == QLatin1String("Guida non trovata")))
        seen = QStringLiteral("guide");
    else if (!f.calls.isEmpty())
        seen = f.calls.first().kind + QStringLiteral(": ") + f.calls.first().title;
    // An empty string here means that the key had no effect the test can see.
    QCOMPARE(seen, effect);
}

void TestMainWindow::every_control_has_an_accessible_name() {
    WindowFixture f;
    QStringList missing;
    const QList<QWidget *> roots{header_of(*f.win), criteria_page_of(*f.win), scan_page_of(*f.win)};
    for (QWidget *root : roots) {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // A spin box contains a line edit of its own; that inner field is left out because the
            // spin box carries the name.
            const bool control =
                qobject_cast<QAbstractButton *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                (qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parent()));
            if (control && w->accessibleName().isEmpty())
                missing << QStringLiteral("%1 \"%2\"")
                               .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
        }
    }
    // The controls without a name are collected first, so a single failure lists them all by class
    // and object name.
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    QCOMPARE(card_button_of(card_of(*f.win, Card::speed))->accessibleName(),
             QStringLiteral("Criterio Speed Limits"));
}

// The test class is declared in this source file, so its moc output is included at the end.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
