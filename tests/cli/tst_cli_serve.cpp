// `serve` run as a process, as at a results computer: it serves the file's rankings over HTTP and
// follows the file as another program replaces it, without writing or locking anything.

#include "support/cli_run.h"
#include "support/http_client.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces path by a new file, as the program saves: written beside it, then renamed over it.
bool replace_file(const QString &path, const QByteArray &bytes) {
    // The new file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step: a reader finds either the old bytes or the new, never a
    // part. The rename also takes the .next name away, which the folder listing in the test relies
    // on.
    const QString next = path + QStringLiteral(".next");
    return write_file_bytes(next, bytes) &&
           ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

QByteArray rank_output(const QString &path) {
    // The output of the rank command is the yardstick for the server: what it serves must equal
    // these bytes exactly.
    return run_cli({QStringLiteral("rank"), path}).out;
}

// Tests serve in two ways. Where it must keep running, the test starts it through QProcess, learns
// the port from its first line of output, asks it over HTTP and stops it at the end. Where it must
// refuse to start, run_cli is enough, since the process ends by itself and leaves a code and a
// message. The server follows the file in its own time, so after each replacement the answers are
// asked for again until they change or the time is up.
class CliServeTest : public QObject {
    Q_OBJECT

private slots:
    void follows_replaced_file() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("event.vqr.json"));
        const QByteArray first = read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json")));
        QVERIFY(write_file_bytes(path, first));

        QProcess serve;
        serve.setProcessEnvironment(cli_environment());
        // Port 0 lets the system pick a free port, so the test cannot collide with another
        // program; the number picked is read from the output.
        serve.start(QStringLiteral(VZ_CLI_PATH),
                    {QStringLiteral("serve"), path, QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--bind"), QStringLiteral("127.0.0.1")});
        QVERIFY(serve.waitForStarted());
        QByteArray said;
        // The macro evaluates this again and again, and each try adds what has arrived since, so a
        // line that comes in pieces is still put together.
        QTRY_VERIFY_WITH_TIMEOUT((said += serve.readAllStandardOutput()).contains('\n'), 10000);
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("porta (\\d+) ")).match(QString::fromUtf8(said));
        QVERIFY2(port.hasMatch(), said.constData());
        const quint16 p = quint16(port.captured(1).toUInt());

        QCOMPARE(http_request(p, "/api/ranking.json").body, rank_output(path));

        // A new crew: the served rankings follow the replaced file.
        QByteArray second = first;
        // The crew is added to the text itself, just after the opening brace of "teams". If the
        // fixture were laid out differently nothing would be replaced, which the comparison below
        // catches.
        second.replace("\"teams\": {",
                       "\"teams\": {\"777\": {\"meta\": {\"team\": \"777\", \"data\": \"250524\", "
                       "\"ora_P\": \"100000\", \"punti_T\": 5}, \"scanned_at\": \"2024-05-25T11:00:00\"},");
        QVERIFY(second != first);
        QVERIFY(replace_file(path, second));
        // Taken after the replacement, so that rank reads the new file; the check for 777 makes
        // sure the old answer could not pass.
        const QByteArray expected = rank_output(path);
        QVERIFY(expected.contains("\"777\""));
        QTRY_COMPARE_WITH_TIMEOUT(http_request(p, "/api/ranking.json").body, expected, 2000);

        // A file with a bad value: the failure, naming the file but not its folder.
        QVERIFY(replace_file(path, read_file_bytes(fixture_path(QStringLiteral("cli_bad_value.vqr.json")))));
        // The server must go on answering while the file is bad; the same process has to return to
        // 200 below once the good file is back.
        QTRY_COMPARE_WITH_TIMEOUT(http_request(p, "/api/ranking.json").status, 500, 2000);
        // Not JSON at all: the reader's reason, again without the folder.
        QVERIFY(replace_file(path, "{\"version\": "));
        QTRY_VERIFY_WITH_TIMEOUT(http_request(p, "/api/status.json").body.contains("event.vqr.json"), 2000);
        QVERIFY(!http_request(p, "/api/status.json").body.contains(dir.path().toUtf8()));
        QVERIFY(replace_file(path, first));
        QTRY_COMPARE_WITH_TIMEOUT(http_request(p, "/api/ranking.json").status, 200, 2000);

        // Read only: the folder holds the file as written, and no lock.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("event.vqr.json")});
        QCOMPARE(read_file_bytes(path), first);
        serve.terminate();
        QVERIFY(serve.waitForFinished(10000));
        // Exit code 0 shows that the server takes the request to terminate and ends in an orderly
        // way.
        QCOMPARE(serve.exitCode(), 0);
    }

    void port_in_use() {
        QTcpServer taken;
        // Without a port given, listen() takes a free one; the socket stays open to the end of the
        // test, so the command is sure to find the port taken.
        QVERIFY(taken.listen(QHostAddress::LocalHost));
        const CliRun r =
            run_cli({QStringLiteral("serve"), fixture_path(QStringLiteral("worked_example.vqr.json")),
                     QStringLiteral("--port"), QString::number(taken.serverPort()), QStringLiteral("--bind"),
                     QStringLiteral("127.0.0.1")});
        QCOMPARE(r.code, 1);
        QCOMPARE(
            r.err,
            QStringLiteral("ve-zuvuzid-cli: la porta %1 di 127.0.0.1 è già in uso: chiudere il programma che "
                           "la usa o scegliere un'altra porta\n")
                .arg(taken.serverPort())
                .toUtf8());
        // Nothing may have been announced on standard output, where a caller looks for the port.
        QCOMPARE(r.out, QByteArray());
    }

    void refusals_data() {
        // Mistakes in the command line itself give 2. An address that cannot be used and a missing
        // event file give 1.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("first_line");
        const QString file = fixture_path(QStringLiteral("worked_example.vqr.json"));
        QTest::newRow("no file") << QStringList{QStringLiteral("serve")} << 2
                                 << QByteArray("ve-zuvuzid-cli: serve vuole un file evento");
        QTest::newRow("two files") << QStringList{QStringLiteral("serve"), file, file} << 2
                                   << QByteArray("ve-zuvuzid-cli: serve vuole un file evento");
        QTest::newRow("port not a number")
            << QStringList{QStringLiteral("serve"), file, QStringLiteral("--port"), QStringLiteral("x")} << 2
            << QByteArray("ve-zuvuzid-cli: porta non valida: x");
        // 65535 is the highest port there is, so 65536 is the first number to be refused.
        QTest::newRow("port too high")
            << QStringList{QStringLiteral("serve"), file, QStringLiteral("--port"), QStringLiteral("65536")}
            << 2 << QByteArray("ve-zuvuzid-cli: porta non valida: 65536");
        QTest::newRow("port missing") << QStringList{QStringLiteral("serve"), file, QStringLiteral("--port")}
                                      << 2 << QByteArray("ve-zuvuzid-cli: --port vuole un valore");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("serve"), file, QStringLiteral("--write")} << 2
            << QByteArray("ve-zuvuzid-cli: opzione sconosciuta: --write");
        QTest::newRow("bad address") << QStringList{QStringLiteral("serve"), file, QStringLiteral("--bind"),
                                                    QStringLiteral("nowhere")}
                                     << 1 << QByteArray("ve-zuvuzid-cli: indirizzo non valido: nowhere");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("serve"), QStringLiteral("/nonexistent/e.vqr.json")} << 1
            << QByteArray("/nonexistent/e.vqr.json: file evento non trovato");
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, first_line);
        const CliRun r = run_cli(args);
        QCOMPARE(r.code, code);
        // Only the first line is compared, so further lines after the message do not matter.
        QCOMPARE(r.err.left(r.err.indexOf('\n')), first_line);
    }
};

} // namespace

QTEST_GUILESS_MAIN(CliServeTest)
#include "tst_cli_serve.moc"
