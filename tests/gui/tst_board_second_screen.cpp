// The board windows with more screens: one goes full screen on each screen but the main
// window's, which stays where it is. The headless platform is given three screens before the
// application starts.
#include "app/header.h"
#include "app/main_window.h"
#include "pages/board_window.h"
#include "support/header_widgets.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestBoardSecondScreen : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App")).remove(QStringLiteral("board"));
    }
    void cleanup() { init(); }
    void full_screen_on_every_other_screen();
};

// One board on each screen but the main window's, full screen there, each with the view chosen
// for its screen; the main window stays where it is and keeps the keyboard.
void TestBoardSecondScreen::full_screen_on_every_other_screen() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 3);
    WindowFixture f;
    QScreen *main_screen = f.win->screen();
    QList<QScreen *> others = screens;
    others.removeAll(main_screen);
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    f.win->toggle_board_window();
    QList<BoardWindow *> boards = board_windows_of(*f.win);
    QCOMPARE(boards.size(), 2);
    QTRY_VERIFY(std::all_of(boards.begin(), boards.end(), [](BoardWindow *b) { return b->isFullScreen(); }));
    // Full screen on its own screen, each leaves the keyboard where the scanner types (the
    // platform may activate them first; they hand the keyboard back as soon as they are).
    QTRY_COMPARE(QApplication::activeWindow(), f.win.get());
    const auto board_on = [&](QScreen *s) -> BoardWindow * {
        for (BoardWindow *b : board_windows_of(*f.win))
            if (b->screen() == s)
                return b;
        return nullptr;
    };
    for (QScreen *s : others) {
        BoardWindow *b = board_on(s);
        QVERIFY2(b, qPrintable(s->name()));
        QTRY_COMPARE(b->geometry(), s->geometry());
        QCOMPARE(b->place(), s->name());
    }
    QCOMPARE(f.win->screen(), main_screen);
    QVERIFY(board_button_of(*f.win)->isChecked());

    // The projector shows one ranking at full width, the TV the six side by side; so again after
    // closing and opening.
    BoardWindow *projector = board_on(screens.at(1));
    projector->set_view(BoardWindow::View::FullWidth);
    f.win->toggle_board_window();
    for (BoardWindow *b : board_windows_of(*f.win))
        QVERIFY(!b->isVisible());
    QVERIFY(!board_button_of(*f.win)->isChecked());
    f.win->toggle_board_window();
    QTRY_VERIFY(board_on(screens.at(1)) && board_on(screens.at(2)));
    QCOMPARE(board_on(screens.at(1))->view(), BoardWindow::View::FullWidth);
    QCOMPARE(board_on(screens.at(2))->view(), BoardWindow::View::SideBySide);
    QCOMPARE(board_windows_of(*f.win).size(), 2);
    // One board closed by its window manager: the button stays on while the other is shown.
    board_on(screens.at(2))->close();
    QVERIFY(board_button_of(*f.win)->isChecked());
    board_on(screens.at(1))->close();
    QVERIFY(!board_button_of(*f.win)->isChecked());
}

int main(int argc, char **argv) {
    // A laptop and, to its right, a projector and a TV.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "projector", "x": 1366, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "tv", "x": 2390, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestBoardSecondScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_board_second_screen.moc"
