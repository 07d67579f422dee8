// The window and the board window on the screens an organiser brings: a 1024 x 768 projector,
// a 1366 x 768 laptop and a 1920 x 1080 monitor, side by side on the headless platform. The
// window is never wider than its screen, its header texts are whole, and every ranking list
// shows whole rows only.
#include "app/header.h"
#include "app/main_window.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/ranking_page.h"
#include "pages/toggle_card.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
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

/// Whole rows in every list of the board, at the top and after paging once.
void check_whole_rows(RankingPage &board, const QString &where) {
    for (const QString &title : RankingPage::TITLES) {
        QListWidget *list = board.cols.value(title);
        QVERIFY(list->count() > 0);
        QString cut = cut_rows(list);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1, %2: %3").arg(where, title, cut)));
        const int step = RankingPage::rows_per_tick(list);
        QVERIFY2(step * list->visualItemRect(list->item(0)).height() <= list->viewport()->height(),
                 qPrintable(title));
        board.toggle_pager(title);
        board.next_page(title);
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
    void board_shows_whole_rows_data() { window_fits_the_screen_data(); }
    void board_shows_whole_rows();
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
    for (const QWidget *w : header->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->parentWidget() != header)
            continue;
        const QRect r(w->mapTo(f.win.get(), QPoint(0, 0)), w->size());
        QVERIFY2(f.win->rect().contains(r), qPrintable(w->objectName()));
    }
    for (const QWidget *w :
         std::initializer_list<const QWidget *>{header->open_btn, header->recent_btn, header->board_btn,
                                                header->csv_btn, header->about_btn, header->corrections_btn})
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

void TestScreenSizes::board_shows_whole_rows() {
    QFETCH(QString, screen);
    QScreen *s = screen_named(screen);
    QVERIFY(s);
    WindowFixture f;
    maximise_on(*f.win, s);
    open_sample(f);
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_RANKING));
    QCoreApplication::processEvents();
    check_whole_rows(*ranking_page_of(*f.win), QStringLiteral("RANKING tab"));

    // The board window, full screen on the same screen.
    f.win->toggle_board_window();
    BoardWindow *board = board_window_of(*f.win);
    QVERIFY(board && board->isVisible());
    board->setScreen(s);
    board->setGeometry(s->geometry());
    board->showFullScreen();
    QTRY_COMPARE(board->geometry(), s->geometry());
    QCoreApplication::processEvents();
    check_whole_rows(*board->board, QStringLiteral("board window"));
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
        {"name": "1920x1080", "x": 3190, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestScreenSizes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_sizes.moc"
