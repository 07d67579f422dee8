// `ve-zuvuzid-cli issue` and `sheet`, run as separate processes on real files: issuing results
// under the event's lock, and the crews' score sheets read back from the PDF.

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_list.h"
#include "model/event_lock.h"
#include "model/ranking.h"
#include "model/results_issue.h"
#include "model/value_text.h"

#include "support/cli_run.h"
#include "support/pdf_text.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The PDF's text with every run of white space one blank: a row reads "label meaning value".
QString flat_text(const QString &pdf, int page = 0) {
    // simplified() turns line breaks into blanks too, so a row is found by contains() even where
    // its cells come out on separate lines.
    return pdf_text(pdf, page).simplified();
}

// Gives a test an event of its own in a temporary folder, which is removed with all that was
// written in it when the object goes. The bytes are stored as given, so a test can alter the
// worked example first; without bytes the fixture is copied unchanged.
struct EventFile {
    QTemporaryDir dir;
    // This has to stay declared below dir: members are initialised in order of declaration, and
    // path is built from the folder.
    QString path = dir.filePath(QStringLiteral("spring-rally-2024.vqr.json"));
    explicit EventFile(const QByteArray &bytes) { write_file_bytes(path, bytes); }
    EventFile()
        : EventFile(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json")))) {}
    QString out(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
};

QStringList words(const char *first, const QString &file, const QStringList &rest = {}) {
    // Keeps the order the command line wants, command, event file, then the rest: words("sheet",
    // path, {pdf, "12"}) gives sheet, path, pdf, 12.
    return QStringList{QString::fromUtf8(first), file} + rest;
}

} // namespace

// Checks the issue and sheet commands against the same model code the program is built on. A test
// prepares an event in memory or takes the worked example, stores it through EventFile, runs the
// command as another process, then reads back the event or the PDF's text. The event file is thus
// the only thing the two processes share, and whatever a test wants the command to see must be in
// it before run_cli. Exit code 1 stands for a refusal by the event's state or contents, 2 for a
// wrong command line.
class TestCliResults : public QObject {
    Q_OBJECT

private slots:
    // With an entry list the sheet names the crew as the list does, and gives its place within its
    // class beside its place in the event; a crew not on the list has neither.
    void sheet_names_the_crew_and_its_class_data() {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // Places run from the lowest value up. The RANKING values are -71,2 for team 3, 42,2 for
        // team 7 and 80,0 for team 12, so team 12 is third of three. Class A holds only teams 7
        // and 12, which makes it second of two there.
        QTest::newRow("team 12, class A with team 7")
            << QStringLiteral("12")
            << QStringList{QStringLiteral("Equipaggio Numero TEAM 12"),
                           QStringLiteral("Equipaggio Mario Rossi / Luca Bianchi"),
                           QStringLiteral("Auto Fiat 500"),
                           QStringLiteral("Classe A"),
                           QStringLiteral("RANKING 3° di 3; 2° di 2 nella classe A 80,0"),
                           QStringLiteral("Accuracy 1° di 3; 1° di 2 nella classe A 120")}
            << QStringList{QStringLiteral("Stato")};
        // A retired crew keeps its places in the rankings. The empty second name leaves no slash
        // after the driver, and the empty car leaves out the whole "Auto" line.
        QTest::newRow("team 7, retired, driver only")
            << QStringLiteral("7")
            << QStringList{QStringLiteral("Equipaggio Anna Verdi"), QStringLiteral("Stato RIT, ritirato"),
                           QStringLiteral("RANKING 2° di 3; 1° di 2 nella classe A 42,2")}
            << QStringList{QStringLiteral("Auto")};
        QTest::newRow("team 3, not on the list")
            << QStringLiteral("3") << QStringList{QStringLiteral("RANKING 1° di 3 -71,2")}
            << QStringList{QStringLiteral("Numero"), QStringLiteral("nella classe")};
    }
    void sheet_names_the_crew_and_its_class() {
        QFETCH(QString, team);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        Json db = parse_db_text(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))));
        // The fields are set by position: team, the two names, car, class, status. Swapping two of
        // them would still compile, since all are strings.
        Entry twelve{
            QStringLiteral("12"),       QStringLiteral("Mario Rossi"), QStringLiteral("Luca Bianchi"),
            QStringLiteral("Fiat 500"), QStringLiteral("A"),           QString()};
        Entry seven{QStringLiteral("7"), QStringLiteral("Anna Verdi"), QString(),
                    QString(),           QStringLiteral("A"),          QString::fromLatin1(STATUS_RETIRED)};
        // Team 3 is left off the list on purpose, for the row that expects neither number nor
        // class.
        set_event_member(db, "entries", Json::array({entry_json(twelve), entry_json(seven)}));
        EventFile f(format_db(db));
        const QString pdf = f.out("scheda.pdf");
        const CliRun r = run_cli(words("sheet", f.path, {pdf, team}));
        QCOMPARE(r.code, 0);
        const QString text = flat_text(pdf);
        for (const QString &row : shown)
            QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral("\n---\n") + text));
        for (const QString &row : absent)
            QVERIFY2(!text.contains(row), qPrintable(row + QStringLiteral("\n---\n") + text));
    }

    // Each issue is saved with its lock released, the new stamp printed; the file then reads as final.
    void issue_and_declare_final() {
        EventFile f;
        CliRun r = run_cli(
            words("issue", f.path,
                  {QStringLiteral("--provisional"), QStringLiteral("--protest"), QStringLiteral("30")}));
        // Standard error is compared before the exit code, so that a failure shows the command's
        // own message and not just a number.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.code, 0);
        // The pattern is anchored at both ends, so the stamp must be all that is printed. It takes
        // any hours and minutes, which keeps the test free of the time of day.
        QVERIFY2(QString::fromUtf8(r.out).contains(
                     QRegularExpression(QStringLiteral("^PROVVISORIA n\\. 1 \u2014 emessa alle \\d\\d:\\d\\d "
                                                       "\u00b7 reclami fino alle \\d\\d:\\d\\d\n$"))),
                 r.out.constData());
        QVERIFY(!QFileInfo::exists(f.path + QStringLiteral(".lock")));
        // The minutes are read back from the saved file, which shows that --protest reached the
        // event and not just the printed line.
        QCOMPARE(results_state(read_db_file(f.path)).protest_minutes, 30);

        r = run_cli(words("issue", f.path, {QStringLiteral("--final")}));
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("DEFINITIVA \xe2\x80\x94 "));
        const Json db = read_db_file(f.path);
        QVERIFY(results_final(db));
        // The corrections hold one entry for each of the two issues so far, the provisional and
        // the final.
        QCOMPARE(db["corrections"].size(), size_t(2));

        // Final twice is refused and changes nothing.
        const QByteArray final_bytes = read_file_bytes(f.path);
        // Reopening comes after this refusal because it ends the final state that the refusal
        // depends on.
        r = run_cli(words("issue", f.path, {QStringLiteral("--final")}));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("sono già definitivi"), r.err.constData());
        QCOMPARE(read_file_bytes(f.path), final_bytes);

        r = run_cli(words("issue", f.path, {QStringLiteral("--reopen")}));
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("RIAPERTA \xe2\x80\x94 "));
    }

    // While a copy of the program holds the event, the issue is refused naming it, the file untouched.
    void issue_refused_while_event_is_open() {
        EventFile f;
        const QByteArray before = read_file_bytes(f.path);
        // The lock is taken by the test's own process, hence the process number expected in the
        // message below. It is held to the end of the function, and being declared after f it is
        // destroyed before the folder is removed.
        const EventLock held(f.path);
        const CliRun r = run_cli(words("issue", f.path, {QStringLiteral("--provisional")}));
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QStringLiteral("è già aperto in un'altra copia del programma")),
                 r.err.constData());
        QVERIFY2(err.contains(QStringLiteral("processo %1").arg(QCoreApplication::applicationPid())),
                 r.err.constData());
        QCOMPARE(read_file_bytes(f.path), before);
    }

    void issue_command_line_errors_data() {
        QTest::addColumn<QStringList>("options");
        // Exactly one kind of issue must be named. --protest goes only with --provisional and
        // needs a whole number of minutes above zero.
        QTest::newRow("no kind") << QStringList{};
        QTest::newRow("two kinds") << QStringList{QStringLiteral("--provisional"), QStringLiteral("--final")};
        QTest::newRow("protest with final")
            << QStringList{QStringLiteral("--final"), QStringLiteral("--protest"), QStringLiteral("10")};
        QTest::newRow("protest of no minutes")
            << QStringList{QStringLiteral("--provisional"), QStringLiteral("--protest"), QStringLiteral("0")};
        QTest::newRow("protest not a number") << QStringList{
            QStringLiteral("--provisional"), QStringLiteral("--protest"), QStringLiteral("ten")};
        QTest::newRow("protest without minutes")
            << QStringList{QStringLiteral("--provisional"), QStringLiteral("--protest")};
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--provisional"), QStringLiteral("--now")};
    }

    void issue_command_line_errors() {
        QFETCH(QStringList, options);
        EventFile f;
        const QByteArray before = read_file_bytes(f.path);
        const CliRun r = run_cli(words("issue", f.path, options));
        // Code 2 sets these apart from the refusals above, which end with 1; the event has to stay
        // untouched in either case.
        QCOMPARE(r.code, 2);
        QCOMPARE(read_file_bytes(f.path), before);
    }

    void sheet_of_each_crew_data() {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QStringList>("rows"); // as they read in the PDF, white space made one blank
        // From 10:00:00 to 10:26:30 is 1590 s, and 12,5 km at 30 km/h take 1500 s. Of the 90 s of
        // delay 59 are tolerated, leaving 31. The total is 130 + 10 + 6,25 + 31 - 135 = 42,25,
        // shown in the ranking with one decimal as 42,2: the half goes to the even digit.
        QTest::newRow("team 7: late by 90 s")
            << QStringLiteral("7")
            << QStringList{
                   QStringLiteral("ora_P ora di partenza 10:00:00"),
                   QStringLiteral("ora_A ora di arrivo 10:26:30"),
                   QStringLiteral("punti_T Accuracy: primo addendo 120"),
                   QStringLiteral("Accuracy punti_T 120 + P_skip 0 + P_extra 10; peso × 1 130"),
                   QStringLiteral("CAP P_CAP; peso × 0,5 20"),
                   QStringLiteral("Speed PSpeed; peso × 1,25 5"),
                   QStringLiteral("Regularity partenza 10:00:00, arrivo 10:26:30: tempo 1590 s"),
                   QStringLiteral("distanza 12,5 km a 30 km/h (media dell'equipaggio): previsto 1500 s"),
                   QStringLiteral("90 s in ritardo, 59 s tollerati; peso × 1 31"),
                   QStringLiteral("Totale 130 × 1 + 20 × 0,5 + 5 × 1,25 + 31 × 1 - 180 × 0,75 42,25"),
                   QStringLiteral("ostacolo 1 1 Obst. — superato al 1° tentativo 100"),
                   QStringLiteral("ostacolo 3 3 Obst. — superato al 3° tentativo 20"),
                   QStringLiteral("Trial somma dei primi 3 ostacoli 180"),
                   QStringLiteral("RANKING 2° di 3 42,2"),
               };
        // Being early has no tolerance: 1500 s expected less 1460 s taken gives 40 s and 40
        // points. The total is 120 + 10 + 0 + 40 - 90 = 80.
        QTest::newRow("team 12: early by 40 s")
            << QStringLiteral("12")
            << QStringList{
                   QStringLiteral("Accuracy punti_T 100 + P_skip 20 + P_extra 0; peso × 1 120"),
                   QStringLiteral("Regularity partenza 10:10:00, arrivo 10:34:20: tempo 1460 s"),
                   QStringLiteral("40 s in anticipo, un punto al secondo; peso × 1 40"),
                   QStringLiteral("Totale 120 × 1 + 20 × 0,5 + 0 × 1,25 + 40 × 1 - 120 × 0,75 80,00"),
                   QStringLiteral("RANKING 3° di 3 80,0"),
               };
        // A given P_REG takes the place of the penalty worked out from the times. The total is 130
        // + 5 + 3,75 + 15 - 225 = -71,25, shown as -71,2 in the ranking; the Trial sum is
        // subtracted, so a good trial lowers the total.
        QTest::newRow("team 3: a given regularity penalty, four obstacles passed of which three count")
            << QStringLiteral("3")
            << QStringList{
                   QStringLiteral("P_REG penalità di Regularity data 15"),
                   QStringLiteral("Regularity penalità data (P_REG); peso × 1 15"),
                   QStringLiteral("Trial somma dei primi 3 ostacoli 300"),
                   QStringLiteral("Totale 130 × 1 + 10 × 0,5 + 3 × 1,25 + 15 × 1 - 300 × 0,75 -71,25"),
                   QStringLiteral("RANKING 1° di 3 -71,2"),
               };
    }

    // Every figure of the sheet is the ranking's: the worked example's values, and the crew's
    // position and value in each of the six columns as the ranking gives them.
    void sheet_of_each_crew() {
        QFETCH(QString, team);
        QFETCH(QStringList, rows);
        EventFile f;
        const QString pdf = f.out("scheda.pdf");
        const CliRun r = run_cli(words("sheet", f.path, {pdf, team}));
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.code, 0);
        QCOMPARE(pdf_pages(pdf), 1);
        const QString text = flat_text(pdf);
        QVERIFY2(text.contains(QStringLiteral("Scheda equipaggio — TEAM %1").arg(team)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Evento del 25/05/24")));
        // The worked example holds no issue, so the sheet has to say so where a stamp would
        // otherwise stand.
        QVERIFY(text.contains(QStringLiteral("Risultati non ancora emessi")));
        QVERIFY(text.contains(QStringLiteral("Firma dell'equipaggio")));
        for (const QString &row : rows)
            QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral("\n---\n") + text));

        // The test works out the ranking itself from the same file and looks for the crew's line
        // in each column. A column that does not list the crew is passed over without a check.
        for (const RankingColumn &column : build_ranking_columns(read_db_file(f.path))) {
            for (size_t i = 0; i < column.rows.size(); ++i) {
                if (column.rows[i].team != team)
                    continue;
                // Rows count from 0 and places from 1: team 7 at index 1 of RANKING gives "RANKING
                // 2° di 3 42,2".
                const QString row = QStringLiteral("%1 %2° di %3 %4")
                                        .arg(column.title)
                                        .arg(i + 1)
                                        .arg(column.rows.size())
                                        .arg(ranking_value_text(column.title, column.rows[i].value));
                QVERIFY2(text.contains(row), qPrintable(row));
            }
        }
    }

    void regularity_working_data() {
        QTest::addColumn<QByteArray>("times"); // "ora_P, ora_A, km_VQ, AVG" of the crew's META
        QTest::addColumn<double>("avg_kmh");
        QTest::addColumn<QStringList>("rows");
        // Distance and average are stored in tenths: 50 is 5 km and 320 is 32 km/h. The expected
        // time is 5 / 32 × 3600 = 562,5 s, rounded to the even 562, and 562 - 501 leaves 61 s
        // early. Rounding half up would give 62.
        QTest::newRow("early, expected time rounded to even")
            << QByteArray("'ora_P': '100000', 'ora_A': '100821', 'km_VQ': 50, 'AVG': 320") << 0.0
            << QStringList{QStringLiteral("tempo 501 s"),
                           QStringLiteral("distanza 5 km a 32 km/h (media dell'equipaggio): previsto 562 s"),
                           QStringLiteral("61 s in anticipo, un punto al secondo; peso × 1 61")};
        // An arrival earlier in the day than the start counts as the next day: ten minutes before
        // midnight and fifteen after make 1500 s, just what 12,5 km at 30 km/h take.
        QTest::newRow("over midnight")
            << QByteArray("'ora_P': '235000', 'ora_A': '001500', 'km_VQ': 125, 'AVG': 300") << 0.0
            << QStringList{QStringLiteral("partenza 23:50:00, arrivo 00:15:00: tempo 1500 s"),
                           QStringLiteral("in orario; peso × 1 0")};
        // An event average above zero takes the place of the crew's own. At 25 km/h instead of 30
        // the 12,5 km take 1800 s, so the 1590 s taken are 210 s early.
        QTest::newRow("the event's average")
            << QByteArray("'ora_P': '100000', 'ora_A': '102630', 'km_VQ': 125, 'AVG': 300") << 25.0
            << QStringList{QStringLiteral("distanza 12,5 km a 25 km/h (media dell'evento): previsto 1800 s"),
                           QStringLiteral("210 s in anticipo, un punto al secondo; peso × 1 210")};
        // The digits 93000 are not read as 09:30:00. The arrival counts as missing, and without a
        // time there is no penalty.
        QTest::newRow("arrival of five digits")
            << QByteArray("'ora_P': '100000', 'ora_A': '93000', 'km_VQ': 125, 'AVG': 300") << 0.0
            << QStringList{QStringLiteral("partenza 10:00:00, arrivo mancante"),
                           QStringLiteral("tempo non calcolabile: nessuna penalità; peso × 1 0")};
    }

    // How the regularity penalty was made, for the cases of its rule.
    void regularity_working() {
        QFETCH(QByteArray, times);
        QFETCH(double, avg_kmh);
        QFETCH(QStringList, rows);
        Json db = parse_db_text(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))));
        // The average belongs to the event's criteria, not to the crew; 0 leaves the crew's AVG in
        // force.
        db["criteria"]["regularity"]["avg_kmh"] = avg_kmh;
        // The teams are replaced by a single crew, so the command, run below without naming one,
        // writes just the sheet wanted.
        db["teams"] =
            js(QByteArray("{'21': {'meta': {'team': '21', 'data': '250524', " + times +
                          "}, 'trial': {'states': Z, 'points': Z}, 'scanned_at': '2024-05-25T11:00:00'}}")
                   .constData());
        EventFile f(format_db(db));
        const QString pdf = f.out("scheda.pdf");
        const CliRun r = run_cli(words("sheet", f.path, {pdf}));
        QCOMPARE(r.code, 0);
        const QString text = flat_text(pdf);
        for (const QString &row : rows)
            QVERIFY2(text.contains(row), qPrintable(row + QStringLiteral("\n---\n") + text));
    }

    // A crew's corrections are on its sheet with their times; another crew's are not.
    void sheet_lists_the_crews_corrections() {
        Json db = parse_db_text(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))));
        // Both changes are made in the test's process at set times, because their stamps are
        // stored in the event and looked for word for word on the sheets.
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(12, 30, 0)));
        QVERIFY(reset_team_trial(db, QStringLiteral("12")));
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(12, 40, 0)));
        QVERIFY(issue_provisional(db).done());
        // A null time replaces the one set above, so that 12:40 does not stay in force for the
        // tests that follow.
        set_fixed_clock(QDateTime());
        EventFile f(format_db(db));
        const QString pdf = f.out("schede.pdf");
        // The pages follow the order of the crews named here, 12 before 7, although the event has
        // 7 first.
        const CliRun r = run_cli(words("sheet", f.path, {pdf, QStringLiteral("12"), QStringLiteral("7")}));
        QCOMPARE(r.code, 0);
        QCOMPARE(pdf_pages(pdf), 2);
        const QString twelve = flat_text(pdf, 1);
        QVERIFY2(twelve.contains(
                     QStringLiteral("2024-05-25 12:30:00 Trial azzerato, da rifare — trial: stati 2 2 0")),
                 qPrintable(twelve));
        QVERIFY(twelve.contains(QStringLiteral("PROVVISORIA n. 1 — emessa alle 12:40")));
        const QString seven = flat_text(pdf, 2);
        QVERIFY(seven.contains(QStringLiteral("Scheda equipaggio — TEAM 7")));
        // The event does hold corrections by now, but team 12's reset must not show here, nor does
        // the issue count as a correction of this crew.
        QVERIFY2(seven.contains(QStringLiteral("Correzioni nessuna")), qPrintable(seven));
    }

    // Without crews named, every crew in the order of the event, one from each page.
    void sheet_of_every_crew() {
        EventFile f;
        const QString pdf = f.out("schede.pdf");
        const CliRun r = run_cli(words("sheet", f.path, {pdf}));
        QCOMPARE(r.code, 0);
        QCOMPARE(pdf_pages(pdf), 3);
        // This is the order of the event file, neither by number nor by text, so a sorted output
        // would fail.
        const QStringList order{QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("3")};
        for (int page = 1; page <= 3; ++page)
            QVERIFY(flat_text(pdf, page).contains(QStringLiteral("TEAM %1 ").arg(order[page - 1])));
        const QString info = pdf_info(pdf);
        QVERIFY2(info.contains(
                     QRegularExpression(QStringLiteral("Title: +Schede equipaggio — Spring Rally 2024"))),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator: +VE Zuvuzid "))));
    }

    void sheet_refusals_data() {
        QTest::addColumn<QStringList>("teams");
        QTest::addColumn<QString>("mention");
        QTest::newRow("unknown crew") << QStringList{QStringLiteral("7"), QStringLiteral("99")}
                                      << QStringLiteral("TEAM 99 non è tra gli equipaggi dell'evento");
        // An empty list here does not mean every crew: it tells the test to empty the event as
        // well.
        QTest::newRow("no crews") << QStringList{} << QStringLiteral("l'evento non ha equipaggi");
        // The sheets go through the same checked file as the ranking PDF.
        QTest::newRow("output is the event file")
            << QStringList{QStringLiteral("=event")} << QStringLiteral("è il file dell'evento");
    }

    void sheet_refusals() {
        QFETCH(QStringList, teams);
        QFETCH(QString, mention);
        Json db = parse_db_text(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))));
        // This has to come before the mark is cleared below: that row also ends with an empty
        // list, but its event must keep its crews.
        if (teams.isEmpty())
            db["teams"] = Json::object();
        const QByteArray stored = format_db(db);
        EventFile f(stored);
        const bool onto_event = teams == QStringList{QStringLiteral("=event")};
        const QString pdf = onto_event ? f.path : f.out("schede.pdf");
        if (onto_event)
            teams.clear();
        const CliRun r = run_cli(QStringList{QStringLiteral("sheet"), f.path, pdf} + teams);
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(mention), r.err.constData());
        // Onto the event, the file must keep its bytes; otherwise no PDF may exist, not even one
        // with the sheet of team 7 when only 99 is unknown.
        QVERIFY(onto_event ? read_file_bytes(f.path) == stored : !QFileInfo::exists(pdf));
    }
};

QTEST_GUILESS_MAIN(TestCliResults)
#include "tst_cli_results.moc"
