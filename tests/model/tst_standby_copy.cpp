// The standby copy: the same bytes as the event file in a second folder after each save, a copy
// that cannot be written told with the system's reason and caught up by the next save, and the
// event file itself never touched by it. The faults are real, also as root: a full tmpfs, an
// immutable folder, a folder removed as a pulled stick's is.

#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/standby_copy.h"

#include "support/standby_folder.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

const QString FILE_NAME = QStringLiteral("spring-rally-2024.vqr.json");

/// An event of crews crews, large enough that a copy spans a few pages of a small disk.
Json event_of(int crews) {
    Criteria criteria;
    criteria.accuracy.enabled = true;
    Json db = new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), criteria);
    for (int i = 1; i <= crews; ++i) {
        const std::string key = std::to_string(i);
        Json meta = Json::object();
        meta["team"] = key;
        meta["data"] = "250524";
        meta["ora_P"] = "090000";
        meta["ora_A"] = "100000";
        meta["punti_T"] = 100 + i;
        Json &entry = db["teams"][key];
        entry["meta"] = meta;
        entry["trial"]["states"] = Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
        entry["trial"]["points"] = Json::array({0, 0, 0, 0, 0, 0, 0, 0, 0});
        entry["scanned_at"] = "2024-05-25T09:00:00";
    }
    db["scan_count"] = crews;
    return db;
}

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QStringList temporary_files(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestStandbyCopy : public QObject {
    Q_OBJECT

private slots:
    void failed_copy_is_told_and_caught_up_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("copy_kept");
        QTest::newRow("full disk") << "full disk" << ENOSPC << true;
        QTest::newRow("immutable folder") << "immutable folder" << EPERM << true;
        QTest::newRow("folder removed") << "removed" << ENOENT << false;
    }

    void failed_copy_is_told_and_caught_up() {
        QFETCH(QString, fault);
        QFETCH(int, error);
        QFETCH(bool, copy_kept);
        QTemporaryDir main_dir;
        const QString main = main_dir.filePath(FILE_NAME);
        const std::unique_ptr<StandbyFolder> standby = standby_folder_for(fault, 4096);
        const QString copy = QDir(standby->path()).filePath(FILE_NAME);

        const Json first = event_of(40);
        StandbyCopyResult result = save_db_with_standby(first, main, standby->path());
        QVERIFY2(result.written, qPrintable(result.reason));
        QCOMPARE(result.path, copy);
        QCOMPARE(read_file_bytes(copy), format_db(first));

        if (const QString why = standby->break_it(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const Json second = event_of(41);
        result = save_db_with_standby(second, main, standby->path());
        QCOMPARE(read_file_bytes(main), format_db(second)); // the main save is not undone
        QVERIFY(!result.written);
        QVERIFY2(result.reason.contains(reason(error)), qPrintable(result.reason));
        if (copy_kept) {
            QCOMPARE(read_file_bytes(copy), format_db(first));
            QCOMPARE(temporary_files(standby->path()), QStringList());
        }

        standby->mend();
        const Json third = event_of(42);
        result = save_db_with_standby(third, main, standby->path());
        QVERIFY2(result.written, qPrintable(result.reason));
        QCOMPARE(read_file_bytes(main), format_db(third));
        QCOMPARE(read_file_bytes(copy), read_file_bytes(main));
    }

    void never_replaces_the_event_file_data() {
        QTest::addColumn<bool>("through_a_link");
        QTest::newRow("the event's own folder") << false;
        QTest::newRow("a link to the event's folder") << true;
    }

    void never_replaces_the_event_file() {
        QFETCH(bool, through_a_link);
        QTemporaryDir dir;
        const QString event_folder = dir.filePath(QStringLiteral("event"));
        QVERIFY(QDir().mkpath(event_folder));
        const QString main = QDir(event_folder).filePath(FILE_NAME);
        const QByteArray saved = format_db(event_of(3));
        save_db_text_atomic(saved, main);
        QString folder = event_folder;
        if (through_a_link) {
            folder = dir.filePath(QStringLiteral("stick"));
            QVERIFY(QFile::link(event_folder, folder));
        }
        const StandbyCopyResult result = write_standby_copy("not the event", main, folder);
        QVERIFY(!result.written);
        QCOMPARE(result.reason, QStringLiteral("la cartella della copia di riserva è quella dell'evento"));
        QCOMPARE(read_file_bytes(main), saved);
    }

    void a_copy_open_elsewhere_is_not_overwritten() {
        // The copy continued on the spare computer holds its own lock: its results are never
        // replaced by this station's copy.
        QTemporaryDir main_dir;
        QTemporaryDir stick;
        const QString main = main_dir.filePath(FILE_NAME);
        const QByteArray first = format_db(event_of(3));
        QVERIFY(write_standby_copy(first, main, stick.path()).written);
        const QString copy = standby_copy_path(main, stick.path());
        {
            const EventLock held(copy);
            const StandbyCopyResult result = write_standby_copy(format_db(event_of(4)), main, stick.path());
            QVERIFY(!result.written);
            QVERIFY2(
                result.reason.contains(QStringLiteral("processo %1").arg(QCoreApplication::applicationPid())),
                qPrintable(result.reason));
            QCOMPARE(read_file_bytes(copy), first);
        }
        // Once it is closed there, the copy follows again, and leaves no lock file behind.
        const QByteArray later = format_db(event_of(5));
        QVERIFY(write_standby_copy(later, main, stick.path()).written);
        QCOMPARE(read_file_bytes(copy), later);
        QVERIFY(!QFileInfo::exists(EventLock::lock_path_for(copy)));
    }

    void no_folder_no_copy() {
        QTemporaryDir main_dir;
        const QString main = main_dir.filePath(FILE_NAME);
        // One document: two would differ in their creation time when a second turns in between.
        const Json db = event_of(1);
        const StandbyCopyResult result = save_db_with_standby(db, main, QString());
        QVERIFY(!result.written);
        QCOMPARE(result.reason, QString());
        QCOMPARE(read_file_bytes(main), format_db(db));
        QVERIFY(!write_standby_copy("x", main, QString()).written); // never the working folder
    }

    void folder_is_remembered_per_event() {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.vqr.json"));
        const QString b = dir.filePath(QStringLiteral("b.vqr.json"));
        QVERIFY(write_file_bytes(a, "{}"));
        const QString link = dir.filePath(QStringLiteral("link.vqr.json"));
        QVERIFY(QFile::link(a, link));

        QCOMPARE(standby_folder(a), QString());
        set_standby_folder(a, QStringLiteral("/media/stick"));
        set_standby_folder(b, QStringLiteral("/mnt/share"));
        QCOMPARE(standby_folder(a), QStringLiteral("/media/stick"));
        QCOMPARE(standby_folder(link), QStringLiteral("/media/stick")); // the same file by another name
        QCOMPARE(standby_folder(b), QStringLiteral("/mnt/share"));
        set_standby_folder(a, QStringLiteral("/media/other"));
        QCOMPARE(standby_folder(a), QStringLiteral("/media/other"));
        set_standby_folder(a, QString());
        QCOMPARE(standby_folder(a), QString());
        QCOMPARE(standby_folder(b), QStringLiteral("/mnt/share"));
    }
};

QTEST_GUILESS_MAIN(TestStandbyCopy)
#include "tst_standby_copy.moc"
