/*
 * Drives the criteria page's widgets through simulated keys, clicks and value setters, then
 * compares what they show, compute and store with expected values. Some tests build a single
 * widget on its own, while those about focus, card switching or saving go through WindowFixture,
 * which supplies a whole main window. Tests with several cases read their inputs from a data
 * function that fills a table, one row per run. Saving is checked both in the window's JSON data
 * and in the text of the event file. The default locale is process-wide state, so it is put back
 * to C after each run.
 */
#include "app/header.h"
#include "app/main_window.h"
#include "pages/dot_to_decimal_filter.h"
#include "pages/multiplier_control.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"
#include "style/app_style.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// The pointers serve as map keys in fitted_titles_survive_creation(), so two calls on one window
// must yield the same card objects.
QList<ToggleCard *> cards_of(const MainWindow &w) {
    return {card_of(w, Card::accuracy), card_of(w, Card::cap), card_of(w, Card::speed),
            card_of(w, Card::regularity), card_of(w, Card::trial)};
}

// Whether the title is shown whole: inside the button's 20 px side padding and 1 px border.
bool title_fits(const QPushButton *button, int point_size) {
    // Works on a copy of the button's font, so measuring doesn't alter the widget. Padding and
    // border take 42 px of width: a 220 px button leaves 178 px for the text. The height allowance
    // is the button's height less 24, but at least 10.
    QFont f = button->font();
    f.setBold(true);
    f.setPointSize(point_size);
    const QFontMetrics fm(f);
    return fm.horizontalAdvance(button->text()) + 2 * 20 + 2 * 1 <= button->width() &&
           fm.height() <= std::max(10, button->height() - 24);
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a matching _data slot runs once
// per row of that table, and the other slots run once.
class TestCriteriaPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, even a failed one. A failed check returns from the test
    // at once, so a reset at the end of the Italian test could be skipped and leave its locale to
    // later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void dot_becomes_separator_data();
    void dot_becomes_separator();
    void italian_fields_take_a_typed_dot_data();
    void italian_fields_take_a_typed_dot();
    void multiplier_steps_data();
    void multiplier_steps();
    void multiplier_keeps_range();
    void obstacle_count_follows_trial_card();
    void card_titles_fill_their_buttons_data();
    void card_titles_fill_their_buttons();
    void fitted_titles_survive_creation();
    void fitting_finds_the_largest_size_data();
    void fitting_finds_the_largest_size();
    void stored_values_data();
    void stored_values();
    void date_field_starts_at_first_empty_position_data();
    void date_field_starts_at_first_empty_position();
};

void TestCriteriaPage::dot_becomes_separator_data() {
    QTest::addColumn<QString>("dec");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<bool>("select_all");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expected_cursor");
    // With the cursor between the digits of 12, the dot goes in as a comma at index 1, giving 1,2
    // and cursor 2.
    QTest::newRow("comma locale") << QStringLiteral(",") << QStringLiteral("12") << 1 << false
                                  << QStringLiteral(".") << QStringLiteral("1,2") << 2;
    QTest::newRow("dot locale") << QStringLiteral(".") << QStringLiteral("12") << 2 << false
                                << QStringLiteral(".") << QStringLiteral("12.") << 3;
    // The separator must be added after the selected text. Ordinary typing would replace the
    // selection and leave just the comma.
    QTest::newRow("selection kept") << QStringLiteral(",") << QStringLiteral("1234") << 4 << true
                                    << QStringLiteral(".") << QStringLiteral("1234,") << 5;
    QTest::newRow("other keys pass") << QStringLiteral(",") << QStringLiteral("12") << 2 << false
                                     << QStringLiteral("5") << QStringLiteral("125") << 3;
}

void TestCriteriaPage::dot_becomes_separator() {
    QFETCH(QString, dec);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(bool, select_all);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, expected_cursor);
    QLineEdit le;
    le.installEventFilter(new DotToDecimalFilter(&le, dec, &le));
    le.setText(text);
    // setText() moves the cursor to the end, so the position has to be set after it. selectAll()
    // comes last because setting the cursor position would clear the selection.
    le.setCursorPosition(cursor);
    if (select_all)
        le.selectAll();
    // Real key events are needed here, since setText() and insert() don't pass through an event
    // filter.
    QTest::keyClicks(&le, key);
    QCOMPARE(le.text(), expected);
    QCOMPARE(le.cursorPosition(), expected_cursor);
}

void TestCriteriaPage::italian_fields_take_a_typed_dot_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");
    QTest::newRow("weight") << QStringLiteral("CAP") << QStringLiteral("1.5") << QStringLiteral("1,5") << 1.5;
    QTest::newRow("speed") << QStringLiteral("Regularity") << QStringLiteral("12.25")
                           << QStringLiteral("12,25") << 12.25;
}

