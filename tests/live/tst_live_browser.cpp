// The live pages in a real browser: headless Chromium driven through chromedriver (WebDriver over
// HTTP on 127.0.0.1) against the live server, on its own and in the window. The browser must be installed:
// without it the test fails. With VZ_LIVE_SCREENSHOTS set to a folder, the pages are saved there as PNG
// files.

#include "app/header.h"
#include "app/main_window.h"
#include "live/live_server.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "support/header_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

#include <memory>

namespace {

// Each publish() call in these tests passes this same time, so the pages have to notice a new
// event without the time moving on.
const QString CHANGED = QStringLiteral("2025-05-24T10:51:02");

// The fixture is brought to the current form of the event after reading, before a test adds to it
// or publishes it.
Json worked_example() {
    Json db = read_db_file(fixture_path(QStringLiteral("worked_example.vqr.json")));
    migrate_db(db);
    return db;
}

// Adds a crew that is a copy of crew 3 and therefore ties with it in the rankings. The number
// inside "meta" is changed along with the key, so that the two agree. The event is taken by value,
// so the caller's own stays as it was.
Json with_crew(Json db, const char *key) {
    db["teams"][key] = db["teams"]["3"];
    db["teams"][key]["meta"]["team"] = key;
    return db;
}

// A member of a WebDriver answer; null when the answer is not an object or lacks it.
Json member(const Json &object, const char *name) {
    // The test for the key comes first because reading a missing key of a const JSON object with
    // [] is not allowed.
    return object.is_object() && object.contains(name) ? object[name] : Json();
}

// Listening without a port number lets the system pick a free one. The probe lets go of it on
// return, so that another process can listen there; nothing reserves it in between, so it should
// be used soon.
quint16 free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A WebDriver client: one chromedriver process, one browser session at a time.
class Browser {
public:
    // The session is ended first, while chromedriver is still there to close its browser. Only
    // then is the process asked to stop, and killed if it has not done so in 5 s. Waiting for it
    // here also means that it has ended before the members, the profile folder among them, are
    // destroyed.
    ~Browser() {
        close();
        if (m_driver.state() != QProcess::NotRunning) {
            m_driver.terminate();
            if (!m_driver.waitForFinished(5000))
                m_driver.kill();
            m_driver.waitForFinished(5000);
        }
    }

