// Every operation of the window that saves, under every way a save fails on the event day: the
// file keeps its previous content, memory keeps the change, the operator reads the system's
// reason where that operation tells it, and nothing goes on as if the save had worked.
//
// The faults are real where this machine allows it, also as root (which ignores permission
// bits): an immutable folder, a small tmpfs filled up, a file-size limit on this process; the
// replace and the sync fail through the fault layer of model/replacing_file.

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/meta_line.h"
#include "model/model_error.h"
#include "model/ranking.h"
#include "model/replacing_file.h"
#include "model/scan_store.h"
#include "model/trial_store.h"
#include "pages/crews_panel.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/small_tmpfs.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QStringList CRITERIA = {QStringLiteral("Accuracy"), QStringLiteral("TRIAL")};
const QString TITLE = QStringLiteral("Spring Rally 2024");
const QString FILE_NAME = QStringLiteral("spring-rally-2024.vqr.json");
constexpr int OBSTACLES = 3;
// Enough crews that the file spans a few pages, so that a full disk or a size limit stops the
// write part-way instead of before its first byte.
constexpr int CREWS = 16;
constexpr rlim_t SIZE_LIMIT = 512; // below a new event's size

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QString tab_state(const MainWindow &w) {
    QStringList enabled;
    for (int i = 0; i < tabs_of(w)->count(); ++i)
        enabled << (tabs_of(w)->isTabEnabled(i) ? QStringLiteral("on") : QStringLiteral("off"));
    return QString::number(tabs_of(w)->currentIndex()) + QLatin1Char(':') + enabled.join(QLatin1Char(','));
}

/// The immutable flag of a folder: no file can be made, removed or renamed in it, by root too.
bool set_immutable(const QString &folder, bool on, QString *why) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!ok && why)
        *why = QStringLiteral("cannot make a folder immutable here (%1): an unwritable folder cannot be made")
                   .arg(reason(errno));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

/// The state each operation starts from; each takes the window there without a fault.
enum class Start { no_event, scanning, scan_closed, team_loaded, all_rows_passed, file_to_open };

/// Creating and opening take the event's lock before they write: where the lock file cannot be
/// made, they stop there.
bool takes_the_lock(Start start) {
    return start == Start::no_event || start == Start::file_to_open;
}

/// One operation that saves: how the window gets to it, what it does, and what memory holds after
/// its save failed. A new operation is one more entry in operations().
struct Operation {
    const char *name;
    Start start;
    std::function<void(WindowFixture &)> act;
    /// What memory holds afterwards; before is the file as it was.
    std::function<void(WindowFixture &, const QByteArray &before)> check_memory;
    /// Scanning tells only in the preview box and the red bar: a box would take the scanner's keys.
    bool tells_in_a_box = true;
    /// The tabs afterwards (tab_state), when the operation goes on despite the failed save; empty
    /// when they stay where they were.
    const char *tabs_after = "";
};

const Json &team_trial(const MainWindow &w, const char *team) {
    return db_of(w)["teams"][team]["trial"];
}

