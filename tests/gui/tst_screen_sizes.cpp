// The window and the board window on the screens an organiser brings: a 1024 x 768 projector,
// a 1366 x 768 laptop and a 1920 x 1080 monitor, side by side on the headless platform. The
// window is never wider than its screen, its header texts are whole, and every ranking list
// shows whole rows only.
#include "app/header.h"
#include "app/main_window.h"
#include "pages/board_table_view.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/live_badge.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/toggle_card.h"
#include "pages/turn_clock.h"
#include "style/app_style.h"
#include "style/look.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QTcpServer>
#include <QToolButton>
#include <QtTest>

namespace {

QScreen *screen_named(const QString &name) {
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

/// Moves the fixture's window to screen and maximises it there, as the program starts.
void maximise_on(MainWindow &win, QScreen *screen) {
    win.hide();
    win.setWindowState(Qt::WindowNoState);
    win.setScreen(screen);
    win.setGeometry(QRect(screen->availableGeometry().topLeft() + QPoint(20, 20), QSize(800, 600)));
    win.showMaximized();
    QTRY_COMPARE(win.frameGeometry().width(), screen->availableGeometry().width());
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QCoreApplication::processEvents();
}

/// Opens the sample event (every crew scanned and scored) in the fixture's window.
void open_sample(WindowFixture &f) {
    const QString name = QStringLiteral("raduno-delle-colline-2026.vqr.json");
    const QString path = f.dir.filePath(name);
    QVERIFY(write_file_bytes(path, read_file_bytes(QDir(QStringLiteral(VZ_EXAMPLES_DIR)).filePath(name))));
    f.answers << path;
    open_button_of(*f.win)->click();
    QCoreApplication::processEvents();
    QCOMPARE(event_path_of(*f.win), path);
}

/// The rows of list that its viewport cuts: drawn nothing of, so that the strip below the last
/// whole row holds one colour only. Returns what was found cut, empty when nothing.
QString cut_rows(const QListWidget *list) {
    const QRect room = list->viewport()->rect();
    const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QString found;
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        if (!r.intersects(room) || room.contains(r))
            continue;
        const QRect part = r.intersected(room);
        const QRgb ground = img.pixel(part.topLeft());
        for (int y = part.top(); y <= part.bottom() && found.isEmpty(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                if (img.pixel(x, y) != ground) {
                    found = QStringLiteral("row %1 cut at %2 of %3 px")
                                .arg(i + 1)
                                .arg(part.height())
                                .arg(r.height());
                    break;
                }
    }
    return found;
}

/// Whole rows in every list of the board, at the top and after paging once; one row size in
/// every list, the rows lined up across the board.
void check_whole_rows(RankingPage &board, const QString &where) {
    const QListWidget *first = ranking_list_of(&board, RankingPage::TITLES.front());
    const double scale = static_cast<const RankingRowDelegate *>(first->itemDelegate())->row_scale();
    const QRect first_row = first->visualItemRect(first->item(0));
    for (const QListWidget *list : ranking_lists_of(&board)) {
        QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
        const QRect r = list->visualItemRect(list->item(0));
        QCOMPARE(r.height(), first_row.height());
        QCOMPARE(list->viewport()->mapToGlobal(r.topLeft()).y(),
                 first->viewport()->mapToGlobal(first_row.topLeft()).y());
    }
    for (const QString &title : RankingPage::TITLES) {
        QListWidget *list = ranking_list_of(&board, title);
        QVERIFY(list->count() > 0);
        QString cut = cut_rows(list);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1, %2: %3").arg(where, title, cut)));
        const int step = RankingPage::rows_per_tick(list);
        QVERIFY2(step * list->visualItemRect(list->item(0)).height() <= list->viewport()->height(),
                 qPrintable(title));
        board.toggle_pager(title);
        board.step_pager(title);
        cut = cut_rows(list);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1, %2 paged: %3").arg(where, title, cut)));
        // The first row of the page is the one after the last whole row shown before.
        QCOMPARE(list->indexAt(QPoint(1, 1)).row(), step);
        board.toggle_pager(title);
    }
}

/// A button or label shows its whole text: it is at least as wide as it asks to be.
void check_whole(const QWidget *w, const QString &what) {
    QVERIFY2(
        w->width() >= w->sizeHint().width(),
        qPrintable(QStringLiteral("%1: %2 px of %3").arg(what).arg(w->width()).arg(w->sizeHint().width())));
}

} // namespace

class TestScreenSizes : public QObject {
    Q_OBJECT
private slots:
    void window_fits_the_screen_data();
    void window_fits_the_screen();
    void tab_shows_whole_rows_data() { window_fits_the_screen_data(); }
    void tab_shows_whole_rows();
    void scan_keeps_finish_in_view_data();
    void scan_keeps_finish_in_view();
    void board_pages_whole_rows_data();
    void board_pages_whole_rows();
};

void TestScreenSizes::window_fits_the_screen_data() {
    QTest::addColumn<QString>("screen");
    for (const char *name : {"1024x768", "1366x768", "1920x1080"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestScreenSizes::window_fits_the_screen() {
    QFETCH(QString, screen);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    WindowFixture f;
    maximise_on(*f.win, s);
    const int room = s->availableGeometry().width();

    // CRITERIA before an event: the five cards whole, no need to scroll for the TRIAL one.
    QVERIFY2(f.win->frameGeometry().width() <= room,
             qPrintable(QString::number(f.win->frameGeometry().width())));
    QCOMPARE(f.win->screen(), s);
    auto *criteria = qobject_cast<QScrollArea *>(tabs_of(*f.win)->currentWidget());
    QVERIFY(criteria);
    for (const ToggleCard *card :
         {card_of(*f.win, Card::accuracy), card_of(*f.win, Card::regularity), card_of(*f.win, Card::trial)}) {
        const QRect shown(card->mapTo(criteria->viewport(), QPoint(0, 0)), card->size());
        QVERIFY2(criteria->viewport()->rect().contains(shown), qPrintable(card_button_of(card)->text()));
    }

    // With the sample event open (its long file name on the recent-events button): the header
    // whole, the RANKING columns inside the window.
    open_sample(f);
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_RANKING));
    QCoreApplication::processEvents();
    QVERIFY2(f.win->frameGeometry().width() <= room,
             qPrintable(QString::number(f.win->frameGeometry().width())));
    Header *header = header_of(*f.win);
    // The live results on, their address and code beside the header rows: all still whole.
    QSettings live(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    live.setValue(QLatin1String(MainWindow::LIVE_PORT_SETTING), probe.serverPort());
    live.setValue(QLatin1String(MainWindow::LIVE_BIND_SETTING), QStringLiteral("127.0.0.1"));
    probe.close();
    live_button_of(*f.win)->click();
    QVERIFY(live_button_of(*f.win)->isChecked());
    QCoreApplication::processEvents();
    QVERIFY2(f.win->frameGeometry().width() <= room,
             qPrintable(QString::number(f.win->frameGeometry().width())));
    check_whole(live_caption_of(header_live_badge_of(*f.win)), QStringLiteral("live address"));
    for (const QWidget *w : header->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->parentWidget() != header)
            continue;
        const QRect r(w->mapTo(f.win.get(), QPoint(0, 0)), w->size());
        QVERIFY2(f.win->rect().contains(r), qPrintable(w->objectName()));
    }
    for (const QWidget *w : std::initializer_list<const QWidget *>{
             open_button_of(*f.win), recent_button_of(*f.win), board_button_of(*f.win), csv_button_of(*f.win),
             about_button_of(*f.win), corrections_button_of(*f.win), live_button_of(*f.win)})
        check_whole(w, w->accessibleName());
    // The fields' texts against their room inside the style sheet's padding and border.
    for (const QLineEdit *field : {scan_counter_of(*f.win), event_date_of(*f.win)}) {
        const int text_w = QFontMetrics(field->font()).horizontalAdvance(field->text());
        QVERIFY2(text_w + 24 <= field->width(), qPrintable(field->accessibleName()));
    }
    for (QListWidget *list : ranking_lists_of(ranking_page_of(*f.win))) {
        const QRect r(list->mapTo(f.win.get(), QPoint(0, 0)), list->size());
        QVERIFY(f.win->rect().contains(r));
    }

    // The corrections window opens inside the same screen.
    corrections_button_of(*f.win)->click();
    QWidget *corrections = corrections_window_of(*f.win);
    QVERIFY(corrections && corrections->isVisible());
    QVERIFY2(corrections->frameGeometry().width() <= room,
             qPrintable(QString::number(corrections->frameGeometry().width())));
    QVERIFY(corrections->frameGeometry().height() <= s->availableGeometry().height());
}

void TestScreenSizes::tab_shows_whole_rows() {
    QFETCH(QString, screen);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    WindowFixture f;
    maximise_on(*f.win, s);
    open_sample(f);
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_RANKING));
    QCoreApplication::processEvents();
    check_whole_rows(*ranking_page_of(*f.win), QStringLiteral("RANKING tab"));
}

void TestScreenSizes::scan_keeps_finish_in_view_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("outcome");
    for (const char *name : {"1024x768", "1366x768", "1920x1080"}) {
        QTest::addRow("%s, accepted", name) << QString::fromLatin1(name) << QStringLiteral("accepted");
        QTest::addRow("%s, rejected", name) << QString::fromLatin1(name) << QStringLiteral("rejected");
    }
}