    /// Starts chromedriver; the reason when it cannot.
    QString start_driver() {
        const QString driver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
        // Chromium is looked for as well, though its path is not used: chromedriver would start
        // without it and fail only when a session is opened, with a less helpful reason.
        if (driver.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
            return QStringLiteral("chromium and chromium-driver are not installed (apt-get install chromium "
                                  "chromium-driver)");
        m_port = free_port();
        // What chromedriver writes as errors appears in the test's own output, its ordinary output
        // is dropped.
        m_driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_driver.setStandardOutputFile(QProcess::nullDevice());
        m_driver.start(driver, {QStringLiteral("--port=%1").arg(m_port)});
        if (!m_driver.waitForStarted(10000))
            return QStringLiteral("chromedriver did not start");
        // A started process does not answer at once. Until it listens, call() returns null,
        // member() passes the null on, and the loop tries again: 200 times with 50 ms between, so
        // at least 10 s before giving up.
        for (int i = 0; i < 200; ++i) {
            if (member(member(call("GET", QStringLiteral("/status")), "value"), "ready") == Json(true))
                return QString();
            QTest::qWait(50);
        }
        return QStringLiteral("chromedriver did not get ready");
    }

    /// A new headless browser showing pages width × height CSS pixels large, as a phone's screen
    /// (touch, pixel ratio 3) when phone. The page's size is set, not the window's: a window's
    /// frame takes from its height, and a desktop window is never narrower than 500.
    bool open(int width, int height, bool phone = false) {
        // One session at a time: the browsers share the profile folder, so the earlier one must be
        // gone before the next starts.
        close();
        // The profile is a temporary folder, so neither the user's own browser settings nor an
        // earlier run's can change the result. Scroll bars are hidden because they would take
        // width from the page the tests measure.
        QStringList args = {QStringLiteral("--headless"),
                            QStringLiteral("--disable-gpu"),
                            QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"),
                            QStringLiteral("--hide-scrollbars"),
                            QStringLiteral("--user-data-dir=%1").arg(m_profile.path()),
                            QStringLiteral("--window-size=%1,%2").arg(width).arg(height)};
        if (::geteuid() == 0)
            args << QStringLiteral("--no-sandbox"); // the sandbox refuses to run as root
        Json options = Json::object();
        Json list = Json::array();
        for (const QString &a : args)
            list.push_back(a.toStdString());
        options["args"] = list;
        Json metrics = Json::object();
        metrics["width"] = width;
        metrics["height"] = height;
        // With a ratio of 3 a phone page of 390 CSS pixels is drawn 1170 pixels wide; the page
        // itself still measures 390.
        metrics["pixelRatio"] = phone ? 3 : 1;
        metrics["touch"] = phone;
        metrics["mobile"] = phone;
        // The device metrics are sent for the desktop board as well, with touch and mobile off,
        // since it is they that fix the page's size.
        options["mobileEmulation"]["deviceMetrics"] = metrics;
        Json caps = Json::object();
        caps["capabilities"]["alwaysMatch"]["browserName"] = "chrome";
        caps["capabilities"]["alwaysMatch"]["goog:chromeOptions"] = options;
        const Json reply = call("POST", QStringLiteral("/session"), caps);
        const Json id = member(member(reply, "value"), "sessionId");
        // An answer that reports an error has no sessionId. m_session then stays empty, as close()
        // left it above, and the caller gets false.
        if (!id.is_string()) {
            qWarning("no browser session: %s", reply.is_discarded() ? "no answer" : reply.dump().c_str());
            return false;
        }
        m_session = QString::fromStdString(id.get<std::string>());
        return true;
    }

    // May be called at any time and more than once: without a session it sends nothing. The
    // session is forgotten even if the browser does not answer the DELETE.
    void close() {
        if (!m_session.isEmpty())
            call("DELETE", session_path(QString()));
        m_session.clear();
    }

    // The answer is not looked at. A page that did not load shows itself in the checks that
    // follow, which wait for its content.
    void go(const QString &url) {
        Json body = Json::object();
        body["url"] = url.toStdString();
        call("POST", session_path(QStringLiteral("/url")), body);
    }

    /// The value of a script run in the page (its body's `return`).
    Json run(const QString &script) {
        // When the script throws, "value" holds an object that describes the error, so a
        // comparison with the expected text fails and does not pass by chance. Without an answer
        // the result is null.
        Json body = Json::object();
        body["script"] = script.toStdString();
        // WebDriver asks for the list of arguments even when it is empty.
        body["args"] = Json::array();
        return member(call("POST", session_path(QStringLiteral("/execute/sync")), body), "value");
    }

    /// Types text into the element matching css.
    void type(const QString &css, const QString &text) {
        // Typing takes two calls: the first turns the selector into an element id, the second
        // sends the keys to that id. The page gets them as key presses, so its own input handling
        // runs, which setting the value from a script would not do.
        Json find = Json::object();
        find["using"] = "css selector";
        find["value"] = css.toStdString();
        const Json found = call("POST", session_path(QStringLiteral("/element")), find)["value"];
        // An element comes as an object with a single member whose value is the id, so the first
        // member is taken without naming its key. With no answer the id is empty.
        const std::string id =
            found.is_object() && !found.empty() ? found.begin().value().get<std::string>() : "";
        Json keys = Json::object();
        keys["text"] = text.toStdString();
        call("POST", session_path(QStringLiteral("/element/%1/value").arg(QString::fromStdString(id))), keys);
    }

    /// Saves what the browser shows as name.png in the folder VZ_LIVE_SCREENSHOTS, when set.
    void screenshot(const QString &name) {
        // Pictures are an extra: with no folder set, no picture in the answer or a file that
        // cannot be opened, the method returns quietly and the test goes on.
        const QString folder = qEnvironmentVariable("VZ_LIVE_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        const Json shot = member(call("GET", session_path(QStringLiteral("/screenshot"))), "value");
        if (!shot.is_string())
            return;
        QFile file(QDir(folder).filePath(name + QStringLiteral(".png")));
        // WebDriver sends the PNG as base64 text.
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromBase64(QByteArray::fromStdString(shot.get<std::string>())));
    }

private:
    QString session_path(const QString &rest) const { return QStringLiteral("/session/") + m_session + rest; }

    // Sends one request and waits for its answer. The local event loop keeps this thread's other
    // work going meanwhile, which matters because the network manager itself needs it. Whatever
    // goes wrong, the caller gets a null and no exception.
    Json call(const QByteArray &verb, const QString &path, const Json &body = Json()) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // A null body is sent as no data at all; dumping it would send the word "null".
        const QByteArray data = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        QNetworkReply *reply = m_net.sendCustomRequest(request, verb, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // After 60 s the wait ends without an answer. The loop is the timer's context object, so a
        // timer still pending when this method returns cannot fire into a loop that no longer
        // exists.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray answer = reply->readAll();
        delete reply;
        // Parsing without exceptions marks bad or empty text as discarded; it becomes null, which
        // member() accepts.
        const Json parsed = Json::parse(answer.toStdString(), nullptr, false);
        return parsed.is_discarded() ? Json() : parsed;
    }

    QProcess m_driver;
    QNetworkAccessManager m_net;
    QTemporaryDir m_profile;
    quint16 m_port = 0;
    // Empty means that no session is open; open() and close() keep it so.
    QString m_session;
};

// The texts of the elements matching a selector, as a JSON array.
QString texts_of(const char *css) {
    // The selector ends up between single quotes in the script, so it must not contain one. No
    // match gives an empty array, and textContent also returns the text of elements that are not
    // displayed.
    return QStringLiteral("return Array.from(document.querySelectorAll('%1')).map(e => e.textContent);")
        .arg(QLatin1String(css));
}

// One chromedriver serves all the tests, while the browser session and the server are made anew
// for each. A test usually starts the server, publishes an event, opens the page and then asks the
// page again and again, since its scripts fill it in after it has loaded. The first content gets
// 20 s, because the browser is still starting up; a later change gets 2 or 3 s.
class LiveBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Browser> browser;
    // Stays empty in crew_scanned_in_window(), where the window runs its own server.
    std::unique_ptr<LiveServer> server;
    QString base;

