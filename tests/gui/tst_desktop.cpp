// The window as a desktop program: its title, the recent events, the standard keys, the guide
// and the About box.
#include "app/guide_window.h"
#include "app/header.h"
#include "app/main_window.h"
#include "support/header_widgets.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {
QStringList stored_recent() {
    return QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"))
        .value(QStringLiteral("recent/events"))
        .toStringList();
}

/// A new window in place of the fixture's, as after a restart; the fixture's answers stay.
void restart(WindowFixture &f) {
    f.win.reset();
    f.win = std::make_unique<MainWindow>();
    f.win->showMaximized();
    QCoreApplication::processEvents();
}
} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"))
            .remove(QStringLiteral("recent/events"));
    }

    void title_and_recent_events();
    void standard_keys();
    void guide_at_the_tab_section_data();
    void guide_at_the_tab_section();
    void guide_and_about();
};

void TestDesktop::title_and_recent_events() {
    WindowFixture f;
    QCOMPARE(f.win->windowTitle(), QStringLiteral("VE Zuvuzid"));
    QVERIFY(!recent_button_of(*f.win)->isEnabled());
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString first = f.event_file();
    QCOMPARE(f.win->windowTitle(), QStringLiteral("Spring Rally 2024 \u2014 VE Zuvuzid"));
    QCOMPARE(f.win->windowFilePath(), first);
    QCOMPARE(stored_recent(), QStringList{QFileInfo(first).absoluteFilePath()});

    restart(f);
    QVERIFY(QTest::qWaitForWindowExposed(f.win.get()));
    QVERIFY(f.create_event({QStringLiteral("CAP")}, QStringLiteral("Autumn Run")));
    const QString second = f.event_file();
    QCOMPARE(stored_recent(), (QStringList{second, first}));

    // After a restart: the last event back with one click, through the opening (no dialog).
    restart(f);
    f.calls.clear();
    QToolButton *recent = recent_button_of(*f.win);
    QVERIFY(recent->isEnabled());
    QCOMPARE(recent->text(), QStringLiteral("\u21bb autumn-run.vqr.json"));
    QCOMPARE(recent->menu()->actions().size(), 2);
    QCOMPARE(recent->menu()->actions().at(1)->text(), QDir::toNativeSeparators(first));
    QTest::mouseClick(recent, Qt::LeftButton, {}, QPoint(8, recent->height() / 2));
    QVERIFY(f.calls.isEmpty());
    QCOMPARE(event_path_of(*f.win), second);
    QCOMPARE(f.win->windowTitle(), QStringLiteral("Autumn Run \u2014 VE Zuvuzid"));

    // The menu opens an older one the same way and puts it first; a file gone is left out.
    recent->menu()->actions().at(1)->trigger();
    QCOMPARE(event_path_of(*f.win), first);
    QCOMPARE(stored_recent(), (QStringList{first, second}));
    QVERIFY(QFile::remove(second));
    restart(f);
    QCOMPARE(f.win->recent_events(), QStringList{first});
    QCOMPARE(recent_button_of(*f.win)->menu()->actions().size(), 1);
}

void TestDesktop::standard_keys() {
    WindowFixture f;
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::Open));
    QCOMPARE(f.titles(QStringLiteral("open")), QStringList{QStringLiteral("Apri database")});

    // Full screen stays, and the same key goes back to the maximised window.
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::FullScreen));
    QTRY_VERIFY(f.win->isFullScreen());
    QTest::qWait(50);
    QVERIFY(f.win->isFullScreen());
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::FullScreen));
    QTRY_VERIFY(f.win->isMaximized());

    // Ctrl+P and Ctrl+B keep their meaning.
    QTest::keyClick(f.win.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(f.titles(QStringLiteral("save")), QStringList{QStringLiteral("Salva ranking come PDF")});

    QTest::keyClick(f.win.get(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!f.win->isVisible());
}

// F1 shows the guide in a window of the program, at the section of the tab in front, with the
// section's picture; without the guide installed it says so.
void TestDesktop::guide_at_the_tab_section_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("picture");
    QTest::newRow("CRITERIA") << int(TAB_CRITERIA) << QStringLiteral("1. Create the event (CRITERIA)")
                              << QStringLiteral("guide/01-criteria.png");
    QTest::newRow("SCAN") << int(TAB_SCAN) << QStringLiteral("2. Read the crews' QR codes (SCAN)")
                          << QStringLiteral("guide/02-scan.png");
    QTest::newRow("TRIAL") << int(TAB_TRIAL) << QStringLiteral("3. Score the trial (TRIAL)")
                           << QStringLiteral("guide/04-trial.png");
    QTest::newRow("RANKING") << int(TAB_RANKING) << QStringLiteral("4. Show the rankings (RANKING)")
                             << QStringLiteral("guide/05-ranking.png");
}

