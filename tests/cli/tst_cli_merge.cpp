// `ve-zuvuzid-cli merge`, run as a separate process on real files: what it prints, what it writes
// (once, and only when the merge changes the event), and when it refuses.

#include "model/clock.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/event_merge.h"

#include "support/cli_run.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both stations' files are built here with the same title, date, criteria and creation time,
// because a merge is refused between different events. Setting created_at to a constant keeps the
// two equal whenever they are built. scan_count is simply the number of teams given, whether or
// not they have a scan.
Json event_with(const char *teams) {
    Criteria criteria;
    criteria.accuracy.enabled = true;
    criteria.trial.enabled = true;
    criteria.trial_n = 3;
    Json db = new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), criteria);
    db["created_at"] = "2024-05-25T08:00:00";
    db["teams"] = js(teams);
    db["scan_count"] = static_cast<int>(db["teams"].size());
    return db;
}

// The main desk and the trial laptop of one event: 7 scanned on both with punti_T read differently,
// 5 scored differently on both, 20 scanned and 9 failed out on the laptop only. The laptop's key
// 009 is normalised on reading, as every command reads a file.
const char *const OURS =
    "{'7': {'meta': {'team': '7', 'data': '250524', 'ora_P': '090000', 'ora_A': '100000', 'punti_T': 12},"
    " 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T09:05:00'},"
    "'5': {'meta': {'team': '5', 'data': '250524', 'ora_P': '091000', 'ora_A': '101000', 'punti_T': 4},"
    " 'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0], 'completed': true},"
    " 'scanned_at': '2024-05-25T09:15:00'}}";
// Team 7 differs in punti_T, 21 against 12, and in scanned_at, but the expected conflict names
// punti_T alone: a different scan time is not reported. Team 5 has the same meta on both sides and
// differs in the first obstacle. Team 009 has no meta, so it brings trial results but no scan.
const char *const THEIRS =
    "{'7': {'meta': {'team': '7', 'data': '250524', 'ora_P': '090000', 'ora_A': '100000', 'punti_T': 21},"
    " 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T09:06:00'},"
    "'5': {'meta': {'team': '5', 'data': '250524', 'ora_P': '091000', 'ora_A': '101000', 'punti_T': 4},"
    " 'trial': {'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0], 'completed': true},"
    " 'scanned_at': '2024-05-25T09:15:00'},"
    "'20': {'meta': {'team': '20', 'data': '250524', 'ora_P': '092000', 'ora_A': '102000', 'punti_T': 15},"
    " 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T09:30:00'},"
    "'009': {'trial': {'states': Z, 'points': Z, 'completed': true}}}";

// These lines are the same whichever side is taken, as additions need no choice, so the tests
// share them. The escapes are UTF-8 bytes: \xc2\xb7 is the middle dot between fields and
// \xe2\x80\x93 the dash for a field the scan lacks. The last line comes from close_scan() on the
// laptop's event.
const QByteArray ADDITIONS =
    "aggiunto TEAM 20: scansione (data 250524 \xc2\xb7 ora_P 092000 \xc2\xb7 ora_A 102000 "
    "\xc2\xb7 punti_T 15 \xc2\xb7 P_skip \xe2\x80\x93 \xc2\xb7 P_extra \xe2\x80\x93 \xc2\xb7 P_CAP "
    "\xe2\x80\x93 \xc2\xb7 PSpeed \xe2\x80\x93 \xc2\xb7 km_VQ \xe2\x80\x93 \xc2\xb7 AVG \xe2\x80\x93)\n"
    "aggiunto TEAM 9: risultati trial (0 ostacoli superati, totale 0, completato)\n"
    "aggiunto: SCAN chiuso nell'altro file\n";
// There is no newline at the end: a refused merge ends the line here, while decided() first
// appends the choice. A hex escape swallows any hex digit that follows it directly, so the space
// after \xa0 matters to the compiler as well as to the reader.
const QByteArray CONFLICT_7 =
    "conflitto TEAM 7: META diversi (questo evento \xe2\x89\xa0 altro file): punti_T 12 \xe2\x89\xa0 21";
