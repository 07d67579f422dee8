// The live server through real HTTP requests on 127.0.0.1: its routes, its refusals and its
// limits, and what it serves after each publish.

#include "live/live_server.h"
#include "model/clock.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/results_issue.h"
#include "support/cli_run.h"
#include "support/http_client.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The status of /api/status.json once the server has a free connection slot again. A slot comes
// back once the server's own thread for its connection has ended, which on a machine loaded with
// other work has been seen to take some 15 s. Each answer is asked for once: a request served
// takes the freed slot until its own thread ends, so asking again at once (as a retrying compare
// does for its message) may be refused.
int status_once_a_slot_is_free(quint16 port) {
    QDeadlineTimer patience(40000);
    int status = 0;
    while ((status = http_request(port, "/api/status.json").status) != 200 && !patience.hasExpired())
        QTest::qWait(50);
    return status;
}

const QString CHANGED = QStringLiteral("2025-05-24T10:51:02");

// An event file as the commands read it: checked, then normalised in memory.
Json event_of(const QString &path) {
    Json db = read_db_file(path);
    migrate_db(db);
    return db;
}

Json worked_example() {
    return event_of(fixture_path(QStringLiteral("worked_example.vqr.json")));
}

// A crew scanned and scored like crew 3, under another number.
void add_crew(Json &db, const char *key) {
    db["teams"][key] = db["teams"]["3"];
    db["teams"][key]["meta"]["team"] = key;
}

Json status_of(quint16 port) {
    const HttpReply r = http_request(port, "/api/status.json");
    return Json::parse(r.body.toStdString(), nullptr, false);
}

class LiveServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LiveServer> server;

    quint16 start(const LiveLimits &limits = LiveLimits()) {
        server = std::make_unique<LiveServer>(limits);
        const QString error = server->start(QStringLiteral("127.0.0.1"), 0);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return server->port();
    }

