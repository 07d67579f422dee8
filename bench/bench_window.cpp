// The window's operations on events of 100, 1 000 and 10 000 crews, each run beside its reference
// in turn (A B A B ...), medians of the counted runs; start-up to the first paint against a bare
// window, each in a process of its own; peak memory with the 10 000-crew event open; a hostile
// file of 100 000 empty crews. Prints the rows of the benchmark table (markdown); scripts/bench
// runs it, offscreen.
//
//   bench_window [runs]                  the table rows (7 counted runs unless told)
//   bench_window --first-paint main|bare milliseconds from process start to the first paint
//   bench_window --open FILE             opens FILE in the window and prints the peak memory
//   bench_window --write-event N FILE    writes the event of N crews used here (the last 12 unscored)
//   bench_window --ok-team FILE TEAM     opens FILE, scores TEAM and presses OK TEAM (for a profiler)

#include "app/dialogs.h"
#include "app/main_window.h"
#include "bench/bench_event.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

const std::vector<int> SIZES = {100, 1000, 10000};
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

struct Pair {
    std::vector<double> a, b;
    double ratio() const { return median(a) / median(b); }
};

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

long peak_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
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

struct SizeResult {
    Pair open, enter, ok_team;
    std::vector<double> teams_list;
};

SizeResult measure(int crews, int runs, const QString &dir) {
    SizeResult r;
    const QString path = dir + QStringLiteral("/event-%1.vqr.json").arg(crews);
    const QString ref_path = dir + QStringLiteral("/reference-%1.vqr.json").arg(crews);
    save_db_atomic(bench_event(crews, UNSCORED), path);

    MainWindow win;
    win.resize(1920, 1080);
    win.show();
    QApplication::processEvents();
    for (int run = 0; run <= runs; ++run) {
        const double a = ms([&] { open_in(win, path); });
        const double b = ms([&] { save_db_atomic(read_db_file(path), ref_path); });
        if (run > 0) { // the first is a warm-up
            r.open.a.push_back(a);
            r.open.b.push_back(b);
        }
    }
    if (tabs_of(win)->currentIndex() != TAB_TRIAL || !trial_page_of(win)->isVisible())
        qFatal("the TRIAL page is not shown after opening: tab %d, %s", tabs_of(win)->currentIndex(),
               qPrintable(scan_page_of(win)->meta_box->text()));

    QStringList completed;
    for (const auto &item : db_of(win)["teams"].items()) {
        if (item.value()["trial"].value("completed", false))
            completed << QString::fromStdString(item.key());
    }
    for (int run = 0; run <= runs; ++run) {
        const double t = ms([&] {
            trial_page_of(win)->set_scanned_teams(completed);
            trial_page_of(win)->mark_completed(completed);
        });
        if (run > 0)
            r.teams_list.push_back(t);
    }

    TrialPage *page = trial_page_of(win);
    for (int run = 0; run <= std::min(runs, UNSCORED - 1); ++run) {
        const QString team = QString::number(crews - UNSCORED + 1 + run);
        const double enter = ms([&] {
            enter_team(page, team);
            QApplication::processEvents();
        });
        const double two_saves = ms([&] {
            save_db_atomic(db_of(win), ref_path);
            save_db_atomic(db_of(win), ref_path);
        });
        pass_every_row(page);
        if (!ok_team_button_of(page)->isEnabled())
            qFatal("OK TEAM is not enabled after every row passed");
        const double ok = ms([&] {
            QTest::mouseClick(ok_team_button_of(page), Qt::LeftButton);
            QApplication::processEvents();
        });
        const double one_save = ms([&] { save_db_atomic(db_of(win), ref_path); });
        if (run > 0) {
            r.enter.a.push_back(enter);
            r.enter.b.push_back(two_saves);
            r.ok_team.a.push_back(ok);
            r.ok_team.b.push_back(one_save);
        }
    }
    return r;
}

// Runs this program again with args and reads the one number it prints.
double child(const QStringList &args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("child run failed: %s", qPrintable(args.join(u' ')));
    return p.readAllStandardOutput().trimmed().toDouble();
}