const std::vector<Operation> &operations() {
    static const std::vector<Operation> ops = {
        {"creation", Start::no_event,
         [](WindowFixture &f) {
             WindowFixture::create_event_in(*f.win, CRITERIA, TITLE, QStringLiteral("250524"), OBSTACLES);
         },
         [](WindowFixture &f, const QByteArray &) {
             // The new event is in memory, but the page is not frozen: OK tries again.
             QCOMPARE(event_path_of(*f.win), QDir(f.folder).filePath(FILE_NAME));
             QCOMPARE(db_of(*f.win)["criteria"]["trial"]["n"].get<int>(), OBSTACLES);
             QVERIFY(ok_button_of(*f.win)->isEnabled());
         }},
        {"scan", Start::scanning,
         [](WindowFixture &f) { f.scan(WindowFixture::meta_line(QString::number(CREWS + 1))); },
         [](WindowFixture &f, const QByteArray &) {
             const std::string team = std::to_string(CREWS + 1);
             QVERIFY(team_scanned(db_of(*f.win)["teams"][team]));
             // The counters stay at what the file holds, and the line stays for another try.
             QCOMPARE(filed_scan_count(*f.win), CREWS);
             QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(),
                      WindowFixture::meta_line(QString::number(CREWS + 1)));
         },
         false},
        {"closing the scan", Start::scanning,
         [](WindowFixture &f) { scan_finish_button_of(scan_page_of(*f.win))->click(); },
         [](WindowFixture &f, const QByteArray &) { QVERIFY(scan_closed(db_of(*f.win))); }},
        {"closing the trial", Start::scan_closed,
         [](WindowFixture &f) {
             finish_trial_button_of(trial_page_of(*f.win))->setEnabled(true);
             finish_trial_button_of(trial_page_of(*f.win))->click();
         },
         [](WindowFixture &f, const QByteArray &) {
             QVERIFY(trial_closed(db_of(*f.win)));
             QVERIFY(trial_finished_of(*f.win));
         }},
        {"trial setup change", Start::scan_closed,
         [](WindowFixture &f) { attempt_points_spin_of(trial_page_of(*f.win), 2)->setValue(55); },
         [](WindowFixture &f, const QByteArray &) {
             QCOMPARE(text_of(db_of(*f.win)["trial_setup"]["attempt_points"]), QByteArray("[100,55,20]"));
         }},
        {"team entered", Start::scan_closed,
         [](WindowFixture &f) { enter_team(trial_page_of(*f.win), QStringLiteral("5")); },
         [](WindowFixture &f, const QByteArray &before) {
             // The first save (of the setup) failed: the team's rows were never loaded.
             QCOMPARE(format_db(db_of(*f.win)), before);
             QVERIFY(!trial_page_of(*f.win)->obstacle_rows()[0].pair(1).pass->isEnabled());
         }},
        {"row concluded", Start::team_loaded,
         [](WindowFixture &f) { click_button(trial_page_of(*f.win)->obstacle_rows()[0].pair(1).pass); },
         [](WindowFixture &f, const QByteArray &) {
             QCOMPARE(text_of(team_trial(*f.win, "5")["points"][0]), QByteArray("100"));
         }},
        {"OK TEAM", Start::all_rows_passed,
         [](WindowFixture &f) { click_button(ok_team_button_of(trial_page_of(*f.win))); },
         [](WindowFixture &f, const QByteArray &) {
             QCOMPARE(team_trial(*f.win, "5")["completed"].get<bool>(), true);
             // OK TEAM carries on: the page is ready for the next team.
             QCOMPARE(team_box_of(trial_page_of(*f.win))->text(), QString());
         }},
        {"removing a scan", Start::scanning,
         [](WindowFixture &f) {
             emit crews_panel_of(scan_page_of(*f.win))->remove_requested(QStringLiteral("3"));
         },
         [](WindowFixture &f, const QByteArray &) {
             QVERIFY(!team_scanned(db_of(*f.win)["teams"].value("3", Json::object())));
             QCOMPARE(filed_scan_count(*f.win), CREWS);
         }},
        {"adding a late crew", Start::scan_closed,
         [](WindowFixture &f) {
             f.answers << WindowFixture::meta_line(QString::number(CREWS + 1));
             emit crews_panel_of(scan_page_of(*f.win))->add_requested();
         },
         [](WindowFixture &f, const QByteArray &) {
             QVERIFY(team_scanned(db_of(*f.win)["teams"][std::to_string(CREWS + 1)]));
             QCOMPARE(filed_scan_count(*f.win), CREWS);
         }},
        {"resetting a trial", Start::all_rows_passed,
         [](WindowFixture &f) {
             f.answers << QStringLiteral("5");
             emit trial_page_of(*f.win)->reset_requested();
         },
         [](WindowFixture &f, const QByteArray &) { QVERIFY(!trial_has_positive(team_trial(*f.win, "5"))); }},
        {"opening", Start::file_to_open,
         [](WindowFixture &f) {
             f.answers << QDir(f.folder).filePath(FILE_NAME);
             f.win->open_db_dialog();
         },
         [](WindowFixture &f, const QByteArray &before) {
             // The opened event is in memory, normalised, and the window shows it.
             QCOMPARE(event_path_of(*f.win), QDir(f.folder).filePath(FILE_NAME));
             QCOMPARE(format_db(db_of(*f.win)), before);
             QCOMPARE(filed_scan_count(*f.win), CREWS);
             QVERIFY(!ok_button_of(*f.win)->isEnabled());
         },
         true, "1:off,on,off,off"},
    };
    return ops;
}

