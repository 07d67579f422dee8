// The event file on disk: its exact layout, the atomic save and what reading refuses.

#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/model_error.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

namespace {

QByteArray native_line_ends(QByteArray text) {
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

// The document behind tests/fixtures/db_layout.vqr.json, built member by member as the program does.
Json layout_db() {
    Json db = Json::object();
    db["version"] = 1;
    db["event_title"] = "Citt\u00e0 \"Alta\" \\ 25/05/24";
    db["created_at"] = "2025-01-25T09:30:00";
    db["criteria_locked"] = true;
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
    Json &team = db["teams"]["7"];
    team["meta"]["team"] = "7";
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

QString reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

class TestDbFile : public QObject {
    Q_OBJECT

private slots:
    void layout_matches_hand_written_file() {
        // A checkout may have given the fixture CR LF already; it holds no CR of its own.
        const QByteArray expected = native_line_ends(
            read_file_bytes(fixture_path(QStringLiteral("db_layout.vqr.json"))).replace("\r\n", "\n"));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(format_db(layout_db()), expected);
    }

    void layout_reads_back_to_same_tree() {
        const Json db = layout_db();
        QCOMPARE(text_of(parse_db_text(format_db(db))), text_of(db));
    }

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
        QTest::newRow("shortest round trip") << 1.1 * 3 << QByteArray("3.3000000000000003");
        QTest::newRow("negative") << -71.25 << QByteArray("-71.25");
        QTest::newRow("1e15 plain") << 1e15 << QByteArray("1000000000000000.0");
        QTest::newRow("small plain") << 0.0001 << QByteArray("0.0001");
        QTest::newRow("huge keeps a point") << 1e300 << QByteArray("1.0e+300");
        QTest::newRow("tiny keeps a point") << 1.5e-7 << QByteArray("1.5e-07");
    }

    void number_forms() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(format_json_compact(Json(value)), text);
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
        QVERIFY(write_file_bytes(path, "old"));
        save_db_atomic(layout_db(), path);
        QCOMPARE(read_file_bytes(path), format_db(layout_db()));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));

        // A stale .tmp of an interrupted save is overwritten.
        QVERIFY(write_file_bytes(path + QStringLiteral(".tmp"), QByteArray(10000, 'x')));
        save_db_atomic(Json{{"version", 1}}, path);
        QCOMPARE(read_file_bytes(path), native_line_ends("{\n  \"version\": 1\n}"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp")));
    }

    // Each failure must leave the previous file byte for byte and name the file and the cause.
    // All of them work as root, where permission bits stop nothing.
    void save_failure_keeps_old_file_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("err");
        QTest::newRow("temporary path is a folder") << QStringLiteral("tmp-dir") << EISDIR;
        QTest::newRow("disk full while writing") << QStringLiteral("dev-full") << ENOSPC;
        QTest::newRow("target cannot be replaced") << QStringLiteral("target-dir") << EISDIR;
        QTest::newRow("folder does not exist") << QStringLiteral("no-folder") << ENOENT;
    }

    void save_failure_keeps_old_file() {
        QFETCH(QString, kind);
        QFETCH(int, err);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        const QByteArray old = format_db(layout_db());
        const QString tmp = path + QStringLiteral(".tmp");

        if (kind == QLatin1String("tmp-dir")) {
            QVERIFY(write_file_bytes(path, old));
            QVERIFY(QDir().mkdir(tmp));
        } else if (kind == QLatin1String("dev-full")) {
            if (!QFile::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full here");
            QVERIFY(write_file_bytes(path, old));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), tmp));
        } else if (kind == QLatin1String("target-dir")) {
            QVERIFY(QDir().mkpath(path + QStringLiteral("/keep")));
        } else {
            path = dir.filePath(QStringLiteral("missing/rally.vqr.json"));
        }

        try {
            save_db_atomic(Json{{"version", 2}}, path);
            QFAIL("save reported success");
        } catch (const SaveError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Impossibile salvare ") +
                                            QDir::toNativeSeparators(path)),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(reason(err)), qPrintable(e.message()));
        }

        if (kind == QLatin1String("target-dir"))
            QVERIFY(QFileInfo(path + QStringLiteral("/keep")).isDir());
        else if (kind != QLatin1String("no-folder"))
            QCOMPARE(read_file_bytes(path), old);
        if (kind == QLatin1String("dev-full"))
            QVERIFY(!QFileInfo::exists(tmp) && !QFileInfo(tmp).isSymLink());
    }

    void reader_accepts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("CR LF line ends")
            << QByteArray("{\r\n  \"teams\": {}\r\n}") << js_text("{'teams':{}}");
        QTest::newRow("brackets inside a text do not nest")
            << QByteArray("{\"event_title\": \"[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{ \\\" [[[[\"}")
            << js_text("{'event_title':'[[[[[[[[[[[[[[[[[[[[{{{{{{{{{{{{{{{{ \\' [[[['}");
        QTest::newRow("unknown members kept")
            << js_text("{'extra':[[1]],'teams':{'7':{'note':'x','trial':{'states':[1],'custom':1.5}}}}")
            << js_text("{'extra':[[1]],'teams':{'7':{'note':'x','trial':{'states':[1],'custom':1.5}}}}");
        QTest::newRow("big integer") << js_text("{'scan_count':18446744073709551615}")
                                     << js_text("{'scan_count':18446744073709551615}");
    }

    void reader_accepts() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, json);
        QCOMPARE(text_of(parse_db_text(bytes)), text_of(Json::parse(json.toStdString())));
    }

    void reader_rejects_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << QStringLiteral("byte-order mark");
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
        QTest::newRow("17 levels") << QByteArray(17, '[') + QByteArray(17, ']')
                                   << QStringLiteral("annidamento oltre 16");
        QTest::newRow("hostile depth") << QByteArray(200000, '[') << QStringLiteral("annidamento oltre 16");
        QTest::newRow("number overflow")
            << js_text("{'scan_count': 1e400}") << QStringLiteral("scan_count: numero fuori intervallo");
        QTest::newRow("overflow in a list")
            << js_text("{'teams': {'7': {'trial': {'points': [1, -1e999]}}}}")
            << QStringLiteral("teams/7/trial/points/1: numero fuori intervallo");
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

    void read_file_names_the_file_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringLiteral("none.vqr.json") << QByteArray() << reason(ENOENT);
        QTest::newRow("too big") << QStringLiteral("big.vqr.json") << QByteArray("sparse")
                                 << QStringLiteral("file troppo grande");
        QTest::newRow("bad content") << QStringLiteral("bad.vqr.json") << js_text("{'teams': {'7': 1}}")
                                     << QStringLiteral("teams/7: non è un oggetto");
    }

    void read_file_names_the_file() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (bytes == "sparse") {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize((qint64(64) << 20) + 1));
        } else if (!bytes.isEmpty()) {
            QVERIFY(write_file_bytes(path, bytes));
        }
        try {
            read_db_file(path);
            QFAIL("accepted");
        } catch (const DbReadError &e) {
            QVERIFY2(e.message().startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    void read_file_round_trip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rally.vqr.json"));
        save_db_atomic(layout_db(), path);
        QCOMPARE(text_of(read_db_file(path)), text_of(layout_db()));
    }
};

QTEST_GUILESS_MAIN(TestDbFile)
#include "tst_db_file.moc"
