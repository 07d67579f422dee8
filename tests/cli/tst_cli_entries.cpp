// The entry list from the command line: `entries` imports it into an event file, `rank --class`
// ranks one class, `rank --csv` names the crews and `pdf --by-class` prints the results by class.

#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_list.h"
#include "model/event_lock.h"
#include "support/cli_run.h"
#include "support/pdf_text.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// The worked example (teams 7, 12, 3) with a list: 3 and 7 in class A, 12 in B, 40 not scanned.
QByteArray event_with_classes() {
    // The fixture is parsed and then formatted again, so the text comes out in the writer's own
    // layout and can serve as the "before" side of a byte-for-byte comparison.
    Json db = parse_db_text(read_file_bytes(fixture_path(u"worked_example.vqr.json"_s)));
    // The order 3, 12, 7, 40 is neither numeric nor grouped by class, so a test comparing the
    // stored list notices any sorting. Team 7 has a class but no driver, which gives the tests a
    // crew with empty name fields; its status RIT does not take it out of the class A results
    // expected below.
    db["entries"] = js("[{'team':'3','driver':'Rossi','co_driver':'Neri','car':'Fiat 500','class':'A'},"
                       "{'team':'12','driver':'Verdi','class':'B'},{'team':'7','class':'A','status':'RIT'},"
                       "{'team':'40','driver':'Bianchi','class':'B'}]");
    return format_db(db);
}

// The final newline leaves an empty piece that SkipEmptyParts drops, so size() is the number of
// messages: one line of output gives a list of one. Blank lines are dropped too and do not count.
QStringList lines_of(const QByteArray &text) {
    return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
}

// The teams of the stored list, in its order.
QStringList listed_teams(const QString &event) {
    QStringList teams;
    // An entry becomes "team:driver", or the bare team when the driver is empty: team 3 gives
    // "3:Rossi", team 7 gives "7". Reading goes through the model, so the comparison is with the
    // list as loaded, not with the file's text.
    for (const Entry &e : stored_entries(read_db_file(event)))
        teams << e.team + (e.driver.isEmpty() ? QString() : u':' + e.driver);
    return teams;
}

} // namespace

class TestCliEntries : public QObject {
    Q_OBJECT
private slots:
    void imports_data();
    void imports();
    void refused_while_the_event_is_open();
    void failures_data();
    void failures();
    void usage_errors_data();
    void usage_errors();
    void rank_one_class_data();
    void rank_one_class();
    void rank_csv_names_the_crews();
    void pdf_by_class_data();
    void pdf_by_class();
};

// The rows cover the four combinations of an event with or without a list and an import with or
// without --replace. An empty `teams` column is a marker, not an expected empty list: it tells
// imports() that the import must be refused.
void TestCliEntries::imports_data() {
    QTest::addColumn<bool>("with_list");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<QStringList>("teams"); // the stored list afterwards; empty: the file unchanged
    // Covers the short heading "N.", capitals in the headings and CRLF line ends in one file. The
    // \r must not end up in the last column or hide the heading Classe.
    QTest::newRow("first list") << false << false
                                << QByteArray("N.;Pilota;Classe\r\n7;Rossi;A\r\n12;Verdi;B\r\n") << 0
                                << QStringList{} << QStringList{u"7:Rossi"_s, u"12:Verdi"_s};
    // A warning goes to standard error but does not change exit code 0 or stop the import. Row 1
    // is the heading line. --replace is accepted here although the event has no list to replace.
    QTest::newRow("warning, still stored")
        << false << true << QByteArray("numero;Telefono;pilota\n7;333;Rossi\n") << 0
        << QStringList{u"riga 1: avviso: colonna 'Telefono' sconosciuta: ignorata"_s}
        << QStringList{u"7:Rossi"_s};
    QTest::newRow("added at the end")
        << true << false << QByteArray("numero;pilota\n5;Gialli\n") << 0 << QStringList{}
        << QStringList{u"3:Rossi"_s, u"12:Verdi"_s, u"7"_s, u"40:Bianchi"_s, u"5:Gialli"_s};
    // 012 is compared as the number 12, which is already listed, and the message shows both forms.
    // The valid row for team 5 is not stored either: one error refuses the whole file.
    QTest::newRow("adding a listed number")
        << true << false << QByteArray("numero;pilota\n5;Gialli\n012;Verdi\n") << 1
        << QStringList{u"riga 3: errore: equipaggio 12 (scritto '012') già nell'elenco iscritti"_s,
                       u"elenco iscritti non importato, l'evento resta com'era"_s}
        << QStringList{};
    // Team 12 is already listed, which would be an error when adding; with --replace the old list
    // does not count, and the three other crews go.
    QTest::newRow("replacing") << true << true << QByteArray("numero;pilota\n12;Verdi\n") << 0
                               << QStringList{} << QStringList{u"12:Verdi"_s};
    QTest::newRow("errors store nothing")
        << false << false << QByteArray("numero;pilota\n7;Rossi\n;Verdi\nx;Neri\n") << 1
        << QStringList{u"riga 3: errore: numero mancante"_s,
                       u"riga 4: errore: numero non valido 'x': servono solo cifre"_s,
                       u"elenco iscritti non importato, l'evento resta com'era"_s}
        << QStringList{};
}