const Operation &operation_named(const QString &name) {
    for (const Operation &op : operations()) {
        if (name == QLatin1String(op.name))
            return op;
    }
    qFatal("no operation %s", qPrintable(name));
}

/// The file an opening reads: an event of CREWS scanned crews, as the window would have left it.
QByteArray event_to_open() {
    Criteria criteria;
    criteria.accuracy.enabled = true;
    criteria.trial.enabled = true;
    criteria.trial_n = OBSTACLES;
    Json db = new_event_document(TITLE, QStringLiteral("25/05/24"), criteria);
    for (int i = 1; i <= CREWS; ++i)
        store_scan(db, parse_meta_line(WindowFixture::meta_line(QString::number(i))));
    return format_db(db);
}

/// Takes a fresh window to where op starts, with its event (if any) in f.folder.
void reach(WindowFixture &f, Start start) {
    if (start == Start::no_event)
        return;
    if (start == Start::file_to_open) {
        QVERIFY(write_file_bytes(QDir(f.folder).filePath(FILE_NAME), event_to_open()));
        return;
    }
    QVERIFY(f.create_event(CRITERIA, TITLE, QStringLiteral("250524"), OBSTACLES));
    tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
    for (int i = 1; i <= CREWS; ++i)
        f.scan(WindowFixture::meta_line(QString::number(i)));
    QCOMPARE(filed_scan_count(*f.win), CREWS);
    if (start == Start::scanning)
        return;
    scan_finish_button_of(scan_page_of(*f.win))->click();
    QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_TRIAL));
    if (start == Start::scan_closed)
        return;
    enter_team(trial_page_of(*f.win), QStringLiteral("5"));
    if (start == Start::team_loaded)
        return;
    for (size_t row = 0; row < OBSTACLES; ++row) {
        if (row > 0)
            QTest::mouseClick(trial_page_of(*f.win)->obstacle_rows()[row].name, Qt::LeftButton);
        click_button(trial_page_of(*f.win)->obstacle_rows()[row].pair(1).pass);
    }
    QVERIFY(ok_team_button_of(trial_page_of(*f.win))->isEnabled());
}

/// One fault, in force from its construction until its end.
class Fault {
public:
    virtual ~Fault() = default;
    /// Where the event must be for this fault to reach it.
    virtual QString folder() const = 0;
    /// Empty when the fault is in force, else why this machine cannot make it.
    virtual QString start(Start from) = 0;
    virtual void end() = 0;
    virtual int expected_error() const = 0;
};

class UnwritableFolder : public Fault {
public:
    explicit UnwritableFolder(const QString &folder)
        : m_folder(folder) {}
    ~UnwritableFolder() override { end(); }
    QString folder() const override { return m_folder; }
    QString start(Start) override {
        QString why;
        m_on = set_immutable(m_folder, true, &why);
        return why;
    }
    void end() override {
        if (m_on)
            set_immutable(m_folder, false, nullptr);
        m_on = false;
    }
    // What the system says when a file is made in an immutable folder.
    int expected_error() const override { return EPERM; }

private:
    QString m_folder;
    bool m_on = false;
};

class FullDisk : public Fault {
public:
    QString folder() const override { return m_disk.path(); }
    QString start(Start from) override {
        if (!m_disk.mounted())
            return m_disk.why();
        // One page of the new file is written before the disk is full, and an opening takes the
        // event's lock (one page) first. A new event is smaller than a page: the disk is full
        // when its lock has been taken.
        const qint64 left = from == Start::file_to_open ? 8192 : 4096;
        return m_disk.fill_leaving(left) ? QString() : QStringLiteral("cannot fill the small tmpfs");
    }
    void end() override { QFile::remove(m_disk.file_path(QStringLiteral("filler"))); }
    int expected_error() const override { return ENOSPC; }

private:
    SmallTmpfs m_disk{256 * 1024};
};