// While scanning, the outcome of the last code shows above the count, and FINISH stays on the
// screen without scrolling, also when a window manager's title bar takes its height from the
// screen's.
void TestScreenSizes::scan_keeps_finish_in_view() {
    QFETCH(QString, screen);
    QFETCH(QString, outcome);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    WindowFixture f;
    maximise_on(*f.win, s);
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_SCAN));
    // The page 30 px lower, as a window manager's title bar takes them from a maximised window.
    auto *area = qobject_cast<QScrollArea *>(tabs_of(*f.win)->currentWidget());
    QVERIFY(area);
    const int title_bar = 30;
    const int lower = area->height() - title_bar;
    area->setMaximumHeight(lower);
    QTRY_COMPARE(area->height(), lower);
    f.scan(WindowFixture::meta_line(QStringLiteral("7")));
    if (outcome == QLatin1String("rejected"))
        f.scan(WindowFixture::meta_line(QStringLiteral("7"))); // the same crew again is refused
    QCoreApplication::processEvents();
    const auto *shown = f.win->findChild<QLabel *>(QStringLiteral("scanOutcome"));
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(shown->property("outcome").toString(), outcome);

    const auto *finish = f.win->findChild<QPushButton *>(QStringLiteral("finishBtn"));
    QVERIFY(finish && finish->isVisible());
    // FINISH and the crews list's buttons: each whole (not cut by the panel that holds it), as
    // high as it asks, inside the page.
    for (const QPushButton *button : area->widget()->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QRect at(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
        QVERIFY2(area->viewport()->rect().contains(at) &&
                     button->visibleRegion() == QRegion(button->rect()) &&
                     button->height() >= button->minimumSizeHint().height(),
                 qPrintable(QStringLiteral("%1 at %2..%3, %4 px of %5, in a page %6 high")
                                .arg(button->text())
                                .arg(at.top())
                                .arg(at.bottom())
                                .arg(button->height())
                                .arg(button->minimumSizeHint().height())
                                .arg(area->viewport()->height())));
    }
}