void TestCriteriaPage::italian_fields_take_a_typed_dot() {
    QFETCH(QString, card);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, value);
    // Must come before the window is built, because widgets pick up the default locale when they
    // are constructed.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    ToggleCard *target =
        card == QLatin1String("CAP") ? card_of(*f.win, Card::cap) : card_of(*f.win, Card::regularity);
    auto *spin = target->findChild<QDoubleSpinBox *>();
    QVERIFY(spin);
    QLineEdit *le = spin->findChild<QLineEdit *>();
    spin->setFocus();
    // With the old text selected, the first key typed replaces it instead of being inserted into
    // it.
    le->selectAll();
    // Keys go where the keyboard focus is: the spin box, not its line edit.
    QWidget *typed_into = QApplication::focusWidget();
    QCOMPARE(typed_into, static_cast<QWidget *>(spin));
    QTest::keyClicks(typed_into, typed);
    // Compares only the beginning, so further decimals or a suffix after the typed part don't fail
    // the test.
    QVERIFY2(le->text().startsWith(shown), qPrintable(le->text()));
    // Makes the spin box parse its text now, so the value read next is the typed one whether or
    // not it tracks the keyboard.
    spin->interpretText();
    QCOMPARE(target->control_value(), value);
}

void TestCriteriaPage::multiplier_steps_data() {
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<double>("expected");
    QTest::newRow("down") << 1.0 << false << 0.75;
    QTest::newRow("up") << 1.0 << true << 1.25;
    // A full step down from 0.25 would give 0, below the range, so the value has to stay put.
    QTest::newRow("floor") << 0.25 << false << 0.25;
    QTest::newRow("ceiling") << 1.75 << true << 1.75;
    // A step adds 0.25 to the current value without snapping to a multiple of it: 1.3 becomes
    // 1.55, not 1.5.
    QTest::newRow("off the grid") << 1.3 << true << 1.55;
}

void TestCriteriaPage::multiplier_steps() {
    QFETCH(double, start);
    QFETCH(bool, plus);
    QFETCH(double, expected);
    MultiplierControl m(start);
    QCOMPARE(m.value(), start);
    QTest::mouseClick(plus ? plus_button_of(&m) : minus_button_of(&m), Qt::LeftButton);
    QCOMPARE(m.value(), expected);
}

// Values outside 0.25 to 1.75 are clamped to the nearer end. Inside the range they are rounded to
// two decimals, not to the 0.25 step of the buttons, so 1.234 gives 1.23 and not 1.25.
void TestCriteriaPage::multiplier_keeps_range() {
    MultiplierControl m;
    QCOMPARE(m.value(), 1.0);
    m.setValue(2.0);
    QCOMPARE(m.value(), 1.75);
    m.setValue(0.1);
    QCOMPARE(m.value(), 0.25);
    m.setValue(1.234);
    QCOMPARE(m.value(), 1.23);
}

void TestCriteriaPage::obstacle_count_follows_trial_card() {
    WindowFixture f;
    QSpinBox *n = obstacle_count_spin_of(*f.win);
    QVERIFY(!n->isEnabled());
    QCOMPARE(n->value(), 9);
    card_button_of(card_of(*f.win, Card::trial))->click();
    QVERIFY(n->isEnabled());
    // Differs from the initial 9, so the checks below can't pass on a count that was never carried
    // over.
    n->setValue(5);
    card_button_of(card_of(*f.win, Card::trial))->click();
    QVERIFY(!n->isEnabled());

    // Stored even with the trial off.
    QVERIFY(
        f.create_event({QStringLiteral("Accuracy")}, QStringLiteral("Rally"), QStringLiteral("010624"), 5));
    QCOMPARE(db_of(*f.win)["criteria"]["trial"]["n"].get<int>(), 5);
    QCOMPARE(trial_page_of(*f.win)->obstacle_count(), 5);
    QVERIFY(read_file_bytes(f.event_file()).contains("\"n\": 5"));
}

void TestCriteriaPage::card_titles_fill_their_buttons_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("card_width");
    QTest::addColumn<int>("at_least");
    // 236 is the narrowest a card gets (its button's 220 and the margins), 345 its share of a
    // 1920 pixel window.
    for (const int w : {236, 345}) {
        const QByteArray at = QByteArray::number(w);
        // The bound of 12 is the smallest size the fitting returns, so for long titles the check
        // that really bites is that the text fits.
        QTest::newRow("Accuracy " + at) << QStringLiteral("Accuracy") << w << 12;
        QTest::newRow("Speed Limits " + at) << QStringLiteral("Speed Limits") << w << 12;
        QTest::newRow("Regularity " + at) << QStringLiteral("Regularity") << w << 12;
    }
    // A short title fills the height, not the sheet's 18pt for buttons.
    QTest::newRow("CAP 345") << QStringLiteral("CAP") << 345 << 19;
    QTest::newRow("TRIAL 345") << QStringLiteral("TRIAL") << 345 << 19;
}

