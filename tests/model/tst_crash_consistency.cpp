// The save of a full event killed at random moments, alone and with a second copy of the program
// trying to take the event: the file is always one whole document, never a torn one.
//
// Each round forks a child that saves two documents of different sizes in turn, for ever, and
// kills it with SIGKILL after a random delay. VZ_RELIABILITY_ROUNDS sets the number of kills of
// each test (200 unless told).

#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/meta_line.h"
#include "model/model_error.h"
#include "model/scan_store.h"
#include "model/trial_store.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int CREWS = 1000;

int rounds() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VZ_RELIABILITY_ROUNDS", &ok);
    return ok && n > 0 ? n : 200;
}

/// An event as the window leaves it after scanning every crew; with scored crews it is the same
/// event later in the day, a larger file.
Json crew_event(bool scored) {
    Criteria criteria;
    criteria.accuracy.enabled = true;
    criteria.trial.enabled = true;
    Json db = new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), criteria);
    for (int i = 1; i <= CREWS; ++i) {
        const QString team = QString::number(i);
        store_scan(db,
                   parse_meta_line(QStringLiteral("%1,250524,103000,114200,12,3,0,5,1,1245,450").arg(team)));
        if (!scored)
            continue;
        for (int row = 0; row < 9; ++row)
            store_trial_row(db, team, row, 1 + (i + row) % 3, 100 - (i * 7 + row) % 140);
        mark_trial_completed(db, team);
    }
    return db;
}

/// A child process and the pipe it reports on: one byte per completed save ('s'), 'L' once it
/// holds the event, 'R' when the event's lock refused it, 'E' and the reason when a save failed.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

[[noreturn]] void child_exit(int fd, const QByteArray &report, int code) {
    [[maybe_unused]] const auto n = ::write(fd, report.constData(), size_t(report.size()));
    ::_exit(code);
}

Child start_saver(const Json &a, const Json &b, const QString &path, bool take_lock) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(fds[1]);
        return {pid, fds[0]};
    }
    ::close(fds[0]);
    std::optional<EventLock> lock;
    if (take_lock) {
        try {
            lock.emplace(path);
        } catch (const LockError &) {
            child_exit(fds[1], "R", 3);
        }
        [[maybe_unused]] const auto n = ::write(fds[1], "L", 1);
    }
    for (;;) {
        for (const Json *db : {&a, &b}) {
            try {
                save_db_atomic(*db, path);
            } catch (const SaveError &e) {
                child_exit(fds[1], "E" + e.message().toUtf8(), 1);
            }
            [[maybe_unused]] const auto n = ::write(fds[1], "s", 1);
        }
    }
}

/// Waits up to 10 s for the child's next report byte; 0 when none came.
char next_report(const Child &c) {
    pollfd p{c.out, POLLIN, 0};
    char ch = 0;
    if (::poll(&p, 1, 10000) == 1 && ::read(c.out, &ch, 1) == 1)
        return ch;
    return 0;
}

/// Kills the child if it still runs, reaps it and returns what it reported after the last byte read.
QByteArray end_child(Child &c, int *status) {
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, status, 0);
    QByteArray rest;
    char buf[4096];
    for (ssize_t n; (n = ::read(c.out, buf, sizeof buf)) > 0;)
        rest.append(buf, n);
    ::close(c.out);
    c = {};
    return rest;
}

/// How long one save of the larger document takes here: the kills are spread over a few of them.
std::chrono::microseconds save_time(const Json &db, const QString &path) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 3; ++i)
        save_db_atomic(db, path);
    return std::chrono::microseconds(t.nsecsElapsed() / 3000);
}

QString failure_of(const QByteArray &rest) {
    const qsizetype e = rest.indexOf('E');
    return e < 0 ? QString() : QString::fromUtf8(rest.mid(e + 1));
}

} // namespace

class TestCrashConsistency : public QObject {
    Q_OBJECT

    Json m_a;
    Json m_b;
    QByteArray m_a_text;
    QByteArray m_b_text;

