// The board window beside the main window: it follows every save of the event (scans, trial
// results) without taking the focus, turns its pages by itself, reports a failed ranking in its footer
// and changes nothing in the event when it closes.
#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "pages/board_table_view.h"
#include "pages/board_window.h"
#include "pages/fitted_label.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "pages/turn_clock.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QStringList column(const BoardWindow *w, const QString &title) {
    QStringList out;
    const QListWidget *list = ranking_list_of(board_rankings_of(w), title);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

Json worked_example() {
    return Json::parse(
        read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))).toStdString());
}
} // namespace

class TestBoardWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> f;

    /// Opens the board as the operator does, with Ctrl+B typed into the main window.
    BoardWindow *open_board() {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f->win.get(), Qt::Key_B,
                        Qt::ControlModifier);
        // The headless platform activates every window it shows, whatever the window asks
        // (a window manager honours the request); give the keyboard back to the main window
        // as the operator's next click would.
        QCoreApplication::processEvents();
        f->win->activateWindow();
        if (!QTest::qWaitForWindowActive(f->win.get()))
            return nullptr;
        return board_window_of(*f->win);
    }

    /// The main window still has the keyboard and the scanner's input still has the focus.
    bool focus_stays_in(QWidget *input) const {
        QCoreApplication::processEvents();
        return QApplication::activeWindow() == f->win.get() && input->hasFocus();
    }

private slots:
    void init() {
        QSettings(u"VE_Zuvuzid"_s, u"App"_s).remove(u"board"_s);
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0)));
        f = std::make_unique<WindowFixture>();
        f->win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->win.get()));
    }
    void cleanup() {
        f.reset();
        set_fixed_clock(QDateTime());
        // The views chosen here are not left for other test programs' boards.
        QSettings(u"VE_Zuvuzid"_s, u"App"_s).remove(u"board"_s);
    }

    void opened_and_closed_from_the_window();
    void no_event_ranks_nothing_data();
    void no_event_ranks_nothing();
    void follows_scans_and_trial_results();
    void failed_ranking_keeps_columns();
    void pages_turn_by_the_clock();
    void page_interval_is_remembered();
    void full_screen_on_its_own_screen();
    void rows_follow_the_screen_data();
    void rows_follow_the_screen();
    void window_type_follows_its_screen();
    void view_is_chosen_and_remembered();
    void cycle_goes_through_rankings_and_classes_data();
    void cycle_goes_through_rankings_and_classes();
    void refresh_keeps_the_place_in_the_cycle();
    void names_on_the_full_width_board();
};

void TestBoardWindow::opened_and_closed_from_the_window() {
    QVERIFY(f->create_event({u"Accuracy"_s}));
    const QByteArray file = read_file_bytes(f->event_file());
    const Json db = db_of(*f->win);
    QPushButton *btn = board_button_of(*f->win);
    QVERIFY(btn->accessibleName().contains(u"finestra delle classifiche"_s));
    QCOMPARE(btn->focusPolicy(), Qt::NoFocus);

    BoardWindow *board = open_board();
    QVERIFY(board);
    QVERIFY(board->isVisible());
    QVERIFY(board->isWindow());
    QVERIFY(btn->isChecked());
    QCOMPARE(board_title_of(board)->text(), u"Spring Rally 2024"_s);
    QCOMPARE(board_footer_of(board)->text(), u"0 equipaggi in classifica \u00b7 aggiornato alle 10:00:00"_s);
    QCOMPARE(ranking_lists_of(board_rankings_of(board)).size(), 6);
    QVERIFY(focus_stays_in(scan_input_of(scan_page_of(*f->win))));

    QTest::keyClick(scan_input_of(scan_page_of(*f->win)), Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!board->isVisible());
    QVERIFY(!btn->isChecked());
    // Opened again by the button, closed by its own window: the button follows.
    QTest::mouseClick(btn, Qt::LeftButton);
    QVERIFY(board->isVisible());
    QVERIFY(btn->isChecked());
    board->close();
    QVERIFY(!btn->isChecked());
    QCOMPARE(db_of(*f->win), db);
    QCOMPARE(read_file_bytes(f->event_file()), file);
    QVERIFY(f->calls.size() >= 1); // the folder dialog of the creation, nothing since
    QCOMPARE(f->calls.back().kind, u"folder"_s);
}