// Problems one a line on standard error, as the preview shows them; exit 1 when nothing was stored,
// and the event file then byte for byte as it was. A stored list is saved in the file's layout.
void TestCliEntries::imports() {
    QFETCH(bool, with_list);
    QFETCH(bool, replace);
    QFETCH(QByteArray, csv);
    QFETCH(int, code);
    QFETCH(QStringList, err);
    QFETCH(QStringList, teams);
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    const QString list = dir.filePath(u"iscritti.csv"_s);
    const QByteArray before =
        with_list ? event_with_classes() : read_file_bytes(fixture_path(u"worked_example.vqr.json"_s));
    QVERIFY(write_file_bytes(event, before));
    QVERIFY(write_file_bytes(list, csv));
    QStringList args{u"entries"_s, event, list};
    if (replace)
        args << u"--replace"_s;
    const CliRun r = run_cli(args);
    QCOMPARE(r.code, code);
    QStringList got = lines_of(r.err);
    // On refusal the last line starts with the path of the list file, which lies in a temporary
    // directory and differs from run to run. The prefix is checked and then cut, the extra 2 being
    // the length of ": ", so that the rest can be compared with the fixed text of the row.
    if (code == 1) {
        QVERIFY2(got.last().startsWith(list + u": "_s), qPrintable(got.last()));
        got.last().remove(0, list.size() + 2);
    }
    QCOMPARE(got, err);
    // Holds for success and refusal alike: a lock file left behind would outlive the command that
    // made it.
    QVERIFY(!QFile::exists(EventLock::lock_path_for(event)));
    if (teams.isEmpty()) {
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(read_file_bytes(event), before);
        return;
    }
    // The number printed is that of the crews imported, not of the whole list. With "added at the
    // end" the list grows from four to five but the output starts with "1 equipaggi"; for a first
    // list or a replaced one the two numbers are the same, as with the 2 of "first list".
    QVERIFY2(r.out.startsWith(QByteArray::number(replace || !with_list ? teams.size() : 1) + " equipaggi"),
             r.out.constData());
    QCOMPARE(listed_teams(event), teams);
    const QByteArray after = read_file_bytes(event);
    // Parsing the saved file and formatting it again must give the same bytes, which shows that
    // the file was saved in the writer's layout.
    QCOMPARE(format_db(parse_db_text(after)), after);
    // Everything but the list stays as it was.
    Json was = parse_db_text(before);
    Json now = parse_db_text(after);
    // The key is taken out of both sides, since the list is the one part allowed to differ.
    // Erasing by key does nothing when the event had no list.
    was.erase("entries");
    now.erase("entries");
    QCOMPARE(text_of(now), text_of(was));
}

