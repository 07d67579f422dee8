// The window and the board window on the screens an organiser brings: a 1024 x 768 projector,
// a 1366 x 768 laptop and a 1920 x 1080 monitor, side by side on the headless platform. The
// window is never wider than its screen, its header texts are whole, and every ranking list
// shows whole rows only.
#include "app/header.h"
#include "app/main_window.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/live_badge.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/toggle_card.h"
#include "pages/turn_clock.h"
#include "style/app_style.h"
#include "style/look.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
    header_of(*f.win)->open_btn->click();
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
    const QListWidget *first = board.cols.value(RankingPage::TITLES.front());
    const double scale = static_cast<const RankingRowDelegate *>(first->itemDelegate())->row_scale();
    const QRect first_row = first->visualItemRect(first->item(0));
    for (const QListWidget *list : std::as_const(board.cols)) {
        QCOMPARE(static_cast<const RankingRowDelegate *>(list->itemDelegate())->row_scale(), scale);
        const QRect r = list->visualItemRect(list->item(0));
        QCOMPARE(r.height(), first_row.height());
        QCOMPARE(list->viewport()->mapToGlobal(r.topLeft()).y(),
                 first->viewport()->mapToGlobal(first_row.topLeft()).y());
    }
    for (const QString &title : RankingPage::TITLES) {
        QListWidget *list = board.cols.value(title);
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
        QVERIFY2(criteria->viewport()->rect().contains(shown), qPrintable(card->button->text()));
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
    header->live_btn->click();
    QVERIFY(header->live_btn->isChecked());
    QCoreApplication::processEvents();
    QVERIFY2(f.win->frameGeometry().width() <= room,
             qPrintable(QString::number(f.win->frameGeometry().width())));
    check_whole(header->live_badge->caption, QStringLiteral("live address"));
    for (const QWidget *w : header->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->parentWidget() != header)
            continue;
        const QRect r(w->mapTo(f.win.get(), QPoint(0, 0)), w->size());
        QVERIFY2(f.win->rect().contains(r), qPrintable(w->objectName()));
    }
    for (const QWidget *w : std::initializer_list<const QWidget *>{
             header->open_btn, header->recent_btn, header->board_btn, header->csv_btn, header->about_btn,
             header->corrections_btn, header->live_btn})
        check_whole(w, w->accessibleName());
    // The fields' texts against their room inside the style sheet's padding and border.
    for (const QLineEdit *field : {header->counter, header->event_date}) {
        const int text_w = QFontMetrics(field->font()).horizontalAdvance(field->text());
        QVERIFY2(text_w + 24 <= field->width(), qPrintable(field->accessibleName()));
    }
    for (QListWidget *list : std::as_const(ranking_page_of(*f.win)->cols)) {
        const QRect r(list->mapTo(f.win.get(), QPoint(0, 0)), list->size());
        QVERIFY(f.win->rect().contains(r));
    }

    // The corrections window opens inside the same screen.
    header_of(*f.win)->corrections_btn->click();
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
        col.rows.push_back({QString::number(key), value});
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
    for (const char *name : {"1024x768", "1366x768", "1920x1080", "3840x2160"})
        for (const int crews : {5, 40, 400, 4000})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 crews").arg(QLatin1String(name)).arg(crews)))
                << QString::fromLatin1(name) << crews;
}

// The board window full screen: whole rows of one size in every list, lined up across the
// screen, no text cut, the pages turning at the interval with every row once in a cycle.
void TestScreenSizes::board_pages_whole_rows() {
    QFETCH(QString, screen);
    QFETCH(int, crews);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    BoardWindow board;
    board.setStyleSheet(app_style_sheet());
    auto *clock = new FakeTurnClock;
    board.use_clock(clock);
    board.setScreen(s);
    board.setGeometry(s->geometry());
    board.showFullScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QTRY_COMPARE(board.geometry(), s->geometry());
    std::vector<RankingColumn> columns;
    for (const QString &title : RankingPage::TITLES)
        columns.push_back(generated_column(title, title == QLatin1String("Trial") ? crews / 2 : crews));
    // Every text of the strip at once: the window stays the screen's size, the texts whole or
    // visibly shortened.
    BoardStatus status;
    status.at = QStringLiteral("10:00:00");
    status.to_scan = crews;
    status.to_ride = crews;
    status.results = QStringLiteral("PROVVISORIA n. 12 \u2014 emessa alle 11:05");
    board.show_rankings(QStringLiteral("Raduno"), columns, status);
    QCoreApplication::processEvents();
    QCOMPARE(board.geometry(), s->geometry());
    for (const QLabel *label : {board.footer, board.to_come, board.results_label, board.page_label})
        QVERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(label->text()));

    RankingPage *page = board.board;
    const QListWidget *first = page->cols.value(RankingPage::TITLES.front());
    const double scale = static_cast<const RankingRowDelegate *>(first->itemDelegate())->row_scale();
    // The type the window asks for is 1/24 of the screen's height, larger on a taller screen.
    const QFont asked =
        scaled_font(RankingRowDelegate::team_font(), BoardWindow::type_scale_for(s->size().height()));
    QVERIFY(QFontInfo(asked).pixelSize() * 24 >= s->size().height());
    const int per_page = page->rows_per_page();
    const int pages = page->page_count();
    QCOMPARE(pages, (crews + per_page - 1) / per_page);

    QMap<QString, QList<int>> seen;
    const qint64 interval = qint64(board.page_seconds()) * 1000;
    for (int p = 0; p < pages; ++p) {
        QCOMPARE(page->current_page(), p);
        int row_h = -1;
        QList<int> row_tops;
        for (const QString &title : RankingPage::TITLES) {
            const QListWidget *list = page->cols.value(title);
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
    for (const RankingColumn &col : columns) {
        QList<int> expected;
        for (int i = 1; i <= int(col.rows.size()); ++i)
            expected << i;
        QCOMPARE(seen.value(col.title), expected);
    }
    qInfo("%s: scale %.3f of %.3f, %d rows a page", qPrintable(screen), scale,
          BoardWindow::type_scale_for(s->size().height()), per_page);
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
