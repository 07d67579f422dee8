#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/db_reader.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/scan_pane.h"
#include "scanner/serial_scanner.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
/// Texts written as UTF-8 literals, to keep tables of cases readable.
QStringList texts(std::initializer_list<const char *> list) {
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

/// A scanner in serial mode, played by a pseudo-terminal: the window reads its slave side through
/// a link at a fixed path, the test writes the scanner's bytes to its master side. Unplugging
/// closes the master (the slave then fails its reads) and removes the link; plugging in again
/// makes a new pair behind the same link.
class PtyScanner {
public:
    explicit PtyScanner(const QString &link)
        : m_link(link) {}
    ~PtyScanner() { unplug(); }
    PtyScanner(const PtyScanner &) = delete;
    PtyScanner &operator=(const PtyScanner &) = delete;

    QString path() const { return m_link; }

    bool plug_in() {
        int slave = -1;
        if (::openpty(&m_master, &slave, nullptr, nullptr, nullptr) != 0)
            return false;
        const QString slave_path = QString::fromLocal8Bit(::ttyname(slave));
        // The reader opens the slave on its own; this one only kept it open until then.
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        QFile::remove(m_link);
        return QFile::link(slave_path, m_link);
    }

    void unplug() {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
        QFile::remove(m_link);
    }

    /// Writes bytes as fast as the line takes them, letting the window read meanwhile.
    void send(const QByteArray &bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                QFAIL("the pseudo-terminal refused the scanner's bytes");
            else
                QTest::qWait(1);
        }
    }

private:
    QString m_link;
    int m_master = -1;
};

void set_scanner_setting(const QString &value) {
    QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    if (value.isEmpty())
        s.remove(QLatin1String(MainWindow::SCANNER_SETTING));
    else
        s.setValue(QLatin1String(MainWindow::SCANNER_SETTING), value);
}

/// The window built with the pseudo-terminal as its scanner's port, plugged in unless told not.
struct SerialWindow {
    explicit SerialWindow(bool plugged = true) {
        if (plugged && !scanner.plug_in())
            qFatal("no pseudo-terminal");
        set_scanner_setting(scanner.path());
        f = std::make_unique<WindowFixture>();
        scan_page_of(*f->win)->set_alert_sound(
            [this] { refusals << meta_box_of(scan_page_of(*f->win))->text(); });
    }
    ~SerialWindow() { set_scanner_setting(QString()); }

    QTemporaryDir dir;
    PtyScanner scanner{dir.filePath(QStringLiteral("scanner"))};
    std::unique_ptr<WindowFixture> f;
    /// What the preview box said at each refusal's sound.
    QStringList refusals;
};

/// The teams scanned in the event file, in file order.
QStringList scanned_in_file(const QString &path) {
    const Json db = parse_db_text(read_file_bytes(path));
    QStringList out;
    if (!db.contains("teams"))
        return out;
    for (const auto &item : db.at("teams").items()) {
        if (item.value().contains("scanned_at"))
            out << QString::fromStdString(item.key());
    }
    return out;
}

/// Codes as the scanner sends them, with CR, LF and CR LF ends in turn.
QByteArray burst_of(const QStringList &lines) {
    static const char *const ends[] = {"\r", "\n", "\r\n"};
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i)
        out += lines[i].toUtf8() + ends[i % 3];
    return out;
}

QStringList teams(int from, int to) {
    QStringList out;
    for (int t = from; t <= to; ++t)
        out << QString::number(t);
    return out;
}

QStringList codes_of(const QStringList &team_numbers) {
    QStringList out;
    for (const QString &t : team_numbers)
        out << WindowFixture::meta_line(t);
    return out;
}

QString amber_bar(const MainWindow &w) {
    return scanner_notice_of(w)->isVisible() ? scanner_notice_of(w)->text() : QString();
}

} // namespace

