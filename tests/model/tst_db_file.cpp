// The event file on disk: its exact layout, the atomic save and what reading refuses.

#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"
#include "model/replacing_file.h"
#include "support/small_tmpfs.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the event file from both sides: the exact text that format_db produces and save_db_atomic
// puts on disk, and what parse_db_text and read_db_file take or refuse. The save tests work in
// temporary folders, put some obstacle at the target or at its .tmp name, and then compare the
// bytes left on disk with the old or the new document. The reader tests feed raw bytes and look
// for a piece of the Italian message. Written files have the platform's line ends, so expected
// texts typed with a bare LF pass through this helper first.
QByteArray native_line_ends(QByteArray text) {
#ifdef Q_OS_WIN
    // Expects text with bare LF: an existing CR LF would come out as CR CR LF, which is why the
    // fixture is brought back to LF before it gets here.
    text.replace("\n", "\r\n");
#endif
    return text;
}

// The document behind tests/fixtures/db_layout.vqr.json, built member by member as the program does.
Json layout_db() {
    // The order of the assignments is the order of the members in the file, so moving a line here
    // breaks the comparison with the fixture.
    Json db = Json::object();
    db["version"] = 1;
    db["event_title"] = "Citt\u00e0 \"Alta\" \\ 25/05/24";
    db["created_at"] = "2025-01-25T09:30:00";
    db["criteria_locked"] = true;
    // In nlohmann's brace lists, items that are all pairs starting with a text make an object,
    // while a list such as {100, 60, 20} below makes an array. The 1.0 must stay a double: it is
    // written as 1.0, an integer as 1.
    db["criteria"]["accuracy"] = {{"enabled", true}, {"weight", 1.0}};
    db["criteria"]["cap"] = {{"enabled", false}, {"weight", 0.25}};
    db["criteria"]["speed"] = {{"enabled", true}, {"weight", 1.75}};
    db["criteria"]["regularity"] = {{"enabled", true}, {"avg_kmh", 0.0}};
    db["criteria"]["trial"] = {{"enabled", true}, {"weight", 12.5}, {"n", 9}};
    db["trial_setup"]["attempt_points"] = {100, 60, 20};
    db["trial_setup"]["obstacle_names"] = Json::array();
    db["scan_count"] = 0;
    db["trial_closed"] = false;
    db["scan_rules"] = Json::object();
    db["teams"] = Json::object();
    // The reference is last used before team "12" is added. An object that keeps insertion order
    // may move its entries when it grows, so do not use it after that point.
    Json &team = db["teams"]["7"];
    team["meta"]["team"] = "7";
    // Covers control characters with and without a short JSON escape, the slash, 0x7f, and
    // characters of two, three and four UTF-8 bytes. The slash also ends the hex escape before it;
    // a hex digit in its place would be read as part of the escape.
    team["meta"]["data"] = std::string("a\nb\tc\rd\be\ff\x01\x1f/\x7f\u00e9\u20ac\U0001F600");
    team["meta"]["punti_T"] = -12;
    team["meta"]["km_VQ"] = 0;
    team["trial"]["states"] = {3, 0};
    team["trial"]["points"] = {-20, 0};
    team["trial"]["completed"] = true;
    team["scanned_at"] = "2025-01-25T10:31:02";
    db["teams"]["12"] = Json::object();
    db["scan_count"] = 1; // replacing a value keeps its place
    return db;
}

// An event with n scanned teams, large enough for a write to meet a full disk or a size limit.
Json teams_db(int n) {
    // Team 7 is copied onto every number from 1 to n. Keys "7" and "12" exist already and keep
    // their places at the front, so from n = 12 on the document has exactly n teams.
    Json db = layout_db();
    for (int i = 1; i <= n; ++i)
        db["teams"][std::to_string(i)] = db["teams"]["7"];
    return db;
}

// Takes the system's own wording, so the expected cause follows the language of the machine that
// runs the test.
QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

// Except for the test file limit, which cleanup resets, each test builds its own files and
// documents, so the order of the tests does not matter.
class TestDbFile : public QObject {
    Q_OBJECT

private slots:
    // The limit is shared by the whole process. Resetting it here, and not at the end of the test
    // that lowers it, also covers a check that fails and returns early; a limit of some 46 bytes
    // would make later saves fail.
    void cleanup() { set_db_file_limit_for_tests(0); }