// The totals are the sums of the points, 100 and 60, since the other eight obstacles are zero on
// both sides.
const QByteArray CONFLICT_5 =
    "conflitto TEAM 5: trial diverso (questo evento \xe2\x89\xa0 altro file): ostacolo 1 "
    "stato 1 \xe2\x89\xa0 2, punti 100 \xe2\x89\xa0 60; totale 100 \xe2\x89\xa0 60";

// Builds the two conflict lines of a merge with --take, each followed by an arrow and the side
// chosen. Team 7 comes before 5, as it does in both files, and one --take settles both.
QByteArray decided(const char *side) {
    return CONFLICT_7 + " \xe2\x86\x92 " + side + "\n" + CONFLICT_5 + " \xe2\x86\x92 " + side + "\n";
}

// The order of the members matters: they are initialised as declared, and the two paths are made
// from `dir`. The directory is deleted with the object, so a test must keep its Files alive for as
// long as it uses the paths.
struct Files {
    QTemporaryDir dir;
    QString ours = dir.filePath(QStringLiteral("spring-rally-2024.vqr.json"));
    QString theirs = dir.filePath(QStringLiteral("laptop.vqr.json"));
    QByteArray ours_before;

    Files() {
        Json other = event_with(THEIRS);
        // Only the laptop's event has its scan closed, which makes the closing something for the
        // merge to bring over.
        close_scan(other);
        // These bytes are both what is written and what later checks compare with, so they are
        // formatted once and kept.
        ours_before = format_db(event_with(OURS));
        write_file_bytes(ours, ours_before);
        write_file_bytes(theirs, format_db(other));
    }
    // "Unchanged" covers two things: the same bytes in the event file and no temporary file beside
    // it from a save that was begun.
    bool ours_unchanged() const {
        return read_file_bytes(ours) == ours_before && !QFileInfo::exists(ours + QStringLiteral(".tmp"));
    }
};

// The two files come first and the options after them; the command refuses any other order, as the
// "options first" row of the usage errors shows.
QStringList merge_args(const Files &f, const QStringList &options) {
    return QStringList{QStringLiteral("merge"), f.ours, f.theirs} + options;
}

} // namespace

// Each test that merges makes its own Files, runs the command on it, and compares exit code, both
// outputs and the file on disk. Code 0 means merged, nothing to merge or a dry run, 1 a refusal or
// failure, and 2 wrong arguments.
class TestCliMerge : public QObject {
    Q_OBJECT

private slots:
    void merges_and_saves_once_data() {
        // Qt Test stores a plain string literal as a QString, which suits this column. The columns
        // of type QByteArray need a value that is already a QByteArray, or fetching them would
        // fail on the type.
        QTest::addColumn<QString>("take");
        QTest::addColumn<QByteArray>("conflicts");
        QTest::newRow("take theirs") << "theirs" << decided("preso il valore dell'altro file");
        QTest::newRow("take ours") << "ours" << decided("tenuto il valore di questo evento");
    }

    void merges_and_saves_once() {
        QFETCH(QString, take);
        QFETCH(QByteArray, conflicts);
        Files f;
        const CliRun run = run_cli(merge_args(f, {QStringLiteral("--take"), take}));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.code, 0);
        // The order is part of what is checked: additions, then conflicts with their outcome, then
        // the file that was written.
        QCOMPARE(run.out,
                 ADDITIONS + conflicts + "unito in " + QDir::toNativeSeparators(f.ours).toUtf8() + "\n");
        QVERIFY(!QFileInfo::exists(f.ours + QStringLiteral(".tmp")));
        QVERIFY(!QFileInfo::exists(f.ours + QStringLiteral(".lock")));

