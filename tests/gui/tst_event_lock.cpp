#include "app/header.h"
#include "app/main_window.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "support/cli_run.h"
#include "support/header_widgets.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString lock_of(const QString &event) {
    return event + QStringLiteral(".lock");
}

/// Whether some copy holds the event: a lock of our own on it is refused.
bool is_held(const QString &event) {
    try {
        EventLock probe(event);
        return false;
    } catch (const LockError &) {
        return true;
    }
}

void open_in(WindowFixture &f, MainWindow &w, const QString &path) {
    f.answers << path;
    open_button_of(w)->click();
    QCoreApplication::processEvents();
}

/// The immutable flag of a file: it cannot be removed or changed, by root too. False when this
/// file system or user cannot set it.
bool set_immutable(const QString &path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    return ok;
}

/// A lock file as a copy of the program that has ended leaves it: its process number is gone, or
/// now belongs to another program (other then runs it).
void leave_stale_lock(const QString &event, bool pid_reused, QProcess &other) {
    other.start(QStringLiteral("sleep"), {pid_reused ? QStringLiteral("30") : QStringLiteral("0")});
    QVERIFY(other.waitForStarted());
    const qint64 pid = other.processId();
    if (!pid_reused)
        QVERIFY(other.waitForFinished());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(write_file_bytes(
        lock_of(event),
        QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(program, QSysInfo::machineHostName()).toUtf8()));
}

QString copy_event(const QString &from, const QString &to) {
    QFile::remove(to);
    return QFile::copy(from, to) ? to : QString();
}

} // namespace

class TestEventLock : public QObject {
    Q_OBJECT
private slots:
    void second_copy_is_refused_data();
    void second_copy_is_refused();
    void lock_follows_the_open_event();
    void lock_of_ended_copy_is_taken_over_data();
    void lock_of_ended_copy_is_taken_over();
    void readers_need_no_lock();
    void undeletable_stale_lock_is_refused_data();
    void undeletable_stale_lock_is_refused();
    void event_reached_through_a_link();
    void event_with_two_names_is_refused();
};

void TestEventLock::second_copy_is_refused_data() {
    QTest::addColumn<bool>("by_opening");
    QTest::newRow("OPEN…") << true;
    QTest::newRow("creation") << false;
}

// Two windows in one process stand for two copies of the program: a lock file refuses a second
// owner within one process as it does across processes.
void TestEventLock::second_copy_is_refused() {
    QFETCH(bool, by_opening);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString event = f.event_file();
    QVERIFY(QFile::exists(lock_of(event)));
    const QByteArray stored = read_file_bytes(event);

    MainWindow other;
    other.show();
    QString other_event;
    if (by_opening) {
        QVERIFY(
            WindowFixture::create_event_in(other, {QStringLiteral("CAP")}, QStringLiteral("Altro Raduno")));
        other_event = event_path_of(other);
        open_in(f, other, event);
    } else {
        f.answers << f.folder;
        QVERIFY(!WindowFixture::create_event_in(other, {QStringLiteral("CAP")},
                                                QStringLiteral("Spring Rally 2024")));
        QVERIFY(f.titles(QStringLiteral("question")).isEmpty()); // not offered for replacing
        QVERIFY(ok_button_of(other)->isEnabled());
    }

    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Evento in uso")});
    const QString text = f.calls.last().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(event)), qPrintable(text));
    QVERIFY2(text.contains(QSysInfo::machineHostName()), qPrintable(text));
    QVERIFY2(text.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(text));
    QVERIFY2(text.contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName()), qPrintable(text));
    QCOMPARE(read_file_bytes(event), stored);
    QCOMPARE(event_path_of(*f.win), event);
    QVERIFY(is_held(event));
    if (!by_opening)
        QVERIFY(next_ok_asks_for_folder(f, other)); // the refused creation kept no folder

    // The event that was open in the refused window stays open there, with its lock.
    QCOMPARE(event_path_of(other), other_event);
    if (by_opening) {
        QCOMPARE(db_of(other)["event_title"].get<std::string>(), std::string("Altro Raduno"));
        QVERIFY(is_held(other_event));
    } else {
        QVERIFY(db_of(other).is_null());
    }
}

void TestEventLock::lock_follows_the_open_event() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString first = f.event_file();
    const QString second = copy_event(first, QDir(f.folder).filePath(QStringLiteral("second.vqr.json")));
    QVERIFY(!second.isEmpty());

    open_in(f, *f.win, first); // the window's own event opens again
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    QVERIFY(is_held(first));

    open_in(f, *f.win, second);
    QCOMPARE(event_path_of(*f.win), second);
    QVERIFY(!QFile::exists(lock_of(first)));
    QVERIFY(is_held(second));

    MainWindow other;
    other.show();
    open_in(f, other, first);
    QCOMPARE(event_path_of(other), first);
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());

    // A read that fails drops the lock just taken and keeps the open event's.
    const QString broken = QDir(f.folder).filePath(QStringLiteral("broken.vqr.json"));
    write_file_bytes(broken, "{");
    open_in(f, *f.win, broken);
    QCOMPARE(event_path_of(*f.win), second);
    QVERIFY(!QFile::exists(lock_of(broken)));
    QVERIFY(is_held(second));

    f.win.reset(); // leaving the program
    QVERIFY(!QFile::exists(lock_of(second)));
    QVERIFY(is_held(first));
}