// While a copy of the program holds the event, the import is refused naming the holder.
void TestCliEntries::refused_while_the_event_is_open() {
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    const QString list = dir.filePath(u"iscritti.csv"_s);
    const QByteArray before = read_file_bytes(fixture_path(u"worked_example.vqr.json"_s));
    QVERIFY(write_file_bytes(event, before));
    QVERIFY(write_file_bytes(list, "numero\n7\n"));
    {
        // The test process itself holds the lock, and the command runs as another process, so the
        // process number expected in the message is the test's own. The inner block ends the
        // lock's life before the last check.
        const EventLock held(event);
        const CliRun r = run_cli({u"entries"_s, event, list});
        QCOMPARE(r.code, 1);
        const QStringList err = lines_of(r.err);
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.front().contains(u"già aperto in un'altra copia del programma"_s),
                 qPrintable(err.front()));
        QVERIFY2(err.front().contains(u"processo %1"_s.arg(QCoreApplication::applicationPid())),
                 qPrintable(err.front()));
        QCOMPARE(read_file_bytes(event), before);
    }
    // The same command on the same files now succeeds, so the lock was the sole reason for the
    // refusal above.
    QCOMPARE(run_cli({u"entries"_s, event, list}).code, 0);
}

void TestCliEntries::failures_data() {
    QTest::addColumn<QString>("event_text"); // "" for no event file
    QTest::addColumn<bool>("with_csv");
    // Rows that do not concern the size limit carry -1, and "save fails" carries 1024 bytes.
    QTest::addColumn<qint64>("size_limit");
    QTest::addColumn<QString>("mention");
    const QString example = QString::fromUtf8(read_file_bytes(fixture_path(u"worked_example.vqr.json"_s)));
    QTest::newRow("no event file") << QString() << true << qint64(-1) << u"ev.vqr.json"_s;
    QTest::newRow("no CSV file") << example << false << qint64(-1) << u"iscritti.csv"_s;
    QTest::newRow("event file not JSON") << u"{"_s << true << qint64(-1) << u"JSON non valido"_s;
    // This text parses as JSON, so it gets past the check of the row before and must be refused
    // for its content.
    QTest::newRow("empty document") << u"{}"_s << true << qint64(-1) << u"non è un evento"_s;
    // A list of the wrong type is an error, not an empty list: taking it for empty would let the
    // import overwrite something it could not read.
    QTest::newRow("event list unreadable") << u"{\"version\":1,\"entries\":{}}"_s << true << qint64(-1)
                                           << u"entries: non è un array di oggetti"_s;
    // The save stops part-way at a file-size limit: the event stays whole.
    QTest::newRow("save fails") << example << true << qint64(1024)
                                << QString::fromLocal8Bit(std::strerror(EFBIG));
}

// Exit 1 with one line naming the cause; the event file as it was.
void TestCliEntries::failures() {
    QFETCH(QString, event_text);
    QFETCH(bool, with_csv);
    QFETCH(qint64, size_limit);
    QFETCH(QString, mention);
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    const QString list = dir.filePath(u"iscritti.csv"_s);
    if (!event_text.isEmpty())
        QVERIFY(write_file_bytes(event, event_text.toUtf8()));
    if (with_csv)
        QVERIFY(write_file_bytes(list, "numero;pilota\n7;Rossi\n"));
    const CliRun r = run_cli({u"entries"_s, event, list}, cli_environment(), QString(), size_limit);
    QCOMPARE(r.code, 1);
    const QStringList err = lines_of(r.err);
    // Exactly one line is wanted, so a failure that is reported twice, once by each layer it
    // passes through, would fail here.
    QCOMPARE(err.size(), 1);
    QVERIFY2(err.front().contains(mention), qPrintable(err.front()));
    // A failed import must also not create an event: when there was no file before, there is none
    // afterwards.
    if (!event_text.isEmpty())
        QCOMPARE(read_file_bytes(event), event_text.toUtf8());
    else
        QVERIFY(!QFile::exists(event));
    // In the "save fails" row the writing stops part-way, so this is where an unfinished temporary
    // file would show.
    QVERIFY(!QFile::exists(event + u".tmp"_s));
}

// The file names here are made up and the test creates none of them. Exit code 2 with the usage
// text, instead of 1 with a file error, shows that the arguments are judged before any file is
// needed.
void TestCliEntries::usage_errors_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("entries alone") << QStringList{u"entries"_s};
    QTest::newRow("no CSV") << QStringList{u"entries"_s, u"ev.vqr.json"_s};
    QTest::newRow("three files") << QStringList{u"entries"_s, u"a"_s, u"b"_s, u"c"_s};
    // Adding is what `entries` does without --replace, so there is no option for it.
    QTest::newRow("unknown option") << QStringList{u"entries"_s, u"--add"_s, u"a"_s, u"b"_s};
    QTest::newRow("class without name") << QStringList{u"rank"_s, u"ev.vqr.json"_s, u"--class"_s};
    QTest::newRow("pdf unknown option") << QStringList{u"pdf"_s, u"a"_s, u"b.pdf"_s, u"--by-team"_s};
}