        // The file holds the model's merge of the two files as read, recorded at the time it says.
        const QByteArray saved = read_file_bytes(f.ours);
        const Json db = parse_db_text(saved);
        // The merge records itself in the event's corrections. The path and time in that record
        // cannot be known beforehand, so they are read from the saved file and used below to build
        // the expected event.
        const Json &record = db["corrections"][0];
        QCOMPARE(QString::fromStdString(record["file"].get<std::string>()),
                 QDir::toNativeSeparators(QFileInfo(f.theirs).absoluteFilePath()));
        // The expected event is made by calling the model in this process on the same two inputs.
        // Both are migrated first, so that they are in the current form when they are merged.
        Json expected = parse_db_text(f.ours_before);
        migrate_db(expected);
        Json other = read_db_file(f.theirs);
        migrate_db(other);
        // merge_into() records the time of the merge. Setting the clock to the time the command
        // recorded makes the two records equal; with the real clock the byte comparison would fail
        // as soon as a second had passed.
        set_fixed_clock(
            QDateTime::fromString(QString::fromStdString(record["at"].get<std::string>()), Qt::ISODate));
        const MergeSide side = take == QLatin1String("theirs") ? MergeSide::theirs : MergeSide::ours;
        // The callback is asked about a conflict and gives the same side whichever it is, which is
        // what --take does on the command line.
        QVERIFY(merge_into(
                    expected, other, [side](const MergeConflict &) { return side; },
                    QString::fromStdString(record["file"].get<std::string>()))
                    .changed);
        // The null QDateTime takes the fixed time away again, so that it does not reach what runs
        // later in this process.
        set_fixed_clock(QDateTime());
        QCOMPARE(saved, format_db(expected));
        // The merged event has four teams but three scans: 7, 5 and 20. Team 9 came with trial
        // results alone and does not count.
        QCOMPARE(db["scan_count"].get<int>(), 3);

