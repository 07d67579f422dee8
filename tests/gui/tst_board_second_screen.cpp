// The board window with a second screen: it goes full screen there, the main window stays where
// it is. The headless platform is given two screens before the application starts.
#include "app/main_window.h"
#include "pages/board_window.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestBoardSecondScreen : public QObject {
    Q_OBJECT
private slots:
    void full_screen_on_the_other_screen() {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        WindowFixture f;
        QScreen *main_screen = f.win->screen();
        QScreen *other = screens.at(0) == main_screen ? screens.at(1) : screens.at(0);
        f.win->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
        f.win->toggle_board_window();
        BoardWindow *board = f.win->board_window.get();
        QVERIFY(board && board->isVisible());
        QTRY_VERIFY(board->isFullScreen());
        // Full screen on its own screen, it leaves the keyboard where the scanner types (the
        // platform may activate it first; it hands the keyboard back as soon as it is).
        QTRY_COMPARE(QApplication::activeWindow(), f.win.get());
        QCOMPARE(board->screen(), other);
        QTRY_COMPARE(board->geometry(), other->geometry());
        QCOMPARE(f.win->screen(), main_screen);
        f.win->toggle_board_window();
        QVERIFY(!board->isVisible());
    }
};

int main(int argc, char **argv) {
    // A laptop and, to its right, a projector.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
        {"name": "projector", "x": 1366, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestBoardSecondScreen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_board_second_screen.moc"