// Before an event exists, and on an empty document opened from a file, there is nothing to rank.
void TestBoardWindow::no_event_ranks_nothing_data() {
    QTest::addColumn<Json>("db");
    QTest::newRow("no database") << Json();
    QTest::newRow("empty document") << Json::object();
}

void TestBoardWindow::no_event_ranks_nothing() {
    QFETCH(Json, db);
    if (!db.is_null()) // a new window holds no database at all
        QVERIFY(f->open_event(db));
    BoardWindow *board = open_board();
    QVERIFY(board);
    QCOMPARE(board_footer_of(board)->text(), u"Nessun evento aperto"_s);
    QCOMPARE(board_title_of(board)->text(), QString());
    for (const QListWidget *col : ranking_lists_of(board_rankings_of(board)))
        QCOMPARE(col->count(), 0);
}

// Each save shows on the board at once while the operator goes on typing into the window.
void TestBoardWindow::follows_scans_and_trial_results() {
    QVERIFY(f->create_event({u"Accuracy"_s, u"TRIAL"_s}));
    tabs_of(*f->win)->setCurrentIndex(TAB_SCAN);
    QLineEdit *input = scan_input_of(scan_page_of(*f->win));
    QTRY_VERIFY(input->hasFocus());
    BoardWindow *board = open_board();
    QVERIFY(board && board->isVisible());
    QVERIFY(focus_stays_in(input));

    f->scan(WindowFixture::meta_line(u"7"_s));
    QCOMPARE(column(board, u"Accuracy"_s).size(), 1);
    QVERIFY(column(board, u"Accuracy"_s).front().startsWith(u"1  7  "_s));
    QVERIFY(focus_stays_in(input));
    f->scan(WindowFixture::meta_line(u"12"_s));
    QCOMPARE(column(board, u"Accuracy"_s).size(), 2);
    QCOMPARE(column(board, u"RANKING"_s).size(), 2);
    QCOMPARE(board_footer_of(board)->text(), u"2 equipaggi in classifica \u00b7 aggiornato alle 10:00:00"_s);
    QCOMPARE(board_to_come_of(board)->text(), u"da provare: 2"_s);
    QVERIFY(focus_stays_in(input));

    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 5, 30)));
    click_button(scan_finish_button_of(scan_page_of(*f->win)));
    QCOMPARE(tabs_of(*f->win)->currentIndex(), int(TAB_TRIAL));
    TrialPage *trial = trial_page_of(*f->win);
    enter_team(trial, u"12"_s);
    click_button(trial->obstacle_rows()[0].pair(1).pass);
    const QStringList shown = column(board, u"Trial"_s);
    QVERIFY2(!shown.isEmpty() && shown.front().startsWith(u"1  12  "_s) && !shown.front().endsWith(u"  0"_s),
             qPrintable(shown.join(u" | ")));
    QVERIFY(board_footer_of(board)->text().endsWith(u"10:05:30"_s));
    QCOMPARE(board_to_come_of(board)->text(), u"da provare: 1"_s);
    QCOMPARE(QApplication::activeWindow(), f->win.get());

    // A click on the board marks no row for the hall.
    QListWidget *list = ranking_list_of(board_rankings_of(board), u"Accuracy"_s);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(list->selectedItems().isEmpty());
}

// The ranking cannot be computed: the board keeps what it showed and says why at its foot; no
// dialog interrupts the operator on account of the board.
void TestBoardWindow::failed_ranking_keeps_columns() {
    QVERIFY(f->create_event({u"Accuracy"_s}));
    BoardWindow *board = open_board();
    QVERIFY(f->open_event(worked_example()));
    QMap<QString, QStringList> before;
    for (const QString &title : RankingPage::TITLES)
        before.insert(title, column(board, title));
    QCOMPARE(before.value(u"RANKING"_s).size(), 3);
    QCOMPARE(board_footer_of(board)->property("failed").toBool(), false);
    const int calls = int(f->calls.size());

    Json bad = worked_example();
    bad["teams"]["7"]["meta"]["AVG"] = "x1";
    QVERIFY(f->open_event(bad));
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(column(board, title), before.value(title));
    QCOMPARE(board_footer_of(board)->property("failed").toBool(), true);
    QVERIFY2(board_footer_of(board)->text().startsWith(u"Ranking non calcolabile: "_s) &&
                 board_footer_of(board)->text().contains(u"AVG"_s) &&
                 board_footer_of(board)->text().contains(u"3 equipaggi in classifica"_s),
             qPrintable(board_footer_of(board)->text()));
    // The board asks nothing; the one box is the RANKING tab's, shown as the event opens there.
    QCOMPARE(int(f->calls.size()), calls + 1);
    QCOMPARE(f->calls.last().title, u"Ranking non calcolabile"_s);

    QVERIFY(f->open_event(worked_example()));
    QCOMPARE(board_footer_of(board)->property("failed").toBool(), false);
}