        // The same file again: nothing to merge, nothing written.
        const CliRun again = run_cli(merge_args(f, {QStringLiteral("--take"), take}));
        QCOMPARE(again.code, 0);
        // Conflicts kept ours are there again; taken from theirs they are gone.
        QCOMPARE(again.out, (take == QLatin1String("ours") ? conflicts : QByteArray()) + "nulla da unire: " +
                                QDir::toNativeSeparators(f.ours).toUtf8() + " resta com'è\n");
        // Equal bytes also mean that the second run added no record of itself to the corrections.
        QCOMPARE(read_file_bytes(f.ours), saved);
    }

    void a_conflict_without_take_refuses() {
        Files f;
        const CliRun run = run_cli(merge_args(f, {}));
        QCOMPARE(run.code, 1);
        // Additions and conflicts are listed in full although nothing is stored, so the user can
        // see what --take would decide. The conflict lines have no arrow, as no side was chosen.
        QCOMPARE(run.out, ADDITIONS + CONFLICT_7 + "\n" + CONFLICT_5 + "\n");
        QCOMPARE(run.err, QDir::toNativeSeparators(f.ours).toUtf8() + ": 2 conflitti con " +
                              QDir::toNativeSeparators(f.theirs).toUtf8() +
                              ": nulla unito; scegli --take ours o --take theirs\n");
        QVERIFY(f.ours_unchanged());
    }

    void a_dry_run_writes_nothing() {
        Files f;
        const CliRun run = run_cli(
            merge_args(f, {QStringLiteral("--dry-run"), QStringLiteral("--take"), QStringLiteral("theirs")}));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.code, 0);
        // Up to the last line this is the output of the real merge with --take theirs; the last
        // line alone says that nothing was written.
        QCOMPARE(run.out, ADDITIONS + decided("preso il valore dell'altro file") + "prova (--dry-run): " +
                              QDir::toNativeSeparators(f.ours).toUtf8() + " non è stato scritto\n");
        QVERIFY(f.ours_unchanged());
    }

    // The other file's entry list is named among what the merge does not bring in.
    void names_the_list_it_leaves_out() {
        Files f;
        Json other = read_db_file(f.theirs);
        // Our event has no list, so a single crew in the other file is enough to make the lists
        // differ.
        other["entries"] = js("[{'team': '20', 'driver': 'Neri'}]");
        QVERIFY(write_file_bytes(f.theirs, format_db(other)));
        const CliRun run = run_cli(
            merge_args(f, {QStringLiteral("--dry-run"), QStringLiteral("--take"), QStringLiteral("ours")}));
        QCOMPARE(run.code, 0);
        const QByteArray left_out =
            "non unito: l'elenco iscritti dell'altro file \xc3\xa8 diverso dal nostro e non viene unito: "
            "le modifiche vanno fatte da ISCRITTI su questa stazione\n";
        // The two texts are joined before the search, so the notice must follow the conflict lines
        // directly.
        QVERIFY2(run.out.contains(decided("tenuto il valore di questo evento") + left_out),
                 run.out.constData());
        QVERIFY(f.ours_unchanged());
    }

    void refuses_while_the_event_is_open() {
        Files f;
        const EventLock held(f.ours); // as a window of the program holds it
        const CliRun run = run_cli(merge_args(f, {QStringLiteral("--take"), QStringLiteral("theirs")}));
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.count('\n'), 1);
        // The lock is held by this test, so its own process number is the one the command must
        // name.
        QVERIFY2(run.err.contains("processo " + QByteArray::number(QCoreApplication::applicationPid())),
                 run.err.constData());
        QCOMPARE(run.out, QByteArray());
        QVERIFY(f.ours_unchanged());
        // Only reading, a dry run needs no lock.
        QCOMPARE(run_cli(merge_args(f, {QStringLiteral("--dry-run"), QStringLiteral("--take"),
                                        QStringLiteral("ours")}))
                     .code,
                 0);
    }

    void refuses_another_event() {
        Files f;
        Json other = parse_db_text(read_file_bytes(f.theirs));
        // A different title is enough for another event, even though the date, criteria and teams
        // still match.
        other["event_title"] = "Autumn Rally";
        write_file_bytes(f.theirs, format_db(other));
        const CliRun run = run_cli(merge_args(f, {QStringLiteral("--take"), QStringLiteral("theirs")}));
        QCOMPARE(run.code, 1);
        // Not even the additions are printed: the check that both files are the same event comes
        // before the list of differences.
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QDir::toNativeSeparators(f.theirs).toUtf8() +
                              ": non è dello stesso evento (questo evento \xe2\x89\xa0 altro file): titolo "
                              "\"Spring Rally 2024\" \xe2\x89\xa0 \"Autumn Rally\"\n");
        QVERIFY(f.ours_unchanged());
    }

    void failures_leave_ours_as_it_was_data() {
        // The word in `fault` selects the branch that prepares the failure in the test below. "No
        // such file or directory" and "File too large" are the system's own texts for ENOENT and
        // EFBIG.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("the other file is missing") << "missing" << QByteArray("No such file or directory");
        QTest::newRow("the other file is no event") << "not json" << QByteArray("JSON non valido");
        QTest::newRow("the save fails") << "size limit" << QByteArray("File too large");
        QTest::newRow("the merged event would not open again")
            << "deep meta" << QByteArray("l'evento unito non si potrebbe riaprire");
    }

    void failures_leave_ours_as_it_was() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, reason);
        Files f;
        // -1 is kept in the rows that are not about a failing save; the last branch sets a real
        // limit.
        qint64 limit = -1;
        if (fault == QLatin1String("missing"))
            QFile::remove(f.theirs);
        else if (fault == QLatin1String("not json"))
            write_file_bytes(f.theirs, "{");
        else if (fault == QLatin1String("deep meta")) {
            // As deep as a file may hold, and deeper still inside the record of the conflict.
            Json other = parse_db_text(read_file_bytes(f.theirs));
            // Each pass wraps the value in one more object: the first gives {"a": 1}, and after
            // twelve the 1 lies twelve objects deep. Json::object() is needed because bare braces
            // around a pair could also be read as an array.
            Json deep = 1;
            for (int i = 0; i < 12; ++i)
                deep = Json::object({{"a", deep}});
            // Team 7 has a meta in both files, so this one is compared with ours and becomes a
            // conflict instead of a plain addition.
            other["teams"]["7"]["meta"] = deep;
            write_file_bytes(f.theirs, format_db(other));
        } else
            limit = f.ours_before.size(); // the merged event is larger; the lock file much smaller
        const CliRun run = run_cli(merge_args(f, {QStringLiteral("--take"), QStringLiteral("theirs")}),
                                   cli_environment(), QString(), limit);
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.count('\n'), 1);
        QVERIFY2(run.err.contains(reason), run.err.constData());
        QVERIFY(f.ours_unchanged());
    }

    // Nothing here exists on disk, so an answer about the arguments shows that they are checked
    // before the files are opened.
    void usage_errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("problem");
        QTest::newRow("no files")
            << QStringList{QStringLiteral("merge")}
            << QByteArray("merge vuole il file evento e il file dell'altra stazione, poi le opzioni");
        QTest::newRow("one file")
            << QStringList{QStringLiteral("merge"), QStringLiteral("a.vqr.json")}
            << QByteArray("merge vuole il file evento e il file dell'altra stazione, poi le opzioni");
        // The first two places after `merge` are for the files, so --dry-run in the first is
        // refused, although it is a valid option further on.
        QTest::newRow("options first")
            << QStringList{QStringLiteral("merge"), QStringLiteral("--dry-run"), QStringLiteral("a"),
                           QStringLiteral("b")}
            << QByteArray("merge vuole il file evento e il file dell'altra stazione, poi le opzioni");
        QTest::newRow("take without a side") << QStringList{QStringLiteral("merge"), QStringLiteral("a"),
                                                            QStringLiteral("b"), QStringLiteral("--take")}
                                             << QByteArray("--take vuole ours o theirs");
        QTest::newRow("take another word")
            << QStringList{QStringLiteral("merge"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("--take"), QStringLiteral("both")}
            << QByteArray("--take vuole ours o theirs");
        // Two different sides contradict each other, and the command refuses instead of letting
        // the last one win.
        QTest::newRow("take both sides")
            << QStringList{QStringLiteral("merge"),  QStringLiteral("a"),    QStringLiteral("b"),
                           QStringLiteral("--take"), QStringLiteral("ours"), QStringLiteral("--take"),
                           QStringLiteral("theirs")}
            << QByteArray("--take dato due volte con lati diversi");
        QTest::newRow("unknown option") << QStringList{QStringLiteral("merge"), QStringLiteral("a"),
                                                       QStringLiteral("b"), QStringLiteral("--force")}
                                        << QByteArray("opzione sconosciuta: --force");
        // Once both files are taken, whatever follows is read as an option, so a third file name
        // is reported as an unknown one.
        QTest::newRow("a third file") << QStringList{QStringLiteral("merge"), QStringLiteral("a"),
                                                     QStringLiteral("b"), QStringLiteral("c")}
                                      << QByteArray("opzione sconosciuta: c");
    }

    void usage_errors() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, problem);
        const CliRun run = run_cli(args);
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QByteArray());
        // The problem must be the first line, with the program's name before it; the usage text
        // follows and has to show the form of `merge`.
        QVERIFY2(run.err.startsWith("ve-zuvuzid-cli: " + problem + "\n"), run.err.constData());
        QVERIFY(run.err.contains("merge FILE ALTRO"));
    }
};

// No window is needed, so a QCoreApplication is enough; it also supplies the process number used
// in the lock test.
QTEST_GUILESS_MAIN(TestCliMerge)
#include "tst_cli_merge.moc"
