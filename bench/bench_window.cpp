// What the operator feels, on events of full crews as the program writes them (every META field,
// the nine trial rows of each crew) at 100, 1 000, 10 000 and 100 000 crews: opening, a scan, OK
// TEAM and entering a team, each to the event file replaced and to the window ready for the next
// input, beside the program's own saves and the floor (the same bytes written, fsynced and
// renamed, with the folder synced; for opening also the reader's own parse). Each operation runs
// beside its references in turn (A B A B ...), medians of the counted runs. Start-up to the first
// paint against a bare window and the window's memory after opening run each in a process of
// their own. Prints the rows of the benchmark table (markdown); scripts/bench runs it.
//
//   bench_window [runs] [largest]        the table rows (7 counted runs unless told; 5 at 100 000)
//   bench_window --startup RUNS          the start-up table alone (for another platform)
//   bench_window --first-paint main|bare milliseconds from process start to the first paint
//   bench_window --open FILE             opens FILE in the window and prints "rss peak" in KiB
//   bench_window --write-event N FILE    writes the event of N crews used here (the last 12 unscored)
//   bench_window --ok-team FILE TEAM     opens FILE, scores TEAM and presses OK TEAM (for a profiler)

#include "app/dialogs.h"
#include "app/main_window.h"
#include "bench/bench_event.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/scan_widgets.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<int> SIZES = {100, 1000, 10000, 100000};
constexpr int UNSCORED = 12; // crews left for entering and OK TEAM, one warm-up among them

QElapsedTimer since_start;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double ms(const std::function<void()> &work) {
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The moments files are renamed into a folder, read from inotify by a thread of its own: the
/// moment an operation's file is replaced, whatever the window does before or after telling it.
class RenameWatch {
public:
    explicit RenameWatch(const QString &folder) {
        m_fd = inotify_init1(IN_CLOEXEC);
        if (m_fd < 0 || inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO) < 0)
            qFatal("inotify unavailable");
        m_thread = std::thread([this] {
            alignas(inotify_event) char buf[4096];
            while (!m_stop.load()) {
                pollfd ready{m_fd, POLLIN, 0};
                if (poll(&ready, 1, 20) <= 0)
                    continue;
                const ssize_t n = read(m_fd, buf, sizeof buf);
                if (n <= 0)
                    break;
                const double at = now_ms();
                for (ssize_t k = 0; k < n;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buf + k);
                    if (event->len > 0) {
                        const std::lock_guard<std::mutex> lock(m_mutex);
                        m_last[event->name] = at;
                    }
                    k += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        });
    }
    ~RenameWatch() {
        m_stop.store(true);
        m_thread.join();
        close(m_fd);
    }
    /// The last rename onto the file path seen after since (waits a little for the thread to read
    /// it); fatal when there is none.
    double after(const QString &path, double since) {
        const std::string name = QFile::encodeName(QFileInfo(path).fileName()).toStdString();
        for (int k = 0; k < 2000; ++k) {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                const auto it = m_last.find(name);
                if (it != m_last.end() && it->second >= since)
                    return it->second;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        qFatal("no rename of %s seen", name.c_str());
    }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::map<std::string, double> m_last;
    std::thread m_thread;
};

/// The floor of a save: bytes written to a new file beside path, fsynced, renamed over it and the
/// folder synced, as any careful program has to.
void floor_write(const QByteArray &bytes, const QString &path) {
    const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".tmp"));
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    qint64 done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            qFatal("floor write failed");
        done += n;
    }
    if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0 ||
        ::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("floor write failed");
    const int dir =
        ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
}

QByteArray file_bytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

void open_in(MainWindow &win, const QString &path) {
    Dialogs::set_answerer([path](const Dialogs::Call &call) {
        if (call.kind == QLatin1String("open"))
            return path;
        std::fprintf(stderr, "unexpected dialog: %s %s\n", qPrintable(call.title), qPrintable(call.text));
        return QString();
    });
    win.open_db_dialog();
    QApplication::processEvents();
}

long status_kib(const char *field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').front().toLong();
    }
    return -1;
}