void print_pair_row(const char *operation, const std::map<int, SizeResult> &all, Pair SizeResult::*which,
                    const char *reference) {
    const auto t = [&](int n) { return median((all.at(n).*which).a); };
    const auto q = [&](int n) { return (all.at(n).*which).ratio(); };
    std::printf("| %s | %.1f ms | %.1f ms | %.0f ms | %s | %.2f / %.2f / %.2f | n^%.2f |\n", operation,
                t(100), t(1000), t(10000), reference, q(100), q(1000), q(10000),
                growth_exponent(t(1000), t(10000)));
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

} // namespace

int main(int argc, char *argv[]) {
    since_start.start();
    QStandardPaths::setTestModeEnabled(true); // settings stay out of the user's
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();

    if (args.size() == 3 && args[1] == QLatin1String("--first-paint"))
        return first_paint(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("--open")) {
        MainWindow win;
        win.resize(1920, 1080);
        win.show();
        open_in(win, args[2]);
        std::printf("%ld\n", peak_kib());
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
    QTemporaryDir dir;
    std::map<int, SizeResult> all;
    for (const int n : SIZES)
        all[n] = measure(n, runs, dir.path());

    print_pair_row("opening through the window", all, &SizeResult::open, "reading + one save");
    {
        const auto t = [&](int n) { return median(all.at(n).teams_list); };
        std::printf(
            "| of which the TEAMS list (`mark_completed`) | %.2f ms | %.1f ms | %.0f ms | — | — | n^%.2f |\n",
            t(100), t(1000), t(10000), growth_exponent(t(1000), t(10000)));
    }
    print_pair_row("OK TEAM", all, &SizeResult::ok_team, "one save (it makes one)");
    print_pair_row("entering a team", all, &SizeResult::enter, "two saves (it makes two)");
    std::fflush(stdout);

    Pair startup;
    for (int run = 0; run <= runs; ++run) {
        const double a = child({QStringLiteral("--first-paint"), QStringLiteral("main")});
        const double b = child({QStringLiteral("--first-paint"), QStringLiteral("bare")});
        if (run > 0) {
            startup.a.push_back(a);
            startup.b.push_back(b);
        }
    }
    std::printf("| start-up to first paint | %.0f ms at any size | | | a bare Qt window with one label (%.0f "
                "ms) | %.2f | |\n",
                median(startup.a), median(startup.b), startup.ratio());

    const QString event_10000 = dir.path() + QStringLiteral("/event-10000.vqr.json");
    const double event_kib = child({QStringLiteral("--open"), event_10000});
    const QString empty = dir.path() + QStringLiteral("/empty.vqr.json");
    save_db_atomic(Json::object({{"teams", Json::object()}}), empty);
    const double empty_kib = child({QStringLiteral("--open"), empty});
    std::printf("| peak memory, the 10 000-crew event open | %.0f MiB | | | the window with an empty event "
                "(%.0f MiB) | %.2f | |\n",
                event_kib / 1024, empty_kib / 1024, event_kib / empty_kib);

    const QString hostile = dir.path() + QStringLiteral("/hostile.vqr.json");
    const std::string text = bench_bare_teams(100000);
    QFile out(hostile);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        qFatal("cannot write the hostile file");
    out.close();
    std::vector<double> hostile_ms;
    {
        MainWindow win;
        win.resize(1920, 1080);
        win.show();
        for (int run = 0; run < 3; ++run) {
            // Opening normalises and rewrites the file: each run starts from the hostile bytes.
            QFile f(hostile);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(text.data(), static_cast<qint64>(text.size()));
            f.close();
            hostile_ms.push_back(ms([&] { open_in(win, hostile); }));
        }
    }
    std::printf("| a hostile file of 100 000 empty crews (%.1f MB) | opens in %.0f ms | | | | | |\n",
                static_cast<double>(text.size()) / 1e6, median(hostile_ms));
    return 0;
}
