// The command-line tool, run as a separate process exactly as a script would.

#include "support/cli_run.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Compared byte for byte, so the order of equal rows and the final line feed count too: in
// Accuracy 7 stands before 3, both with 130. Trial lists its highest value first, the other
// columns their lowest.
const QByteArray WORKED_EXAMPLE_JSON =
    "[{\"title\":\"RANKING\",\"rows\":[[\"3\",-71.25],[\"7\",42.25],[\"12\",80.0]]},"
    "{\"title\":\"Accuracy\",\"rows\":[[\"12\",120],[\"7\",130],[\"3\",130]]},"
    "{\"title\":\"CAP\",\"rows\":[[\"3\",10],[\"7\",20],[\"12\",20]]},"
    "{\"title\":\"Speed\",\"rows\":[[\"12\",0],[\"3\",3],[\"7\",5]]},"
    "{\"title\":\"Regularity\",\"rows\":[[\"3\",15],[\"7\",31],[\"12\",40]]},"
    "{\"title\":\"Trial\",\"rows\":[[\"3\",300],[\"7\",180],[\"12\",120]]}]\n";

// The worked example's rows as CSV: column, position, team, the value as the board shows it and
// the value sorted on ("." standing for the decimal mark).
const char *const WORKED_EXAMPLE_ROWS[] = {
    "RANKING 1 3 -71.2 -71.25", "RANKING 2 7 42.2 42.25", "RANKING 3 12 80.0 80",  "Accuracy 1 12 120 120",
    "Accuracy 2 7 130 130",     "Accuracy 3 3 130 130",   "CAP 1 3 10 10",         "CAP 2 7 20 20",
    "CAP 3 12 20 20",           "Speed 1 12 0 0",         "Speed 2 3 3 3",         "Speed 3 7 5 5",
    "Regularity 1 3 15 15",     "Regularity 2 7 31 31",   "Regularity 3 12 40 40", "Trial 1 3 300 300",
    "Trial 2 7 180 180",        "Trial 3 12 120 120"};

// Builds the expected CSV bytes for one pair of marks. With ';' and ',' the first row becomes
// RANKING;1;3;-71,2;-71,25 followed by CR LF. The header is written with commas, which are
// replaced by the separator.
QByteArray worked_example_csv(char separator, char decimal) {
    QByteArray out = QByteArray("column,position,team,value,sort_value\r\n").replace(',', separator);
    for (const char *row : WORKED_EXAMPLE_ROWS) {
        // Replacing in the whole line is enough: points occur only in the values, and no field
        // holds a space, so the split below gives exactly five fields.
        QByteArray line = QByteArray(row).replace('.', decimal);
        // A value needs quotes only when its decimal mark is also the separator. With ',' for
        // both, the first row ends in "-71,2","-71,25", while a whole value such as 120 stays
        // bare.
        const bool quoted = decimal == separator;
        QList<QByteArray> fields = line.split(' ');
        if (quoted)
            for (QByteArray &field : fields)
                if (field.contains(separator))
                    field = '"' + field + '"';
        // The separator goes in after the quoting, so the commas inside quoted fields cannot be
        // confused with the ones added here.
        out += fields.join(separator) + "\r\n";
    }
    return out;
}

