// Every operation of the window that saves, under every way a save fails on the event day: the
// file keeps its previous content, memory keeps the change, the operator reads the system's
// reason where that operation tells it, and nothing goes on as if the save had worked.
//
// The faults are real where this machine allows it, also as root (which ignores permission
// bits): an immutable folder, a small tmpfs filled up, a file-size limit on this process; the
// replace and the sync fail through the fault layer of model/replacing_file.

#include "app/main_window.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/meta_line.h"
#include "model/replacing_file.h"
#include "model/scan_store.h"
#include "model/trial_store.h"
#include "pages/crews_panel.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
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
             QCOMPARE(scan_page_of(*f.win)->scan_input->text(),
                      WindowFixture::meta_line(QString::number(CREWS + 1)));
         },
         false},
        {"closing the scan", Start::scanning,
         [](WindowFixture &f) { scan_page_of(*f.win)->finish_btn->click(); },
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
         [](WindowFixture &f) { emit scan_page_of(*f.win)->crews->remove_requested(QStringLiteral("3")); },
         [](WindowFixture &f, const QByteArray &) {
             QVERIFY(!team_scanned(db_of(*f.win)["teams"].value("3", Json::object())));
             QCOMPARE(filed_scan_count(*f.win), CREWS);
         }},
        {"adding a late crew", Start::scan_closed,
         [](WindowFixture &f) {
             f.answers << WindowFixture::meta_line(QString::number(CREWS + 1));
             emit scan_page_of(*f.win)->crews->add_requested();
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
             // The opened event is in memory, normalised; the opening stopped at its save.
             QCOMPARE(event_path_of(*f.win), QDir(f.folder).filePath(FILE_NAME));
             QCOMPARE(format_db(db_of(*f.win)), before);
             QCOMPARE(filed_scan_count(*f.win), CREWS);
         }},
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
    scan_page_of(*f.win)->finish_btn->click();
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

const QStringList FAULTS = {QStringLiteral("folder cannot be written"), QStringLiteral("disk fills part-way"),
                            QStringLiteral("replace fails"), QStringLiteral("file-size limit"),
                            QStringLiteral("sync fails")};

std::unique_ptr<Fault> make_fault(const QString &name, const QString &folder) {
    if (name == FAULTS[0])
        return std::make_unique<UnwritableFolder>(folder);
    if (name == FAULTS[1])
        return std::make_unique<FullDisk>();
    if (name == FAULTS[2])
        return std::make_unique<FailingCall>(folder, FileCall::rename, EBUSY);
    if (name == FAULTS[3])
        return std::make_unique<FileSizeLimit>(folder);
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
            QCOMPARE(warnings, QStringList{QStringLiteral("Evento in uso")});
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
            QVERIFY2(scan_page_of(*f.win)->meta_box->text().contains(why),
                     qPrintable(scan_page_of(*f.win)->meta_box->text()));
        }
        // Nothing went on as after a save: the tabs are where they were.
        QCOMPARE(tab_state(*f.win), tabs_before);
    }
};

QTEST_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