void TestCliEntries::usage_errors() {
    QFETCH(QStringList, args);
    const CliRun r = run_cli(args);
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains("Uso:\n"), r.err.constData());
}

void TestCliEntries::rank_one_class_data() {
    QTest::addColumn<bool>("with_list");
    QTest::addColumn<QString>("crew_class");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err");
    // The worked example's columns without team 12; 7 and 3 tie on Accuracy in the order of `teams`.
    QTest::newRow("class A") << true << u"A"_s << 0
                             << QByteArray("[{\"title\":\"RANKING\",\"rows\":[[\"3\",-71.25],[\"7\",42.25]]},"
                                           "{\"title\":\"Accuracy\",\"rows\":[[\"7\",130],[\"3\",130]]},"
                                           "{\"title\":\"CAP\",\"rows\":[[\"3\",10],[\"7\",20]]},"
                                           "{\"title\":\"Speed\",\"rows\":[[\"3\",3],[\"7\",5]]},"
                                           "{\"title\":\"Regularity\",\"rows\":[[\"3\",15],[\"7\",31]]},"
                                           "{\"title\":\"Trial\",\"rows\":[[\"3\",300],[\"7\",180]]}]\n")
                             << QString();
    // Team 40 is in class B but was not scanned, so it gets no row at all instead of a row of
    // zeros. The whole output is compared as text, so 80.0 in RANKING and the plain 120 in
    // Accuracy are part of what is expected.
    QTest::newRow("class B: 40 has no results")
        << true << u"B"_s << 0
        << QByteArray(
               "[{\"title\":\"RANKING\",\"rows\":[[\"12\",80.0]]},{\"title\":\"Accuracy\",\"rows\":[[\"12\","
               "120]]},"
               "{\"title\":\"CAP\",\"rows\":[[\"12\",20]]},{\"title\":\"Speed\",\"rows\":[[\"12\",0]]},"
               "{\"title\":\"Regularity\",\"rows\":[[\"12\",40]]},{\"title\":\"Trial\",\"rows\":[[\"12\",120]"
               "]}]\n")
        << QString();
    // Classes are matched with their case, so "a" does not find "A". The message lists the classes
    // that exist, for whoever mistyped one.
    QTest::newRow("class text is exact") << true << u"a"_s << 1 << QByteArray()
                                         << u"nessuna classe \"a\" nell'elenco iscritti (classi: A, B)"_s;
    // An event without a list gets a message of its own, as there are no classes to offer.
    QTest::newRow("no list") << false << u"A"_s << 1 << QByteArray() << u"l'elenco iscritti non ha classi"_s;
}

void TestCliEntries::rank_one_class() {
    QFETCH(bool, with_list);
    QFETCH(QString, crew_class);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    QVERIFY(write_file_bytes(event, with_list ? event_with_classes()
                                              : read_file_bytes(fixture_path(u"worked_example.vqr.json"_s))));
    const CliRun r = run_cli({u"rank"_s, u"--class"_s, crew_class, event});
    QCOMPARE(r.code, code);
    QCOMPARE(r.out, out);
    // An error is one line that starts with the event's path; comparing with a list of one also
    // rules out further lines.
    if (err.isEmpty())
        QCOMPARE(r.err, QByteArray());
    else
        QCOMPARE(lines_of(r.err), QStringList{event + u": "_s + err});
}