    void serve(const LiveLimits &limits = LiveLimits()) {
        server = std::make_unique<LiveServer>(limits);
        // Port 0 lets the system choose, so the address can be put together only after the start.
        // start() returns the reason of a failure, and an empty text when it worked.
        QVERIFY(server->start(QStringLiteral("127.0.0.1"), 0).isEmpty());
        base = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    }

private slots:
    // If this fails, Qt Test runs none of the tests, and the reason is printed once.
    void initTestCase() {
        browser = std::make_unique<Browser>();
        const QString why = browser->start_driver();
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
    void cleanupTestCase() { browser.reset(); }
    // Runs after each test and each row of its data, also after a failed one. The browser goes
    // first, so that no page is still connected when the server is destroyed.
    void cleanup() {
        browser->close();
        server.reset();
    }

    // The phone page: the crews of the file, a crew published afterwards within 2 s, the search
    // box, and a failed ranking shown instead of the numbers.
    void phone_page() {
        serve();
        server->publish(worked_example(), CHANGED);
        QVERIFY(browser->open(390, 844, true));
        browser->go(base + QStringLiteral("/"));
        const QString teams = texts_of("#rows .team");
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(teams)), QByteArray("[\"3\",\"7\",\"12\"]"), 20000);
        // The lowest total leads, so the negative one is first, and decimals are written with a
        // comma.
        QCOMPARE(text_of(browser->run(texts_of("#rows .value"))),
                 QByteArray("[\"-71,2\",\"42,2\",\"80,0\"]"));
        QCOMPARE(text_of(browser->run(texts_of("#title"))), QByteArray("[\"Spring Rally 2024  25/05/24\"]"));
        // Nothing wider than the phone's screen; no class selector without an entry list.
        QCOMPARE(text_of(browser->run(QStringLiteral("return window.innerWidth;"))), QByteArray("390"));
        // scrollWidth grows past the screen's width as soon as one element sticks out, so this one
        // number covers the whole page.
        QVERIFY(browser->run(QStringLiteral("return document.documentElement.scrollWidth;")).get<int>() <=
                390);
        QCOMPARE(text_of(browser->run(QStringLiteral("return document.getElementById('class').hidden;"))),
                 QByteArray("true"));