    // A save through a symbolic link replaces the file the link leads to, its temporary file
    // beside that file; the link stays.
    void save_through_a_link_reaches_its_file() {
        QTemporaryDir dir;
        // Two folders make it visible where the temporary file appears: beside the real file or
        // beside the link.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("nas")) &&
                QDir(dir.path()).mkdir(QStringLiteral("desk")));
        const QString real = dir.filePath(QStringLiteral("nas/gara.vqr.json"));
        const QString link = dir.filePath(QStringLiteral("desk/gara.vqr.json"));
        save_db_atomic(Json::parse(R"({"teams":{}})"), real);
        QVERIFY(QFile::link(real, link));
        {
            // The inner block ends this object before the save below, which needs the same
            // temporary name and would find it in use.
            ReplacingFile file(link);
            // The canonical path is used because the temporary folder may itself be reached
            // through a link.
            QCOMPARE(file.temp_path(), QFileInfo(real).canonicalFilePath() + QStringLiteral(".tmp"));
            QVERIFY(QFileInfo::exists(real + QStringLiteral(".tmp")));
        }
        const Json db = Json::parse(R"({"teams":{"6":{}}})");
        save_db_atomic(db, link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read_file_bytes(real), format_db(db));
        // Nothing but the link may be left in this folder, so a .tmp written beside it would show
        // up here.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("desk"))).entryList(QDir::Files | QDir::System),
                 QStringList{QStringLiteral("gara.vqr.json")});
    }

    // What is saved is always read back: a text at the reader's limit is written, one byte more
    // is not written at all.
    void saves_hold_the_readers_limit_data() {
        QTest::addColumn<int>("over");
        QTest::newRow("at the limit") << 0;
        QTest::newRow("one byte over") << 1;
    }

    // The new document takes 46 bytes with LF line ends. With over = 0 the limit is 46 and the
    // save must succeed; with over = 1 it is 45 and the save must throw before anything reaches
    // the disk.
    void saves_hold_the_readers_limit() {
        QFETCH(int, over);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ev.vqr.json"));
        const Json old = Json::parse(R"({"teams":{}})");
        save_db_atomic(old, path);
        const Json db = Json::parse(R"({"event_title":"abcdefgh","teams":{}})");
        const qint64 size = format_db(db).size();
        // Set after the old document is saved and after the size is measured, so that it concerns
        // just the save under test.
        set_db_file_limit_for_tests(size - over);
        qint64 text_bytes = -1;
        try {
            save_db_atomic(db, path, &text_bytes);
            // Getting this far with over = 1 means that a text past the limit was saved, and the
            // comparison fails.
            QCOMPARE(over, 0);
            QCOMPARE(text_of(read_db_file(path)), text_of(db));
        } catch (const DbTooLargeError &e) {
            QCOMPARE(over, 1);
            QCOMPARE(read_file_bytes(path), format_db(old));
            QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
            // This branch is right for over = 1 alone, where size - 1 is the limit that was set.
            QVERIFY2(e.message().contains(QStringLiteral("limite di %1 byte").arg(size - 1)),
                     qPrintable(e.message()));
        }
        // The size is reported on both paths, refusal included; the -1 it started from would show
        // that it was never filled in.
        QCOMPARE(text_bytes, size);
    }

    void layout_matches_hand_written_file() {
        // A checkout may have given the fixture CR LF already; it holds no CR of its own.
        const QByteArray expected = native_line_ends(
            read_file_bytes(fixture_path(QStringLiteral("db_layout.vqr.json"))).replace("\r\n", "\n"));
        // Separates a fixture that could not be read from a layout that differs.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(format_db(layout_db()), expected);
    }

    void layout_reads_back_to_same_tree() {
        const Json db = layout_db();
        QCOMPARE(text_of(parse_db_text(format_db(db))), text_of(db));
    }

    // Empty objects and arrays stay on one line at any of these depths, and the file does not end
    // with a line break.
    void layout_small_documents_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("new event without teams")
            << js_text("{'version':1,'teams':{}}") << QByteArray("{\n  \"version\": 1,\n  \"teams\": {}\n}");
        QTest::newRow("empty document") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("nested empty array")
            << js_text("{'a':{'b':[]}}") << QByteArray("{\n  \"a\": {\n    \"b\": []\n  }\n}");
    }

    void layout_small_documents() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        QCOMPARE(format_db(Json::parse(json.toStdString())), native_line_ends(expected));
    }

    // A double keeps a decimal point even when it is whole, so that it reads back as a fraction
    // and not as an integer.
    void number_forms_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("weight 1") << 1.0 << QByteArray("1.0");
        QTest::newRow("zero") << 0.0 << QByteArray("0.0");
        QTest::newRow("quarter") << 0.25 << QByteArray("0.25");
        QTest::newRow("1.75") << 1.75 << QByteArray("1.75");
        QTest::newRow("avg 27.35") << 27.35 << QByteArray("27.35");
        QTest::newRow("top speed") << 30.0 << QByteArray("30.0");
        QTest::newRow("0.1") << 0.1 << QByteArray("0.1");
        // In binary, 1.1 * 3 is not the double nearest to 3.3, so the shorter "3.3" would read
        // back as another value; 17 digits are needed.
        QTest::newRow("shortest round trip") << 1.1 * 3 << QByteArray("3.3000000000000003");
        QTest::newRow("negative") << -71.25 << QByteArray("-71.25");
        QTest::newRow("1e15 plain") << 1e15 << QByteArray("1000000000000000.0");
        QTest::newRow("small plain") << 0.0001 << QByteArray("0.0001");
        // With an exponent the point goes into the part before it: 1.0e+300, not 1e+300.
        QTest::newRow("huge keeps a point") << 1e300 << QByteArray("1.0e+300");
        QTest::newRow("tiny keeps a point") << 1.5e-7 << QByteArray("1.5e-07");
    }

    void number_forms() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(format_json_compact(Json(value)), text);
        // Exact equality is intended: the text has to give back the same double, not a close one.
        QCOMPARE(Json::parse(text.toStdString()).get<double>(), value);
    }

    void compact_form() {
        const Json v = Json::parse(
            js_text("{'team':'7','a':[1,-2,{'b':0.5}],'e':{},'t':'x\\u007f/\\'\\u0002'}").toStdString());
        QCOMPARE(format_json_compact(v), QByteArray("{\"team\":\"7\",\"a\":[1,-2,{\"b\":0.5}],\"e\":{},"
                                                    "\"t\":\"x\x7f/\\\"\\u0002\"}"));
    }

    void save_writes_layout_and_replaces() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        // The old content is not even JSON: a save replaces whatever is there.
        QVERIFY(write_file_bytes(path, "old"));
        save_db_atomic(layout_db(), path);
        QCOMPARE(read_file_bytes(path), format_db(layout_db()));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

        // A stale .tmp of an interrupted save is overwritten.
        QVERIFY(write_file_bytes(path + QStringLiteral(".tmp"), QByteArray(10000, 'x')));
        // This document is far shorter than the 10000 bytes of the stale file, so a save that
        // failed to cut the file first would leave a tail of x behind.
        save_db_atomic(Json{{"version", 1}}, path);
        QCOMPARE(read_file_bytes(path), native_line_ends("{\n  \"version\": 1\n}"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // A stale .tmp that is a second name of a file elsewhere: the save drops the name and never
    // writes into that file.
    void stale_hard_link_is_not_written_through() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
        QVERIFY(write_file_bytes(elsewhere, "keep me"));
        // Both names now lead to the same data, so opening the .tmp and emptying it would empty
        // elsewhere.txt too.
        QVERIFY(::link(QFile::encodeName(elsewhere).constData(),
                       QFile::encodeName(path + QStringLiteral(".tmp")).constData()) == 0);
        save_db_atomic(layout_db(), path);
        QCOMPARE(read_file_bytes(path), format_db(layout_db()));
        QCOMPARE(read_file_bytes(elsewhere), QByteArray("keep me"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    void save_keeps_permission_bits_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("group reads") << 0640;
        QTest::newRow("group writes") << 0664;
    }

    void save_keeps_permission_bits() {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        save_db_atomic(layout_db(), path);
        // The mode is set with chmod because the process's umask takes no part in it; the second
        // save then replaces the file and has to carry the bits over.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
        save_db_atomic(Json{{"version", 2}}, path);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
    }

    // Each failure must leave the previous file byte for byte and name the file and the cause.
    // All of them work as root, where permission bits stop nothing.
    void save_failure_keeps_old_file_data() {
        // The kind chooses which obstacle the test sets up; "why" is the part of the message that
        // names the cause, either the system's error text or the program's own Italian words.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("temporary path is a folder") << QStringLiteral("tmp-dir") << reason(EISDIR);
        QTest::newRow("temporary path links outside the folder")
            << QStringLiteral("tmp-symlink")
            << QStringLiteral("collegamento simbolico, che non viene seguito");
        QTest::newRow("temporary path is a FIFO")
            << QStringLiteral("tmp-fifo") << QStringLiteral("il file temporaneo non è un file regolare");
        QTest::newRow("temporary file of a save in progress")
            << QStringLiteral("tmp-busy") << QStringLiteral("in uso da un altro salvataggio");
        QTest::newRow("disk fills part-way through the write")
            << QStringLiteral("disk-full") << reason(ENOSPC);
        QTest::newRow("target cannot be replaced") << QStringLiteral("target-dir") << reason(EISDIR);
        QTest::newRow("folder does not exist") << QStringLiteral("no-folder") << reason(ENOENT);
    }

    // Puts the obstacle in place, tries to save 400 teams, then checks the message and that the
    // old file, the obstacle and the files around it are untouched.
    void save_failure_keeps_old_file() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QTemporaryDir outside;
        SmallTmpfs small_disk(64 * 1024);
        QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        const QByteArray old = format_db(layout_db());
        const QString outside_file = outside.filePath(QStringLiteral("other.txt"));
        // Declared out here so that the file stays open, and its lock held, until the save has
        // been tried; closing it would release the lock.
        QFile busy;

        if (kind == QLatin1String("disk-full")) {
            // Where the small disk cannot be mounted, the row is skipped and gives the reason.
            if (!small_disk.mounted())
                QSKIP(qPrintable(small_disk.why()));
            path = small_disk.file_path(QStringLiteral("rally.vqr.json"));
        }
        // Must follow the change of path for the full disk, whose .tmp is checked at the end. The
        // later change for "no-folder" does not matter, as that row never uses this name.
        const QString tmp = path + QStringLiteral(".tmp");
        if (kind == QLatin1String("target-dir")) {
            // The folder inside makes the target non-empty and lets the test see afterwards that
            // its content survived.
            QVERIFY(QDir().mkpath(path + QStringLiteral("/keep")));
        } else if (kind == QLatin1String("no-folder")) {
            path = dir.filePath(QStringLiteral("missing/rally.vqr.json"));
        } else {
            QVERIFY(write_file_bytes(path, old));
        }

        if (kind == QLatin1String("tmp-dir")) {
            QVERIFY(QDir().mkdir(tmp));
        } else if (kind == QLatin1String("tmp-symlink")) {
            QVERIFY(write_file_bytes(outside_file, "not the event"));
            QVERIFY(QFile::link(outside_file, tmp));
        } else if (kind == QLatin1String("tmp-fifo")) {
            // Opening a FIFO for writing normally waits for a reader, so a save that did not look
            // at the file type first could hang here.
            QVERIFY(::mkfifo(QFile::encodeName(tmp).constData(), 0600) == 0);
        } else if (kind == QLatin1String("tmp-busy")) {
            // What another copy of the program holds while it writes.
            QVERIFY(write_file_bytes(tmp, "half written"));
            busy.setFileName(tmp);
            QVERIFY(busy.open(QIODevice::ReadWrite));
            // An flock lock belongs to the opened file, not to the process, so it shuts out a save
            // made by this same program through its own open.
            QVERIFY(::flock(busy.handle(), LOCK_EX | LOCK_NB) == 0);
        } else if (kind == QLatin1String("disk-full")) {
            // Filled after the old file is in place. The 4096 bytes left let the write begin, and
            // 400 teams are far more than that, so it fails part-way.
            QVERIFY(small_disk.fill_leaving(4096));
        }

        try {
            save_db_atomic(teams_db(400), path);
            QFAIL("save reported success");
        } catch (const SaveError &e) {
            // The message must start with the path as the user knows it, in the platform's
            // notation, whatever the cause.
            QVERIFY2(e.message().startsWith(QStringLiteral("Impossibile salvare ") +
                                            QDir::toNativeSeparators(path)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }

        // "target-dir" has a folder where the file should be and "no-folder" has nothing at all;
        // in the other rows the old bytes must still be there.
        if (kind == QLatin1String("target-dir"))
            QVERIFY(QFileInfo(path + QStringLiteral("/keep")).isDir());
        else if (kind != QLatin1String("no-folder"))
            QCOMPARE(read_file_bytes(path), old);
        // The link must neither be followed nor removed: its target and the link itself are both
        // checked.
        if (kind == QLatin1String("tmp-symlink")) {
            QCOMPARE(read_file_bytes(outside_file), QByteArray("not the event"));
            QVERIFY(QFileInfo(tmp).isSymLink());
        }
        // The .tmp belongs to the other save here, so the refused one may neither empty it nor
        // delete it.
        if (kind == QLatin1String("tmp-busy"))
            QCOMPARE(read_file_bytes(tmp), QByteArray("half written"));
        // Here the .tmp is the failed save's own, and leaving it would keep the disk full.
        if (kind == QLatin1String("disk-full"))
            QVERIFY(!QFileInfo::exists(tmp));
    }

    // Under a file-size limit the write fails with its reason instead of the signal ending the
    // program. Run in a child process, which the limit and the signal would otherwise end.
    void save_past_file_size_limit_reports_reason() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        const QByteArray old = format_db(layout_db());
        QVERIFY(write_file_bytes(path, old));
        int out[2];
        QVERIFY(::pipe(out) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(out[0]);
            // Soft and hard limit are both 4096 bytes. The old file was written by the parent
            // before the fork, so the limit affects the child's save alone.
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // By default a write past the limit raises SIGXFSZ, which ends the process; after this
            // call the write is expected to fail with EFBIG instead.
            report_file_size_limit_as_error();
            // Stays as it is if the save goes through, and the parent then prints "saved" when it
            // does not find the EFBIG text.
            QByteArray message = "saved";
            try {
                save_db_atomic(teams_db(400), path);
            } catch (const SaveError &e) {
                message = e.message().toUtf8();
            }
            // The report goes through a pipe, which the file-size limit does not cover. The child
            // then leaves with _exit, which runs no destructors: a normal return would delete the
            // temporary folder that the parent still has to check.
            [[maybe_unused]] const auto n = ::write(out[1], message.constData(), size_t(message.size()));
            ::_exit(0);
        }
        ::close(out[1]);
        QByteArray message;
        char buf[512];
        // The read returns 0 once no write end is open, which is why the parent closes its own
        // copy first; otherwise the loop would wait for ever.
        for (qsizetype n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
            message.append(buf, n);
        ::close(out[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Tells a child ended by a signal from one that exited, and names the signal, since an
        // empty message alone would not explain the failure.
        QVERIFY2(WIFEXITED(status),
                 WIFSIGNALED(status) ? qPrintable(QStringLiteral("ended by signal %1").arg(WTERMSIG(status)))
                                     : "did not exit");
        QVERIFY2(message.contains(reason(EFBIG).toUtf8()), message.constData());
        QCOMPARE(read_file_bytes(path), old);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
    }

    // Two copies saving the same event at once: whatever each reports, the file is always one of
    // the two documents whole.
    void racing_saves_never_publish_a_torn_file() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        // The two documents differ in their title alone, so a mix of both is caught by comparing
        // whole texts and not by looking for broken JSON.
        const Json first = teams_db(500);
        Json second = teams_db(500);
        second["event_title"] = "second";
        const QByteArray first_text = format_db(first);
        const QByteArray second_text = format_db(second);
        // Gives the reader thread a whole document to find before the first racing save has
        // finished.
        save_db_atomic(first, path);

        std::atomic<bool> done{false};
        std::atomic<int> saved{0};
        std::atomic<int> arrived{0};
        constexpr int ROUNDS = 100;
        const auto saver = [&](const Json &db) {
            for (int round = 0; round < ROUNDS; ++round) {
                // Both start each round together, so that the saves overlap.
                ++arrived;
                // The counter is shared and never reset: round 0 goes on at 2 arrivals, round 1 at
                // 4, the last one at 200. Both threads need the same number of rounds, or one
                // would wait for ever.
                while (arrived < 2 * (round + 1))
                    std::this_thread::yield();
                try {
                    save_db_atomic(db, path);
                    ++saved;
                } catch (const SaveError &) {
                    // The other copy holds the temporary file: this save is refused whole.
                }
            }
        };
        // A plain int is enough: the reader thread alone changes it, and it is read here after
        // that thread has been joined.
        int torn = 0;
        // std::thread copies its arguments unless they are wrapped; cref lets each saver work on
        // the existing document.
        std::thread a(saver, std::cref(first));
        std::thread b(saver, std::cref(second));
        std::thread reader([&] {
            while (!done) {
                const QByteArray now = read_file_bytes(path);
                if (now != first_text && now != second_text)
                    ++torn;
            }
        });
        // The savers are joined before done is set, so the reader watches until the last save.
        // Joining the reader first would never return, as nothing would have told it to stop.
        a.join();
        b.join();
        done = true;
        reader.join();
        QCOMPARE(torn, 0);
        // If every save had been refused, the file would have stayed whole without proving
        // anything.
        QVERIFY(saved > 0);
        const QByteArray last = read_file_bytes(path);
        QVERIFY(last == first_text || last == second_text);
    }

    // The second column is read by the JSON library alone, so each row says that the reader's own
    // checks neither refuse nor alter such a document.
    void reader_accepts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("CR LF line ends")
            << QByteArray("{\r\n  \"teams\": {}\r\n}") << js_text("{'teams':{}}");
        // More than 16 brackets in a row, past the nesting limit, but inside a text. The escaped
        // quote must not end that text, or the brackets after it would be counted.
        QTest::newRow("brackets inside a text do not nest")
            << QByteArray("{\"event_title\": \"[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{ \\\" [[[[\"}")
            << js_text("{'event_title':'[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{ \\' [[[['}");
        QTest::newRow("unknown members kept")
            << js_text("{'extra':[[1]],'teams':{'7':{'note':'x','trial':{'states':[1],'custom':1.5}}}}")
            << js_text("{'extra':[[1]],'teams':{'7':{'note':'x','trial':{'states':[1],'custom':1.5}}}}");
        QTest::newRow("big integer") << js_text("{'scan_count':18446744073709551615}")
                                     << js_text("{'scan_count':18446744073709551615}");
        // The lowest signed and the highest unsigned 64-bit value, -2^63 and 2^64 - 1; the rows
        // with one more step in each direction are among the refused ones.
        QTest::newRow("64-bit limits")
            << js_text("{'a':-9223372036854775808,'b':[0,-0,18446744073709551615]}")
            << js_text("{'a':-9223372036854775808,'b':[0,-0,18446744073709551615]}");
        // Both values are beyond 64 bits, but an exponent or a decimal point makes them fractions,
        // so the integer limit does not apply.
        QTest::newRow("large fractions stay fractions") << js_text("{'a':1e20,'b':99999999999999999999.5}")
                                                        << js_text("{'a':1e20,'b':99999999999999999999.5}");
        QTest::newRow("long digits in texts and escapes")
            << js_text("{'99999999999999999999':'99999999999999999999','t':'\\u0000'}")
            << js_text("{'99999999999999999999':'99999999999999999999','t':'\\u0000'}");
    }

    void reader_accepts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, json);
        QCOMPARE(text_of(parse_db_text(bytes)), text_of(Json::parse(json.toStdString())));
    }

    // The message column holds just the telling part of the text. Values are named by their path
    // from the top, and byte or syntax errors by line and column, both counted from 1.
    void reader_rejects_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << QStringLiteral("byte-order mark");
        // The second line has 16 characters up to and including the opening quote, so the bad byte
        // 0xC3 stands in column 17; the 0x28 after it cannot continue a UTF-8 sequence.
        QTest::newRow("broken UTF-8") << QByteArray("{\n\"event_title\": \"\xC3\x28\"}")
                                      << QStringLiteral("testo non UTF-8 valido (riga 2, colonna 17)");
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\": \"\xC0\xAF\"}") << QStringLiteral("non UTF-8");
        QTest::newRow("UTF-16 surrogate")
            << QByteArray("{\"a\": \"\xED\xA0\x80\"}") << QStringLiteral("non UTF-8");
        QTest::newRow("Latin-1 text")
            << QByteArray("{\"event_title\": \"Citt\xE0\"}") << QStringLiteral("non UTF-8");
        QTest::newRow("empty file") << QByteArray("  \n") << QStringLiteral("il file è vuoto");
        QTest::newRow("not JSON") << QByteArray("{\n  \"version\": 1,\n  oops\n}")
                                  << QStringLiteral("JSON non valido (riga 3, colonna 3)");
        QTest::newRow("trailing text") << QByteArray("{} x") << QStringLiteral("JSON non valido");
        // The brackets are balanced, so depth is the one thing wrong: 16 levels are the most
        // allowed.
        QTest::newRow("17 levels") << QByteArray(17, '[') + QByteArray(17, ']')
                                   << QStringLiteral("annidamento oltre 16");
        // The brackets are never closed, yet the complaint is about depth, so the limit has to act
        // before the missing ends are noticed. It also keeps a parser from going 200000 levels
        // deep.
        QTest::newRow("hostile depth") << QByteArray(200000, '[') << QStringLiteral("annidamento oltre 16");
        QTest::newRow("number overflow")
            << js_text("{'scan_count': 1e400}") << QStringLiteral("scan_count: numero fuori intervallo");
        // The position in this path counts from 0, so -1e999 is points/1. The messages that say
        // "l'elemento" count from 1.
        QTest::newRow("overflow in a list")
            << js_text("{'teams': {'7': {'trial': {'points': [1, -1e999]}}}}")
            << QStringLiteral("teams/7/trial/points/1: numero fuori intervallo");
        // The length is given because a plain C string would end at the NUL. The object before it
        // takes 12 bytes, so the NUL is in column 13, and a complete document in front of it does
        // not excuse what follows.
        QTest::newRow("NUL byte, then more text")
            << QByteArray("{\"teams\":{}}\0garbage", 20)
            << QStringLiteral("il file contiene un byte NUL (riga 1, colonna 13)");
        QTest::newRow("NUL byte in a text") << QByteArray("{\"event_title\": \"a\0b\"}", 21)
                                            << QStringLiteral("byte NUL (riga 1, colonna 19)");
        QTest::newRow("integer beyond 64 bits")
            << js_text("{'teams': {'7': {'meta': {'km_VQ': 99999999999999999999}}}}")
            << QStringLiteral("teams/7/meta/km_VQ: intero troppo grande (oltre 64 bit)");
        // The value is 2^64. The fraction, the text and the negative number before it are
        // acceptable and show that the path points at the right item, number 3 counted from 0.
        QTest::newRow("one past the unsigned limit, in a list")
            << js_text("{'extra': [1.5e3, '7', -2, 18446744073709551616]}")
            << QStringLiteral("extra/3: intero troppo grande");
        QTest::newRow("one past the negative limit")
            << js_text("{'x': '-1', 'scan_count': -9223372036854775809}")
            << QStringLiteral("scan_count: intero troppo grande");
        // JSON parsers commonly keep one of two equal keys without a word, which would lose a
        // team's data; here the repetition is an error.
        QTest::newRow("repeated team key") << js_text("{'teams': {'7': {}, '12': {}, '7': {}}}")
                                           << QStringLiteral("teams: chiave \"7\" ripetuta");
        QTest::newRow("top level array") << QByteArray("[]") << QStringLiteral("non è un oggetto JSON");
        QTest::newRow("top level text") << QByteArray("\"x\"") << QStringLiteral("non è un oggetto JSON");
        QTest::newRow("teams array") << js_text("{'teams': []}") << QStringLiteral("teams: non è un oggetto");
        QTest::newRow("criteria number")
            << js_text("{'criteria': 1}") << QStringLiteral("criteria: non è un oggetto");
        QTest::newRow("criterion not object")
            << js_text("{'criteria': {'cap': true}}") << QStringLiteral("criteria/cap: non è un oggetto");
        QTest::newRow("trial_setup text")
            << js_text("{'trial_setup': 'x'}") << QStringLiteral("trial_setup: non è un oggetto");
        // A null member is not treated like a missing one: an empty object is accepted as a
        // document, this is not.
        QTest::newRow("scan_rules null")
            << js_text("{'scan_rules': null}") << QStringLiteral("scan_rules: non è un oggetto");
        QTest::newRow("attempt points text")
            << js_text("{'trial_setup': {'attempt_points': [100, '60', 20]}}")
            << QStringLiteral("trial_setup/attempt_points: l'elemento 2 non è un intero (\"60\")");
        QTest::newRow("obstacle name number")
            << js_text("{'trial_setup': {'obstacle_names': ['a', 2]}}")
            << QStringLiteral("trial_setup/obstacle_names: l'elemento 2 non è un testo");
        QTest::newRow("team entry number")
            << js_text("{'teams': {'007': 5}}") << QStringLiteral("teams/007: non è un oggetto");
        QTest::newRow("meta list") << js_text("{'teams': {'7': {'meta': []}}}")
                                   << QStringLiteral("teams/7/meta: non è un oggetto");
        QTest::newRow("trial list") << js_text("{'teams': {'7': {'trial': [0]}}}")
                                    << QStringLiteral("teams/7/trial: non è un oggetto");
        QTest::newRow("states object") << js_text("{'teams': {'7': {'trial': {'states': {}}}}}")
                                       << QStringLiteral("teams/7/trial/states: non è un array di interi");
        QTest::newRow("points with text")
            << js_text("{'teams': {'7': {'trial': {'points': [0, 'x']}}}}")
            << QStringLiteral("teams/7/trial/points: l'elemento 2 non è un intero (\"x\")");
        QTest::newRow("scores with fraction")
            << js_text("{'teams': {'7': {'trial': {'scores': [2.5]}}}}")
            << QStringLiteral("teams/7/trial/scores: l'elemento 1 non è un intero (2.5)");
        QTest::newRow("states with null")
            << js_text("{'teams': {'7': {'trial': {'states': [null]}}}}")
            << QStringLiteral("teams/7/trial/states: l'elemento 1 non è un intero");
    }

    // An exception of another type is not caught here and fails the row, so each kind of bad input
    // has to end in a DbReadError.
    void reader_rejects() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            parse_db_text(bytes);
            QFAIL("accepted");
        } catch (const DbReadError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // The bytes column doubles as an instruction: "fifo", "folder" and "sparse" say what to create
    // under the name, empty means create nothing, and anything else is written as the file's
    // content.
    void read_file_names_the_file_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringLiteral("none.vqr.json") << QByteArray() << reason(ENOENT);
        QTest::newRow("too big") << QStringLiteral("big.vqr.json") << QByteArray("sparse")
                                 << QStringLiteral("file troppo grande");
        QTest::newRow("bad content") << QStringLiteral("bad.vqr.json") << js_text("{'teams': {'7': 1}}")
                                     << QStringLiteral("teams/7: non è un oggetto");
        // Reading any of these would wait for a writer, or read forever.
        QTest::newRow("FIFO") << QStringLiteral("pipe.vqr.json") << QByteArray("fifo")
                              << QStringLiteral("non è un file regolare (è una FIFO)");
        QTest::newRow("folder") << QStringLiteral("dir.vqr.json") << QByteArray("folder")
                                << QStringLiteral("non è un file regolare (è una cartella)");
        QTest::newRow("device") << QStringLiteral("/dev/zero") << QByteArray()
                                << QStringLiteral("non è un file regolare (è un dispositivo)");
    }

    void read_file_names_the_file() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The device row has an absolute name, which must not be placed inside the temporary
        // folder.
        const QString path = QFileInfo(name).isAbsolute() ? name : dir.filePath(name);
        if (bytes == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (bytes == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (bytes == "sparse") {
            QFile big(path);
            // Growing the file with resize writes no content, so the smallest size past the limit,
            // limit + 1, costs little time or disk space on most file systems.
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(db_file_limit() + 1));
        } else if (!bytes.isEmpty()) {
            QVERIFY(write_file_bytes(path, bytes));
        }
        try {
            read_db_file(path);
            QFAIL("accepted");
        } catch (const DbReadError &e) {
            // A failed read has to begin with the file's path, followed by the same kind of
            // message that parse_db_text gives on its own.
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Joins the two halves through a real file: whatever the save does to line ends and escapes,
    // the reader must undo.
    void read_file_round_trip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        save_db_atomic(layout_db(), path);
        QCOMPARE(text_of(read_db_file(path)), text_of(layout_db()));
    }
};

QTEST_GUILESS_MAIN(TestDbFile)
#include "tst_db_file.moc"