class FileSizeLimit : public Fault {
public:
    explicit FileSizeLimit(const QString &folder)
        : m_folder(folder) {}
    ~FileSizeLimit() override { end(); }
    QString folder() const override { return m_folder; }
    QString start(Start) override {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0 || ::sigaction(SIGXFSZ, &ignore, &m_old_action) != 0)
            return reason(errno);
        rlimit limit = m_old;
        limit.rlim_cur = SIZE_LIMIT;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return reason(errno);
        m_on = true;
        return {};
    }
    void end() override {
        if (!m_on)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::sigaction(SIGXFSZ, &m_old_action, nullptr);
        m_on = false;
    }
    int expected_error() const override { return EFBIG; }

private:
    QString m_folder;
    bool m_on = false;
    rlimit m_old{};
    struct sigaction m_old_action {};
};

/// A call the fault layer makes fail: the replace (a target another program holds) or the sync.
class FailingCall : public Fault {
public:
    FailingCall(const QString &folder, FileCall call, int err)
        : m_folder(folder)
        , m_call(call)
        , m_err(err) {}
    ~FailingCall() override { end(); }
    QString folder() const override { return m_folder; }
    QString start(Start) override {
        fail_file_call(m_call, 1, m_err);
        return {};
    }
    void end() override { fail_file_call(m_call, 0, 0); }
    int expected_error() const override { return m_err; }

private:
    QString m_folder;
    FileCall m_call;
    int m_err;
};

/// A folder where the save's temporary file must go: every save fails, also as root.
class FolderAtTempName : public Fault {
public:
    explicit FolderAtTempName(const QString &folder)
        : m_temp(QDir(folder).filePath(FILE_NAME + QStringLiteral(".tmp"))) {}
    ~FolderAtTempName() override { end(); }
    QString folder() const override { return QFileInfo(m_temp).path(); }
    QString start(Start) override {
        return QDir().mkpath(m_temp) ? QString() : QStringLiteral("cannot make a folder here");
    }
    void end() override { QDir().rmdir(m_temp); }
    int expected_error() const override { return EISDIR; }

private:
    QString m_temp;
};

const QStringList FAULTS = {QStringLiteral("folder cannot be written"),
                            QStringLiteral("disk fills part-way"),
                            QStringLiteral("replace fails"),
                            QStringLiteral("file-size limit"),
                            QStringLiteral("sync fails"),
                            QStringLiteral("temporary name is a folder")};