void pass_every_row(TrialPage *page) {
    for (size_t k = 0; k < page->obstacle_rows().size(); ++k) {
        if (k > 0)
            QTest::mouseClick(page->obstacle_rows()[k].name, Qt::LeftButton);
        QTest::mouseClick(page->obstacle_rows()[k].pair(1).pass, Qt::LeftButton);
    }
}

struct Pair {
    std::vector<double> a, b;
    double ratio() const { return median(a) / median(b); }
};

/// One operation's figures, a value per counted run each.
struct Op {
    std::vector<double> file, ready, saves, floor;
    double ready_over(const std::vector<double> &ref) const { return median(ready) / median(ref); }
};

struct SizeResult {
    Op open, scan, enter, ok_team;
    double file_mb = 0;
};

/// A META line of a crew not in the event, as the scanner reads it.
QString new_crew_line(int team) {
    return QStringLiteral("%1,240525,100000,102500,120,30,0,15,4,125,300").arg(team);
}

SizeResult measure(int crews, int runs, const QString &dir) {
    SizeResult r;
    const QString path = dir + QStringLiteral("/event-%1.vqr.json").arg(crews);
    const QString scan_path = dir + QStringLiteral("/scan-%1.vqr.json").arg(crews);
    // The references are written in a folder of their own: the watch sees only the event's files.
    QDir(dir).mkpath(QStringLiteral("ref"));
    const QString ref_path = dir + QStringLiteral("/ref/reference-%1.vqr.json").arg(crews);
    {
        Json db = bench_event(crews, UNSCORED);
        save_db_atomic(db, path);
        // The same crews with the scan still open, for the scans.
        db["scan_closed"] = false;
        save_db_atomic(db, scan_path);
    }
    r.file_mb = static_cast<double>(QFileInfo(path).size()) / 1e6;
    RenameWatch watch(dir);

    // Opening, in a window just started as the operator's is: to the opened event written back,
    // and to the window showing it. (The window and the event it held are put away untimed.)
    for (int run = 0; run <= runs; ++run) {
        double start = 0, ready = 0;
        {
            MainWindow fresh;
            fresh.resize(1920, 1080);
            fresh.show();
            QApplication::processEvents();
            start = now_ms();
            open_in(fresh, path);
            ready = now_ms() - start;
        }
        const double file = watch.after(path, start) - start;
        const double saves = ms([&] { save_db_atomic(read_db_file(path), ref_path); });
        const QByteArray bytes = file_bytes(path);
        const double floor = ms([&] {
            parse_db_text(file_bytes(path));
            floor_write(bytes, ref_path);
        });
        if (run > 0) { // the first is a warm-up
            r.open.file.push_back(file);
            r.open.ready.push_back(ready);
            r.open.saves.push_back(saves);
            r.open.floor.push_back(floor);
        }
    }

    MainWindow win;
    win.resize(1920, 1080);
    win.show();
    QApplication::processEvents();
    open_in(win, path);
    if (tabs_of(win)->currentIndex() != TAB_TRIAL || !trial_page_of(win)->isVisible())
        qFatal("the TRIAL page is not shown after opening: tab %d, %s", tabs_of(win)->currentIndex(),
               qPrintable(meta_box_of(scan_page_of(win))->text()));

    // Entering a team and OK TEAM: two saves (the setup, the team's entry), then one.
    TrialPage *page = trial_page_of(win);
    for (int run = 0; run <= std::min(runs, UNSCORED - 1); ++run) {
        const QString team = QString::number(crews - UNSCORED + 1 + run);
        double start = now_ms();
        enter_team(page, team);
        QApplication::processEvents();
        double ready = now_ms() - start;
        double file = watch.after(path, start) - start;
        const double two_saves = ms([&] {
            save_db_atomic(db_of(win), ref_path);
            save_db_atomic(db_of(win), ref_path);
        });
        QByteArray bytes = file_bytes(win.document().path());
        const double two_floors = ms([&] {
            floor_write(bytes, ref_path);
            floor_write(bytes, ref_path);
        });
        if (run > 0) {
            r.enter.file.push_back(file);
            r.enter.ready.push_back(ready);
            r.enter.saves.push_back(two_saves);
            r.enter.floor.push_back(two_floors);
        }
        pass_every_row(page);
        if (!ok_team_button_of(page)->isEnabled())
            qFatal("OK TEAM is not enabled after every row passed");
        start = now_ms();
        QTest::mouseClick(ok_team_button_of(page), Qt::LeftButton);
        QApplication::processEvents();
        ready = now_ms() - start;
        file = watch.after(path, start) - start;
        const double one_save = ms([&] { save_db_atomic(db_of(win), ref_path); });
        bytes = file_bytes(win.document().path());
        const double one_floor = ms([&] { floor_write(bytes, ref_path); });
        if (run > 0) {
            r.ok_team.file.push_back(file);
            r.ok_team.ready.push_back(ready);
            r.ok_team.saves.push_back(one_save);
            r.ok_team.floor.push_back(one_floor);
        }
    }

    // A scan: the same crews with the scan open, the SCAN tab in front, one new crew per run.
    open_in(win, scan_path);
    tabs_of(win)->setCurrentIndex(TAB_SCAN);
    QApplication::processEvents();
    QLineEdit *input = scan_input_of(scan_page_of(win));
    for (int run = 0; run <= runs; ++run) {
        input->setText(new_crew_line(crews + 1 + run));
        const double start = now_ms();
        QTest::keyClick(input, Qt::Key_Return);
        QApplication::processEvents();
        const double ready = now_ms() - start;
        if (!input->text().isEmpty())
            qFatal("the scan was not saved: %s", qPrintable(meta_box_of(scan_page_of(win))->text()));
        const double file = watch.after(scan_path, start) - start;
        const double one_save = ms([&] { save_db_atomic(db_of(win), ref_path); });
        const QByteArray bytes = file_bytes(win.document().path());
        const double one_floor = ms([&] { floor_write(bytes, ref_path); });
        if (run > 0) {
            r.scan.file.push_back(file);
            r.scan.ready.push_back(ready);
            r.scan.saves.push_back(one_save);
            r.scan.floor.push_back(one_floor);
        }
    }
    return r;
}