namespace {
/// A column of n crews with keys of one to five digits and values as wide as they come: totals
/// such as "-1883,8", counts of up to five digits.
RankingColumn generated_column(const QString &title, int n) {
    RankingColumn col{title, {}};
    for (int i = 1; i <= n; ++i) {
        int key = 1 + i % 9;
        for (int d = 1; d < 1 + i % 5; ++d)
            key = key * 10 + (i + d) % 10;
        const double value = title == QLatin1String("RANKING") ? -double((i * 7919) % 20000) / 10.0
                                                               : double((i * 7919) % 100000);
        col.rows.emplace_back(QString::number(key), value);
    }
    return col;
}

/// Whether the row's green team and red value are drawn whole in the painted rows: as wide as
/// their texts at the row's type, clear of the row's edges. Returns what was found, empty if so.
QString cut_texts(const QListWidget *list) {
    const auto *delegate = static_cast<const RankingRowDelegate *>(list->itemDelegate());
    const QFontMetrics team_fm(scaled_font(RankingRowDelegate::team_font(), delegate->row_scale()),
                               list->viewport());
    const QFontMetrics value_fm(scaled_font(RankingRowDelegate::value_font(), delegate->row_scale()),
                                list->viewport());
    const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        int team_lo = INT_MAX, team_hi = -1, value_lo = INT_MAX, value_hi = -1;
        bool on_edge = false;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb c = img.pixel(x, y);
                const bool team = qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 30;
                const bool value = qRed(c) > qGreen(c) + 80 && qRed(c) > qBlue(c) + 80;
                if (team) {
                    team_lo = std::min(team_lo, x);
                    team_hi = std::max(team_hi, x);
                }
                if (value) {
                    value_lo = std::min(value_lo, x);
                    value_hi = std::max(value_hi, x);
                }
                on_edge |=
                    (team || value) && (x == r.left() || x == r.right() || y == r.top() || y == r.bottom());
            }
        const QString team = list->item(i)->data(RankingRole::Team).toString();
        const QString value = list->item(i)->data(RankingRole::Value).toString();
        // The faint edges of smoothed glyphs fall below the ink thresholds.
        constexpr int FAINT = 3;
        if (on_edge || team_hi < 0 || value_hi < 0 || team_hi >= value_lo ||
            team_hi - team_lo + 1 < team_fm.tightBoundingRect(team).width() - FAINT ||
            value_hi - value_lo + 1 < value_fm.tightBoundingRect(value).width() - FAINT)
            return QStringLiteral("row %1 (%2 %3): team %4-%5, value %6-%7")
                .arg(i + 1)
                .arg(team, value)
                .arg(team_lo)
                .arg(team_hi)
                .arg(value_lo)
                .arg(value_hi);
    }
    return QString();
}

