// The live server in the window under load: a 1 000-crew event (full crews, as the program
// writes them) open in the window with LIVE on at 127.0.0.1, crews scanned through the scan
// input one after the other. Measured for each scan: the time from its Return to the event file
// replaced (the rename, seen by inotify on its own thread), without load and with 300 open event
// streams and wrk asking for /api/ranking.json about 1 000 times a second; and, under the load,
// how long until every one of the 300 streams has told its page of the change. Prints the rows of
// the live table of scripts/bench (markdown), offscreen. The first scans run with LIVE off, so
// that what the snapshot of every save costs the window's thread shows against them.
//
//   bench_live_window [scans per phase, default 12]

#include "app/dialogs.h"
#include "app/header.h"
#include "app/main_window.h"
#include "bench/bench_event.h"
#include "model/db_writer.h"
#include "pages/scan_pane.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int STREAMS = 300;
constexpr int CREWS = 1000;
// wrk of Debian sets no rate of its own: its script's delay() holds each request of a thread to
// the next slot of a schedule of WRK_RATE requests a second over all threads, on the monotonic
// clock (LuaJIT's ffi), with enough connections that a slow answer does not leave a slot empty.
constexpr int WRK_RATE = 1000;
constexpr int WRK_THREADS = 2;
constexpr int WRK_CONNECTIONS = 20;
const char PACE_SCRIPT[] = R"(local ffi = require("ffi")
ffi.cdef[[
typedef struct { long tv_sec; long tv_nsec; } vz_timespec;
int clock_gettime(int clock, vz_timespec *ts);
]]
local ts = ffi.new("vz_timespec")
local function now_ms()
    ffi.C.clock_gettime(1, ts)
    return tonumber(ts.tv_sec) * 1000 + tonumber(ts.tv_nsec) / 1e6
end
local interval = %1
local slot = 0
function delay()
    local now = now_ms()
    if slot < now - interval then slot = now end
    slot = slot + interval
    local wait = slot - now
    if wait < 0 then return 0 end
    return math.floor(wait + 0.5)
end
)";

qint64 now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

/// The time the event file was last replaced (renamed into place), seen from a thread of its own.
class ReplaceWatch {
public:
    ReplaceWatch(const QString &folder, const QString &name)
        : m_folder(folder)
        , m_name(name.toStdString()) {
        m_fd = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
        m_thread = std::thread([this] { run(); });
    }
    ~ReplaceWatch() {
        m_stop = true;
        // A file renamed into the folder wakes the thread for the last time.
        QFile wake(m_folder + QStringLiteral("/wake"));
        wake.open(QIODevice::WriteOnly);
        wake.close();
        QFile::rename(wake.fileName(), m_folder + QStringLiteral("/woken"));
        m_thread.join();
        ::close(m_fd);
    }
    qint64 last() const { return m_last.load(); }

private:
    void run() {
        alignas(inotify_event) char buf[4096];
        while (!m_stop) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            const qint64 at = now_ns();
            for (ssize_t i = 0; i < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buf + i);
                if (e->len > 0 && m_name == e->name)
                    m_last = at;
                i += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }
    QString m_folder;
    std::string m_name;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_last{0};
    std::thread m_thread;
};