        server->publish(with_crew(worked_example(), "777"), CHANGED);
        QTRY_VERIFY_WITH_TIMEOUT(text_of(browser->run(teams)).contains("\"777\""), 2000);

        // Crew 7 typed as 007: its line in every ranking (third now, behind 777, tied with 3).
        browser->type(QStringLiteral("#find"), QStringLiteral("007"));
        // The script returns a number, which reads as 6 without quotes.
        QTRY_COMPARE_WITH_TIMEOUT(
            text_of(browser->run(QStringLiteral("return document.querySelectorAll('#found tr').length;"))),
            QByteArray("6"), 2000);
        // 777 is a copy of crew 3, so both share the first place with -71,2. They take up two
        // places, and 7 with 42,2 drops from second to third.
        QCOMPARE(text_of(browser->run(texts_of("#found tr:first-child td"))),
                 QByteArray("[\"RANKING\",\"3°\",\"42,2\"]"));
        browser->screenshot(QStringLiteral("live-phone"));

        server->publish(read_db_file(fixture_path(QStringLiteral("cli_bad_value.vqr.json"))), CHANGED);
        QTRY_VERIFY_WITH_TIMEOUT(
            text_of(browser->run(texts_of("#error"))).contains("ranking non calcolabile"), 2000);
        // The error alone is not enough: the rows and the found crew's lines must be gone too, or
        // old numbers would stand beside it.
        QCOMPARE(text_of(browser->run(teams)), QByteArray("[]"));
        QCOMPARE(text_of(browser->run(texts_of("#found tr"))), QByteArray("[]"));
    }