// The title is fitted to what the card can give its button and is never cut, whatever the
// card's width.
void TestCriteriaPage::card_titles_fill_their_buttons() {
    QFETCH(QString, title);
    QFETCH(int, card_width);
    QFETCH(int, at_least);
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    // The sheet is in place before the card exists, so the card is styled by it from its first
    // polish.
    root.setStyleSheet(app_style_sheet());
    auto *card = new ToggleCard(title, QStringLiteral("mult"), &root);
    root.resize(card_width, 300);
    card->setGeometry(0, 0, card_width, card->sizeHint().height());
    root.show();
    // The button's width and font are meaningful only once the window is shown and laid out. The
    // event loop pass below handles work still queued after exposure.
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QCoreApplication::processEvents();
    const QPushButton *b = card_button_of(card);
    const int size = b->font().pointSize();
    QVERIFY(b->font().bold());
    QVERIFY2(size >= at_least, qPrintable(QStringLiteral("%1pt").arg(size)));
    QVERIFY2(title_fits(b, size), qPrintable(QStringLiteral("%1pt in %2 px").arg(size).arg(b->width())));
    // QRect::right() is the last pixel column inside the rectangle, so in a 236 px card it may be
    // 235 at most.
    QVERIFY(b->geometry().right() < card_width);
}

void TestCriteriaPage::fitted_titles_survive_creation() {
    WindowFixture f;
    // Lets queued layout and font work finish, so the sizes recorded below are the settled ones.
    QCoreApplication::processEvents();
    QMap<ToggleCard *, int> sizes;
    for (ToggleCard *card : cards_of(*f.win))
        sizes.insert(card, card_button_of(card)->font().pointSize());
    // Disabling the cards after creation re-polishes them; the fitted size must survive it.
    QVERIFY(f.create_event({QStringLiteral("CAP")}));
    for (ToggleCard *card : cards_of(*f.win))
        QCOMPARE(card_button_of(card)->font().pointSize(), sizes.value(card));
}

void TestCriteriaPage::fitting_finds_the_largest_size_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    // Rooms where the width decides, where the height does, where the cap of 45 % of the
    // height does, and where not even the smallest size fits.
    QTest::newRow("long title, narrow") << QStringLiteral("Speed Limits") << 178 << 102;
    // Has the same height as the row before, so only the extra width can change the result.
    QTest::newRow("long title, wide") << QStringLiteral("Speed Limits") << 600 << 102;
    QTest::newRow("short title, low") << QStringLiteral("CAP") << 600 << 40;
    QTest::newRow("short title, tall") << QStringLiteral("TRIAL") << 600 << 300;
    QTest::newRow("one letter") << QStringLiteral("W") << 303 << 102;
    QTest::newRow("nothing fits") << QStringLiteral("Regularity") << 20 << 12;
}

// The size is the largest from 12pt up to the cap that the exact metrics let fit, or 12pt when
// none does; the guess it starts from must not change it.
void TestCriteriaPage::fitting_finds_the_largest_size() {
    QFETCH(QString, title);
    QFETCH(int, w);
    QFETCH(int, h);
    QWidget root;
    root.setStyleSheet(app_style_sheet());
    auto *card = new ToggleCard(title, QStringLiteral("mult"), &root);
    // Nothing is shown in this test, so the style sheet has to be applied by hand. Without it the
    // font measured here could differ from the styled one. Parent and child are polished
    // separately.
    card->ensurePolished();
    card_button_of(card)->ensurePolished();
    const auto fits = [&](int size) {
        QFont f = card_button_of(card)->font();
        f.setBold(true);
        f.setPointSize(size);
        const QFontMetrics fm(f);
        return fm.horizontalAdvance(title) <= w && fm.height() <= h;
    };
    // Mirrors the upper limit of the search: a height of 102 gives 45 and 300 gives 135, while 40
    // would give 18 and is raised to 22.
    const int cap = std::max(22, static_cast<int>(h * 0.45));
    const int size = card->largest_fitting_size(title, w, h);
    QVERIFY2(size >= 12 && size <= cap, qPrintable(QString::number(size)));
    // A result of 12 is exempt because it is also the answer when nothing fits, as in the 20 by 12
    // row.
    if (size > 12)
        QVERIFY2(fits(size), qPrintable(QString::number(size)));
    // Tries every larger size up to the cap, not just the next one, so a fit further up is caught
    // even if the metrics don't grow evenly.
    for (int larger = size + 1; larger <= cap; ++larger)
        QVERIFY2(!fits(larger), qPrintable(QStringLiteral("%1pt fits, %2pt found").arg(larger).arg(size)));
}

