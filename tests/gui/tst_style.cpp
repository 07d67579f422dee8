/*
 * Checks the window's colours as they are really drawn, by rendering a widget to an image and
 * comparing one pixel with an exact "#rrggbb" value. Small helpers choose the point to read, on a
 * border, on a button's face or on a tab, so that text and rounded corners do not disturb the
 * result. Each test builds its own fixture, and most read colours both before and after an action
 * such as a click or the creation of an event.
 */
#include "app/header.h"
#include "app/main_window.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

/// Colour of one pixel of the widget as drawn, "#rrggbb".
QString pixel(QWidget *w, QPoint at) {
    const QImage img = w->grab().toImage();
    // The point is given in logical pixels while the grabbed image has device pixels, so it is
    // scaled first: at a ratio of 2, (4, 10) reads image pixel (8, 20).
    return QColor(img.pixel(at * img.devicePixelRatio())).name();
}

/// A point on the left border, half-way down.
QPoint left_border(QWidget *w) {
    return {0, w->height() / 2};
}

/// A point of a button's face clear of its centred text and rounded corners.
QPoint face(QWidget *w) {
    return {w->width() / 2, 5};
}

QString tab_colour(MainWindow &w, int idx) {
    const QRect r = tabs_of(w)->tabBar()->tabRect(idx);
    // tabRect() is in the tab bar's own coordinates, so the bar is grabbed and not the whole tab
    // widget.
    return pixel(tabs_of(w)->tabBar(), r.topLeft() + QPoint(6, 4));
}

} // namespace

class TestStyle : public QObject {
    Q_OBJECT
private slots:
    void required_fields_lose_red_border();
    void chosen_card_turns_green();
    void tabs_show_selection_and_lock();
    void page_colours();
};

void TestStyle::required_fields_lose_red_border() {
    WindowFixture f;
    QLineEdit *title = event_title_of(*f.win);
    QLineEdit *date = event_date_of(*f.win);
    QCOMPARE(pixel(title, left_border(title)), QStringLiteral("#cc4444"));
    QCOMPARE(pixel(date, left_border(date)), QStringLiteral("#cc4444"));
    // Four pixels in, past the border, the field's own background shows.
    QCOMPARE(pixel(title, QPoint(4, title->height() / 2)), QStringLiteral("#111111"));
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    QCOMPARE(pixel(title, left_border(title)), QStringLiteral("#333333"));
    QCOMPARE(pixel(date, left_border(date)), QStringLiteral("#333333"));
}

void TestStyle::chosen_card_turns_green() {
    WindowFixture f;
    QPushButton *b = card_button_of(card_of(*f.win, Card::regularity));
    QCOMPARE(pixel(b, face(b)), QStringLiteral("#3a3a3a"));
    b->click();
    QCOMPARE(pixel(b, face(b)), QStringLiteral("#1db954"));
    // OK keeps the plain button look.
    QCOMPARE(pixel(ok_button_of(*f.win), face(ok_button_of(*f.win))), QStringLiteral("#cfcfcf"));
    QPushButton *minus = card_of(*f.win, Card::cap)->findChild<QPushButton *>(QStringLiteral("pmBtn"));
    QCOMPARE(pixel(minus, QPoint(4, 4)), QStringLiteral("#1f1f1f"));
}

void TestStyle::tabs_show_selection_and_lock() {
    WindowFixture f;
    QCOMPARE(tab_colour(*f.win, 0), QStringLiteral("#1db954"));
    QCOMPARE(tab_colour(*f.win, 1), QStringLiteral("#333333"));
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    // Creating the event moves the selection from tab 0 to tab 2, and tab 1 goes from #333333 to
    // the darker #2b2b2b.
    QCOMPARE(tab_colour(*f.win, 0), QStringLiteral("#333333"));
    QCOMPARE(tab_colour(*f.win, 1), QStringLiteral("#2b2b2b"));
    QCOMPARE(tab_colour(*f.win, 2), QStringLiteral("#1db954"));
}

void TestStyle::page_colours() {
    WindowFixture f;
    QCOMPARE(pixel(f.win.get(), QPoint(2, 2)), QStringLiteral("#000000"));
    QVERIFY(f.create_event({QStringLiteral("CAP")}));
    QLabel *count = scanned_label_of(scan_page_of(*f.win));
    QCOMPARE(pixel(count, QPoint(2, 2)), QStringLiteral("#1db954"));
    QLineEdit *counter = scan_counter_of(*f.win);
    QCOMPARE(pixel(counter, QPoint(counter->width() / 2, 4)), QStringLiteral("#ffffff"));
    // The crews filter is as dark as the scan input beside it, not a white field in a dark hall.
    auto *filter = scan_page_of(*f.win)->findChild<QLineEdit *>(QStringLiteral("crewFilter"));
    QVERIFY(filter);
    // Read near the right edge, away from text that starts at the left.
    QCOMPARE(pixel(filter, QPoint(filter->width() - 4, filter->height() / 2)), QStringLiteral("#111111"));
}

QTEST_MAIN(TestStyle)
#include "tst_style.moc"