namespace {
/// A clock the test moves by hand: the board turns its pages without anyone waiting.
class FakeTurnClock : public TurnClock {
public:
    qint64 now_ms() const override { return now; }
    void advance(qint64 ms) {
        now += ms;
        emit ticked();
    }

private:
    qint64 now = 1000;
};

std::vector<RankingRow> numbered_rows(int n) {
    std::vector<RankingRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.emplace_back(QString::number(i * 7), double(i));
    return rows;
}

/// The positions each list of the board shows, by column title.
QMap<QString, QList<int>> shown_positions(const BoardWindow &w) {
    QMap<QString, QList<int>> out;
    for (const QString &title : RankingPage::TITLES) {
        const QListWidget *list = ranking_list_of(board_rankings_of(&w), title);
        for (int i = 0; i < list->count(); ++i)
            out[title] << list->item(i)->data(RankingRole::Position).toInt();
    }
    return out;
}
} // namespace

// Lists longer than the screen turn their pages together at the interval, page 1 again after
// the last; every row comes exactly once in a cycle, beside the rows of the same places.
void TestBoardWindow::pages_turn_by_the_clock() {
    BoardWindow w;
    RankingPage *rankings = board_rankings_of(&w);
    auto *clock = new FakeTurnClock;
    w.use_clock(clock);
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const std::vector<RankingColumn> columns = {
        {u"RANKING"_s, numbered_rows(60)}, {u"CAP"_s, numbered_rows(12)}, {u"Speed"_s, numbered_rows(59)}};
    w.show_ranking(u"Rally"_s, columns, u"10:00:00"_s);
    const int per_page = rankings->rows_per_page();
    const int pages = (60 + per_page - 1) / per_page;
    QVERIFY2(pages >= 3, qPrintable(QString::number(per_page)));
    QCOMPARE(rankings->page_count(), pages);
    QCOMPARE(board_page_label_of(&w)->text(), u"pagina 1/%1"_s.arg(pages));
    QCOMPARE(w.page_seconds(), BoardWindow::DEFAULT_PAGE_SECONDS);

    const qint64 interval = qint64(w.page_seconds()) * 1000;
    QMap<QString, QList<int>> seen;
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(rankings->current_page(), p);
        QCOMPARE(board_page_label_of(&w)->text(), u"pagina %1/%2"_s.arg(p + 1).arg(pages));
        QCOMPARE(board_progress_of(&w)->value(), p * BoardWindow::PROGRESS_STEPS / pages);
        const QMap<QString, QList<int>> now = shown_positions(w);
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            // Each list shows the same places; a shorter list nothing once its rows are done.
            for (int k = 0; k < it.value().size(); ++k)
                QCOMPARE(it.value().at(k), p * per_page + k + 1);
            seen[it.key()] << it.value();
        }
        clock->advance(interval / 2);
        QCOMPARE(rankings->current_page(), p);
        QVERIFY(board_progress_of(&w)->value() > p * BoardWindow::PROGRESS_STEPS / pages);
        clock->advance(interval / 2 - 1);
        QCOMPARE(rankings->current_page(), p);
        clock->advance(1);
    }
    QCOMPARE(rankings->current_page(), 0);
    for (const RankingColumn &col : columns) {
        QList<int> expected;
        for (int i = 1; i <= int(col.rows.size()); ++i)
            expected << i;
        QCOMPARE(seen.value(col.title), expected);
    }
    QCOMPARE(seen.value(u"Trial"_s), QList<int>());

    // A refresh on page 2, 4 s into it: the same page with the new data, turned 6 s later.
    clock->advance(interval);
    clock->advance(4000);
    QCOMPARE(rankings->current_page(), 1);
    std::vector<RankingRow> changed = numbered_rows(61);
    std::swap(changed[per_page], changed[per_page + 1]);
    w.show_ranking(u"Rally"_s, {{u"RANKING"_s, changed}}, u"10:00:05"_s);
    QCOMPARE(rankings->current_page(), 1);
    const QListWidget *total = ranking_list_of(rankings, u"RANKING"_s);
    QCOMPARE(total->item(0)->data(RankingRole::Team).toString(), changed[per_page].team);
    QCOMPARE(rankings->page_count(), (61 + per_page - 1) / per_page);
    clock->advance(interval - 4000 - 1);
    QCOMPARE(rankings->current_page(), 1);
    clock->advance(1);
    QCOMPARE(rankings->current_page(), 2);

    // Fewer pages after a refresh: the page falls back to the last there is.
    // (Shorter texts may give larger rows, and fewer of them a page.)
    rankings->show_page(rankings->page_count() - 1);
    const int n = per_page + 1;
    w.show_ranking(u"Rally"_s, {{u"RANKING"_s, numbered_rows(n)}, {u"Speed"_s, {}}, {u"CAP"_s, {}}},
                   u"10:00:10"_s);
    const int rows_now = rankings->rows_per_page();
    const int pages_now = (n + rows_now - 1) / rows_now;
    QVERIFY(pages_now >= 2);
    QCOMPARE(rankings->page_count(), pages_now);
    QCOMPARE(rankings->current_page(), pages_now - 1);
    QCOMPARE(total->count(), n - (pages_now - 1) * rows_now);
    QCOMPARE(board_page_label_of(&w)->text(), u"pagina %1/%1"_s.arg(pages_now));

    // One page: nothing turns and the strip shows no page.
    w.show_ranking(u"Rally"_s, {{u"RANKING"_s, numbered_rows(3)}}, u"10:00:15"_s);
    QCOMPARE(rankings->page_count(), 1);
    QCOMPARE(board_page_label_of(&w)->text(), QString());
    clock->advance(interval * 3);
    QCOMPARE(rankings->current_page(), 0);
    QCOMPARE(total->count(), 3);
}