// Runs this program again with args and reads what it prints.
QList<QByteArray> child_output(const QStringList &args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("child run failed: %s", qPrintable(args.join(u' ')));
    return p.readAllStandardOutput().simplified().split(' ');
}

double child(const QStringList &args) {
    return child_output(args).front().toDouble();
}

QString ms_text(double v) {
    return v >= 100  ? QString::number(v, 'f', 0)
           : v >= 10 ? QString::number(v, 'f', 1)
                     : QString::number(v, 'f', 2);
}

void print_op_rows(const char *operation, const std::map<int, SizeResult> &all, Op SizeResult::*which,
                   const char *saves) {
    for (const auto &[n, result] : all) {
        const Op &op = result.*which;
        std::printf("| %s | %d | %s ms | %s ms | %s ms (%s) | %s ms | %.2f | %.2f | %.2f |\n", operation, n,
                    qPrintable(ms_text(median(op.file))), qPrintable(ms_text(median(op.ready))),
                    qPrintable(ms_text(median(op.saves))), saves, qPrintable(ms_text(median(op.floor))),
                    op.ready_over(op.file), op.ready_over(op.saves), op.ready_over(op.floor));
    }
    std::fflush(stdout);
}

int first_paint(const QString &which) {
    std::unique_ptr<QWidget> w;
    if (which == QLatin1String("main"))
        w = std::make_unique<MainWindow>();
    else {
        // A window with one line of text: it loads the font database, as any window with text does.
        auto bare = std::make_unique<QMainWindow>();
        bare->setCentralWidget(new QLabel(QStringLiteral("VE Zuvuzid"), bare.get()));
        w = std::move(bare);
    }
    struct PaintSpy : QObject {
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, [] {
                    std::printf("%.2f\n", static_cast<double>(since_start.nsecsElapsed()) / 1e6);
                    QApplication::quit();
                });
            }
            return false;
        }
        bool seen = false;
    } spy;
    w->installEventFilter(&spy);
    w->showMaximized();
    return QApplication::exec();
}