void TestCriteriaPage::stored_values_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<double>("speed");
    QTest::addColumn<QStringList>("lines");
    // An untouched speed must still be written as 0.0, because a plain 0 would read back as an
    // integer.
    QTest::newRow("speed left at 0") << QStringLiteral("250524") << 0.0
                                     << QStringList{QStringLiteral("\"avg_kmh\": 0.0"),
                                                    QStringLiteral("\"allowed_date\": \"250524\"")};
    // Dates are day, month and two-digit year. 29 February exists in 2000 but not in 1900, so this
    // row fails if 00 is taken for the wrong century.
    QTest::newRow("leap day of 2000")
        << QStringLiteral("290200") << 12.5
        << QStringList{QStringLiteral("\"avg_kmh\": 12.5"), QStringLiteral("\"allowed_date\": \"290200\"")};
}

void TestCriteriaPage::stored_values() {
    QFETCH(QString, date);
    QFETCH(double, speed);
    QFETCH(QStringList, lines);
    WindowFixture f;
    card_of(*f.win, Card::regularity)->set_control_value(speed);
    QVERIFY(f.create_event({QStringLiteral("Regularity")}, QStringLiteral("Rally"), date));
    // The search is on raw text, so the space after the colon and the decimal form of numbers are
    // part of what is checked.
    const QString file = QString::fromUtf8(read_file_bytes(f.event_file()));
    for (const QString &line : lines)
        QVERIFY2(file.contains(line), qPrintable(line));
    QVERIFY(db_of(*f.win)["criteria"]["regularity"]["avg_kmh"].is_number_float());
    // Accuracy isn't among the chosen criteria, yet its weight must be stored, and as a float too.
    QVERIFY(db_of(*f.win)["criteria"]["accuracy"]["weight"].is_number_float());
}

void TestCriteriaPage::date_field_starts_at_first_empty_position_data() {
    QTest::addColumn<QString>("typed"); // digits typed from the start before
    QTest::addColumn<QString>("how");   // "click" in the middle of the field, or "focus"
    QTest::addColumn<int>("cursor");    // where the cursor is then
    QTest::addColumn<QString>("more");  // digits typed then
    QTest::addColumn<QString>("shown"); // the field's text at the end
    QTest::newRow("click on empty field") << QString() << QStringLiteral("click") << 0
                                          << QStringLiteral("201226") << QStringLiteral("20/12/26");
    QTest::newRow("focus on empty field") << QString() << QStringLiteral("focus") << 0
                                          << QStringLiteral("201226") << QStringLiteral("20/12/26");
    // The digits fill positions 0 and 1 and the slash holds 2, so the first empty position is 3.
    QTest::newRow("click after the day") << QStringLiteral("20") << QStringLiteral("click") << 3
                                         << QStringLiteral("1226") << QStringLiteral("20/12/26");
    // The third digit takes position 3, just past the slash, which leaves 4 as the next empty one.
    QTest::newRow("focus after three digits") << QStringLiteral("201") << QStringLiteral("focus") << 4
                                              << QStringLiteral("226") << QStringLiteral("20/12/26");
    // A complete date keeps the click where it fell, to correct one digit in place.
    QTest::newRow("click on complete date") << QStringLiteral("201226") << QStringLiteral("click") << -1
                                            << QString() << QStringLiteral("20/12/26");
}

void TestCriteriaPage::date_field_starts_at_first_empty_position() {
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, cursor);
    QFETCH(QString, more);
    QFETCH(QString, shown);
    WindowFixture f;
    f.win->activateWindow();
    // Keyboard focus is only given to widgets of the active window, so the focus steps below
    // depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    QLineEdit *date = event_date_of(*f.win);
    if (!typed.isEmpty()) {
        date->setFocus();
        date->setCursorPosition(0);
        WindowFixture::type(date, typed);
    }
    // Moves focus away from the date field, so the click or focus that follows is a fresh entry
    // into it.
    event_title_of(*f.win)->setFocus();
    const QPoint middle(date->width() / 2, date->height() / 2);
    // Taken before the click, as the reference for rows whose expected cursor is -1.
    const int click_position = date->cursorPositionAt(middle);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(date, Qt::LeftButton, {}, middle);
    } else {
        date->setFocus(Qt::TabFocusReason);
        QVERIFY(date->hasFocus());
    }
    QCOMPARE(date->cursorPosition(), cursor < 0 ? click_position : cursor);
    // Typing goes on from wherever the cursor landed, so a wrong start position would also spoil
    // the final text. For the complete date nothing is typed, and the text must be unchanged by
    // the click.
    WindowFixture::type(date, more);
    QCOMPARE(date->text(), shown);
}

// Supplies a main() that creates the application object and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestCriteriaPage)
#include "tst_criteria_page.moc"