    /// The file after a kill: one of the two documents byte for byte (both of which the reader
    /// takes, as initTestCase checks). Returns whether it is the smaller one.
    bool check_whole(const QString &path, int round) {
        const QByteArray bytes = read_file_bytes(path);
        [&] {
            QVERIFY2(bytes == m_a_text || bytes == m_b_text,
                     qPrintable(QStringLiteral(
                                    "round %1: the file holds %2 bytes, neither document (%3 or %4 bytes)")
                                    .arg(round)
                                    .arg(bytes.size())
                                    .arg(m_a_text.size())
                                    .arg(m_b_text.size())));
        }();
        return bytes == m_a_text;
    }

private slots:
    void initTestCase() {
        m_a = crew_event(false);
        m_b = crew_event(true);
        m_a_text = format_db(m_a);
        m_b_text = format_db(m_b);
        QVERIFY(m_a_text.size() != m_b_text.size());
        // What the program reads back from either file is the document it wrote.
        QCOMPARE(format_db(parse_db_text(m_a_text)), m_a_text);
        QCOMPARE(format_db(parse_db_text(m_b_text)), m_b_text);
    }

    // A stale .tmp left by one kill must not stop the next child's first save, which is waited
    // for before the delay starts; the kill then lands anywhere in the saves that follow.
    void killed_save_leaves_one_whole_document() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spring-rally-2024.vqr.json"));
        const QString tmp = path + QStringLiteral(".tmp");
        const auto one_save = save_time(m_b, path);
        std::mt19937 random(20240525);
        std::uniform_int_distribution<long long> delay(0, 3 * one_save.count());
        int stale_tmp = 0;
        int saves = 0;
        int as_a = 0;
        const int n = rounds();
        for (int round = 1; round <= n; ++round) {
            const bool tmp_was_left = QFileInfo::exists(tmp);
            Child c = start_saver(m_a, m_b, path, false);
            QVERIFY(c.pid > 0);
            const char first = next_report(c);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            int status = 0;
            const QByteArray rest = end_child(c, &status);
            QVERIFY2(first == 's', qPrintable(QStringLiteral("round %1: the first save failed: %2")
                                                  .arg(round)
                                                  .arg(failure_of(QByteArray(1, first) + rest))));
            QVERIFY2(
                WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                qPrintable(QStringLiteral("round %1: a save failed: %2").arg(round).arg(failure_of(rest))));
            stale_tmp += tmp_was_left ? 1 : 0;
            saves += 1 + int(rest.count('s'));
            as_a += check_whole(path, round) ? 1 : 0;
            if (QTest::currentTestFailed())
                return;
        }
        // Without a .tmp left behind the first save of a child proves nothing about it; about one
        // kill in five leaves one, so a run of a hundred kills or more always has some.
        QVERIFY2(stale_tmp > 0 || n < 100, "no kill left a .tmp behind");
        qInfo("%d kills, %d of them leaving a .tmp for the next save; %d saves completed; the file "
              "held the smaller document after %d kills, the larger after %d (one save: %lld us)",
              n, stale_tmp, saves, as_a, n - as_a, static_cast<long long>(one_save.count()));
    }

    // Two copies on one event: the one that holds it saves in a loop, the second tries to take it
    // at a random moment and is refused. The holder is then killed; the next round's holder takes
    // over the lock it left.
    void second_copy_is_refused_and_file_stays_whole() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("spring-rally-2024.vqr.json"));
        const auto one_save = save_time(m_b, path);
        std::mt19937 random(20240526);
        std::uniform_int_distribution<long long> delay(0, 3 * one_save.count());
        int refused = 0;
        const int n = rounds();
        for (int round = 1; round <= n; ++round) {
            Child holder = start_saver(m_a, m_b, path, true);
            QVERIFY(holder.pid > 0);
            int status = 0;
            if (next_report(holder) != 'L') {
                const QByteArray rest = end_child(holder, &status);
                QFAIL(qPrintable(
                    QStringLiteral("round %1: the lock left by the killed copy was not taken over %2")
                        .arg(round)
                        .arg(QString::fromUtf8(rest))));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            Child second = start_saver(m_a, m_b, path, true);
            QVERIFY(second.pid > 0);
            const char answer = next_report(second);
            const QByteArray second_rest = end_child(second, &status);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            const QByteArray rest = end_child(holder, &status);
            QVERIFY2(answer == 'R',
                     qPrintable(QStringLiteral("round %1: the second copy was not refused (%2%3)")
                                    .arg(round)
                                    .arg(QLatin1Char(answer ? answer : '-'))
                                    .arg(QString::fromUtf8(second_rest))));
            QVERIFY2(
                WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                qPrintable(QStringLiteral("round %1: a save failed: %2").arg(round).arg(failure_of(rest))));
            ++refused;
            check_whole(path, round);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%d races: the second copy refused each time, the holder killed after it", refused);
    }
};

QTEST_GUILESS_MAIN(TestCrashConsistency)
#include "tst_crash_consistency.moc"