void TestDesktop::guide_at_the_tab_section() {
    QFETCH(int, tab);
    QFETCH(QString, heading);
    QFETCH(QString, picture);
    WindowFixture f;
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    tabs_of(*f.win)->setCurrentIndex(tab);
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::HelpContents));
    QVERIFY(f.calls.isEmpty());

    auto *guide = f.win->findChild<GuideWindow *>();
    QVERIFY(guide);
    QVERIFY(guide->isWindow());
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    auto *browser = guide->findChild<GuideBrowser *>(QStringLiteral("guideBrowser"));
    QVERIFY(browser);
    // The guide of the source tree, copied beside the test programs by the build.
    const QString file =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("doc/guide.md"));
    QCOMPARE(browser->source().toLocalFile(), QFileInfo(file).absoluteFilePath());
    QTRY_COMPARE(browser->cursorForPosition(QPoint(browser->viewport()->width() / 2, 8)).block().text(),
                 heading);
    // Rendered, not the Markdown text: the heading is a heading and the picture was loaded.
    QVERIFY(browser->cursorForPosition(QPoint(8, 8)).block().blockFormat().headingLevel() > 0);
    QVERIFY(!browser->toPlainText().contains(QStringLiteral("![")));
    const QVariant image = browser->document()->resource(QTextDocument::ImageResource, QUrl(picture));
    QVERIFY2(image.isValid() && !image.value<QImage>().isNull(), qPrintable(picture));

    // Esc closes it; F1 from another tab brings the same window back at that tab's section.
    QTest::keyClick(browser, Qt::Key_Escape);
    QTRY_VERIFY(!guide->isVisible());
    f.win->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), f.win.get());
    tabs_of(*f.win)->setCurrentIndex(tab == TAB_CRITERIA ? TAB_SCAN : TAB_CRITERIA);
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(f.win->findChildren<GuideWindow *>(), QList<GuideWindow *>{guide});
    QTRY_VERIFY(guide->isVisible());
    QTRY_VERIFY(browser->cursorForPosition(QPoint(browser->viewport()->width() / 2, 8)).block().text() !=
                heading);
}

void TestDesktop::guide_and_about() {
    WindowFixture f;
    f.win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.win.get()));
    // The guide is looked up beside the program, as in the build tree and the package: moved away
    // for this case, and put back however it ends.
    QDir bin(QCoreApplication::applicationDirPath());
    QVERIFY(bin.rename(QStringLiteral("doc"), QStringLiteral("doc.away")));
    const auto restore =
        qScopeGuard([&bin] { bin.rename(QStringLiteral("doc.away"), QStringLiteral("doc")); });
    QTest::keySequence(f.win.get(), QKeySequence(QKeySequence::HelpContents));
    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Guida non trovata")});
    QVERIFY(!f.win->findChild<GuideWindow *>());

    f.calls.clear();
    about_button_of(*f.win)->click();
    QCOMPARE(f.calls.size(), 1);
    QCOMPARE(f.calls.front().kind, QStringLiteral("about"));
    QVERIFY(f.calls.front().text.startsWith(QStringLiteral("VE Zuvuzid " VZ_VERSION "\n")));
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