class TestSerialScanner : public QObject {
    Q_OBJECT
private slots:
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0))); }
    void cleanup() {
        set_fixed_clock(QDateTime());
        set_scanner_setting(QString());
    }

    void burst_is_scanned_data();
    void burst_is_scanned();
    void codes_wait_for_a_question_data();
    void codes_wait_for_a_question();
    void refused_while_scan_cannot_be_entered_data();
    void refused_while_scan_cannot_be_entered();
    void unplugged_and_plugged_in_again_data();
    void unplugged_and_plugged_in_again();
    void line_of_100000_characters();
    void keyboard_chosen_again();
};

void TestSerialScanner::burst_is_scanned_data() {
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QString>("in_front");
    QTest::newRow("SCAN current") << texts({"Accuracy"}) << QStringLiteral("scan");
    QTest::newRow("corrections window open") << texts({"Accuracy"}) << QStringLiteral("corrections");
    QTest::newRow("TRIAL current") << texts({"Accuracy", "TRIAL"}) << QStringLiteral("trial");
}

// Every code of a burst at the line's full speed ends in the file or is refused with its own
// message, in order, whatever is in front.
void TestSerialScanner::burst_is_scanned() {
    QFETCH(QStringList, criteria);
    QFETCH(QString, in_front);
    SerialWindow s;
    MainWindow &w = *s.f->win;
    QVERIFY(s.f->create_event(criteria));
    QTRY_VERIFY(serial_scanner_of(w)->is_connected());
    if (in_front == QLatin1String("corrections"))
        w.show_corrections_window();
    QCOMPARE(tabs_of(w)->currentIndex(), in_front == QLatin1String("trial") ? int(TAB_TRIAL) : int(TAB_SCAN));

    QStringList codes = codes_of(teams(1, 10));
    codes.insert(4, WindowFixture::meta_line(QStringLiteral("3")));
    codes.insert(7, WindowFixture::meta_line(QStringLiteral("40"), QStringLiteral("260524")));
    codes.insert(9, QStringLiteral("12,250524,103000"));
    s.scanner.send(burst_of(codes));

    QTRY_COMPARE(scanned_in_file(s.f->event_file()), teams(1, 10));
    QCOMPARE(s.refusals,
             (QStringList{QStringLiteral("TEAM 3 già scansionato"),
                          QStringLiteral("DATA NON VALIDA (260524 \u2260 250524) \u2014 QR rifiutato"),
                          QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 16")}));
    QCOMPARE(filed_scan_count(w), 10);
    QCOMPARE(scan_counter_of(w)->text(), QStringLiteral("010"));
    QCOMPARE(tabs_of(w)->currentIndex(), int(TAB_SCAN));
    QCOMPARE(scan_outcome_of(scan_page_of(w))->text(), QStringLiteral("TEAM 10 registrato"));
    if (in_front == QLatin1String("corrections")) {
        // The window the operator looks at tells the outcome too.
        QVERIFY(corrections_window_of(w)->isVisible());
        QCOMPARE(corrections_outcome_of(corrections_window_of(w))->text(),
                 QStringLiteral("TEAM 10 registrato"));
    }
}

void TestSerialScanner::codes_wait_for_a_question_data() {
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("in_file");
    QTest::addColumn<QStringList>("refused");
    const QStringList none;
    // The correction puts the document it worked out before asking in place of memory's: a code
    // stored during the question would be lost from the file by the next save.
    QTest::newRow("removing a scan, yes") << QStringLiteral("Rimuovere la scansione?")
                                          << QStringLiteral("yes") << texts({"1", "2", "3"}) << none;
    QTest::newRow("removing a scan, no") << QStringLiteral("Rimuovere la scansione?") << QStringLiteral("no")
                                         << texts({"5", "1", "2", "3"}) << none;
    QTest::newRow("closing the scan, no")
        << QStringLiteral("Chiudere lo SCAN?") << QStringLiteral("no") << texts({"5", "1", "2", "3"}) << none;
    QTest::newRow("closing the scan, yes")
        << QStringLiteral("Chiudere lo SCAN?") << QStringLiteral("yes") << texts({"5"})
        << QStringList(3, QStringLiteral("SCANSIONE CHIUSA \u2014 QR rifiutato: %1"));
}

// Codes read while a confirmation is up wait for the answer, and are then scanned or refused.
void TestSerialScanner::codes_wait_for_a_question() {
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QStringList, in_file);
    QFETCH(QStringList, refused);
    SerialWindow s;
    MainWindow &w = *s.f->win;
    QVERIFY(s.f->create_event({QStringLiteral("Accuracy")}));
    QTRY_VERIFY(serial_scanner_of(w)->is_connected());
    s.scanner.send(burst_of(codes_of({QStringLiteral("5")})));
    QTRY_COMPARE(scanned_in_file(s.f->event_file()), texts({"5"}));

    const QStringList codes = codes_of(teams(1, 3));
    QStringList asked;
    Dialogs::set_answerer([&](const Dialogs::Call &call) {
        asked << call.title;
        if (call.kind != QLatin1String("confirm"))
            return QString();
        s.scanner.send(burst_of(codes));
        QTest::qWait(3 * SerialScanner::HOLD_RETRY_MS);
        return answer;
    });
    if (question == QLatin1String("Chiudere lo SCAN?"))
        scan_finish_button_of(scan_page_of(w))->click();
    else {
        click_crew(crews_panel_of(scan_page_of(w)), QStringLiteral("5"));
        remove_scan_button_of(crews_panel_of(scan_page_of(w)))->click();
    }

    QCOMPARE(asked, QStringList{question});
    QTRY_COMPARE(scanned_in_file(s.f->event_file()), in_file);
    QStringList expected_refusals;
    for (qsizetype i = 0; i < refused.size(); ++i)
        expected_refusals << refused[i].arg(codes[i]);
    QTRY_COMPARE(s.refusals, expected_refusals);
}

void TestSerialScanner::refused_while_scan_cannot_be_entered_data() {
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<bool>("close_scan");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("no event") << QStringList{} << false << int(TAB_CRITERIA)
                              << QStringLiteral("NESSUN EVENTO APERTO \u2014 QR rifiutato");
    QTest::newRow("scan closed") << texts({"Accuracy"}) << true << int(TAB_RANKING)
                                 << QStringLiteral("SCANSIONE CHIUSA \u2014 QR rifiutato");
    QTest::newRow("TRIAL current, trial only")
        << texts({"TRIAL"}) << false << int(TAB_TRIAL)
        << QStringLiteral("EVENTO DI SOLO TRIAL: nessuno SCAN \u2014 QR rifiutato");
}

// The code is refused in words, on SCAN's preview box as every refusal and in the bar under the
// header that every tab shows, with the refusal's sound; the file stays as it was.
void TestSerialScanner::refused_while_scan_cannot_be_entered() {
    QFETCH(QStringList, criteria);
    QFETCH(bool, close_scan);
    QFETCH(int, tab);
    QFETCH(QString, refusal);
    SerialWindow s;
    MainWindow &w = *s.f->win;
    QTRY_VERIFY(serial_scanner_of(w)->is_connected());
    QByteArray before;
    if (!criteria.isEmpty()) {
        QVERIFY(s.f->create_event(criteria));
        if (close_scan) {
            s.scanner.send(burst_of(codes_of({QStringLiteral("5")})));
            QTRY_COMPARE(filed_scan_count(w), 1);
            scan_finish_button_of(scan_page_of(w))->click();
        }
        before = read_file_bytes(s.f->event_file());
    }
    QCOMPARE(tabs_of(w)->currentIndex(), tab);
    s.refusals.clear();

    const QString code = WindowFixture::meta_line(QStringLiteral("9"));
    s.scanner.send(burst_of({code}));
    const QString expected = QStringLiteral("%1: %2").arg(refusal, code);
    QTRY_COMPARE(s.refusals, QStringList{expected});
    QCOMPARE(amber_bar(w), expected);
    QCOMPARE(tabs_of(w)->currentIndex(), tab);
    if (!criteria.isEmpty())
        QCOMPARE(read_file_bytes(s.f->event_file()), before);
}

void TestSerialScanner::unplugged_and_plugged_in_again_data() {
    QTest::addColumn<bool>("plugged_at_start");
    QTest::newRow("unplugged while open") << true;
    QTest::newRow("absent at start") << false;
}

// A port that goes away is told in amber and opened again by itself once it is back, behind the
// same path; half a code sent before it went is not glued onto the next one.
void TestSerialScanner::unplugged_and_plugged_in_again() {
    QFETCH(bool, plugged_at_start);
    SerialWindow s(plugged_at_start);
    MainWindow &w = *s.f->win;
    QVERIFY(s.f->create_event({QStringLiteral("Accuracy")}));
    if (plugged_at_start) {
        QTRY_VERIFY(serial_scanner_of(w)->is_connected());
        QCOMPARE(amber_bar(w), QString());
        s.scanner.send(burst_of(codes_of({QStringLiteral("1")})) + "2,2505");
        QTRY_COMPARE(scanned_in_file(s.f->event_file()), texts({"1"}));
        s.scanner.unplug();
    }
    const QString gone = plugged_at_start ? QStringLiteral("la porta non risponde più")
                                          : QStringLiteral("No such file or directory");
    QTRY_VERIFY(amber_bar(w).startsWith(
        QStringLiteral("scanner scollegato \u2014 %1 (%2)").arg(s.scanner.path(), gone)));
    QVERIFY(!serial_scanner_of(w)->is_connected());
    // Meanwhile the window goes on: a code typed on the keyboard is scanned.
    s.f->scan(WindowFixture::meta_line(QStringLiteral("3")));
    QCOMPARE(scan_outcome_of(scan_page_of(w))->text(), QStringLiteral("TEAM 3 registrato"));

    QVERIFY(s.scanner.plug_in());
    QTRY_VERIFY_WITH_TIMEOUT(serial_scanner_of(w)->is_connected(), 3 * SerialScanner::REOPEN_MS);
    QCOMPARE(amber_bar(w), QString());
    s.scanner.send(burst_of(codes_of({QStringLiteral("2")})));
    const QStringList expected = plugged_at_start ? texts({"1", "3", "2"}) : texts({"3", "2"});
    QTRY_COMPARE(scanned_in_file(s.f->event_file()), expected);
    QCOMPARE(s.refusals, QStringList());
}

// Refused by its length alone, never parsed; the code after it is scanned.
void TestSerialScanner::line_of_100000_characters() {
    SerialWindow s;
    MainWindow &w = *s.f->win;
    QVERIFY(s.f->create_event({QStringLiteral("Accuracy")}));
    QTRY_VERIFY(serial_scanner_of(w)->is_connected());
    s.scanner.send(QByteArray(100000, '7') + "\r\n" + burst_of(codes_of({QStringLiteral("4")})));
    QTRY_COMPARE(scanned_in_file(s.f->event_file()), texts({"4"}));
    QCOMPARE(s.refusals, texts({"RIGA TROPPO LUNGA dallo scanner (100000 caratteri; un QR ne contiene "
                                "al più 7089) \u2014 QR rifiutato"}));
}

// The settings entry: keyboard chosen, the port is let go and the choice kept for the next start.
void TestSerialScanner::keyboard_chosen_again() {
    SerialWindow s;
    MainWindow &w = *s.f->win;
    QVERIFY(s.f->create_event({QStringLiteral("Accuracy")}));
    QTRY_VERIFY(serial_scanner_of(w)->is_connected());

    QStringList offered;
    QString choice; // cancelled first
    Dialogs::set_answerer([&](const Dialogs::Call &call) {
        offered << call.kind;
        return choice;
    });
    scanner_button_of(w)->click();
    QCOMPARE(offered, texts({"item"}));
    QVERIFY(serial_scanner_of(w)->is_connected());

    choice = QStringLiteral("Tastiera: lo scanner scrive come una tastiera");
    scanner_button_of(w)->click();
    QVERIFY(!serial_scanner_of(w)->is_connected());
    QCOMPARE(serial_scanner_of(w)->port(), QString());
    QCOMPARE(amber_bar(w), QString());
    QCOMPARE(QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"))
                 .value(QLatin1String(MainWindow::SCANNER_SETTING))
                 .toString(),
             QStringLiteral("keyboard"));
}

QTEST_MAIN(TestSerialScanner)
#include "tst_serial_scanner.moc"