void TestEventLock::lock_of_ended_copy_is_taken_over_data() {
    QTest::addColumn<bool>("pid_reused");
    QTest::newRow("process gone") << false;
    QTest::newRow("process number reused by another program") << true;
}

void TestEventLock::lock_of_ended_copy_is_taken_over() {
    QFETCH(bool, pid_reused);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString event =
        copy_event(f.event_file(), QDir(f.folder).filePath(QStringLiteral("left.vqr.json")));
    QVERIFY(!event.isEmpty());

    // The lock a crashed copy left behind.
    QProcess other;
    leave_stale_lock(event, pid_reused, other);

    open_in(f, *f.win, event);
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    QCOMPARE(event_path_of(*f.win), event);
    qint64 holder = 0;
    QString host, app;
    QVERIFY(QLockFile(lock_of(event)).getLockInfo(&holder, &host, &app));
    QCOMPARE(holder, QCoreApplication::applicationPid());
    other.kill();
    other.waitForFinished();
}

void TestEventLock::readers_need_no_lock() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const CliRun run = run_cli({QStringLiteral("rank"), f.event_file()});
    QCOMPARE(run.code, 0);
    QVERIFY(is_held(f.event_file()));
}

void TestEventLock::undeletable_stale_lock_is_refused_data() {
    lock_of_ended_copy_is_taken_over_data();
}

// A stale lock that cannot be removed is refused for what it is, not as a running copy's.
void TestEventLock::undeletable_stale_lock_is_refused() {
    QFETCH(bool, pid_reused);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString open_event = f.event_file();
    const QString event = copy_event(open_event, QDir(f.folder).filePath(QStringLiteral("left.vqr.json")));
    QVERIFY(!event.isEmpty());
    QProcess other;
    leave_stale_lock(event, pid_reused, other);
    if (!set_immutable(lock_of(event), true))
        QSKIP("cannot make a file immutable here");

    open_in(f, *f.win, event);
    set_immutable(lock_of(event), false);
    other.kill();
    other.waitForFinished();

    QCOMPARE(f.titles(QStringLiteral("warning")), QStringList{QStringLiteral("Evento non bloccabile")});
    const QString text = f.calls.last().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(lock_of(event))), qPrintable(text));
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(EPERM))), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("non si può eliminare")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("già aperto")), qPrintable(text));
    QCOMPARE(event_path_of(*f.win), open_event);
    QVERIFY(is_held(open_event));
}

// Saves and the lock reach the file a link leads to; the link stays a link.
void TestEventLock::event_reached_through_a_link() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    QDir folder(f.folder);
    QVERIFY(folder.mkdir(QStringLiteral("nas")) && folder.mkdir(QStringLiteral("desk")));
    const QString real = copy_event(f.event_file(), folder.filePath(QStringLiteral("nas/gara.vqr.json")));
    const QString link = folder.filePath(QStringLiteral("desk/gara.vqr.json"));
    QVERIFY(QFile::link(real, link));

    open_in(f, *f.win, link);
    QVERIFY(f.titles(QStringLiteral("warning")).isEmpty());
    QVERIFY(is_held(real));
    QVERIFY(QFile::exists(lock_of(real)));
    QVERIFY(!QFileInfo::exists(lock_of(link)) || QFileInfo(lock_of(link)).isSymLink());
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_SCAN));
    f.scan(WindowFixture::meta_line(QStringLiteral("6")));
    QCOMPARE(filed_scan_count(*f.win), 1);

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    QVERIFY(read_file_bytes(real).contains("\"6\""));
    QStringList desk = QDir(folder.filePath(QStringLiteral("desk"))).entryList(QDir::Files | QDir::System);
    QCOMPARE(desk, QStringList{QStringLiteral("gara.vqr.json")});
}

// A second name of the event file would let two copies write it, and a save would split it.
void TestEventLock::event_with_two_names_is_refused() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
    const QString event = f.event_file();
    const QString second = QDir(f.folder).filePath(QStringLiteral("second-name.vqr.json"));
    QVERIFY(::link(QFile::encodeName(event).constData(), QFile::encodeName(second).constData()) == 0);

    MainWindow other;
    other.show();
    for (const QString &name : {second, event}) {
        open_in(f, other, name);
        const QStringList warnings = f.titles(QStringLiteral("warning"));
        QVERIFY(!warnings.isEmpty());
        QCOMPARE(warnings.last(), QStringLiteral("Evento con più nomi"));
        const QString text = f.calls.last().text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(name)) && text.contains(QStringLiteral("2 nomi")),
                 qPrintable(text));
        QCOMPARE(event_path_of(other), QString());
        QVERIFY(!QFile::exists(lock_of(name)) || name == event);
    }
    // With one name again the event opens.
    QVERIFY(QFile::remove(second));
    f.win.reset();
    open_in(f, other, event);
    QCOMPARE(event_path_of(other), event);
}

QTEST_MAIN(TestEventLock)
#include "tst_event_lock.moc"