// The seconds a page stays are chosen with the strip's button, go round the offered values and
// are remembered for the next board window.
void TestBoardWindow::page_interval_is_remembered() {
    BoardWindow w;
    RankingPage *rankings = board_rankings_of(&w);
    auto *clock = new FakeTurnClock;
    w.use_clock(clock);
    QCOMPARE(w.page_seconds(), 10);
    QCOMPARE(board_interval_button_of(&w)->text(), u"ogni 10 s"_s);
    QCOMPARE(board_interval_button_of(&w)->focusPolicy(), Qt::NoFocus);
    board_interval_button_of(&w)->click();
    QCOMPARE(w.page_seconds(), 15);
    QCOMPARE(board_interval_button_of(&w)->text(), u"ogni 15 s"_s);
    {
        BoardWindow next;
        QCOMPARE(next.page_seconds(), 15);
    }
    for (int i = 0; i < int(BoardWindow::PAGE_SECONDS.size()) - 3; ++i)
        board_interval_button_of(&w)->click();
    QCOMPARE(w.page_seconds(), BoardWindow::PAGE_SECONDS.back());
    board_interval_button_of(&w)->click();
    QCOMPARE(w.page_seconds(), BoardWindow::PAGE_SECONDS.front());

    // The new interval times the turns.
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.show_ranking(u"Rally"_s, {{u"RANKING"_s, numbered_rows(200)}}, u"10:00:00"_s);
    clock->advance(BoardWindow::PAGE_SECONDS.front() * 1000 - 1);
    QCOMPARE(rankings->current_page(), 0);
    clock->advance(1);
    QCOMPARE(rankings->current_page(), 1);

    // A value the settings hold that the button does not offer gives the default.
    {
        QSettings s(u"VE_Zuvuzid"_s, u"App"_s);
        s.setValue(u"board/page_seconds"_s, u"abc"_s);
    }
    BoardWindow bad;
    QCOMPARE(bad.page_seconds(), BoardWindow::DEFAULT_PAGE_SECONDS);
}