// With a list every row names its crew; a crew not on it gets empty fields. Within a class too.
void TestCliEntries::rank_csv_names_the_crews() {
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    Json db = parse_db_text(event_with_classes());
    db["entries"].erase(1); // 12 is no longer on the list
    QVERIFY(write_file_bytes(event, format_db(db)));
    const CliRun all = run_cli({u"rank"_s, u"--csv"_s, event});
    QCOMPARE(all.code, 0);
    // Splitting at '\n' leaves the '\r' of the CRLF line ends on each piece, hence the \r in the
    // expected text. `value` is the rounded figure and `sort_value` the full one: -71.2 beside
    // -71.25. Team 7 has three empty fields and its class, while 12, off the list, is still ranked
    // and has four empty fields.
    QCOMPARE(all.out.split('\n').mid(0, 4),
             (QList<QByteArray>{"column,position,team,value,sort_value,driver,co_driver,car,class\r",
                                "RANKING,1,3,-71.2,-71.25,Rossi,Neri,Fiat 500,A\r",
                                "RANKING,2,7,42.2,42.25,,,,A\r", "RANKING,3,12,80.0,80,,,,\r"}));
    const CliRun a = run_cli({u"rank"_s, u"--csv"_s, u"--class"_s, u"A"_s, u"--separator"_s, u";"_s, event});
    QCOMPARE(a.code, 0);
    // The separator changes between the fields but the decimal point stays a point.
    QCOMPARE(a.out.split('\n').mid(0, 3),
             (QList<QByteArray>{"column;position;team;value;sort_value;driver;co_driver;car;class\r",
                                "RANKING;1;3;-71.2;-71.25;Rossi;Neri;Fiat 500;A\r",
                                "RANKING;2;7;42.2;42.25;;;;A\r"}));
}

void TestCliEntries::pdf_by_class_data() {
    QTest::addColumn<bool>("with_list");
    QTest::addColumn<QStringList>("pages"); // what each page shows, as patterns
    // Pages follow the classes, A and then B, and the rows follow the total. Here the total has a
    // decimal comma, -71,2, where the CSV has a point. Team 7 has no names and no car, so its
    // number is followed directly by its 130 for Accuracy.
    QTest::newRow("one table per class")
        << true
        << QStringList{
               u"Classe A.*Pos\\. +N\\. +Equipaggio +Auto +Accuracy +CAP +Speed +Regularity +Trial +Totale.*"
               u"1 +3 +Rossi / Neri +Fiat 500 +130 +10 +3 +15 +300 +-71,2.*2 +7 +130 +20 +5 +31 +180 +42,2"_s,
               u"Classe B.*1 +12 +Verdi +120 +20 +0 +40 +120 +80,0"_s};
    // \S* stands for the "fi" of "Classifica", which a font may draw as one ligature and text
    // extraction may then return as another character.
    QTest::newRow("no list: the whole event")
        << false << QStringList{u"Classi\\S*ca generale.*1 +3 +130.*2 +7 +130.*3 +12 +120"_s};
}

void TestCliEntries::pdf_by_class() {
    QFETCH(bool, with_list);
    QFETCH(QStringList, pages);
    QTemporaryDir dir;
    const QString event = dir.filePath(u"ev.vqr.json"_s);
    const QString out = dir.filePath(u"classi.pdf"_s);
    QVERIFY(write_file_bytes(event, with_list ? event_with_classes()
                                              : read_file_bytes(fixture_path(u"worked_example.vqr.json"_s))));
    const QByteArray before = read_file_bytes(event);
    const CliRun r = run_cli({u"pdf"_s, u"--by-class"_s, event, out});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QByteArray());
    // Comparing the number of pages catches an extra page, which the loop below would not visit.
    QCOMPARE(pdf_pages(out), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        // simplified() turns line breaks into single spaces. The patterns need that, because "."
        // in a QRegularExpression does not match a newline by default, and a table row may be
        // spread over several lines of the extracted text. Pages are counted from 1, hence i + 1.
        const QString text = pdf_text(out, i + 1).simplified();
        QVERIFY2(text.contains(u"Spring Rally 2024"_s), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(pages.at(i))), qPrintable(text));
        QVERIFY2(text.contains(u"pagina %1 di %2"_s.arg(i + 1).arg(pages.size())), qPrintable(text));
    }
    QCOMPARE(read_file_bytes(event), before);

    // The output is never the event file itself.
    const CliRun self = run_cli({u"pdf"_s, event, event, u"--by-class"_s});
    // The arguments are well formed, with the option after the files this time, so this is a
    // failure with code 1 and not a usage error with code 2.
    QCOMPARE(self.code, 1);
    QCOMPARE(read_file_bytes(event), before);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCliEntries)
#include "tst_cli_entries.moc"