QString worked_example() {
    return fixture_path(QStringLiteral("worked_example.vqr.json"));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot X once for each row that X_data adds. The
// names and types in QFETCH must match the columns added there. Each test starts the tool afresh
// through run_cli and looks at its exit status, standard output and standard error.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void meta_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        // Both valid layouts must give this same record: the team loses its leading zeros (007
        // becomes "7"), the date and times stay strings, and the counters become numbers (0012
        // becomes 12).
        const QByteArray record =
            "{\"team\":\"7\",\"data\":\"250125\",\"ora_P\":\"103000\",\"ora_A\":\"114200\","
            "\"punti_T\":12,\"P_skip\":3,\"P_extra\":0,\"P_CAP\":5,\"PSpeed\":1,\"km_VQ\":1245,"
            "\"AVG\":450}\n";
        // The field widths are 3, three times 6, five times 4, 5 and 3, which add up to the 49
        // characters that the error messages below ask for.
        QTest::newRow("fixed layout") << QStringLiteral("007"
                                                        "250125"
                                                        "103000"
                                                        "114200"
                                                        "0012"
                                                        "0003"
                                                        "0000"
                                                        "0005"
                                                        "0001"
                                                        "01245"
                                                        "450")
                                      << 0 << record << QByteArray();
        // The same fields with commas between them, so a difference from the row above can only
        // come from the way the line is split.
        QTest::newRow("separated layout")
            << QStringLiteral("007,250125,103000,114200,0012,0003,0000,0005,0001,01245,450") << 0 << record
            << QByteArray();
        // Three spaces count as an empty line and get their own message, not the one about the
        // length.
        QTest::newRow("blank") << QStringLiteral("   ") << 1 << QByteArray() << QByteArray("META vuoto\n");
        // The last field has one digit instead of three, hence 47 characters instead of 49.
        QTest::newRow("short") << QStringLiteral("00725012510300011420000120003000000050001012454") << 1
                               << QByteArray()
                               << QByteArray("META incompleto: attesi 49 char, ricevuti 47\n");
        // U+FEFF is not white space: the line is one character too long, as the parser sees it.
        QTest::newRow("byte-order mark before a fixed line")
            << QStringLiteral("\uFEFF0072501251030001142000012000300000005000101245450") << 1 << QByteArray()
            << QByteArray("META incompleto: attesi 49 char, ricevuti 50\n");
        // The messages quote the line: its control characters come out escaped, on one line.
        QTest::newRow("line feed inside a fixed field")
            << QStringLiteral("007250125103000114200"
                              "0\n12"
                              "0003000000050001"
                              "01245450")
            << 1 << QByteArray() << QByteArray("punti_T non numerico: '0\\n12'\n");
        QTest::newRow("terminal escape in a field")
            << QStringLiteral("7 250125 103000 114200 1\x1b[31m 2 3 4 5 6 7") << 1 << QByteArray()
            << QByteArray("punti_T non numerico: '1\\u001b[31m'\n");
    }

    // The line is passed as one argument, spaces and control characters included, with no shell in
    // between to split it. Both output streams are compared whole, so a stray message fails the
    // test even when the exit status is right.
    void meta() {
        QFETCH(QString, line);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const CliRun r = run_cli({QStringLiteral("meta"), line});
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, err);
    }

    // Under the C locale a conversion by locale could not write the é; its two UTF-8 bytes must
    // appear all the same. The team key also keeps its zero, as é07 is not a plain number.
    void output_is_utf8_whatever_the_locale() {
        const CliRun r = run_cli(
            {QStringLiteral("meta"), QStringLiteral("\u00e907 250125 103000 114200 1 0 0 0 0 10 300")},
            cli_environment(QStringLiteral("C")));
        QCOMPARE(r.code, 0);
        // The literal is split after \xA9 because a hex escape takes in all the hex digits that
        // follow: joined up, the 0 and 7 would become part of it.
        QVERIFY2(r.out.startsWith("{\"team\":\"\xC3\xA9"
                                  "07\""),
                 r.out.constData());
    }

    void rank_worked_example_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("out");
        // JSON runs under an Italian locale on purpose: its numbers keep the decimal point
        // whatever the system's language.
        QTest::newRow("json") << QStringList{QStringLiteral("rank"), worked_example()}
                              << QStringLiteral("it_IT.UTF-8") << WORKED_EXAMPLE_JSON;
        // The decimal mark and the separator follow the system's language unless given; the
        // separator follows a given decimal mark.
        const QStringList csv{QStringLiteral("rank"), QStringLiteral("--csv")};
        // Puts the extra options between --csv and the file; the two rows that place --csv before
        // and after the file name check that its position does not matter.
        const auto opts = [&csv](const QStringList &more) {
            return csv + more + QStringList{worked_example()};
        };
        QTest::newRow("csv first") << csv + QStringList{worked_example()} << QStringLiteral("C.UTF-8")
                                   << worked_example_csv(',', '.');
        QTest::newRow("csv last") << QStringList{QStringLiteral("rank"), worked_example(),
                                                 QStringLiteral("--csv")}
                                  << QStringLiteral("C.UTF-8") << worked_example_csv(',', '.');
        // Italian writes a decimal comma, so the separator moves to the semicolon and no value
        // needs quotes.
        QTest::newRow("Italian") << opts({}) << QStringLiteral("it_IT.UTF-8") << worked_example_csv(';', ',');
        QTest::newRow("English") << opts({}) << QStringLiteral("en_GB.UTF-8") << worked_example_csv(',', '.');
        // A given separator leaves the decimal mark as the locale has it, here the point.
        QTest::newRow("semicolon") << opts({QStringLiteral("--separator"), QStringLiteral(";")})
                                   << QStringLiteral("C.UTF-8") << worked_example_csv(';', '.');
        // Only the decimal mark is given, yet the separator changes with it: a comma for decimals
        // brings in the semicolon.
        QTest::newRow("decimal comma") << opts({QStringLiteral("--decimal"), QStringLiteral(",")})
                                       << QStringLiteral("C.UTF-8") << worked_example_csv(';', ',');
        // The reverse case: the given point overrides the Italian comma and takes the separator
        // back to a comma as well.
        QTest::newRow("decimal point in Italian")
            << opts({QStringLiteral("--decimal"), QStringLiteral(".")}) << QStringLiteral("it_IT.UTF-8")
            << worked_example_csv(',', '.');
        // When both are given they are taken as they stand, even if equal, and quoting keeps the
        // values whole.
        QTest::newRow("comma for both") << opts({QStringLiteral("--separator"), QStringLiteral(","),
                                                 QStringLiteral("--decimal"), QStringLiteral(",")})
                                        << QStringLiteral("C.UTF-8") << worked_example_csv(',', ',');
        // The word tab stands for the tab character. The decimal comma still comes from the
        // Italian locale and needs no quotes beside a tab.
        QTest::newRow("tab") << QStringList{QStringLiteral("rank"), worked_example(), QStringLiteral("--csv"),
                                            QStringLiteral("--separator"), QStringLiteral("tab")}
                             << QStringLiteral("it_IT.UTF-8") << worked_example_csv('\t', ',');
    }

    // Standard error is compared first, so a run that fails shows its message in the test log
    // rather than just a wrong exit status.
    void rank_worked_example() {
        QFETCH(QStringList, args);
        QFETCH(QString, locale);
        QFETCH(QByteArray, out);
        const CliRun r = run_cli(args, cli_environment(locale));
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, out);
    }

    void rank_normalises_in_memory_only() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.vqr.json"));
        // Two things here need normalising: the key 007 has leading zeros, and its trial holds the
        // older "scores" instead of "points". Team 12 is empty and must still be ranked, with 0.
        const QByteArray stored = "{\"teams\": {\"007\": {\"trial\": {\"scores\": [100, 0]}}, \"12\": {}}}";
        QVERIFY(write_file_bytes(path, stored));
        const CliRun r = run_cli({QStringLiteral("rank"), path});
        QCOMPARE(r.code, 0);
        // Legacy scores count as points, under the normalised key.
        QVERIFY2(r.out.contains("{\"title\":\"Trial\",\"rows\":[[\"7\",100],[\"12\",0]]}"),
                 r.out.constData());
        // The normalised form must not reach the disk: the file keeps its bytes, and no .tmp file
        // is left beside it.
        QCOMPARE(read_file_bytes(path), stored);
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // Each message is only a part of the expected line, since the path comes before it. An empty
    // content means that rank_failure creates no file at all.
    void rank_failure_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("No such file or directory");
        // The text stops after the colon, as a file cut short would.
        QTest::newRow("not JSON") << QByteArray("{\"teams\": ") << QStringLiteral("JSON non valido");
        // What follows the three bytes of the mark is valid JSON, so the mark alone is the reason
        // for the refusal.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << QStringLiteral("byte-order mark");
        // Elements are counted from 1 in the message: "x" is the first one.
        QTest::newRow("not an event")
            << QByteArray("{\"teams\": {\"7\": {\"trial\": {\"points\": [\"x\"]}}}}")
            << QStringLiteral("teams/7/trial/points: l'elemento 1 non è un intero");
        QTest::newRow("value the ranking cannot convert")
            << read_file_bytes(fixture_path(QStringLiteral("cli_bad_value.vqr.json")))
            << QStringLiteral("squadra 12, meta/P_CAP");
        // Keys come from the file: a line break in one must not break the message in two.
        QTest::newRow("line break in a team key of a bad value")
            << QByteArray("{\"teams\": {\"a\\nb\": {\"meta\": {\"P_CAP\": \"x\"}}}}")
            << QStringLiteral("squadra a\\nb, meta/P_CAP");
        // In the JSON these are escapes, which the reader decodes to a real line separator and
        // carriage return; the message has to escape them again.
        QTest::newRow("line break in a key the reader refuses")
            << QByteArray("{\"teams\": {\"a\\u2028b\\r\": 5}}")
            << QStringLiteral("teams/a\\u2028b\\r: non è un oggetto");
    }

    // Failure has to look the same whichever format was asked for: status 1, nothing on standard
    // output, and one line that starts with the path.
    void rank_failure() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("event.vqr.json"));
        if (!content.isEmpty())
            QVERIFY(write_file_bytes(path, content));
        for (const QStringList &args : {QStringList{QStringLiteral("rank"), path},
                                        QStringList{QStringLiteral("rank"), QStringLiteral("--csv"), path}}) {
            const CliRun r = run_cli(args);
            QCOMPARE(r.code, 1);
            QCOMPARE(r.out, QByteArray());
            const QString err = QString::fromUtf8(r.err);
            // Exactly one line feed, and that at the end, means exactly one line.
            QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable(err));
            QVERIFY2(err.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")), qPrintable(err));
            QVERIFY2(err.contains(message), qPrintable(err));
        }
    }

    // rank and pdf load the event the same way, so a bad file gets the same single line from both,
    // with the control characters of stored keys escaped.
    void event_file_failures_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The length is given because the constructor would otherwise stop at the NUL.
        // {"teams":{}} takes 12 characters, so the NUL is the 13th, and with the 7 letters after
        // it there are 20 bytes.
        QTest::newRow("NUL byte, then more text")
            << QByteArray("{\"teams\":{}}\0garbage", 20) << QStringLiteral("byte NUL (riga 1, colonna 13)");
        // Twenty nines are about 10^20, while a signed 64-bit integer ends near 9.2 * 10^18.
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("{\"teams\": {\"7\": {\"meta\": {\"km_VQ\": 99999999999999999999}}}}")
            << QStringLiteral("teams/7/meta/km_VQ: intero troppo grande");
        // The content "fifo" is a marker for event_file_failures, which then makes a FIFO instead
        // of a file with this text.
        QTest::newRow("FIFO") << QByteArray("fifo") << QStringLiteral("non è un file regolare (è una FIFO)");
        // The file itself can be read here; the error comes only when the ranking is calculated,
        // as the start of the message shows.
        QTest::newRow("line feed in the key of a bad value")
            << QByteArray("{\"teams\": {\"a\\nb\": {\"meta\": {\"P_CAP\": \"x\"}}}}")
            << QStringLiteral("ranking non calcolabile: squadra a\\nb, meta/P_CAP");
        QTest::newRow("terminal escape in a key the reader refuses")
            << QByteArray("{\"teams\": {\"\\u001b[2J\\u2028\": 5}}")
            << QStringLiteral("teams/\\u001b[2J\\u2028: non è un oggetto");
    }

    void event_file_failures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("event.vqr.json"));
        // Nothing writes to this FIFO, so a plain blocking open for reading would wait for ever;
        // the command has to notice the file type first.
        if (content == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        else
            QVERIFY(write_file_bytes(path, content));
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QList<QByteArray> errors;
        // The messages are collected in this order: the first is examined in detail below, and the
        // other two then only have to equal it.
        for (const QStringList &args : {QStringList{QStringLiteral("rank"), path},
                                        QStringList{QStringLiteral("rank"), QStringLiteral("--csv"), path},
                                        QStringList{QStringLiteral("pdf"), path, pdf}}) {
            const CliRun r = run_cli(args);
            QCOMPARE(r.code, 1);
            QCOMPARE(r.out, QByteArray());
            errors << r.err;
        }
        const QString err = QString::fromUtf8(errors.front());
        QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, qPrintable(err));
        QVERIFY2(err.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")), qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        // chopped(1) drops the final line feed, which is a control character itself. U+2028 needs
        // its own test because Unicode classes it as a line separator, not as a control character.
        for (const QChar c : err.chopped(1))
            QVERIFY2(c.category() != QChar::Other_Control && c != QChar::LineSeparator, qPrintable(err));
        QCOMPARE(errors.at(1), errors.front());
        QCOMPARE(errors.at(2), errors.front());
        // The pdf command must fail before it creates its output file.
        QVERIFY(!QFile::exists(pdf));
    }

    // Team keys are whatever a crew's QR code held; the values can pass the 64-bit range.
    void rank_team_keys_and_large_values() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keys.vqr.json"));
        // Accuracy adds up the three values of team 9: twice 9223372036854775807 plus 2 is
        // 18446744073709551616, or 2^64, one more than an unsigned 64-bit integer can hold. The
        // other teams have no data and tie at 0, so they appear in the order of the file.
        QVERIFY(write_file_bytes(path, "{\"teams\": {\"-7\": {}, \"=SUM(A1)\": {}, \"@A1\": {}, \"-1+2\": {},"
                                       " \"+7\": {}, \"=A1,B1\": {}, \"9\": {\"meta\": {"
                                       "\"punti_T\": 9223372036854775807, \"P_skip\": 9223372036854775807, "
                                       "\"P_extra\": 2}}}}"));

        const CliRun json = run_cli({QStringLiteral("rank"), path});
        QCOMPARE(json.code, 0);
        QVERIFY2(
            json.out.contains("{\"title\":\"Accuracy\",\"rows\":[[\"-7\",0],[\"=SUM(A1)\",0],[\"@A1\",0],"
                              "[\"-1+2\",0],[\"+7\",0],[\"=A1,B1\",0],[\"9\",18446744073709551616]]}"),
            json.out.constData());

        // A spreadsheet would run the formula-like keys; plain numbers such as -7 stay numbers.
        const CliRun csv = run_cli({QStringLiteral("rank"), QStringLiteral("--csv"), path});
        QCOMPARE(csv.code, 0);
        // An apostrophe in front makes a key plain text. -7 and +7 are numbers and go without it,
        // but -1+2 is a formula and gets one. =A1,B1 needs both the apostrophe and, for its comma,
        // the quotes.
        QVERIFY2(csv.out.contains("Accuracy,1,-7,0,0\r\n"
                                  "Accuracy,2,'=SUM(A1),0,0\r\n"
                                  "Accuracy,3,'@A1,0,0\r\n"
                                  "Accuracy,4,'-1+2,0,0\r\n"
                                  "Accuracy,5,+7,0,0\r\n"
                                  "Accuracy,6,\"'=A1,B1\",0,0\r\n"
                                  "Accuracy,7,9,18446744073709551616,18446744073709551616\r\n"),
                 csv.out.constData());
        // The shown RANKING value has one decimal, 0.0, while the value sorted on is written as a
        // bare 0.
        QVERIFY2(csv.out.contains("RANKING,1,-7,0.0,0\r\n"), csv.out.constData());
    }

    // The JSON and CSV of rank carry whole sums exactly, past 2^53 and past 64 bits.
    void rank_whole_sums_exactly() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sums.vqr.json"));
        // Team 1 has 2^53 + 1, which a double would round to 9007199254740992. Team 2 adds up to
        // 9223372036854775807 + 20 = 9223372036854775827, past the signed 64-bit range.
        QVERIFY(write_file_bytes(path,
                                 "{\"teams\": {\"1\": {\"meta\": {\"punti_T\": 9007199254740993}},"
                                 " \"2\": {\"meta\": {\"punti_T\": 9223372036854775807, \"P_skip\": 20}}}}"));
        const CliRun json = run_cli({QStringLiteral("rank"), path});
        QCOMPARE(json.code, 0);
        QVERIFY2(json.out.contains("{\"title\":\"Accuracy\",\"rows\":[[\"1\",9007199254740993],"
                                   "[\"2\",9223372036854775827]]}"),
                 json.out.constData());
        const CliRun csv = run_cli({QStringLiteral("rank"), QStringLiteral("--csv"), path});
        QCOMPARE(csv.code, 0);
        QVERIFY2(csv.out.contains("Accuracy,1,1,9007199254740993,9007199254740993\r\n"
                                  "Accuracy,2,2,9223372036854775827,9223372036854775827\r\n"),
                 csv.out.constData());
    }

    // One row for each kind of output: a single record, a ranking and the help text. All three
    // command lines are valid, so only the writing can fail.
    void output_failure_is_reported_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("meta") << QStringList{QStringLiteral("meta"),
                                             QStringLiteral("7 250125 103000 114200 1 2 3 4 5 6 7")};
        QTest::newRow("rank") << QStringList{QStringLiteral("rank"), worked_example()};
        QTest::newRow("help") << QStringList{QStringLiteral("--help")};
    }

    void output_failure_is_reported() {
        QFETCH(QStringList, args);
        // On Linux each write to /dev/full fails as if the disk were full; a system without that
        // device skips the test.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        // The third argument sends standard output to the device, so the lost output has to show
        // in the exit status and on standard error.
        const CliRun r = run_cli(args, cli_environment(), QStringLiteral("/dev/full"));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("ve-zuvuzid-cli: uscita non scritta: "), r.err.constData());
    }

    // Help that was asked for goes to standard output with status 0; the same usage text after a
    // wrong command line goes to standard error with status 2, as usage_errors checks.
    void help_and_version() {
        const CliRun help = run_cli({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.startsWith("Uso:\n"));
        QVERIFY(help.out.contains("rank [--csv] FILE"));
        QCOMPARE(help.err, QByteArray());

        const CliRun version = run_cli({QStringLiteral("--version")});
        QCOMPARE(version.code, 0);
        // Compared whole, so a new version number has to be entered here too.
        QCOMPARE(version.out, QByteArray("ve-zuvuzid-cli 1.0.0\n"));
    }

    // Where a row names an event file it is the valid worked example, so the command line alone is
    // at fault.
    void usage_errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("list")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")};
        QTest::newRow("help with more") << QStringList{QStringLiteral("--help"), QStringLiteral("x")};
        QTest::newRow("meta without line") << QStringList{QStringLiteral("meta")};
        QTest::newRow("meta with two")
            << QStringList{QStringLiteral("meta"), QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("rank without file") << QStringList{QStringLiteral("rank")};
        QTest::newRow("rank csv only") << QStringList{QStringLiteral("rank"), QStringLiteral("--csv")};
        QTest::newRow("rank two files")
            << QStringList{QStringLiteral("rank"), worked_example(), worked_example()};
        QTest::newRow("rank unknown option")
            << QStringList{QStringLiteral("rank"), QStringLiteral("--tsv"), worked_example()};
        // Taken as a file name, -csv would end with status 1 for a missing file; the expected
        // status 2 shows that one dash is enough to make it an option.
        QTest::newRow("rank single-dash option")
            << QStringList{QStringLiteral("rank"), QStringLiteral("-csv")};
        // The separator and the decimal mark mean something only in CSV, so without --csv they are
        // refused rather than ignored.
        QTest::newRow("separator without csv") << QStringList{
            QStringLiteral("rank"), QStringLiteral("--separator"), QStringLiteral(";"), worked_example()};
        QTest::newRow("separator without value") << QStringList{
            QStringLiteral("rank"), worked_example(), QStringLiteral("--csv"), QStringLiteral("--separator")};
        QTest::newRow("separator of two characters")
            << QStringList{QStringLiteral("rank"), QStringLiteral("--csv"), QStringLiteral("--separator"),
                           QStringLiteral(";;"), worked_example()};
        // A quote cannot separate fields, since it already encloses the ones that hold a
        // separator.
        QTest::newRow("separator a quote")
            << QStringList{QStringLiteral("rank"), QStringLiteral("--csv"), QStringLiteral("--separator"),
                           QStringLiteral("\""), worked_example()};
        QTest::newRow("decimal without csv") << QStringList{
            QStringLiteral("rank"), QStringLiteral("--decimal"), QStringLiteral(","), worked_example()};
        QTest::newRow("decimal without value") << QStringList{
            QStringLiteral("rank"), worked_example(), QStringLiteral("--csv"), QStringLiteral("--decimal")};
        QTest::newRow("decimal neither comma nor point")
            << QStringList{QStringLiteral("rank"), QStringLiteral("--csv"), QStringLiteral("--decimal"),
                           QStringLiteral(";"), worked_example()};
        QTest::newRow("pdf without output") << QStringList{QStringLiteral("pdf"), worked_example()};
    }

    // Status 2 sets a wrong command line apart from status 1, a command that was understood but
    // failed.
    void usage_errors() {
        QFETCH(QStringList, args);
        const CliRun r = run_cli(args);
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains("Uso:\n"), r.err.constData());
    }
};

// A main without a GUI application is enough, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
