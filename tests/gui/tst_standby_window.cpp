// The standby copy through the real window: the folder chosen from the header and remembered for
// the event file, the copy written after every save, a copy that cannot be written (a full disk,
// an immutable folder, a pulled stick) told in amber while the event file stays correct, the copy
// caught up once the fault is mended, and the copy opened as the event on the spare computer.

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_lock.h"
#include "model/standby_copy.h"
#include "pages/scan_pane.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/standby_folder.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

/// Chooses folder as the standby folder with the header's button, as the organiser does.
void choose_standby(WindowFixture &f, const QString &folder) {
    f.answers << folder;
    standby_button_of(*f.win)->click();
    QCoreApplication::processEvents();
}

/// The event file holds exactly what the window's event holds.
bool main_file_is_correct(const MainWindow &w) {
    return read_file_bytes(event_path_of(w)) == format_db(db_of(w));
}

} // namespace

class TestStandbyWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 32, 15))); }
    void cleanup() { set_fixed_clock(QDateTime()); }

    void failed_copy_is_told_in_amber_and_caught_up_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("copy_kept");
        QTest::newRow("full disk") << "full disk" << ENOSPC << true;
        QTest::newRow("immutable folder") << "immutable folder" << EPERM << true;
        QTest::newRow("folder removed") << "removed" << ENOENT << false;
    }
    void failed_copy_is_told_in_amber_and_caught_up() {
        QFETCH(QString, fault);
        QFETCH(int, error);
        QFETCH(bool, copy_kept);
        const std::unique_ptr<StandbyFolder> standby = standby_folder_for(fault);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        QCOMPARE(standby_button_of(*f.win)->text(), QStringLiteral("RISERVA"));

        choose_standby(f, standby->path());
        const QString copy = standby_copy_path(f.event_file(), standby->path());
        QCOMPARE(read_file_bytes(copy), read_file_bytes(f.event_file())); // written at once
        QCOMPARE(standby_folder(f.event_file()), standby->path());        // remembered for this file
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        QCOMPARE(read_file_bytes(copy), read_file_bytes(f.event_file()));
        QCOMPARE(standby_button_of(*f.win)->text(), QStringLiteral("RISERVA \u2713 10:32:15"));
        QVERIFY(standby_notice_of(*f.win)->isHidden());
        const QByteArray last_copy = read_file_bytes(copy);

        if (const QString why = standby->break_it(); !why.isEmpty())
            QSKIP(qPrintable(why));
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 40, 0)));
        for (const char *team : {"9", "12"}) { // each save tries again, and the event is saved
            f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
            QVERIFY(main_file_is_correct(*f.win));
            QVERIFY(save_notice_of(*f.win)->isHidden());
            QVERIFY(!standby_notice_of(*f.win)->isHidden());
            const QString told = standby_notice_of(*f.win)->text();
            QVERIFY2(told.startsWith(QStringLiteral("COPIA DI RISERVA NON SCRITTA")), qPrintable(told));
            QVERIFY2(told.contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(told));
            QVERIFY2(told.contains(QStringLiteral("ultima copia scritta alle 10:32:15")), qPrintable(told));
            if (copy_kept)
                QCOMPARE(read_file_bytes(copy), last_copy);
        }
        QCOMPARE(filed_scan_count(*f.win), 3);
        QCOMPARE(standby_button_of(*f.win)->text(), QStringLiteral("RISERVA \u26a0"));
        QCOMPARE(f.titles(QStringLiteral("warning")), QStringList()); // no box stops the scanning

        standby->mend();
        f.scan(WindowFixture::meta_line(QStringLiteral("15")));
        QVERIFY(main_file_is_correct(*f.win));
        QCOMPARE(read_file_bytes(copy), read_file_bytes(f.event_file()));
        QVERIFY(standby_notice_of(*f.win)->isHidden());
        QCOMPARE(standby_button_of(*f.win)->text(), QStringLiteral("RISERVA \u2713 10:40:00"));
    }

    void folder_is_remembered_for_the_event_file() {
        QTemporaryDir stick;
        QTemporaryDir events; // outlives the first window's fixture
        QString path;
        {
            WindowFixture f;
            f.folder = events.path();
            QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
            path = f.event_file();
            // The event's own folder is refused: the copy must be on another disk.
            choose_standby(f, events.path());
            QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Cartella non adatta")});
            QCOMPARE(standby_folder(path), QString());
            choose_standby(f, stick.path());
            f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        }
        QFile::remove(standby_copy_path(path, stick.path()));

        // The program started again: the event opened gets its copy at once.
        WindowFixture g;
        g.win->open_db_file(path);
        QCoreApplication::processEvents();
        QCOMPARE(event_path_of(*g.win), path);
        QCOMPARE(read_file_bytes(standby_copy_path(path, stick.path())), read_file_bytes(path));
        QCOMPARE(standby_button_of(*g.win)->text(), QStringLiteral("RISERVA \u2713 10:32:15"));

        // Another event has no standby folder of this one.
        Json autumn = read_db_file(path);
        autumn["event_title"] = "Autumn Rally";
        QVERIFY(g.open_event(autumn, QStringLiteral("autumn-rally.vqr.json")));
        QCOMPARE(standby_button_of(*g.win)->text(), QStringLiteral("RISERVA"));
        QVERIFY(!QFileInfo::exists(standby_copy_path(g.event_file(), stick.path())));

        // Back on the first event, the folder is ended from the same button.
        g.win->open_db_file(path);
        QCoreApplication::processEvents();
        g.answers << QStringLiteral("Nessuna copia di riserva");
        standby_button_of(*g.win)->click();
        QCOMPARE(standby_folder(path), QString());
        QCOMPARE(standby_button_of(*g.win)->text(), QStringLiteral("RISERVA"));
    }

    // The main computer is gone: the copy on the stick is opened on the spare computer and the
    // event goes on there, with the lock of its own file. While it is open there, a station that
    // still writes copies never overwrites it.
    void standby_copy_continues_on_the_spare_computer() {
        QTemporaryDir stick;
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        choose_standby(f, stick.path());
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        const QString copy = standby_copy_path(f.event_file(), stick.path());

        MainWindow spare;
        spare.show();
        spare.open_db_file(copy);
        QCoreApplication::processEvents();
        QCOMPARE(event_path_of(spare), copy);
        QVERIFY(QFileInfo::exists(EventLock::lock_path_for(copy)));
        QCOMPARE(filed_scan_count(spare), 1);
        QCOMPARE(standby_button_of(spare)->text(), QStringLiteral("RISERVA")); // a file of its own
        WindowFixture::type(scan_input_of(scan_page_of(spare)),
                            WindowFixture::meta_line(QStringLiteral("9")));
        WindowFixture::press_return(scan_input_of(scan_page_of(spare)));
        QCoreApplication::processEvents();
        QCOMPARE(filed_scan_count(spare), 2);
        const QByteArray continued = read_file_bytes(copy);

        f.scan(WindowFixture::meta_line(QStringLiteral("12")));
        QVERIFY(main_file_is_correct(*f.win));
        QCOMPARE(read_file_bytes(copy), continued);
        const QString told = standby_notice_of(*f.win)->text();
        QVERIFY2(told.contains(QStringLiteral("processo %1").arg(QCoreApplication::applicationPid())),
                 qPrintable(told));
    }
};

QTEST_MAIN(TestStandbyWindow)
#include "tst_standby_window.moc"
