// The board window beside the main window: it follows every save of the event (scans, trial
// results) without taking the focus, keeps its pagers, reports a failed ranking in its footer
// and changes nothing in the event when it closes.
#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "pages/board_window.h"
#include "pages/fitted_label.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QStringList column(const BoardWindow *w, const QString &title) {
    QStringList out;
    const QListWidget *list = w->board->cols.value(title);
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
        return f->win->board_window.get();
    }

    /// The main window still has the keyboard and the scanner's input still has the focus.
    bool focus_stays_in(QWidget *input) const {
        QCoreApplication::processEvents();
        return QApplication::activeWindow() == f->win.get() && input->hasFocus();
    }

private slots:
    void init() {
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0)));
        f = std::make_unique<WindowFixture>();
        f->win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->win.get()));
    }
    void cleanup() {
        f.reset();
        set_fixed_clock(QDateTime());
    }

    void opened_and_closed_from_the_window();
    void no_event_ranks_nothing_data();
    void no_event_ranks_nothing();
    void follows_scans_and_trial_results();
    void failed_ranking_keeps_columns();
    void pagers_survive_refreshes();
    void full_screen_on_its_own_screen();
    void rows_follow_the_screen_data();
    void rows_follow_the_screen();
    void window_type_follows_its_screen();
};

void TestBoardWindow::opened_and_closed_from_the_window() {
    QVERIFY(f->create_event({u"Accuracy"_s}));
    const QByteArray file = read_file_bytes(f->event_file());
    const Json db = f->win->db;
    QPushButton *btn = f->win->header->board_btn;
    QVERIFY(btn->accessibleName().contains(u"finestra delle classifiche"_s));
    QCOMPARE(btn->focusPolicy(), Qt::NoFocus);

    BoardWindow *board = open_board();
    QVERIFY(board);
    QVERIFY(board->isVisible());
    QVERIFY(board->isWindow());
    QVERIFY(btn->isChecked());
    QCOMPARE(board->title->text(), u"Spring Rally 2024"_s);
    QCOMPARE(board->footer->text(), u"0 equipaggi in classifica \u00b7 aggiornato alle 10:00:00"_s);
    QCOMPARE(board->board->cols.size(), 6);
    QVERIFY(focus_stays_in(f->win->page_scan->scan_input));

    QTest::keyClick(f->win->page_scan->scan_input, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!board->isVisible());
    QVERIFY(!btn->isChecked());
    // Opened again by the button, closed by its own window: the button follows.
    QTest::mouseClick(btn, Qt::LeftButton);
    QVERIFY(board->isVisible());
    QVERIFY(btn->isChecked());
    board->close();
    QVERIFY(!btn->isChecked());
    QCOMPARE(f->win->db, db);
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
    f->win->db = db;
    BoardWindow *board = open_board();
    QVERIFY(board);
    QCOMPARE(board->footer->text(), u"Nessun evento aperto"_s);
    QCOMPARE(board->title->text(), QString());
    for (const QListWidget *col : board->board->cols)
        QCOMPARE(col->count(), 0);
}

// Each save shows on the board at once while the operator goes on typing into the window.
void TestBoardWindow::follows_scans_and_trial_results() {
    QVERIFY(f->create_event({u"Accuracy"_s, u"TRIAL"_s}));
    f->win->tabs->setCurrentIndex(TAB_SCAN);
    QLineEdit *input = f->win->page_scan->scan_input;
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
    QCOMPARE(board->footer->text(), u"2 equipaggi in classifica \u00b7 aggiornato alle 10:00:00"_s);
    QVERIFY(focus_stays_in(input));

    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 5, 30)));
    click_button(f->win->page_scan->finish_btn);
    QCOMPARE(f->win->tabs->currentIndex(), int(TAB_TRIAL));
    TrialPage *trial = f->win->page_trial;
    enter_team(trial, u"12"_s);
    click_button(trial->rows[0].pair(1).pass);
    const QStringList shown = column(board, u"Trial"_s);
    QVERIFY2(!shown.isEmpty() && shown.front().startsWith(u"1  12  "_s) && !shown.front().endsWith(u"  0"_s),
             qPrintable(shown.join(u" | ")));
    QVERIFY(board->footer->text().endsWith(u"10:05:30"_s));
    QCOMPARE(QApplication::activeWindow(), f->win.get());

    // A click on the board marks no row for the hall.
    QListWidget *list = board->board->cols.first();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(list->selectedItems().isEmpty());
}