// With one screen the board is a window beside the main one; F11 and Esc switch full screen.
void TestBoardWindow::full_screen_on_its_own_screen() {
    if (QGuiApplication::screens().size() != 1)
        QSKIP("needs exactly one screen");
    BoardWindow *board = open_board();
    QVERIFY(board->isVisible());
    QVERIFY(!board->isFullScreen());
    QCOMPARE(board->screen(), f->win->screen());
    board->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(board));
    QTest::keyClick(board, Qt::Key_F11);
    QTRY_VERIFY(board->isFullScreen());
    QTest::keyClick(board, Qt::Key_Escape);
    QTRY_VERIFY(!board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QTRY_VERIFY(board->isFullScreen());
    QTest::keyClick(board, Qt::Key_F11);
    QTRY_VERIFY(!board->isFullScreen());
}

void TestBoardWindow::rows_follow_the_screen_data() {
    QTest::addColumn<int>("screen_h");
    QTest::addColumn<double>("scale");
    QTest::newRow("768-line projector") << 768 << 1.0;
    QTest::newRow("1080 lines") << 1080 << 1080.0 / 768;
    QTest::newRow("smaller than a projector") << 600 << 1.0;
}

// Team text 1/24 of the screen height, never less than the tab's full size: on a 1024 x 768
// projector the tab's 1920 x 1080 size, larger on a taller screen.
void TestBoardWindow::rows_follow_the_screen() {
    QFETCH(int, screen_h);
    QFETCH(double, scale);
    QCOMPARE(BoardWindow::type_scale_for(screen_h), scale);
    QVERIFY(BoardWindow::type_scale_for(screen_h) >= screen_h / 1080.0);
    // Applied: short rows at the type scale, as tall as the tab's rows times the scale.
    RankingPage page;
    page.set_type_scale(scale);
    page.set_column(u"CAP"_s, {{u"7"_s, 10}});
    page.resize(1920, screen_h);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QListWidget *list = ranking_list_of(&page, u"CAP"_s);
    QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
    QVERIFY(list->visualItemRect(list->item(0)).height() >=
            qRound(RankingRowDelegate::minimum_row_height() * scale) - 1);
}

// The window applies the rule to the screen it is on.
void TestBoardWindow::window_type_follows_its_screen() {
    BoardWindow *board = open_board();
    board->resize(1600, board->height()); // room for a short row at full size
    const double scale = BoardWindow::type_scale_for(board->screen()->geometry().height());
    board_rankings_of(board)->set_column(u"CAP"_s, {{u"7"_s, 10}});
    const QListWidget *list = ranking_list_of(board_rankings_of(board), u"CAP"_s);
    QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
}