/// An entry list for the generated teams: names, cars and classes as long as a spreadsheet has them.
EntryIndex generated_crews(const RankingColumn &col) {
    const QStringList drivers{QStringLiteral("Marco Rossi"), QStringLiteral("Francesca Romano"),
                              QStringLiteral("Gianluca Bevilacqua-Santangelo"), QStringLiteral("Li")};
    const QStringList cars{QStringLiteral("Fiat 500 F"), QStringLiteral("Alfa Romeo Giulia GT 1300 Junior"),
                           QStringLiteral("Mini")};
    const QStringList classes{QStringLiteral("Storiche"), QStringLiteral("Youngtimer"), QStringLiteral("A")};
    EntryIndex crews;
    int i = 0;
    for (const RankingRow &row : col.rows) {
        Entry e;
        e.team = row.team;
        e.driver = drivers.at(i % drivers.size());
        e.co_driver = i % 3 ? drivers.at((i + 1) % drivers.size()) : QString();
        e.car = cars.at(i % cars.size());
        e.crew_class = classes.at(i % classes.size());
        crews.insert(row.team, e);
        ++i;
    }
    return crews;
}

/// Whether every text of the full-width rows is drawn whole: inside its column, as wide as its
/// text (or as the text shortened with "…" where the column elides), nothing between the columns
/// nor on the row's edges. Returns what was found, empty if so.
QString cut_cells(const BoardTableView &view) {
    const QListWidget *list = view.list;
    const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Read by scan line: a 4K screen's rows are millions of pixels a page.
    const auto inked = [&img](int x, int y) {
        const QRgb c = reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
        return std::max({qRed(c), qGreen(c), qBlue(c)}) > 0x50;
    };
    const std::vector<BoardTableView::Column> &columns = view.columns();
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        if (!list->viewport()->rect().contains(r))
            return QStringLiteral("row %1 outside the list").arg(i + 1);
        const QStringList cells = list->item(i)->data(BoardTableRole::Cells).toStringList();
        const int left = r.left() + view.content_left();
        // Columns of the row that hold ink, and where.
        std::vector<int> ink_x;
        for (int x = r.left(); x <= r.right(); ++x) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                if (!inked(x, y))
                    continue;
                if (y == r.top() || y == r.bottom())
                    return QStringLiteral("row %1: ink on its edge at %2,%3").arg(i + 1).arg(x).arg(y);
                ink_x.push_back(x);
                break;
            }
        }
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const BoardTableView::Column &c = columns[k];
            const QFontMetrics fm(c.font, list->viewport());
            QString text = cells.value(int(k));
            if (c.elides)
                text = fm.elidedText(text, Qt::ElideRight, c.width);
            const int lo = left + c.x - 1, hi = left + c.x + c.width;
            int ink_lo = INT_MAX, ink_hi = -1;
            for (const int x : ink_x)
                if (x >= lo && x <= hi) {
                    ink_lo = std::min(ink_lo, x);
                    ink_hi = std::max(ink_hi, x);
                }
            constexpr int FAINT = 3;
            const int need = text.isEmpty() ? 0 : fm.tightBoundingRect(text).width() - FAINT;
            if (need > 0 && ink_hi - ink_lo + 1 < need)
                return QStringLiteral("row %1 column %2 (%3): %4 px of ink, %5 needed")
                    .arg(i + 1)
                    .arg(k + 1)
                    .arg(text)
                    .arg(std::max(0, ink_hi - ink_lo + 1))
                    .arg(need);
        }
        // Nothing outside the columns: no text runs into its neighbour's room.
        for (const int x : ink_x) {
            bool inside = false;
            for (const BoardTableView::Column &c : columns)
                inside |= x >= left + c.x - 1 && x <= left + c.x + c.width;
            if (!inside)
                return QStringLiteral("row %1: ink between the columns at x %2").arg(i + 1).arg(x);
        }
    }
    return QString();
}