std::unique_ptr<Fault> make_fault(const QString &name, const QString &folder) {
    if (name == FAULTS[0])
        return std::make_unique<UnwritableFolder>(folder);
    if (name == FAULTS[1])
        return std::make_unique<FullDisk>();
    if (name == FAULTS[2])
        return std::make_unique<FailingCall>(folder, FileCall::rename, EBUSY);
    if (name == FAULTS[3])
        return std::make_unique<FileSizeLimit>(folder);
    if (name == FAULTS[5])
        return std::make_unique<FolderAtTempName>(folder);
    return std::make_unique<FailingCall>(folder, FileCall::sync, EIO);
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings settings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        settings.clear();
        settings.sync();
    }

    void failed_save_keeps_file_and_tells_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("fault_name");
        for (const Operation &op : operations()) {
            for (const QString &fault : FAULTS)
                QTest::addRow("%s, %s", op.name, qPrintable(fault)) << QString::fromLatin1(op.name) << fault;
        }
    }

    void failed_save_keeps_file_and_tells() {
        QFETCH(QString, operation);
        QFETCH(QString, fault_name);
        const Operation &op = operation_named(operation);
        QTemporaryDir place;
        // Declared before the window, so that the window lets go of the event first.
        std::unique_ptr<Fault> fault = make_fault(fault_name, place.path());
        WindowFixture f;
        f.folder = fault->folder();
        reach(f, op.start);
        if (QTest::currentTestFailed())
            return;
        const QString path = QDir(f.folder).filePath(FILE_NAME);
        const QByteArray before = read_file_bytes(path);
        // Larger than the pages the full disk leaves: the write stops part-way.
        QVERIFY(op.start == Start::no_event || before.size() > 2 * 4096);
        const QString tabs_before = tab_state(*f.win);
        const qsizetype warnings_before = f.titles(QStringLiteral("warning")).size();

        const QString refused = fault->start(op.start);
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
        op.act(f);
        QCoreApplication::processEvents();
        fault->end();

        // The previous file stays whole, and no partial file is left beside it.
        QCOMPARE(read_file_bytes(path), before);
        QCOMPARE(QFileInfo::exists(path), !before.isEmpty());
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));

        const QString why = reason(fault->expected_error());
        const QString file = QDir::toNativeSeparators(path);
        const QStringList warnings = f.titles(QStringLiteral("warning")).mid(warnings_before);
        if (fault_name == FAULTS[0] && takes_the_lock(op.start)) {
            // Refused before anything changed, with the reason the lock file cannot be made.
            QCOMPARE(warnings, QStringList{QStringLiteral("Evento non bloccabile")});
            QVERIFY2(f.calls.last().text.contains(file) && f.calls.last().text.contains(why),
                     qPrintable(f.calls.last().text));
            QCOMPARE(event_path_of(*f.win), QString());
            QVERIFY(!save_notice_of(*f.win)->isVisible());
            QCOMPARE(tab_state(*f.win), tabs_before);
            return;
        }
        op.check_memory(f, before);
        if (QTest::currentTestFailed())
            return;

        // Told with the file and the system's reason, in the red bar until a save succeeds...
        QVERIFY(save_notice_of(*f.win)->isVisible());
        QVERIFY2(save_notice_of(*f.win)->text().contains(file) &&
                     save_notice_of(*f.win)->text().contains(why),
                 qPrintable(save_notice_of(*f.win)->text()));
        QVERIFY(f.win->document().save_failure().contains(why));
        // ...and in a box, or where the scanner's operator looks.
        if (op.tells_in_a_box) {
            QCOMPARE(warnings, QStringList{QStringLiteral("Salvataggio non riuscito")});
            QVERIFY2(f.calls.last().text.contains(file) && f.calls.last().text.contains(why),
                     qPrintable(f.calls.last().text));
        } else {
            QCOMPARE(warnings, QStringList());
            QVERIFY2(meta_box_of(scan_page_of(*f.win))->text().contains(why),
                     qPrintable(meta_box_of(scan_page_of(*f.win))->text()));
        }
        // Nothing went on as after a save: the tabs are where they were, unless the operation
        // finishes whatever its save does.
        QCOMPARE(tab_state(*f.win), *op.tabs_after ? QString::fromLatin1(op.tabs_after) : tabs_before);
    }

    // The largest event the reader takes is written, reopened and ranked; a change past it is
    // refused before anything is written, and memory stays as the file.
    void growth_past_the_size_limit_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("scan") << QStringLiteral("scan");
        QTest::newRow("late crew") << QStringLiteral("late crew");
        QTest::newRow("opening") << QStringLiteral("opening");
        QTest::newRow("row concluded") << QStringLiteral("row concluded");
    }

    void growth_past_the_size_limit() {
        QFETCH(QString, operation);
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 30)));
        struct Restore {
            ~Restore() {
                set_db_file_limit_for_tests(0);
                set_fixed_clock(QDateTime());
            }
        } restore;
        WindowFixture f;
        QVERIFY(f.create_event(CRITERIA, TITLE, QStringLiteral("250524"), OBSTACLES));
        tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
        for (int i = 1; i < CREWS; ++i)
            f.scan(WindowFixture::meta_line(QString::number(i)));
        const QString path = event_path_of(*f.win);

        if (operation == QLatin1String("opening")) {
            // A file within the limit whose normalised text would pass it.
            const QString other = QDir(f.folder).filePath(QStringLiteral("legacy.vqr.json"));
            QVERIFY(write_file_bytes(other, R"({"teams":{"007":{},"8":{}}})"));
            Json normalised = Json::parse(R"({"teams":{"007":{},"8":{}}})");
            migrate_db(normalised);
            set_db_file_limit_for_tests(format_db(normalised).size() - 1);
            const QByteArray before = read_file_bytes(other);
            f.answers << other;
            f.win->open_db_dialog();
            QCOMPARE(f.titles(QStringLiteral("warning")),
                     QStringList{QStringLiteral("Evento troppo grande")});
            QVERIFY2(f.calls.last().text.contains(db_file_limit_text()), qPrintable(f.calls.last().text));
            QCOMPARE(read_file_bytes(other), before);
            QCOMPARE(event_path_of(*f.win), path);
            QCOMPARE(f.win->document().scan_count(), CREWS - 1); // the open event stays
            return;
        }

        if (operation == QLatin1String("row concluded")) {
            f.scan(WindowFixture::meta_line(QString::number(CREWS)));
            scan_finish_button_of(scan_page_of(*f.win))->click();
            // Near the limit while the team is entered, at it when its first row is passed. The
            // team was never scanned (entered when the question says yes), so the crews the
            // header counts are one more than the scans.
            set_db_file_limit_for_tests(read_file_bytes(path).size() + 1024);
            enter_team(trial_page_of(*f.win), QStringLiteral("900"));
            QCOMPARE(f.titles(QStringLiteral("confirm")).last(), QStringLiteral("TEAM mai scansionato"));
            const QByteArray before = read_file_bytes(path);
            set_db_file_limit_for_tests(before.size());
            click_button(trial_page_of(*f.win)->obstacle_rows()[0].pair(1).pass);
            QCOMPARE(f.titles(QStringLiteral("warning")),
                     QStringList{QStringLiteral("Evento troppo grande")});
            QCOMPARE(read_file_bytes(path), before);
            QCOMPARE(format_db(db_of(*f.win)), before);
            // The row shows what memory holds: not passed, open for another try.
            QCOMPARE(trial_page_of(*f.win)->obstacle_rows()[0].pts_lbl->text(), QStringLiteral("0"));
            QVERIFY(trial_page_of(*f.win)->obstacle_rows()[0].pair(1).pass->isEnabled());
            QVERIFY(!save_notice_of(*f.win)->isVisible());
            QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("0%1").arg(CREWS + 1));
            return;
        }

        // The last crew that fits: the file reaches the limit exactly.
        Json next = db_of(*f.win);
        store_scan(next, parse_meta_line(WindowFixture::meta_line(QString::number(CREWS))));
        set_db_file_limit_for_tests(format_db(next).size());
        f.scan(WindowFixture::meta_line(QString::number(CREWS)));
        QCOMPARE(filed_scan_count(*f.win), CREWS);
        QCOMPARE(read_file_bytes(path).size(), db_file_limit());
        QCOMPARE(int(build_ranking_columns(read_db_file(path)).at(1).rows.size()), CREWS);
        const QByteArray full = read_file_bytes(path);

        const QString crew = QString::number(CREWS + 1);
        if (operation == QLatin1String("scan")) {
            f.scan(WindowFixture::meta_line(crew));
            const QString shown = meta_box_of(scan_page_of(*f.win))->text();
            QVERIFY2(shown.contains(db_file_limit_text()) &&
                         shown.contains(QStringLiteral("non è stata registrata")),
                     qPrintable(shown));
            QCOMPARE(scan_input_of(scan_page_of(*f.win))->text(), WindowFixture::meta_line(crew));
        } else {
            // Closing the scan adds a few bytes, far fewer than a crew.
            set_db_file_limit_for_tests(full.size() + 64);
            scan_finish_button_of(scan_page_of(*f.win))->click();
            QVERIFY(scan_closed(db_of(*f.win)));
            f.answers << WindowFixture::meta_line(crew);
            emit crews_panel_of(scan_page_of(*f.win))->add_requested();
            QCOMPARE(f.titles(QStringLiteral("warning")),
                     QStringList{QStringLiteral("Evento troppo grande")});
            QVERIFY2(f.calls.last().text.contains(db_file_limit_text()), qPrintable(f.calls.last().text));
        }
        // Nothing written, memory as the file, no red bar: nothing is waiting to be saved.
        QVERIFY(!db_of(*f.win)["teams"].contains(crew.toStdString()));
        QCOMPARE(format_db(db_of(*f.win)), read_file_bytes(path));
        if (operation == QLatin1String("scan"))
            QCOMPARE(read_file_bytes(path), full);
        QCOMPARE(filed_scan_count(*f.win), CREWS);
        QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("0%1").arg(CREWS));
        QVERIFY(!save_notice_of(*f.win)->isVisible());
        QVERIFY(f.win->document().save_failure().isEmpty());
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    }

    // Opening over an event under way: the window shows the opened event whole, or, where its
    // lock cannot be taken, stays on the event it had, with that event's lock.
    void opening_with_a_failed_save_data() {
        QTest::addColumn<QString>("fault_name");
        for (const QString &fault : FAULTS)
            QTest::newRow(qPrintable(fault)) << fault;
    }

    void opening_with_a_failed_save() {
        QFETCH(QString, fault_name);
        QTemporaryDir place;
        std::unique_ptr<Fault> fault = make_fault(fault_name, place.path());
        WindowFixture f;
        // The event under way: its scan open, in a folder of its own.
        QVERIFY(
            f.create_event({QStringLiteral("Accuracy")}, QStringLiteral("Alpha"), QStringLiteral("250524")));
        for (int i = 1; i <= 5; ++i)
            f.scan(WindowFixture::meta_line(QString::number(i)));
        const QString alpha = event_path_of(*f.win);
        const QByteArray alpha_file = read_file_bytes(alpha);
        // The event opened: its scan closed, its trial open.
        Json beta = Json::parse(event_to_open().toStdString());
        beta["scan_closed"] = true;
        beta["event_title"] = "Beta";
        const QString path = QDir(fault->folder()).filePath(FILE_NAME);
        QVERIFY(write_file_bytes(path, format_db(beta)));
        Json normalised = beta;
        migrate_db(normalised);

        const QString refused = fault->start(Start::file_to_open);
        if (!refused.isEmpty())
            QSKIP(qPrintable(refused));
        f.answers << path;
        f.win->open_db_dialog();
        QCoreApplication::processEvents();
        fault->end();
        const QString why = reason(fault->expected_error());

        if (fault_name == FAULTS[0]) {
            QCOMPARE(f.titles(QStringLiteral("warning")),
                     QStringList{QStringLiteral("Evento non bloccabile")});
            QCOMPARE(event_path_of(*f.win), alpha);
            QCOMPARE(event_title_of(*f.win)->text(), QStringLiteral("Alpha"));
            QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("005"));
            QCOMPARE(tab_state(*f.win), QStringLiteral("1:off,on,off,off"));
            QVERIFY_THROWS_EXCEPTION(LockError, EventLock probe(alpha));
            f.scan(WindowFixture::meta_line(QStringLiteral("6")));
            QCOMPARE(filed_scan_count(*f.win), 6);
            QVERIFY(read_file_bytes(alpha) != alpha_file);
            return;
        }

        // The failure told as every failed save is...
        QCOMPARE(f.titles(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Salvataggio non riuscito")});
        QVERIFY2(save_notice_of(*f.win)->isVisible() && save_notice_of(*f.win)->text().contains(why),
                 qPrintable(save_notice_of(*f.win)->text()));
        // ...memory holding the normalised event, and every page showing it.
        QCOMPARE(format_db(db_of(*f.win)), format_db(normalised));
        QCOMPARE(event_path_of(*f.win), path);
        QCOMPARE(f.win->windowTitle(), QStringLiteral("Beta \u2014 VE Zuvuzid"));
        QCOMPARE(event_title_of(*f.win)->text(), QStringLiteral("Beta"));
        QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("016"));
        // SCAN stays enabled but cannot be entered while the trial is open.
        QCOMPARE(tab_state(*f.win), QStringLiteral("2:off,on,on,off"));
        QVERIFY(!ok_button_of(*f.win)->isEnabled());
        QVERIFY(!obstacle_count_spin_of(*f.win)->isEnabled());
        QCOMPARE(obstacle_count_spin_of(*f.win)->value(), OBSTACLES);
        QVERIFY(!scan_finish_button_of(scan_page_of(*f.win))->isEnabled());
        // The lock moved with the event.
        QVERIFY_THROWS_EXCEPTION(LockError, EventLock probe(path));
        EventLock free_again(alpha);

        // The scan of the opened event is closed: a code goes nowhere.
        f.scan(WindowFixture::meta_line(QStringLiteral("17")));
        QCOMPARE(filed_scan_count(*f.win), CREWS);
        QVERIFY(!db_of(*f.win)["teams"].contains("17"));
        // The next save writes what memory holds.
        attempt_points_spin_of(trial_page_of(*f.win), 2)->setValue(55);
        QCOMPARE(read_file_bytes(path), format_db(db_of(*f.win)));
        QVERIFY(!save_notice_of(*f.win)->isVisible());
    }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
