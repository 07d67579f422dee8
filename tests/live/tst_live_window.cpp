// The live results from the window: LIVE in the header starts and stops the server at the port
// and address of the settings, the server follows the window's saves, the address and its QR
// code are shown in the header and in the board window's corner, and what keeps it from
// starting (a port in use, no network) is told while the station goes on.

#include "app/header.h"
#include "app/main_window.h"
#include "live/live_address.h"
#include "pages/board_window.h"
#include "pages/crews_panel.h"
#include "pages/live_badge.h"
#include "pages/scan_pane.h"
#include "support/cli_run.h"
#include "support/header_widgets.h"
#include "support/http_client.h"
#include "support/scan_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

QSettings app_settings() {
    return QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
}

quint16 free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

/// An open page's event stream: what the server sent on it so far.
class EventStream {
public:
    explicit EventStream(quint16 port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (m_socket.waitForConnected(5000))
            m_socket.write("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    /// What arrived, with the line ends as the stream's own.
    QByteArray received() {
        m_got += m_socket.readAll();
        return QByteArray(m_got).replace("\r\n", "\n");
    }
    bool told(int version) {
        return received().contains("event: change\ndata: " + QByteArray::number(version) + "\n\n");
    }
    QAbstractSocket::SocketState state() const { return m_socket.state(); }

private:
    QTcpSocket m_socket;
    QByteArray m_got;
};

/// What a QR reader (zbarimg) reads in the image; the reason when it cannot run.
QString read_qr(const QImage &image) {
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        return QStringLiteral("zbarimg is not installed (apt-get install zbar-tools)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(path))
        return QStringLiteral("the image could not be saved");
    QProcess p;
    p.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!p.waitForFinished(20000))
        return QStringLiteral("zbarimg did not finish");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QImage shown_code(const LiveBadge *badge) {
    return live_qr_of(badge)->pixmap().toImage();
}

} // namespace

class LiveWindowTest : public QObject {
    Q_OBJECT

    quint16 port = 0;

    /// LIVE pressed: true when the server then runs (LIVE checked).
    static bool press_live(WindowFixture &f) {
        QToolButton *live = live_button_of(*f.win);
        live->click();
        QCoreApplication::processEvents();
        return live->isChecked();
    }

private slots:
    void init() {
        port = free_port();
        QSettings s = app_settings();
        s.setValue(QLatin1String(MainWindow::LIVE_PORT_SETTING), port);
        s.setValue(QLatin1String(MainWindow::LIVE_BIND_SETTING), QStringLiteral("127.0.0.1"));
    }
    void cleanup() {
        QSettings s = app_settings();
        s.remove(QLatin1String(MainWindow::LIVE_PORT_SETTING));
        s.remove(QLatin1String(MainWindow::LIVE_BIND_SETTING));
    }

    // Off until LIVE is pressed; on, the address and its QR code in the header and on the board
    // (read back by a real QR reader); off again, nothing answers and the open pages are let go.
    void switched_on_and_off() {
        WindowFixture f;
        QVERIFY(!live_button_of(*f.win)->isChecked());
        QVERIFY(!header_live_badge_of(*f.win)->isVisible());
        QCOMPARE(http_request(port, "/api/status.json").status, 0);

        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        QVERIFY(press_live(f));
        const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        QVERIFY(header_live_badge_of(*f.win)->isVisible());
        QCOMPARE(header_live_badge_of(*f.win)->address(), url);
        QVERIFY(live_caption_of(header_live_badge_of(*f.win))->text().contains(url));
        QCOMPARE(read_qr(shown_code(header_live_badge_of(*f.win))), url);
        QVERIFY(http_request(port, "/api/status.json").body.contains("\"title\":\"Spring Rally 2024\""));

        // The board made while LIVE is on has the code in its corner at once.
        board_button_of(*f.win)->click();
        QCoreApplication::processEvents();
        LiveBadge *corner = board_live_badge_of(*f.win);
        QVERIFY(corner);
        QTRY_VERIFY(corner->isVisible());
        QCOMPARE(corner->address(), url);
        QCOMPARE(read_qr(shown_code(corner)), url);
        // A ninth of the board's height, in whole pixels a module (at most one module's row less),
        // following the board to a larger screen.
        BoardWindow *board = board_window_of(*f.win);
        const auto fits = [&] {
            const int side = std::clamp(board->height() / 9, 48, 220); // the badge's bounds
            const int w = live_qr_of(corner)->width();
            return w <= side && w + 41 > side;
        };
        QVERIFY2(
            fits(),
            qPrintable(QStringLiteral("%1 in %2").arg(live_qr_of(corner)->width()).arg(board->height())));
        const int small = live_qr_of(corner)->width();
        board->resize(board->width(), board->height() * 2);
        QTRY_VERIFY(fits());
        QVERIFY(live_qr_of(corner)->width() > small);

        EventStream page(port);
        QTRY_VERIFY_WITH_TIMEOUT(page.told(1), 5000);
        QVERIFY(!press_live(f));
        QVERIFY(!header_live_badge_of(*f.win)->isVisible());
        QVERIFY(!corner->isVisible());
        QCOMPARE(http_request(port, "/api/status.json").status, 0);
        QTRY_COMPARE_WITH_TIMEOUT(page.state(), QAbstractSocket::UnconnectedState, 5000);

        // On again with the board already there.
        QVERIFY(press_live(f));
        QVERIFY(corner->isVisible());
        QCOMPARE(corner->address(), url);
        QCOMPARE(http_request(port, "/api/status.json").status, 200);
    }

    // Every save of the window reaches an open page within 2 s, with the rankings of the file as
    // written: a scan, a scan removed through the corrections, another file opened.
    void push_after_change_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("scan") << QStringLiteral("scan");
        QTest::newRow("removed scan") << QStringLiteral("removed scan");
        QTest::newRow("opened file") << QStringLiteral("opened file");
    }
    void push_after_change() {
        QFETCH(QString, change);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        QCOMPARE(filed_scan_count(*f.win), 1);
        QVERIFY(press_live(f));
        EventStream page(port);
        QTRY_VERIFY_WITH_TIMEOUT(page.told(1), 5000);
        QVERIFY(http_request(port, "/api/ranking.json").body.contains("\"7\""));

        QByteArray expected_team;
        if (change == QLatin1String("scan")) {
            f.scan(WindowFixture::meta_line(QStringLiteral("12")));
            QCOMPARE(filed_scan_count(*f.win), 2);
            expected_team = "\"12\"";
        } else if (change == QLatin1String("removed scan")) {
            // The fixture confirms what the operator is asked.
            click_crew(crews_panel_of(scan_page_of(*f.win)), QStringLiteral("7"));
            remove_scan_button_of(crews_panel_of(scan_page_of(*f.win)))->click();
            QCoreApplication::processEvents();
            QCOMPARE(filed_scan_count(*f.win), 0);
        } else {
            Json db = Json::parse(read_file_bytes(f.event_file()).toStdString());
            db["teams"]["40"] = db["teams"]["7"];
            db["teams"]["40"]["meta"]["team"] = "40";
            db["scan_count"] = 2;
            QVERIFY(f.open_event(db, QStringLiteral("other.vqr.json")));
            expected_team = "\"40\"";
        }
        QTRY_VERIFY_WITH_TIMEOUT(page.told(2), 2000);
        const HttpReply served = http_request(port, "/api/ranking.json");
        QCOMPARE(served.status, 200);
        const CliRun cli = run_cli({QStringLiteral("rank"), event_path_of(*f.win)});
        QCOMPARE(cli.code, 0);
        QCOMPARE(served.body, cli.out);
        if (!expected_team.isEmpty())
            QVERIFY(served.body.contains(expected_team));
        else
            QVERIFY(!served.body.contains("\"7\""));
    }

    // A port another program holds: told, LIVE stays off, the scan goes on; once the port is
    // free, LIVE starts.
    void port_in_use_is_told() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, port));
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        QVERIFY(!press_live(f));
        QCOMPARE(f.titles(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Classifiche in linea non avviate")});
        QVERIFY2(f.calls.back().text.contains(QStringLiteral("già in uso")), qPrintable(f.calls.back().text));
        QVERIFY(f.calls.back().text.contains(QString::number(port)));
        QVERIFY(!header_live_badge_of(*f.win)->isVisible());
        QVERIFY(live_button_of(*f.win)->toolTip().contains(QStringLiteral("già in uso")));
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        QCOMPARE(filed_scan_count(*f.win), 1);

        holder.close();
        QVERIFY(press_live(f));
        QVERIFY(http_request(port, "/api/ranking.json").body.contains("\"7\""));
    }

    // No network: the computer has only its loopback (run again in an empty network namespace
    // of its own). Told, LIVE stays off, the scan goes on.
    void no_network_is_told() {
        if (qEnvironmentVariableIsEmpty("VZ_IN_EMPTY_NETWORK")) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VZ_IN_EMPTY_NETWORK"), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QStringLiteral("unshare"),
                        {QStringLiteral("--net"), QStringLiteral("--"),
                         QCoreApplication::applicationFilePath(), QStringLiteral("no_network_is_told")});
            QVERIFY(child.waitForFinished(60000));
            const QByteArray out = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
            QVERIFY2(out.contains("PASS   : LiveWindowTest::no_network_is_told()"), out.constData());
            return;
        }
        QVERIFY(lan_address_of(station_addresses()).isEmpty());
        app_settings().setValue(QLatin1String(MainWindow::LIVE_BIND_SETTING), QString());
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        QVERIFY(!press_live(f));
        QCOMPARE(f.titles(QStringLiteral("warning")),
                 QStringList{QStringLiteral("Classifiche in linea non avviate")});
        QVERIFY2(f.calls.back().text.startsWith(QStringLiteral("Nessuna rete")),
                 qPrintable(f.calls.back().text));
        QVERIFY(!header_live_badge_of(*f.win)->isVisible());
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        QCOMPARE(filed_scan_count(*f.win), 1);
    }

    // The port typed in LIVE's menu is kept for the next start; anything but 1 to 65535 is
    // refused with the port left as it was. While on, the server moves to the new port.
    void port_setting_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a port") << QStringLiteral("18093") << true;
        QTest::newRow("blanks round it") << QStringLiteral(" 18094 ") << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("too large") << QStringLiteral("65536") << false;
        QTest::newRow("not a number") << QStringLiteral("80a") << false;
        QTest::newRow("negative") << QStringLiteral("-8080") << false;
    }
    void port_setting() {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        const quint16 before = port;
        {
            WindowFixture f;
            QVERIFY(press_live(f));
            QAction *port_action = live_port_action_of(*f.win);
            QVERIFY(port_action);
            QCOMPARE(port_action->text(), QStringLiteral("Porta: %1\u2026").arg(before));
            f.answers << typed;
            port_action->trigger();
            QCoreApplication::processEvents();
            const quint16 now = taken ? quint16(typed.trimmed().toUInt()) : before;
            QCOMPARE(app_settings().value(QLatin1String(MainWindow::LIVE_PORT_SETTING)).toUInt(), uint(now));
            QCOMPARE(f.titles(QStringLiteral("warning")).size(), taken ? 0 : 1);
            QVERIFY(live_button_of(*f.win)->isChecked());
            QCOMPARE(header_live_badge_of(*f.win)->address(),
                     QStringLiteral("http://127.0.0.1:%1/").arg(now));
            QCOMPARE(http_request(now, "/api/status.json").status, 200);
            if (taken)
                QCOMPARE(http_request(before, "/api/status.json").status, 0);
        }
        // A new start keeps the port, and LIVE is off until pressed.
        WindowFixture again;
        QVERIFY(!live_button_of(*again.win)->isChecked());
        const uint kept = taken ? typed.trimmed().toUInt() : before;
        QCOMPARE(live_port_action_of(*again.win)->text(), QStringLiteral("Porta: %1\u2026").arg(kept));
    }

    // The address chosen in LIVE's menu is the one served and shown; every address is the
    // default. Chosen while on, the server moves to it at once.
    void address_setting() {
        app_settings().remove(QLatin1String(MainWindow::LIVE_BIND_SETTING));
        WindowFixture f;
        QAction *address = live_address_action_of(*f.win);
        QCOMPARE(address->text(), QStringLiteral("Indirizzo: tutti gli indirizzi di questo computer\u2026"));
        f.answers << QStringLiteral("Solo 127.0.0.1 (questo computer: nessun telefono lo raggiunge)");
        address->trigger();
        QCOMPARE(f.calls.back().kind, QStringLiteral("item"));
        QCOMPARE(app_settings().value(QLatin1String(MainWindow::LIVE_BIND_SETTING)).toString(),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(address->text(), QStringLiteral("Indirizzo: solo 127.0.0.1\u2026"));
        QVERIFY(press_live(f));
        QCOMPARE(header_live_badge_of(*f.win)->address(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
        QCOMPARE(http_request(port, "/api/status.json").status, 200);

        // Cancelled: nothing changes.
        address->trigger();
        QCOMPARE(app_settings().value(QLatin1String(MainWindow::LIVE_BIND_SETTING)).toString(),
                 QStringLiteral("127.0.0.1"));
        QVERIFY(live_button_of(*f.win)->isChecked());
    }

    // The default port, with nothing kept.
    void default_port() {
        app_settings().remove(QLatin1String(MainWindow::LIVE_PORT_SETTING));
        WindowFixture f;
        QCOMPARE(live_port_action_of(*f.win)->text(), QStringLiteral("Porta: 8080\u2026"));
    }

    // The address phones reach: up, not the loopback, IPv4, a private network first.
    void lan_address_choice_data() {
        QTest::addColumn<QStringList>("addresses"); // "ip up|down [loopback]"
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing") << QStringList() << QString();
        QTest::newRow("loopback only") << QStringList{QStringLiteral("127.0.0.1 up loopback")} << QString();
        QTest::newRow("venue wi-fi") << QStringList{QStringLiteral("127.0.0.1 up loopback"),
                                                    QStringLiteral("192.168.1.20 up")}
                                     << QStringLiteral("192.168.1.20");
        QTest::newRow("interface down")
            << QStringList{QStringLiteral("192.168.1.20 down"), QStringLiteral("10.0.0.5 up")}
            << QStringLiteral("10.0.0.5");
        QTest::newRow("private before public")
            << QStringList{QStringLiteral("203.0.113.7 up"), QStringLiteral("172.20.1.2 up")}
            << QStringLiteral("172.20.1.2");
        QTest::newRow("172.32 is public")
            << QStringList{QStringLiteral("172.32.0.1 up"), QStringLiteral("169.254.3.4 up")}
            << QStringLiteral("172.32.0.1");
        QTest::newRow("self-assigned last")
            << QStringList{QStringLiteral("169.254.3.4 up"), QStringLiteral("fe80::1 up"),
                           QStringLiteral("2001:db8::5 up")}
            << QStringLiteral("169.254.3.4");
        QTest::newRow("ipv6 only") << QStringList{QStringLiteral("2001:db8::5 up")} << QString();
    }
    void lan_address_choice() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, chosen);
        QList<StationAddress> list;
        for (const QString &a : addresses) {
            const QStringList parts = a.split(u' ');
            list.push_back({QHostAddress(parts.at(0)), parts.at(1) == QLatin1String("up"),
                            parts.contains(QStringLiteral("loopback"))});
        }
        QCOMPARE(lan_address_of(list), chosen);
        QCOMPARE(live_url(QStringLiteral("192.168.1.20"), 8080), QStringLiteral("http://192.168.1.20:8080/"));
    }
};

QTEST_MAIN(LiveWindowTest)
#include "tst_live_window.moc"