/// STREAMS open pages: each holds /api/events open and notes when it was last told of a change.
class PushClients {
public:
    explicit PushClients(quint16 port) {
        for (int i = 0; i < STREAMS; ++i) {
            Client c;
            c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(c.fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                std::fprintf(stderr, "bench_live_window: push client %d could not connect\n", i);
                ::close(c.fd);
                continue;
            }
            const char request[] = "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
            if (::send(c.fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0)
                std::fprintf(stderr, "bench_live_window: push client %d could not ask\n", i);
            ::fcntl(c.fd, F_SETFL, ::fcntl(c.fd, F_GETFL) | O_NONBLOCK);
            m_clients.push_back(std::move(c));
        }
        m_told.assign(m_clients.size(), 0);
        m_thread = std::thread([this] { run(); });
    }
    ~PushClients() {
        m_stop = true;
        m_thread.join();
        for (const Client &c : m_clients)
            ::close(c.fd);
    }
    int count() const { return int(m_clients.size()); }
    /// How many clients were told of a change at or after since, and the latest of them.
    std::pair<int, qint64> told_since(qint64 since) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        qint64 latest = 0;
        for (const qint64 t : m_told)
            if (t >= since) {
                ++n;
                latest = std::max(latest, t);
            }
        return {n, latest};
    }

private:
    struct Client {
        int fd = -1;
        std::string tail; ///< the end of what came, where a split "event: change" may begin
    };
    void run() {
        std::vector<pollfd> fds;
        for (const Client &c : m_clients)
            fds.push_back({c.fd, POLLIN, 0});
        char buf[4096];
        while (!m_stop) {
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            const qint64 at = now_ns();
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    fds[i].fd = -1; // closed: never told again
                    continue;
                }
                std::string &text = m_clients[i].tail;
                text.append(buf, size_t(n));
                if (text.find("event: change") != std::string::npos) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_told[i] = at;
                }
                text.erase(0, text.size() > 16 ? text.size() - 16 : 0);
            }
        }
    }
    std::vector<Client> m_clients;
    std::vector<qint64> m_told;
    std::mutex m_mutex;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QString meta_line(int team) {
    const int late = (team * 37) % 400;
    return QStringLiteral("%1,240525,100000,10%2%3,%4,%5,0,%6,%7,125,300")
        .arg(team)
        .arg((1500 + late) / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg((1500 + late) % 60, 2, 10, QLatin1Char('0'))
        .arg((team * 53) % 300)
        .arg((team % 7) * 10)
        .arg((team * 11) % 60)
        .arg(team % 13);
}

struct Scan {
    double to_file_ms = 0; ///< Return to the file replaced
    double handler_ms = 0; ///< Return to the window ready for the next code
};

// One crew scanned through the scan input as the scanner types it; the times of its Return.
Scan scan(MainWindow &win, const ReplaceWatch &watch, int team) {
    QLineEdit *input = scan_input_of(scan_page_of(win));
    input->setText(meta_line(team));
    const qint64 before = watch.last();
    const qint64 t0 = now_ns();
    QTest::keyClick(input, Qt::Key_Return);
    const qint64 t1 = now_ns();
    for (int i = 0; i < 2000 && watch.last() == before; ++i)
        QThread::usleep(500);
    if (watch.last() == before)
        qFatal("crew %d: the event file was not replaced", team);
    return {double(watch.last() - t0) / 1e6, double(t1 - t0) / 1e6};
}

void pause_ms(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char *argv[]) {
    QStandardPaths::setTestModeEnabled(true); // settings stay out of the user's
    QApplication app(argc, argv);
    const int scans = argc > 1 ? std::max(5, std::atoi(argv[1])) : 12;

    QTemporaryDir dir;
    const QString name = QStringLiteral("live-window.vqr.json");
    const QString path = dir.filePath(name);
    Json db = bench_event(CREWS);
    db["scan_closed"] = false; // the crews keep coming
    save_db_atomic(db, path);

    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    QSettings settings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    settings.setValue(QLatin1String(MainWindow::LIVE_PORT_SETTING), port);
    settings.setValue(QLatin1String(MainWindow::LIVE_BIND_SETTING), QStringLiteral("127.0.0.1"));

    MainWindow win;
    win.resize(1920, 1080);
    win.show();
    Dialogs::set_answerer([&path](const Dialogs::Call &call) {
        const bool open = call.kind == QLatin1String("open");
        if (!open)
            std::fprintf(stderr, "unexpected dialog: %s %s\n", qPrintable(call.title), qPrintable(call.text));
        return open ? path : QString();
    });
    win.open_db_dialog();
    QApplication::processEvents();
    tabs_of(win)->setCurrentIndex(TAB_SCAN);
    QApplication::processEvents();
    if (!scan_input_of(scan_page_of(win))->isEnabled())
        qFatal("the scan input is not enabled");

    ReplaceWatch watch(dir.path(), name);
    int team = CREWS;
    for (int i = 0; i < 3; ++i) // warm-up
        scan(win, watch, ++team);
    const auto quiet_phase = [&](std::vector<double> &to_file, std::vector<double> &handler) {
        for (int i = 0; i < scans; ++i) {
            const Scan s = scan(win, watch, ++team);
            to_file.push_back(s.to_file_ms);
            handler.push_back(s.handler_ms);
            pause_ms(300);
        }
    };
    // LIVE off first: what the snapshot of every save costs the window's thread shows against it.
    std::vector<double> off_file, off_handler;
    quiet_phase(off_file, off_handler);

    win.switch_live(true);
    if (!live_button_of(win)->isChecked())
        qFatal("LIVE did not start on port %d", port);
    std::vector<double> quiet_file, quiet_handler;
    quiet_phase(quiet_file, quiet_handler);

    // The load: 300 pages, then wrk for as long as the loaded scans take.
    std::vector<double> loaded_file, loaded_handler, push_ms;
    int missed = 0;
    QString wrk_out;
    {
        PushClients pages(port);
        pause_ms(1000);
        const QString script = dir.filePath(QStringLiteral("pace.lua"));
        QFile lua(script);
        lua.open(QIODevice::WriteOnly);
        lua.write(QString::fromLatin1(PACE_SCRIPT).arg(double(WRK_THREADS) * 1000.0 / WRK_RATE).toUtf8());
        lua.close();
        const auto run_wrk = [&](QProcess &wrk, int seconds) {
            wrk.start(QStringLiteral("wrk"),
                      {QStringLiteral("-t%1").arg(WRK_THREADS), QStringLiteral("-c%1").arg(WRK_CONNECTIONS),
                       QStringLiteral("-d%1s").arg(seconds), QStringLiteral("-s"), script,
                       QStringLiteral("http://127.0.0.1:%1/api/ranking.json").arg(port)});
            if (!wrk.waitForStarted(5000))
                qFatal("wrk did not start (apt-get install wrk)");
        };
        const int seconds = 3 + scans * 3;
        QProcess wrk;
        run_wrk(wrk, seconds);
        pause_ms(1500);
        for (int i = 0; i < scans; ++i) {
            const Scan s = scan(win, watch, ++team);
            loaded_file.push_back(s.to_file_ms);
            loaded_handler.push_back(s.handler_ms);
            const qint64 replaced = watch.last();
            // Every page within 2 s is the goal; waited for up to 2.5 s.
            std::pair<int, qint64> told{0, 0};
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 2500 && (told = pages.told_since(replaced)).first < pages.count())
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            missed += pages.count() - told.first;
            push_ms.push_back(told.first ? double(told.second - replaced) / 1e6 : 2500.0);
            pause_ms(int(std::max<qint64>(0, 2500 - waited.elapsed())));
        }
        while (wrk.state() != QProcess::NotRunning)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        wrk_out = QString::fromUtf8(wrk.readAllStandardOutput());
        if (pages.count() != STREAMS)
            std::fprintf(stderr, "bench_live_window: only %d of %d pages connected\n", pages.count(),
                         STREAMS);
    }
    quiet_phase(quiet_file, quiet_handler); // again after the load, so that a drift shows in both

    QString rate;
    for (const QString &line : wrk_out.split(u'\n'))
        if (line.startsWith(QStringLiteral("Requests/sec:")))
            rate = line.mid(13).trimmed();
    const double q = median(quiet_file), l = median(loaded_file);
    std::printf(
        "| scan's Return to the event file replaced (medians of %d / %d / %d scans) | %.1f ms | %.1f ms | "
        "%.1f ms | %.2f × (goal ≤ 1.20 ×) |\n",
        int(off_file.size()), int(quiet_file.size()), int(loaded_file.size()), median(off_file), q, l, l / q);
    std::printf(
        "| scan's Return to the window ready for the next code (medians) | %.1f ms | %.1f ms | %.1f ms | "
        "%.2f × |\n",
        median(off_handler), median(quiet_handler), median(loaded_handler),
        median(loaded_handler) / median(quiet_handler));
    std::printf(
        "| every one of %d pages told of the change, from the file replaced (worst of %d scans; median) | "
        "— | — | %.0f ms; %.0f ms | %d missed (goal: all within 2 000 ms) |\n",
        STREAMS, int(push_ms.size()), *std::max_element(push_ms.begin(), push_ms.end()), median(push_ms),
        missed);
    std::printf("| GET /api/ranking.json meanwhile, wrk -t%d -c%d paced to %d requests/s | — | — | %s "
                "requests/s | |\n",
                WRK_THREADS, WRK_CONNECTIONS, WRK_RATE,
                qPrintable(rate.isEmpty() ? QStringLiteral("?") : rate));
    settings.remove(QLatin1String(MainWindow::LIVE_PORT_SETTING));
    settings.remove(QLatin1String(MainWindow::LIVE_BIND_SETTING));
    return 0;
}