namespace {
BoardStatus status_at(const QString &at) {
    BoardStatus status;
    status.at = at;
    return status;
}

/// The menu entry of the board's view button with this text.
QAction *view_action(const BoardWindow &w, const QString &text) {
    for (QAction *a : board_view_button_of(&w)->menu()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

/// The key of the i-th team of classed_rankings: short in class A, five digits in class B and
/// off the list, so that the classes' widest rows differ.
QString classed_key(int i) {
    return QString::number(i <= 12 ? i : 10000 + i);
}

/// 30 ranked teams: 1 to 12 of class A, 13 to 25 of class B, 26 to 30 on no list; class C has
/// only a crew that is not ranked. Ranked in RANKING, Accuracy and Trial.
BoardRankings classed_rankings() {
    BoardRankings r;
    for (const QString &title : {u"RANKING"_s, u"Accuracy"_s, u"Trial"_s}) {
        RankingColumn col{title, {}};
        for (int i = 1; i <= 30; ++i) {
            // Each ranking in its own order, so that a class's positions are not the event's.
            const int team = title == u"Accuracy"_s ? 31 - i : title == u"Trial"_s ? (i * 7) % 30 + 1 : i;
            col.rows.emplace_back(classed_key(team), double(i));
        }
        r.columns.push_back(col);
        r.enabled << title;
    }
    r.has_entries = true;
    for (int i = 1; i <= 25; ++i) {
        Entry e;
        e.team = classed_key(i);
        e.driver = u"Pilota %1"_s.arg(i);
        e.crew_class = i <= 12 ? u"A"_s : u"B"_s;
        r.crews.insert(e.team, e);
    }
    Entry lone;
    lone.team = u"99"_s;
    lone.crew_class = u"C"_s;
    r.crews.insert(lone.team, lone);
    r.classes = QStringList{u"A"_s, u"B"_s, u"C"_s};
    return r;
}

/// The teams the board shows now, in the view on screen.
QStringList shown_teams(const BoardWindow &w, const QString &side_title) {
    QStringList out;
    const QListWidget *list = w.view() == BoardWindow::View::FullWidth
                                  ? board_table_of(&w)->list
                                  : ranking_list_of(board_rankings_of(&w), side_title);
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(RankingRole::Team).toString();
    return out;
}
} // namespace

// The view and the classes are chosen from the button's menu and kept for the window's place
// (its screen): another window on the same screen opens with them, one on another screen not.
void TestBoardWindow::view_is_chosen_and_remembered() {
    BoardWindow w;
    w.use_clock(new FakeTurnClock);
    w.set_place(u"projector"_s);
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.show_board(u"Rally"_s, classed_rankings(), status_at(u"10:00:00"_s));
    QCOMPARE(w.view(), BoardWindow::View::SideBySide);
    QCOMPARE(board_view_button_of(&w)->text(), u"affiancate"_s);
    QVERIFY(board_rankings_of(&w)->isVisible());
    QCOMPARE(board_title_of(&w)->text(), u"Rally"_s);

    QAction *full = view_action(w, u"Una classifica a tutta larghezza"_s);
    QVERIFY(full);
    full->trigger();
    QCOMPARE(w.view(), BoardWindow::View::FullWidth);
    QVERIFY(board_table_of(&w)->isVisible() && !board_rankings_of(&w)->isVisible());
    QCOMPARE(board_view_button_of(&w)->text(), u"tutta larghezza"_s);
    QCOMPARE(board_title_of(&w)->text(), u"Rally \u00b7 RANKING"_s);
    QVERIFY(view_action(w, u"Una classifica a tutta larghezza"_s)->isChecked());

    QAction *one = view_action(w, u"Classe B"_s);
    QVERIFY(one);
    one->trigger();
    QCOMPARE(w.classes(), BoardWindow::Classes::One);
    QCOMPARE(w.one_class(), u"B"_s);
    QCOMPARE(board_view_button_of(&w)->text(), u"tutta larghezza \u00b7 B"_s);
    QCOMPARE(board_title_of(&w)->text(), u"Rally \u00b7 RANKING \u00b7 classe B"_s);

    BoardWindow same;
    same.set_place(u"projector"_s);
    QCOMPARE(same.view(), BoardWindow::View::FullWidth);
    QCOMPARE(same.classes(), BoardWindow::Classes::One);
    QCOMPARE(same.one_class(), u"B"_s);
    BoardWindow other;
    other.set_place(u"tv"_s);
    QCOMPARE(other.view(), BoardWindow::View::SideBySide);
    QCOMPARE(other.classes(), BoardWindow::Classes::All);

    // A class the event no longer lists: the whole event, the choice kept for when it is back.
    BoardRankings without_b = classed_rankings();
    without_b.classes = QStringList{u"A"_s};
    w.show_board(u"Rally"_s, without_b, status_at(u"10:00:05"_s));
    QCOMPARE(board_title_of(&w)->text(), u"Rally \u00b7 RANKING"_s);
    QCOMPARE(board_table_of(&w)->row_count(), 30);
    QCOMPARE(w.one_class(), u"B"_s);
    // Without classes the menu offers the views only.
    w.set_classes(BoardWindow::Classes::All);
    w.show_board(u"Rally"_s, BoardRankings{}, status_at(u"10:00:10"_s));
    QCOMPARE(view_action(w, u"Tutte le classi"_s), nullptr);
    QVERIFY(view_action(w, u"Sei classifiche affiancate"_s));
}

void TestBoardWindow::cycle_goes_through_rankings_and_classes_data() {
    QTest::addColumn<bool>("full_width");
    QTest::addColumn<int>("classes"); // BoardWindow::Classes
    QTest::addColumn<QString>("one_class");
    QTest::addColumn<QStringList>("subjects"); // "ranking/class" in the order of the cycle
    QTest::addColumn<bool>("one_look");        // one type size and one layout through the cycle
    const int all = int(BoardWindow::Classes::All), each = int(BoardWindow::Classes::EachInTurn),
              one = int(BoardWindow::Classes::One);
    QTest::newRow("full width, the enabled rankings")
        << true << all << QString() << QStringList{u"RANKING/"_s, u"Accuracy/"_s, u"Trial/"_s} << false;
    QTest::newRow("full width, the rankings of one class")
        << true << one << u"B"_s << QStringList{u"RANKING/B"_s, u"Accuracy/B"_s, u"Trial/B"_s} << false;
    // Class C has no ranked crew: the cycle passes it by.
    QTest::newRow("full width, each class")
        << true << each << QString() << QStringList{u"RANKING/A"_s, u"RANKING/B"_s} << true;
    QTest::newRow("side by side, each class")
        << false << each << QString() << QStringList{u"/A"_s, u"/B"_s} << true;
    QTest::newRow("side by side, one class") << false << one << u"A"_s << QStringList{u"/A"_s} << true;
}

// Every page of every ranking or class of the view, each at the interval, each row once; then
// the first page of the first again. A class's positions count from 1 within it.
void TestBoardWindow::cycle_goes_through_rankings_and_classes() {
    QFETCH(bool, full_width);
    QFETCH(int, classes);
    QFETCH(QString, one_class);
    QFETCH(QStringList, subjects);
    QFETCH(bool, one_look);
    BoardWindow w;
    auto *clock = new FakeTurnClock;
    w.use_clock(clock);
    w.set_place(u"cycle"_s);
    w.resize(1366, 500); // a few rows a page: every subject has pages to turn
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const BoardRankings rankings = classed_rankings();
    w.show_board(u"Rally"_s, rankings, status_at(u"10:00:00"_s));
    w.set_view(full_width ? BoardWindow::View::FullWidth : BoardWindow::View::SideBySide);
    w.set_classes(BoardWindow::Classes(classes), one_class);
    QCOMPARE(w.subject_count(), int(subjects.size()));

    const qint64 interval = qint64(w.page_seconds()) * 1000;
    int turns = 0;
    QStringList looks;
    for (int k = 0; k < subjects.size(); ++k) {
        QCOMPARE(w.current_subject(), k);
        const QString ranking = subjects.at(k).section(u'/', 0, 0);
        const QString crew_class = subjects.at(k).section(u'/', 1);
        const QString side_title = ranking.isEmpty() ? u"Accuracy"_s : ranking;
        if (full_width) {
            QCOMPARE(board_table_of(&w)->ranking(), ranking);
            QCOMPARE(board_table_of(&w)->crew_class(), crew_class);
        }
        QVERIFY2(
            board_title_of(&w)->text().endsWith(crew_class.isEmpty() ? ranking : u"classe "_s + crew_class),
            qPrintable(board_title_of(&w)->text()));
        // The rows a whole ranking of the subject has, in its order.
        QStringList expected;
        for (const RankingColumn &col : rankings.columns) {
            if (col.title != side_title)
                continue;
            for (const RankingRow &row : col.rows)
                if (crew_class.isEmpty() || rankings.crews.value(row.team).crew_class == crew_class)
                    expected << row.team;
        }
        // How the rows are drawn: their scale and height, and where the columns stand.
        QString drawn;
        if (full_width) {
            drawn = u"%1 %2"_s.arg(board_table_of(&w)->row_scale()).arg(board_table_of(&w)->row_height());
            for (const BoardTableView::Column &c : board_table_of(&w)->columns())
                drawn += u" %1+%2"_s.arg(c.x).arg(c.width);
        } else {
            const QListWidget *list = ranking_list_of(board_rankings_of(&w), side_title);
            drawn = u"%1 %2"_s.arg(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale())
                        .arg(list->visualItemRect(list->item(0)).height());
        }
        if (one_look)
            looks << drawn;
        QStringList seen;
        QList<int> positions;
        const int pages = w.page_count();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(w.current_page(), p);
            QCOMPARE(board_page_label_of(&w)->text(), u"pagina %1/%2"_s.arg(p + 1).arg(pages));
            const QListWidget *list =
                full_width ? board_table_of(&w)->list : ranking_list_of(board_rankings_of(&w), side_title);
            for (int i = 0; i < list->count(); ++i)
                positions << list->item(i)->data(RankingRole::Position).toInt();
            seen << shown_teams(w, side_title);
            QCOMPARE(board_progress_of(&w)->value(),
                     int((qint64(k) * pages + p) * BoardWindow::PROGRESS_STEPS /
                         (qint64(subjects.size()) * pages)));
            clock->advance(interval - 1);
            QCOMPARE(w.current_page(), p);
            clock->advance(1);
            ++turns;
        }
        QCOMPARE(seen, expected);
        QList<int> counted;
        for (int i = 1; i <= int(expected.size()); ++i)
            counted << i;
        QCOMPARE(positions, counted);
    }
    QCOMPARE(w.current_subject(), 0);
    QCOMPARE(w.current_page(), 0);
    QVERIFY(turns > int(subjects.size()));
    // Classes in turn look alike: the type and the columns of the whole event's rows.
    looks.removeDuplicates();
    QVERIFY2(looks.size() <= 1, qPrintable(looks.join(u" | "_s)));
}

// A save while the cycle is on its second ranking's second page: the same ranking and page, with
// the new rows; the turn still due at its time.
void TestBoardWindow::refresh_keeps_the_place_in_the_cycle() {
    BoardWindow w;
    auto *clock = new FakeTurnClock;
    w.use_clock(clock);
    w.set_place(u"refresh"_s);
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    BoardRankings rankings = classed_rankings();
    w.show_board(u"Rally"_s, rankings, status_at(u"10:00:00"_s));
    w.set_view(BoardWindow::View::FullWidth);
    const qint64 interval = qint64(w.page_seconds()) * 1000;
    while (w.current_subject() != 1 || w.current_page() != 1)
        clock->advance(interval);
    clock->advance(3000);
    std::swap(rankings.columns[1].rows[board_table_of(&w)->rows_per_page()],
              rankings.columns[1].rows[board_table_of(&w)->rows_per_page() + 1]);
    w.show_board(u"Rally"_s, rankings, status_at(u"10:00:05"_s));
    QCOMPARE(w.current_subject(), 1);
    QCOMPARE(w.current_page(), 1);
    QCOMPARE(board_table_of(&w)->list->item(0)->data(RankingRole::Team).toString(),
             rankings.columns[1].rows[board_table_of(&w)->rows_per_page()].team);
    clock->advance(interval - 3000 - 1);
    QCOMPARE(w.current_page(), 1);
    clock->advance(1);
    QCOMPARE(w.current_page(), 2);
}

// Through the window: with an entry list the full-width board names every crew beside its
// number, and the crews not on the list by number alone.
void TestBoardWindow::names_on_the_full_width_board() {
    Json db = worked_example();
    db["entries"] = Json::parse(R"([{"team": "7", "driver": "Marco Rossi", "co_driver": "Giulia Bianchi",
        "car": "Fiat 500 F", "class": "Storiche"}, {"team": "3", "driver": "Sara Conti", "class": "Moderne"}])");
    QVERIFY(f->open_event(db));
    BoardWindow *board = open_board();
    QVERIFY(board);
    view_action(*board, u"Una classifica a tutta larghezza"_s)->trigger();
    QTRY_VERIFY(board_table_of(board)->isVisible());
    QMap<QString, QStringList> cells;
    for (int i = 0; i < board_table_of(board)->list->count(); ++i) {
        const QListWidgetItem *item = board_table_of(board)->list->item(i);
        cells.insert(item->data(RankingRole::Team).toString(),
                     item->data(BoardTableRole::Cells).toStringList());
    }
    QCOMPARE(cells.size(), 3);
    QCOMPARE(cells.value(u"7"_s).mid(1, 4),
             (QStringList{u"7"_s, u"Marco Rossi / Giulia Bianchi"_s, u"Fiat 500 F"_s, u"Storiche"_s}));
    QCOMPARE(cells.value(u"3"_s).mid(1, 4), (QStringList{u"3"_s, u"Sara Conti"_s, QString(), u"Moderne"_s}));
    QCOMPARE(cells.value(u"12"_s).mid(1, 4), (QStringList{u"12"_s, QString(), QString(), QString()}));
    // The total with each enabled criterion's value before it, as the ranking columns have them.
    QCOMPARE(cells.value(u"7"_s).last(), u"42,2"_s);
    QVERIFY(view_action(*board, u"Classe Storiche"_s));
    view_action(*board, u"Classe Storiche"_s)->trigger();
    QCOMPARE(board_table_of(board)->row_count(), 1);
    QCOMPARE(board_table_of(board)->list->item(0)->data(RankingRole::Position).toInt(), 1);
    QVERIFY(focus_stays_in(scan_input_of(scan_page_of(*f->win))) ||
            QApplication::activeWindow() == f->win.get());
}

QTEST_MAIN(TestBoardWindow)
#include "tst_board_window.moc"