private slots:
    void cleanup() { server.reset(); }

    void routes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body_part"); // a text the body holds

        QTest::newRow("phone page") << QByteArray("GET") << QByteArray("/") << 200 << QByteArray("text/html")
                                    << QByteArray("id=\"ranking\"");
        QTest::newRow("board") << QByteArray("GET") << QByteArray("/board") << 200 << QByteArray("text/html")
                               << QByteArray("interval");
        QTest::newRow("script inside the page") << QByteArray("GET") << QByteArray("/") << 200
                                                << QByteArray("text/html") << QByteArray("function vzFollow");
        QTest::newRow("ranking") << QByteArray("GET") << QByteArray("/api/ranking.json") << 200
                                 << QByteArray("application/json") << QByteArray("[{\"title\":\"RANKING\"");
        QTest::newRow("status") << QByteArray("GET") << QByteArray("/api/status.json") << 200
                                << QByteArray("application/json")
                                << QByteArray("\"title\":\"Spring Rally 2024\"");
        QTest::newRow("query ignored") << QByteArray("GET") << QByteArray("/board?interval=5&class=A") << 200
                                       << QByteArray("text/html") << QByteArray("interval");

        const QByteArray text("text/plain");
        for (const char *path :
             {"/index.html", "/board/", "/api", "/api/", "/favicon.ico", "/live/phone.html",
              "/:/live/phone.html", "/../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
              "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd", "/..%2f..%2fetc%2fpasswd", "/%252e%252e/etc/passwd",
              "//etc/passwd", "/api/../api/ranking.json", "/./board", "/%2fetc/passwd", "/board%00.html",
              "/API/RANKING.JSON"})
            QTest::newRow(path) << QByteArray("GET") << QByteArray(path) << 404 << text << QByteArray();
        for (const char *method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT", "BREW"})
            QTest::newRow(method) << QByteArray(method) << QByteArray("/api/ranking.json") << 405 << text
                                  << QByteArray();
    }
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body_part);
        const quint16 port = start();
        server->publish(worked_example(), CHANGED);
        const HttpReply r = http_request(port, path, method);
        QCOMPARE(r.status, status);
        QVERIFY2(r.header("Content-Type").startsWith(type), r.head.constData());
        QVERIFY2(r.body.contains(body_part), r.body.left(200).constData());
        QCOMPARE(r.header("Cache-Control"), QByteArray("no-store"));
        if (status == 405)
            QCOMPARE(r.header("Allow"), QByteArray("GET, HEAD"));
        // Nothing of the disk, whatever the path.
        QVERIFY(!r.body.contains("root:"));
    }

    // HEAD answers what GET answers, headers only.
    void head_has_no_body_data() {
        QTest::addColumn<QByteArray>("path");
        for (const char *path : {"/", "/board", "/api/ranking.json", "/api/status.json", "/missing"})
            QTest::newRow(path) << QByteArray(path);
    }
    void head_has_no_body() {
        QFETCH(QByteArray, path);
        const quint16 port = start();
        server->publish(worked_example(), CHANGED);
        const HttpReply get = http_request(port, path);
        const HttpReply head = http_request(port, path, "HEAD");
        QCOMPARE(head.status, get.status);
        QCOMPARE(head.header("Content-Type"), get.header("Content-Type"));
        QCOMPARE(head.header("Content-Length"), QByteArray::number(get.body.size()));
        QVERIFY(!get.body.isEmpty());
        QCOMPARE(head.body, QByteArray());
    }

    // The rankings served are the bytes `rank` prints for the same file.
    void ranking_equals_cli_rank_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("worked example") << fixture_path(QStringLiteral("worked_example.vqr.json"));
        QTest::newRow("sample event")
            << QStringLiteral(VZ_EXAMPLES_DIR "/raduno-delle-colline-2026.vqr.json");
    }
    void ranking_equals_cli_rank() {
        QFETCH(QString, path);
        const quint16 port = start();
        server->publish(event_of(path), CHANGED);
        const CliRun cli = run_cli({QStringLiteral("rank"), path});
        QCOMPARE(cli.code, 0);
        const HttpReply r = http_request(port, "/api/ranking.json");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, cli.out);
    }

    void status_counts_and_times() {
        const quint16 port = start();
        Json db = worked_example();
        // Scanned, no trial result yet: still to ride. Scanned with a point: it has a result.
        add_crew(db, "40");
        db["teams"]["40"]["trial"] = js("{'states':[0,0,0,0,0,0,0,0,0],'points':[0,0,0,0,0,0,0,0,0]}");
        add_crew(db, "41");
        db["teams"]["41"]["trial"] = js("{'states':[1,0,0,0,0,0,0,0,0],'points':[5,0,0,0,0,0,0,0,0]}");
        db["scan_count"] = 5;
        server->publish(db, CHANGED);
        const Json status = status_of(port);
        QCOMPARE(text_of(status["title"]), QByteArray("\"Spring Rally 2024\""));
        QCOMPARE(text_of(status["date"]), QByteArray("\"25/05/24\""));
        QCOMPARE(text_of(status["scanned"]), QByteArray("5"));
        QCOMPARE(text_of(status["to_ride"]), QByteArray("1"));
        QCOMPARE(text_of(status["last_change"]), QByteArray("\"2025-05-24T10:51:02\""));
        QCOMPARE(text_of(status["error"]), QByteArray("null"));
        QCOMPARE(text_of(status["results"]), QByteArray("\"\"")); // nothing issued
        QCOMPARE(text_of(status["protest"]), QByteArray("\"\""));
        // The rankings as the board shows them: "RANKING" with one decimal and a comma.
        QCOMPARE(text_of(status["rankings"][0]["rows"][0]), QByteArray("[\"3\",\"-71,2\"]"));
        QCOMPARE(status["rankings"].size(), size_t(6));
        QVERIFY(!status.contains("classes"));
        // Nothing of the file beyond the rankings: no META fields, no trial rows, no settings.
        const QByteArray body = http_request(port, "/api/status.json").body;
        for (const char *hidden :
             {"ora_P", "scanned_at", "points", "criteria", "attempt_points", "created_at"})
            QVERIFY2(!body.contains(hidden), hidden);
    }

    // Issued results: the stamp and the protest time as the board shows them.
    void status_carries_the_results() {
        const quint16 port = start();
        Json db = worked_example();
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(16, 5, 0)));
        QVERIFY(issue_provisional(db, 30).done());
        set_fixed_clock(QDateTime());
        server->publish(db, CHANGED);
        const Json status = status_of(port);
        QCOMPARE(QString::fromStdString(status["results"].get<std::string>()),
                 QStringLiteral("PROVVISORIA n. 1 \u2014 emessa alle 16:05"));
        QCOMPARE(QString::fromStdString(status["protest"].get<std::string>()),
                 QStringLiteral("reclami fino alle 16:35"));
        QVERIFY(declare_final(db).done());
        server->publish(db, CHANGED);
        QVERIFY(QString::fromStdString(status_of(port)["results"].get<std::string>())
                    .startsWith(QStringLiteral("DEFINITIVA \u2014 ")));
        QCOMPARE(QString::fromStdString(status_of(port)["protest"].get<std::string>()), QString());
    }

    // The class selector needs an entry list with classes; anything else offers none.
    void classes_from_entries_data() {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QByteArray>("classes"); // empty: no classes member
        QTest::newRow("none") << QByteArray() << QByteArray();
        QTest::newRow("not a list") << QByteArray("{'team':'3','class':'A'}") << QByteArray();
        QTest::newRow("no class texts")
            << QByteArray("[{'team':'3'},{'team':'7','class':''},{'team':'12','class':5},'x',null]")
            << QByteArray();
        QTest::newRow("classes in order")
            << QByteArray("[{'team':'12','class':'B'},{'team':'007','class':'A'},{'team':'3','class':'B'},"
                          "{'team':9,'class':'C'},{'class':'D'}]")
            << QByteArray("[{\"name\":\"B\",\"teams\":[\"12\",\"3\"]},{\"name\":\"A\",\"teams\":[\"7\"]}]");
    }
    void classes_from_entries() {
        QFETCH(QByteArray, entries);
        QFETCH(QByteArray, classes);
        const quint16 port = start();
        Json db = worked_example();
        if (!entries.isEmpty())
            db["entries"] = js(entries.constData());
        server->publish(db, CHANGED);
        const Json status = status_of(port);
        QCOMPARE(status.contains("classes"), !classes.isEmpty());
        if (!classes.isEmpty())
            QCOMPARE(text_of(status["classes"]), classes);
        QCOMPARE(http_request(port, "/api/ranking.json").status, 200);
    }

    // A value the ranking cannot convert: the failure is served, never the numbers of before.
    void failed_ranking_replaces_old_numbers_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("bad value") << false;
        QTest::newRow("unreadable file") << true;
    }
    void failed_ranking_replaces_old_numbers() {
        QFETCH(bool, unreadable);
        const quint16 port = start();
        server->publish(worked_example(), CHANGED);
        QCOMPARE(http_request(port, "/api/ranking.json").status, 200);
        if (unreadable)
            server->publish_failure(QStringLiteral("evento.vqr.json: JSON non valido"), CHANGED);
        else
            server->publish(event_of(fixture_path(QStringLiteral("cli_bad_value.vqr.json"))), CHANGED);
        const HttpReply ranking = http_request(port, "/api/ranking.json");
        QCOMPARE(ranking.status, 500);
        const Json body = Json::parse(ranking.body.toStdString());
        QVERIFY(body["error"].is_string());
        const Json status = status_of(port);
        QCOMPARE(text_of(status["error"]), text_of(body["error"]));
        QCOMPARE(text_of(status["rankings"]), QByteArray("[]"));
        if (!unreadable) {
            QVERIFY2(body["error"].get<std::string>().rfind("ranking non calcolabile: ", 0) == 0,
                     ranking.body.constData());
            QCOMPARE(text_of(status["title"]), QByteArray("\"Raduno d'Inverno\""));
        }
    }

    // An open event stream is told of a publish at once, and of every one after it.
    void push_after_publish() {
        const quint16 port = start();
        server->publish(worked_example(), CHANGED);
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(5000));
        stream.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += stream.readAll()).contains("data: 1\n\n"), 5000);
        QVERIFY(got.startsWith("HTTP/1.1 200"));
        QVERIFY(got.contains("Content-Type: text/event-stream"));
        for (int n = 2; n <= 3; ++n) {
            Json db = worked_example();
            add_crew(db, "50");
            server->publish(db, CHANGED);
            QTRY_VERIFY_WITH_TIMEOUT((got += stream.readAll())
                                         .replace("\r\n", "\n")
                                         .contains("event: change\ndata: " + QByteArray::number(n) + "\n\n"),
                                     1000);
        }
        QVERIFY(http_request(port, "/api/status.json").body.contains("\"50\""));
    }

    // The threads that answer pages run below the station's own priority: the thread of an
    // open page's stream has niceness 10, this test's thread (as the window's) keeps 0.
    void answers_below_the_station() {
        const quint16 port = start();
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(5000));
        stream.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(stream.bytesAvailable() > 0, 5000);
        QStringList lowered;
        for (const QString &task :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // After the name in parentheses: state is field 3, the niceness field 19.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 16 && fields.at(16).toInt() == 10)
                lowered << task;
        }
        QVERIFY2(!lowered.isEmpty(), "no thread of the server runs at niceness 10");
        QCOMPARE(getpriority(PRIO_PROCESS, 0), 0);
    }

    // Stopping ends the open streams instead of waiting for them.
    void stop_closes_open_streams() {
        const quint16 port = start();
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(5000));
        stream.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(stream.bytesAvailable() > 0, 5000);
        server->stop();
        QVERIFY(!server->is_running());
        QTRY_COMPARE_WITH_TIMEOUT(stream.state(), QAbstractSocket::UnconnectedState, 5000);
    }

    // The bounds hold exactly: a request line or headers of the bound pass, one byte more does not.
    void size_bounds_data() {
        QTest::addColumn<int>("line");    // length of the request line, without its CRLF
        QTest::addColumn<int>("headers"); // length of the headers after Host, each with its CRLF
        QTest::addColumn<int>("status");
        const int line_bound = 8 * 1024;
        const int header_bound = 64 * 1024;
        QTest::newRow("line at the bound") << line_bound << 0 << 404;
        QTest::newRow("line one over") << line_bound + 1 << 0 << 414;
        QTest::newRow("line of 200 KiB") << 200 * 1024 << 0 << 414;
        QTest::newRow("headers at the bound") << 40 << header_bound << 404;
        QTest::newRow("headers one over") << 40 << header_bound + 1 << 431;
        QTest::newRow("headers of 1 MiB") << 40 << 1024 * 1024 << 431;
    }
    void size_bounds() {
        QFETCH(int, line);
        QFETCH(int, headers);
        QFETCH(int, status);
        const quint16 port = start();
        const QByteArray suffix = " HTTP/1.1";
        QByteArray request = "GET /" + QByteArray(line - 5 - suffix.size(), 'a') + suffix + "\r\n";
        // Host and Connection count as headers: the filler makes the rest up to the wanted total.
        const QByteArray fixed = "Host: 127.0.0.1\r\nConnection: close\r\n";
        request += fixed;
        for (int left = headers - int(fixed.size()); left > 0;) {
            const QByteArray name = "X-F" + QByteArray::number(left) + ": ";
            const int value = qBound(1, left - int(name.size()) - 2, 4000);
            request += name + QByteArray(value, 'b') + "\r\n";
            left -= int(name.size()) + value + 2;
        }
        request += "\r\n";
        const HttpReply r = http_raw(port, request);
        QCOMPARE(r.status, status);
    }

    // Beyond the cap a new connection is closed at once; when one leaves, the next is served.
    void connection_cap() {
        LiveLimits limits;
        limits.max_connections = 4;
        const quint16 port = start(limits);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < limits.max_connections; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(held.back()->waitForConnected(5000));
            // Each holds an event stream, as an open page does.
            held.back()->write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QTRY_VERIFY_WITH_TIMEOUT(held.back()->bytesAvailable() > 0, 15000);
        }
        const HttpReply refused = http_request(port, "/api/status.json");
        QVERIFY2(refused.status == 0 || refused.status == 503, refused.head.constData());
        held.pop_back();
        QCOMPARE(status_once_a_slot_is_free(port), 200);
    }

    // A burst of 600 connections against the default cap of 500, each holding its slot with a
    // request not yet ended: the 100 beyond the cap are closed at once, and every one the server
    // kept is answered when its request ends. None waits unanswered in the listen queue.
    void connection_burst_beyond_the_cap() {
        // 600 clients and the server's side of them in one process.
        rlimit files{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
        const rlim_t wanted = 4096;
        if (files.rlim_cur < wanted && files.rlim_max > files.rlim_cur) {
            files.rlim_cur = std::min(wanted, files.rlim_max);
            QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
        }
        QVERIFY2(files.rlim_cur >= 1400, "the open-files limit leaves no room for 600 connections");
        const LiveLimits limits;
        QCOMPARE(limits.max_connections, 500);
        const quint16 port = start(limits);
        const int burst = 600;
        std::vector<std::unique_ptr<QTcpSocket>> clients;
        for (int i = 0; i < burst; ++i) {
            clients.push_back(std::make_unique<QTcpSocket>());
            QTcpSocket *c = clients.back().get();
            connect(c, &QTcpSocket::connected, c,
                    [c] { c->write("GET /api/status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"); });
            c->connectToHost(QHostAddress::LocalHost, port);
        }
        const auto closed = [&] {
            return int(
                std::count_if(clients.begin(), clients.end(), [](const std::unique_ptr<QTcpSocket> &c) {
                    return c->state() == QAbstractSocket::UnconnectedState;
                }));
        };
        // Well within the server's idle limit (10 s).
        QDeadlineTimer refusals(5000);
        while (closed() < burst - limits.max_connections && !refusals.hasExpired())
            QTest::qWait(20);
        const int refused = closed();
        QVERIFY2(refused >= burst - limits.max_connections, qPrintable(QString::number(refused)));
        for (auto &c : clients) {
            if (c->state() == QAbstractSocket::UnconnectedState) {
                const QByteArray got = c->readAll();
                QVERIFY2(got.isEmpty() || got.startsWith("HTTP/1.1 503"), got.constData());
            } else {
                c->write("Connection: close\r\n\r\n");
            }
        }
        QDeadlineTimer answers(5000);
        while (closed() < burst && !answers.hasExpired())
            QTest::qWait(20);
        int answered = 0;
        for (auto &c : clients)
            if (c->state() == QAbstractSocket::UnconnectedState && c->readAll().startsWith("HTTP/1.1 200"))
                ++answered;
        QCOMPARE(closed(), burst);
        QCOMPARE(answered, burst - refused);
        // And the server serves again once the burst's threads have ended.
        QCOMPARE(status_once_a_slot_is_free(port), 200);
    }

    // A client that sends nothing, or stops halfway through its request, is closed.
    void silent_client_closed_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a request line") << QByteArray("GET /api/rank");
        QTest::newRow("headers without their end") << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    void silent_client_closed() {
        QFETCH(QByteArray, sent);
        LiveLimits limits;
        limits.idle_timeout_s = 1;
        const quint16 port = start(limits);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 3000);
        QCOMPARE(http_request(port, "/").status, 200);
    }

    // An open event stream sends now and then, so the idle limit never closes a waiting page.
    void open_stream_outlives_idle_limit() {
        LiveLimits limits;
        limits.idle_timeout_s = 1;
        const quint16 port = start(limits);
        QTcpSocket stream;
        stream.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(stream.waitForConnected(5000));
        stream.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTest::qWait(2500);
        QCOMPARE(stream.state(), QAbstractSocket::ConnectedState);
        server->publish(worked_example(), CHANGED);
        QByteArray got;
        QTRY_VERIFY_WITH_TIMEOUT((got += stream.readAll()).contains("data: 1"), 1000);
    }

    void start_refusals_data() {
        QTest::addColumn<QString>("bind");
        QTest::addColumn<bool>("port_taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("port in use") << QStringLiteral("127.0.0.1") << true << QStringLiteral("è già in uso");
        QTest::newRow("not an address")
            << QStringLiteral("999.1.1.1") << false << QStringLiteral("indirizzo non valido: 999.1.1.1");
        QTest::newRow("not this computer's")
            << QStringLiteral("192.0.2.7") << false << QStringLiteral("non appartiene a questo computer");
    }
    void start_refusals() {
        QFETCH(QString, bind);
        QFETCH(bool, port_taken);
        QFETCH(QString, message);
        QTcpServer taken;
        quint16 port = 0;
        if (port_taken) {
            QVERIFY(taken.listen(QHostAddress::LocalHost));
            port = taken.serverPort();
        }
        LiveServer live;
        const QString error = live.start(bind, port);
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!live.is_running());
        QCOMPARE(live.port(), quint16(0));
    }
};

} // namespace

QTEST_GUILESS_MAIN(LiveServerTest)
#include "tst_live_server.moc"