// The ranking cannot be computed: the board keeps what it showed and says why at its foot; no
// dialog interrupts the operator on account of the board.
void TestBoardWindow::failed_ranking_keeps_columns() {
    QVERIFY(f->create_event({u"Accuracy"_s}));
    BoardWindow *board = open_board();
    f->win->db = worked_example();
    f->win->_refresh_board_window();
    QMap<QString, QStringList> before;
    for (const QString &title : RankingPage::TITLES)
        before.insert(title, column(board, title));
    QCOMPARE(before.value(u"RANKING"_s).size(), 3);
    QCOMPARE(board->footer->property("failed").toBool(), false);
    const int calls = int(f->calls.size());

    Json bad = worked_example();
    bad["teams"]["7"]["meta"]["AVG"] = "x1";
    f->win->db = bad;
    f->win->_refresh_board_window();
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(column(board, title), before.value(title));
    QCOMPARE(board->footer->property("failed").toBool(), true);
    QVERIFY2(board->footer->text().startsWith(u"Ranking non calcolabile: "_s) &&
                 board->footer->text().contains(u"AVG"_s) &&
                 board->footer->text().contains(u"3 equipaggi in classifica"_s),
             qPrintable(board->footer->text()));
    QCOMPARE(int(f->calls.size()), calls);

    f->win->db = worked_example();
    f->win->_refresh_board_window();
    QCOMPARE(board->footer->property("failed").toBool(), false);
}

void TestBoardWindow::pagers_survive_refreshes() {
    QVERIFY(f->create_event({u"Accuracy"_s}));
    BoardWindow *board = open_board();
    board->board->_toggle_pager(u"Speed"_s);
    f->scan(WindowFixture::meta_line(u"7"_s));
    f->scan(WindowFixture::meta_line(u"12"_s));
    QVERIFY(board->board->pagers.value(u"Speed"_s).timer->isActive());
    QCOMPARE(board->board->hdrs.value(u"Speed"_s)->property("active").toBool(), true);
    QCOMPARE(board->board->pagers.size(), 1);
    // The tab's pagers are its own.
    QVERIFY(f->win->page_ranking->pagers.isEmpty());

    // A paging column stays on its page through a refresh, where the tab starts again at the top.
    std::vector<RankingRow> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back({QString::number(i), double(i)});
    board->show_ranking(u"Rally"_s, {{u"Speed"_s, rows}}, u"10:00:00"_s);
    board->board->_pager_step(u"Speed"_s);
    const QListWidget *list = board->board->cols.value(u"Speed"_s);
    const int top = list->indexAt(QPoint(4, 2)).row();
    QVERIFY(top > 0);
    QCOMPARE(board->board->pagers.value(u"Speed"_s).page, 1);
    rows.push_back({u"61"_s, 61.0});
    board->show_ranking(u"Rally"_s, {{u"Speed"_s, rows}}, u"10:00:05"_s);
    QCOMPARE(board->board->pagers.value(u"Speed"_s).page, 1);
    QCOMPARE(list->indexAt(QPoint(4, 2)).row(), top);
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
    const QListWidget *list = page.cols.value(u"CAP"_s);
    QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
    QVERIFY(list->visualItemRect(list->item(0)).height() >=
            qRound(RankingRowDelegate::minimum_row_height() * scale) - 1);
}

// The window applies the rule to the screen it is on.
void TestBoardWindow::window_type_follows_its_screen() {
    BoardWindow *board = open_board();
    board->resize(1600, board->height()); // room for a short row at full size
    const double scale = BoardWindow::type_scale_for(board->screen()->geometry().height());
    board->board->set_column(u"CAP"_s, {{u"7"_s, 10}});
    const QListWidget *list = board->board->cols.value(u"CAP"_s);
    QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
}

QTEST_MAIN(TestBoardWindow)
#include "tst_board_window.moc"