// Start-up to the first paint of this window and of a bare one, each in a process of its own, in
// turn; prints the table.
void print_startup(int runs) {
    Pair startup;
    for (int run = 0; run <= runs; ++run) {
        const double a = child({QStringLiteral("--first-paint"), QStringLiteral("main")});
        const double b = child({QStringLiteral("--first-paint"), QStringLiteral("bare")});
        if (run > 0) {
            startup.a.push_back(a);
            startup.b.push_back(b);
        }
    }
    std::printf(
        "\n| start-up to the first paint (%s) | the window | a bare Qt window with one label | ratio |\n",
        qPrintable(QGuiApplication::platformName()));
    std::printf("|---|---|---|---|\n");
    std::printf("| medians of %d runs, each in a process of its own | %.0f ms | %.0f ms | %.2f |\n", runs,
                median(startup.a), median(startup.b), startup.ratio());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    since_start.start();
    QStandardPaths::setTestModeEnabled(true); // settings stay out of the user's
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    if (args.size() == 3 && args[1] == QLatin1String("--first-paint"))
        return first_paint(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--startup")) {
        print_startup(std::max(5, args[2].toInt()));
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("--open")) {
        MainWindow win;
        win.resize(1920, 1080);
        win.show();
        open_in(win, args[2]);
        std::printf("%ld %ld\n", status_kib("VmRSS:"), status_kib("VmHWM:"));
        return 0;
    }

    if (args.size() == 4 && args[1] == QLatin1String("--write-event")) {
        save_db_atomic(bench_event(args[2].toInt(), UNSCORED), args[3]);
        return 0;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--ok-team")) {
        // One team scored in an opened event, for a profiler.
        MainWindow win;
        win.resize(1920, 1080);
        win.show();
        open_in(win, args[2]);
        enter_team(trial_page_of(win), args[3]);
        pass_every_row(trial_page_of(win));
        QTest::mouseClick(ok_team_button_of(trial_page_of(win)), Qt::LeftButton);
        QApplication::processEvents();
        return 0;
    }

    const int runs = args.size() > 1 ? std::max(5, args[1].toInt()) : 7;
    if (args.size() > 2)
        SIZES.erase(std::remove_if(SIZES.begin(), SIZES.end(), [&](int n) { return n > args[2].toInt(); }),
                    SIZES.end());
    QTemporaryDir dir;
    std::map<int, SizeResult> all;
    for (const int n : SIZES) {
        // The largest event costs seconds a run: five counted runs there.
        all[n] = measure(n, n >= 100000 ? 5 : runs, dir.path());
        std::fprintf(stderr, "measured %d crews\n", n);
    }

    print_op_rows("opening", all, &SizeResult::open, "reading + one save");
    print_op_rows("a scan", all, &SizeResult::scan, "one save");
    print_op_rows("OK TEAM", all, &SizeResult::ok_team, "one save");
    print_op_rows("entering a team", all, &SizeResult::enter, "two saves");
    if (all.count(10000) && all.count(100000)) {
        const auto t = [&](int n) { return median(all.at(n).open.ready); };
        std::printf("\nOpening grows as n^%.2f from 10 000 to 100 000 crews (to the window ready).\n",
                    std::log10(t(100000) / t(10000)));
    }

    std::printf("\n| window memory after opening | crews | file | resident | peak | resident ÷ file |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const int n : SIZES) {
        const QString event = dir.path() + QStringLiteral("/event-%1.vqr.json").arg(n);
        const double file_mib = static_cast<double>(QFileInfo(event).size()) / (1024 * 1024);
        const QList<QByteArray> kib = child_output({QStringLiteral("--open"), event});
        const double rss = kib.value(0).toDouble() / 1024, peak = kib.value(1).toDouble() / 1024;
        std::printf("| full crews | %d | %.1f MiB | %.0f MiB | %.0f MiB | %.2f |\n", n, file_mib, rss, peak,
                    rss / file_mib);
    }
    {
        const QString empty = dir.path() + QStringLiteral("/empty.vqr.json");
        save_db_atomic(Json::object({{"teams", Json::object()}}), empty);
        const QList<QByteArray> kib = child_output({QStringLiteral("--open"), empty});
        std::printf("| an empty event | 0 | | %.0f MiB | %.0f MiB | |\n", kib.value(0).toDouble() / 1024,
                    kib.value(1).toDouble() / 1024);
    }
    std::fflush(stdout);

    print_startup(runs);
    return 0;
}