    // The board at 1920 × 1080: black, green teams, red values, whole rows on screen, following
    // a publish within 2 s; ?ranking= and ?class= choose what it shows.
    void board_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("heading");
        QTest::addColumn<QByteArray>("teams");
        QTest::addColumn<QByteArray>("positions");
        QTest::newRow("every ranking")
            << QString() << QByteArray("[\"RANKING\"]") << QByteArray("[\"3\",\"7\",\"12\"]")
            << QByteArray("[\"1\",\"2\",\"3\"]");
        // The query says "trial" and the heading "Trial": the name is matched without regard to
        // case.
        QTest::newRow("one ranking") << QStringLiteral("?ranking=trial") << QByteArray("[\"Trial\"]")
                                     << QByteArray("[\"3\",\"7\",\"12\"]")
                                     << QByteArray("[\"1\",\"2\",\"3\"]");
        // In Accuracy the whole event stands 12, 7, 3. Crew 7 is in class A, so B leaves 12 and 3,
        // and the places are counted within the class: 3 becomes second, not third.
        QTest::newRow("one class") << QStringLiteral("?ranking=Accuracy&class=B")
                                   << QByteArray("[\"Accuracy\"]") << QByteArray("[\"12\",\"3\"]")
                                   << QByteArray("[\"1\",\"2\"]");
    }
    void board() {
        QFETCH(QString, query);
        QFETCH(QByteArray, heading);
        QFETCH(QByteArray, teams);
        QFETCH(QByteArray, positions);
        serve();
        Json db = worked_example();
        db["entries"] = js("[{'team':'3','class':'B'},{'team':'7','class':'A'},{'team':'12','class':'B'}]");
        server->publish(db, CHANGED);
        QVERIFY(browser->open(1920, 1080));
        browser->go(base + QStringLiteral("/board") + query);
        const QString team_texts = texts_of("#rows .team");
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(team_texts)), teams, 20000);
        QCOMPARE(text_of(browser->run(texts_of("#heading"))), heading);
        QCOMPARE(text_of(browser->run(texts_of("#rows .pos"))), positions);
        // %1 is the selector and %2 the style property. The browser reports a computed colour as
        // rgb() however the page's style writes it.
        const QString colour = QStringLiteral("return getComputedStyle(document.querySelector('%1')).%2;");
        QCOMPARE(text_of(browser->run(colour.arg(QStringLiteral("body"), QStringLiteral("backgroundColor")))),
                 QByteArray("\"rgb(0, 0, 0)\""));
        QCOMPARE(text_of(browser->run(colour.arg(QStringLiteral("#rows .team"), QStringLiteral("color")))),
                 QByteArray("\"rgb(29, 185, 84)\""));
        QCOMPARE(text_of(browser->run(colour.arg(QStringLiteral("#rows .value"), QStringLiteral("color")))),
                 QByteArray("\"rgb(255, 59, 48)\""));
        // Big type: a row's text at least a twentieth of the screen's height.
        QVERIFY(browser
                    ->run(QStringLiteral("return parseFloat(getComputedStyle(document.querySelector('#rows "
                                         ".team')).fontSize);"))
                    .get<double>() >= 1080 / 20.0);
        // The page must not be taller than the screen, as nobody scrolls a board.
        QVERIFY(browser->run(QStringLiteral("return document.documentElement.scrollHeight;")).get<int>() <=
                1080);
        // One picture is enough, so it is taken for the first row of data only.
        if (query.isEmpty())
            browser->screenshot(QStringLiteral("live-board"));

        Json more = with_crew(db, "777");
        // The new crew needs a line in the entry list as well: without a class it would not appear
        // in the case that shows class B alone.
        more["entries"].push_back(js("{'team':'777','class':'B'}"));
        server->publish(more, CHANGED);
        QTRY_VERIFY_WITH_TIMEOUT(text_of(browser->run(team_texts)).contains("\"777\""), 2000);
    }

    // The board turns its pages by itself: 12 crews make two pages of "RANKING".
    void board_turns_pages() {
        serve();
        Json db = worked_example();
        // Nine copies of crew 3, numbered 20 to 28, join the three crews of the file and make 12.
        for (int i = 20; i < 29; ++i)
            db = with_crew(db, std::to_string(i).c_str());
        server->publish(db, CHANGED);
        QVERIFY(browser->open(1920, 1080));
        browser->go(base + QStringLiteral("/board?interval=2"));
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#heading"))),
                                  QByteArray("[\"RANKING  1/2\"]"), 20000);
        QCOMPARE(
            text_of(browser->run(QStringLiteral("return document.querySelectorAll('#rows .row').length;"))),
            QByteArray("10"));
        // The page turns every 2 s, so 3 s leave one second to spare.
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#heading"))),
                                  QByteArray("[\"RANKING  2/2\"]"), 3000);
        QCOMPARE(
            text_of(browser->run(QStringLiteral("return document.querySelectorAll('#rows .row').length;"))),
            QByteArray("2"));
        // The places run on from the first page. Crew 3 and its nine copies tie and fill that
        // page, which leaves 7 and 12 in places 11 and 12.
        QCOMPARE(text_of(browser->run(texts_of("#rows .pos"))), QByteArray("[\"11\",\"12\"]"));
    }

    // ?classes turns through the entry list's classes, in the order they first appear, each with
    // its own positions; without an entry list it shows the whole event.
    void board_turns_classes() {
        serve();
        Json db = worked_example();
        db["entries"] = js("[{'team':'3','class':'B'},{'team':'7','class':'A'},{'team':'12','class':'B'}]");
        server->publish(db, CHANGED);
        QVERIFY(browser->open(1920, 1080));
        browser->go(base + QStringLiteral("/board?classes&ranking=Accuracy&interval=2"));
        const QString teams = texts_of("#rows .team");
        // Crew 3 is first in the entry list and its class is B, so B is shown before A.
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#title"))),
                                  QByteArray("[\"Spring Rally 2024 · B\"]"), 20000);
        QCOMPARE(text_of(browser->run(teams)), QByteArray("[\"12\",\"3\"]"));
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#title"))),
                                  QByteArray("[\"Spring Rally 2024 · A\"]"), 3000);
        QCOMPARE(text_of(browser->run(teams)), QByteArray("[\"7\"]"));
        // Crew 7 is second in the whole event but alone in its class, so its place here is 1.
        QCOMPARE(text_of(browser->run(texts_of("#rows .pos"))), QByteArray("[\"1\"]"));
        // After the last class the board starts again with the first.
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#title"))),
                                  QByteArray("[\"Spring Rally 2024 · B\"]"), 3000);

        // The same page, still opened with ?classes, now gets an event without an entry list. It
        // drops the class from its title and shows all the crews without being loaded again.
        server->publish(worked_example(), CHANGED);
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(texts_of("#title"))),
                                  QByteArray("[\"Spring Rally 2024\"]"), 3000);
        QCOMPARE(text_of(browser->run(teams)), QByteArray("[\"12\",\"7\",\"3\"]"));
    }

    // Where the server refuses the event stream, the page asks by itself and still follows.
    void push_refused_falls_back_to_polling() {
        LiveLimits limits;
        // With no stream allowed, even the first page that asks for one is refused.
        limits.max_event_streams = 0;
        serve(limits);
        server->publish(worked_example(), CHANGED);
        QVERIFY(browser->open(390, 844, true));
        browser->go(base + QStringLiteral("/"));
        const QString teams = texts_of("#rows .team");
        QTRY_COMPARE_WITH_TIMEOUT(text_of(browser->run(teams)), QByteArray("[\"3\",\"7\",\"12\"]"), 20000);
        server->publish(with_crew(worked_example(), "777"), CHANGED);
        // Asking by itself has to meet the same 2 s as the event stream.
        QTRY_VERIFY_WITH_TIMEOUT(text_of(browser->run(teams)).contains("\"777\""), 2000);
    }

    // The window's own server, switched on with LIVE: the crews of its file on the phone page and
    // on the board, and a crew scanned through the window there within 2 s.
    void crew_scanned_in_window_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("screen");
        QTest::newRow("phone") << QStringLiteral("/") << QSize(390, 844);
        QTest::newRow("board") << QStringLiteral("/board?ranking=RANKING") << QSize(1920, 1080);
    }
    void crew_scanned_in_window() {
        QFETCH(QString, page);
        QFETCH(QSize, screen);
        QSettings settings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        const quint16 port = free_port();
        // Port and address are stored before the window is made and LIVE is pressed, so that its
        // server starts where the browser will look, on this machine alone.
        settings.setValue(QLatin1String(MainWindow::LIVE_PORT_SETTING), port);
        settings.setValue(QLatin1String(MainWindow::LIVE_BIND_SETTING), QStringLiteral("127.0.0.1"));
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("3")));
        f.scan(WindowFixture::meta_line(QStringLiteral("12")));
        live_button_of(*f.win)->click();
        QVERIFY(live_button_of(*f.win)->isChecked());

        // The width tells the two pages apart: 390 counts as a phone, 1920 does not.
        QVERIFY(browser->open(screen.width(), screen.height(), screen.width() < 500));
        browser->go(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(page));
        const QString teams = texts_of("#rows .team");
        // The quotes belong to the JSON text, so "12" matches a whole team number and not a part
        // of a longer one.
        QTRY_VERIFY_WITH_TIMEOUT(text_of(browser->run(teams)).contains("\"12\""), 20000);
        QVERIFY(text_of(browser->run(teams)).contains("\"3\""));
        // 777 must not be there yet, or finding it below would prove nothing.
        QVERIFY(!text_of(browser->run(teams)).contains("\"777\""));

        f.scan(WindowFixture::meta_line(QStringLiteral("777")));
        // This separates the two ways to fail: a scan that was not filed stops here, a page that
        // does not follow stops at the next line.
        QCOMPARE(filed_scan_count(*f.win), 3);
        QTRY_VERIFY_WITH_TIMEOUT(text_of(browser->run(teams)).contains("\"777\""), 2000);
        // The settings outlive the test, so they are removed for the sake of whatever reads them
        // next.
        settings.remove(QLatin1String(MainWindow::LIVE_PORT_SETTING));
        settings.remove(QLatin1String(MainWindow::LIVE_BIND_SETTING));
    }
};

} // namespace

QTEST_MAIN(LiveBrowserTest)
#include "tst_live_browser.moc"