/// A clock the test moves by hand.
class FakeTurnClock : public TurnClock {
public:
    qint64 now_ms() const override { return now; }
    void advance(qint64 ms) {
        now += ms;
        emit ticked();
    }

private:
    qint64 now = 0;
};
} // namespace

void TestScreenSizes::board_pages_whole_rows_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("crews");
    QTest::addColumn<bool>("full_width");
    for (const bool full : {false, true})
        for (const char *name : {"1024x768", "1366x768", "1920x1080", "3840x2160"})
            for (const int crews : {5, 40, 400, 4000})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2 crews, %3")
                                   .arg(QLatin1String(name))
                                   .arg(crews)
                                   .arg(full ? QLatin1String("full width") : QLatin1String("side by side"))))
                    << QString::fromLatin1(name) << crews << full;
}

// The board window full screen: whole rows of one size in every list, lined up across the
// screen, no text cut, the pages turning at the interval with every row once in a cycle. At full
// width, with an entry list, the team and value text is 1/24 of the screen's height.
void TestScreenSizes::board_pages_whole_rows() {
    QFETCH(QString, screen);
    QFETCH(int, crews);
    QFETCH(bool, full_width);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    // The view set below is the only one: nothing kept by an earlier run, nothing left after.
    QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App")).remove(QStringLiteral("board"));
    const auto forget_views = qScopeGuard([] {
        QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App")).remove(QStringLiteral("board"));
    });
    BoardWindow board;
    board.setStyleSheet(app_style_sheet());
    auto *clock = new FakeTurnClock;
    board.use_clock(clock);
    board.set_view(full_width ? BoardWindow::View::FullWidth : BoardWindow::View::SideBySide);
    board.setScreen(s);
    board.setGeometry(s->geometry());
    board.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QTRY_COMPARE(board.geometry(), s->geometry());
    BoardRankings rankings;
    for (const QString &title : RankingPage::TITLES)
        rankings.columns.push_back(
            generated_column(title, title == QLatin1String("Trial") ? crews / 2 : crews));
    rankings.enabled = RankingPage::TITLES;
    if (full_width) {
        rankings.has_entries = true;
        rankings.crews = generated_crews(rankings.columns.front());
    }
    // Every text of the strip at once: the window stays the screen's size, the texts whole or
    // visibly shortened.
    BoardStatus status;
    status.at = QStringLiteral("10:00:00");
    status.to_scan = crews;
    status.to_ride = crews;
    status.results = QStringLiteral("PROVVISORIA n. 12 \u2014 emessa alle 11:05");
    board.show_board(QStringLiteral("Raduno"), rankings, status);
    QCoreApplication::processEvents();
    QCOMPARE(board.geometry(), s->geometry());
    for (const QLabel *label : {board_footer_of(&board), board_to_come_of(&board),
                                board_results_label_of(&board), board_page_label_of(&board)})
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));

    // The type the window asks for is 1/24 of the screen's height, larger on a taller screen.
    const double asked_scale = BoardWindow::type_scale_for(s->size().height());
    const QFont asked = scaled_font(RankingRowDelegate::team_font(), asked_scale);
    QVERIFY(QFontInfo(asked).pixelSize() * 24 >= s->size().height());
    const qint64 interval = qint64(board.page_seconds()) * 1000;

    if (full_width) {
        BoardTableView *table = board_table_of(&board);
        QVERIFY(table->isVisible());
        QCOMPARE(board.subject_count(), int(rankings.enabled.size()));
        // Team and ranked value at the size asked for: 1/24 of the screen.
        QCOMPARE(table->row_scale(), asked_scale);
        for (const BoardTableView::Column &c : table->columns())
            if (c.kind == BoardTableView::Kind::Team || c.kind == BoardTableView::Kind::Value)
                QVERIFY2(QFontInfo(c.font).pixelSize() * 24 >= s->size().height(),
                         qPrintable(QString::number(QFontInfo(c.font).pixelSize())));
        QMap<QString, QList<int>> seen;
        for (int subject = 0; subject < board.subject_count(); ++subject) {
            QCOMPARE(board.current_subject(), subject);
            const QString ranking = table->ranking();
            QCOMPARE(ranking, rankings.enabled.at(subject));
            const int per_page = table->rows_per_page();
            const int pages = table->page_count();
            QCOMPARE(pages, (table->row_count() + per_page - 1) / per_page);
            for (int p = 0; p < pages; ++p) {
                QCOMPARE(table->current_page(), p);
                const QListWidget *list = table->list;
                for (int k = 0; k < list->count(); ++k) {
                    const QRect r = list->visualItemRect(list->item(k));
                    QCOMPARE(r.height(), table->row_height());
                    QVERIFY(list->viewport()->rect().contains(r));
                    seen[ranking] << list->item(k)->data(RankingRole::Position).toInt();
                }
                if (p == 0 || p == pages - 1) {
                    const QString cut = cut_cells(*table);
                    QVERIFY2(cut.isEmpty(),
                             qPrintable(QStringLiteral("%1 page %2: %3").arg(ranking).arg(p + 1).arg(cut)));
                }
                clock->advance(interval - 1);
                QCOMPARE(table->current_page(), p);
                QCOMPARE(board.current_subject(), subject);
                clock->advance(1);
            }
        }
        QCOMPARE(board.current_subject(), 0);
        QCOMPARE(table->current_page(), 0);
        for (const RankingColumn &col : rankings.columns) {
            QList<int> expected;
            for (int i = 1; i <= int(col.rows.size()); ++i)
                expected << i;
            QCOMPARE(seen.value(col.title), expected);
        }
        qInfo("%s full width: scale %.3f of %.3f, %d rows a page", qPrintable(screen), table->row_scale(),
              asked_scale, table->rows_per_page());
        return;
    }

    RankingPage *page = board_rankings_of(&board);
    const QListWidget *first = ranking_list_of(page, RankingPage::TITLES.front());
    const double scale = static_cast<const RankingRowDelegate *>(first->itemDelegate())->row_scale();
    const int per_page = page->rows_per_page();
    const int pages = page->page_count();
    QCOMPARE(pages, (crews + per_page - 1) / per_page);

    QMap<QString, QList<int>> seen;
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(page->current_page(), p);
        int row_h = -1;
        QList<int> row_tops;
        for (const QString &title : RankingPage::TITLES) {
            const QListWidget *list = ranking_list_of(page, title);
            const auto *delegate = static_cast<const RankingRowDelegate *>(list->itemDelegate());
            QCOMPARE(delegate->row_scale(), scale);
            for (int k = 0; k < list->count(); ++k) {
                const QRect r = list->visualItemRect(list->item(k));
                QVERIFY2(list->viewport()->rect().contains(r), qPrintable(title));
                QVERIFY(row_h < 0 || r.height() == row_h);
                row_h = r.height();
                const int top = list->viewport()->mapToGlobal(r.topLeft()).y();
                if (k == row_tops.size())
                    row_tops << top;
                QVERIFY2(row_tops.at(k) == top,
                         qPrintable(QStringLiteral("%1 row %2").arg(title).arg(k + 1)));
                seen[title] << list->item(k)->data(RankingRole::Position).toInt();
            }
            // The pixels of the first and the last page.
            if (p == 0 || p == pages - 1) {
                const QString cut = cut_texts(list);
                QVERIFY2(cut.isEmpty(),
                         qPrintable(QStringLiteral("%1 page %2: %3").arg(title).arg(p + 1).arg(cut)));
            }
        }
        clock->advance(interval - 1);
        QCOMPARE(page->current_page(), p);
        clock->advance(1);
    }
    QCOMPARE(page->current_page(), 0);
    for (const RankingColumn &col : rankings.columns) {
        QList<int> expected;
        for (int i = 1; i <= int(col.rows.size()); ++i)
            expected << i;
        QCOMPARE(seen.value(col.title), expected);
    }
    // Six lists side by side are too narrow for 1/24 with five-digit keys: the measured share.
    qInfo("%s side by side: scale %.3f of %.3f (%.2f), %d rows a page", qPrintable(screen), scale,
          asked_scale, scale / asked_scale, per_page);
}

int main(int argc, char **argv) {
    // The three screens side by side, after the one the fixture's window first opens on.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "start", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
        {"name": "1024x768", "x": 800, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "1366x768", "x": 1824, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "1920x1080", "x": 3190, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96},
        {"name": "3840x2160", "x": 5110, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestScreenSizes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_sizes.moc"
