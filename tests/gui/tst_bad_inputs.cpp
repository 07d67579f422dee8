// Hostile input through the real window: every file of the generated bad event-file corpus opened
// with OPEN… (the dialog answered through the seam), and adversarial META lines through the parser
// and the scan input as a scanner types them. Each file opens as the reader and the normalisation
// make it, or is refused in the preview box with the open event kept; each line is recorded or
// refused as the parser says; nothing crashes, and a watchdog ends the run if one input hangs.

#include "app/header.h"
#include "app/main_window.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/meta_line.h"
#include "model/model_error.h"
#include "pages/scan_pane.h"
#include "support/bad_event_files.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/small_tmpfs.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

using Outcome = BadEventFile::Outcome;

// Aborts the test program when one input takes longer than a bound: a hang guard, not a measure.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds bound)
        : m_bound(bound)
        , m_thread([this] { watch(); }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    void arm(const QString &what) {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_what = what.toStdString();
        m_armed = std::chrono::steady_clock::now();
        m_generation++;
        m_wake.notify_all();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_stop) {
            const unsigned long generation = m_generation;
            if (generation == 0) {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_armed + m_bound;
            if (m_wake.wait_until(lock, deadline, [&] { return m_stop || m_generation != generation; }))
                continue;
            qFatal("no end within %lld s: %s", static_cast<long long>(m_bound.count()), m_what.c_str());
        }
    }

    const std::chrono::seconds m_bound;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    unsigned long m_generation = 0;
    std::chrono::steady_clock::time_point m_armed;
    std::string m_what;
    std::thread m_thread;
};

// The META white space, written out from the Unicode character database: general category Zs,
// bidi classes WS, B and S.
const char32_t META_SPACES[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,
                                0x1F,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002,
                                0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

// One character as text (QString::fromUcs4 would take a lone U+FEFF for a byte-order mark).
QString ch(char32_t c) {
    if (!QChar::requiresSurrogates(c))
        return QString(QChar(char16_t(c)));
    const QChar units[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(units, 2);
}

QString fields(const QString &team, const QString &separator, const QString &km = u"1245"_s) {
    return QStringList{team,   u"250524"_s, u"103000"_s, u"114200"_s, u"12"_s, u"3"_s,
                       u"0"_s, u"5"_s,      u"1"_s,      km,          u"450"_s}
        .join(separator);
}

// The fixed layout of the same values, 49 characters.
QString fixed(const QString &team3) {
    return team3 + u"250524"_s + u"103000"_s + u"114200"_s + u"0012"_s + u"0003"_s + u"0000"_s + u"0005"_s +
           u"0001"_s + u"01245"_s + u"450"_s;
}

// Sends the key events of text, then Return, without letting the event loop run in between. A tab
// comes as the Tab key and a group separator as Ctrl+], as a keyboard-type scanner sends them.
void post_line(QWidget *w, const QString &text) {
    for (const QChar c : text) {
        int key = c.unicode() < 0x80 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        if (c == u'\t') {
            key = Qt::Key_Tab;
        } else if (c == QChar(0x1D)) {
            key = Qt::Key_BracketRight;
            modifiers = Qt::ControlModifier;
        }
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, modifiers, QString(c)));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, modifiers, QString(c)));
    }
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s));
    QCoreApplication::postEvent(w,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s));
}

// What the parser makes of line: the record as compact JSON, or "ERRORE: " and its message.
QString parsed(const QString &line) {
    try {
        return QString::fromStdString(parse_meta_line(line).dump());
    } catch (const MetaError &e) {
        return u"ERRORE: "_s + e.message();
    }
}

} // namespace

class TestBadInputs : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_fixture = std::make_unique<WindowFixture>();
        QVERIFY(m_fixture->create_event({u"Accuracy"_s}));
    }
    void cleanup() { m_fixture.reset(); }

    // The files in two halves, the even and the odd ones, which ctest runs side by side.
    void open_every_file_data() {
        QTest::addColumn<int>("first");
        QTest::newRow("even") << 0;
        QTest::newRow("odd") << 1;
    }

    void open_every_file() {
        QFETCH(int, first);
        WindowFixture &f = *m_fixture;
        MainWindow &w = *f.win;
        // Each opening saves the normalised file: in memory where the machine lets us mount, the
        // hundreds of flushes to the device cost nothing.
        const SmallTmpfs memory(160 << 20);
        const QString corpus =
            memory.mounted() ? memory.file_path(u"corpus"_s) : QDir(f.dir.path()).filePath(u"corpus"_s);
        QVERIFY(QDir().mkpath(corpus));

        const std::vector<BadEventFile> files = bad_event_files();
        Watchdog watchdog(std::chrono::seconds(60));
        QStringList failures;
        int refused = 0;
        int tried = 0;
        for (std::size_t i = std::size_t(first); i < files.size(); i += 2) {
            ++tried;
            const BadEventFile &input = files[i];
            const QString path = materialise(input, corpus, int(i));
            QVERIFY2(!path.isEmpty(), qPrintable(input.name));
            // What a successful opening must leave in memory: the file read and normalised.
            std::optional<Json> expected;
            if (input.kind == BadEventFile::Kind::File) {
                try {
                    expected = parse_db_text(input.bytes);
                    migrate_db(*expected);
                } catch (const DbReadError &) {
                }
            }
            // The event open before: the first one, or the last file that opened.
            const Json open_db = db_of(w);
            const QString open_path = event_path_of(w);
            const QString open_counter = scan_counter_of(w)->text();

            meta_box_of(scan_page_of(w))->clear();
            f.calls.clear();
            f.answers = QStringList{path};
            watchdog.arm(input.name);
            w.open_db_dialog();
            QCoreApplication::processEvents();

            const QString shown = meta_box_of(scan_page_of(w))->text();
            QString wrong;
            if (shown.startsWith(u"Errore apertura DB: ")) {
                if (input.outcome == Outcome::Read || input.outcome == Outcome::Ranked)
                    wrong = u"refused: "_s + shown.left(300);
                else if (input.outcome == Outcome::Refused && !shown.contains(input.reason))
                    wrong =
                        QStringLiteral("reason \"%1\" missing from: %2").arg(input.reason, shown.left(300));
                else if (db_of(w) != open_db || event_path_of(w) != open_path ||
                         scan_counter_of(w)->text() != open_counter)
                    wrong = u"the open event was not kept"_s;
                else if (!f.titles(u"warning"_s).isEmpty())
                    wrong = u"a warning box besides the preview"_s;
                else if (input.kind == BadEventFile::Kind::File && read_file_bytes(path) != input.bytes)
                    wrong = u"the refused file changed"_s;
                ++refused;
            } else if (input.outcome == Outcome::Refused) {
                wrong = u"opened; preview shows: "_s + shown.left(300);
            } else if (event_path_of(w) != path || !expected || db_of(w) != *expected) {
                wrong = u"opened, but memory does not hold the normalised file"_s;
            } else if (read_db_file(path) != db_of(w)) {
                wrong = u"the file saved on opening does not read back as memory holds it"_s;
            }
            if (!wrong.isEmpty())
                failures << QStringLiteral("%1: %2").arg(input.name, wrong);
        }
        qInfo("%d files opened, %d refused", tried - refused, refused);
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 files:\n").arg(failures.size()).arg(tried) +
                            failures.mid(0, 40).join(u'\n')));
    }

    void meta_lines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("result");  // the record as JSON, or the preview's error text
        QTest::addColumn<bool>("by_scanner"); // typed into the scan input as well

        const QString record =
            uR"({"team":"%1","data":"250524","ora_P":"103000","ora_A":"114200","punti_T":12,)"
            uR"("P_skip":3,"P_extra":0,"P_CAP":5,"PSpeed":1,"km_VQ":1245,"AVG":450})"_s;
        QTest::newRow("separated") << fields(u"101"_s, u","_s) << record.arg(u"101"_s) << true;
        QTest::newRow("fixed") << fixed(u"102"_s) << record.arg(u"102"_s) << true;
        QTest::newRow("empty") << QString() << u"ERRORE: META vuoto"_s << true;
        QTest::newRow("white space only")
            << u" \t"_s + ch(0x1D) + ch(0x3000) + ch(0x2029) << u"ERRORE: META vuoto"_s << true;
        QTest::newRow("48 characters")
            << fixed(u"103"_s).left(48) << u"ERRORE: META incompleto: attesi 49 char, ricevuti 48"_s << true;
        QTest::newRow("50 characters")
            << fixed(u"104"_s) + u"0"_s << u"ERRORE: META incompleto: attesi 49 char, ricevuti 50"_s << true;
        QTest::newRow("10 values") << fields(u"105"_s, u","_s).section(u',', 0, 9)
                                   << u"ERRORE: META incompleto: attesi 49 char, ricevuti 40"_s << true;
        QTest::newRow("12 values") << fields(u"106"_s, u","_s) + u",9"_s
                                   << u"ERRORE: META incompleto: attesi 49 char, ricevuti 46"_s << true;
        QTest::newRow("km_VQ 12a4") << fields(u"107"_s, u","_s, u"12a4"_s)
                                    << u"ERRORE: km_VQ non numerico: '12a4'"_s << true;
        QTest::newRow("above 64 bits") << fields(u"108"_s, u" "_s, u"9223372036854775808"_s)
                                       << u"ERRORE: km_VQ fuori intervallo: '9223372036854775808'"_s << true;

        // Controls that are no white space stay in the value they stand in.
        for (const char32_t c : {0x00, 0x01, 0x07, 0x08, 0x1B, 0x7F, 0x80, 0x9F}) {
            QTest::addRow("U+%04X in km_VQ", uint(c))
                << fields(u"109"_s, u","_s, u"12"_s + ch(c) + u"4"_s)
                << u"ERRORE: km_VQ non numerico: '12"_s + ch(c) + u"4'"_s << true;
        }
        QTest::newRow("escape sequence in the team")
            << fields(ch(0x1B) + u"[2J110"_s, u","_s) << record.arg(u"\\u001b[2J110"_s) << true;

        // Characters that look like separators and are none: the line does not split.
        for (const char32_t c : {0x00AD, 0x180E, 0x200B, 0x200D, 0x2060, 0xFEFF}) {
            QTest::addRow("U+%04X between the values", uint(c))
                << fields(u"111"_s, ch(c)) << u"ERRORE: META incompleto: attesi 49 char, ricevuti 44"_s
                << true;
        }

        QTest::newRow("2000 characters")
            << QString(2000, u'7') << u"ERRORE: META incompleto: attesi 49 char, ricevuti 2000"_s << true;
        QTest::newRow("1000000 characters")
            << QString(1000000, u'7') << u"ERRORE: META incompleto: attesi 49 char, ricevuti 1000000"_s
            << false;
        QTest::newRow("11 values of 5000 digits")
            << QStringList(11, QString(5000, u'9')).join(u' ')
            << u"ERRORE: punti_T fuori intervallo: '"_s + QString(5000, u'9') + u"'"_s << false;

        // Other scripts: texts are kept as they are, digits count only in ASCII.
        QTest::newRow("Devanagari team") << fields(u"दल112"_s, u" "_s) << record.arg(u"दल112"_s) << true;
        QTest::newRow("Arabic team") << fields(u"فريق113"_s, u" "_s) << record.arg(u"فريق113"_s) << true;
        QTest::newRow("CJK team, ideographic spaces")
            << fields(u"队114"_s, ch(0x3000)) << record.arg(u"队114"_s) << true;
        QTest::newRow("Arabic-Indic digits")
            << fields(u"115"_s, u","_s, u"١٢٤٥"_s) << u"ERRORE: km_VQ non numerico: '١٢٤٥'"_s << true;
        QTest::newRow("fullwidth digits")
            << fields(u"116"_s, u","_s, u"１２４５"_s) << u"ERRORE: km_VQ non numerico: '１２４５'"_s << true;
        QTest::newRow("astral character in the fixed team field") << fixed(u"\U0001F697"
                                                                           "17"_s)
                                                                  << record.arg(u"\U0001F697"
                                                                                "17"_s)
                                                                  << true;
    }

    void meta_lines() {
        QFETCH(QString, line);
        QFETCH(QString, result);
        QFETCH(bool, by_scanner);
        QCOMPARE(parsed(line), result);
        if (!by_scanner)
            return;

        MainWindow &w = *m_fixture->win;
        const long long before = filed_scan_count(w);
        meta_box_of(scan_page_of(w))->setText(u"previous"_s);
        m_fixture->scan(line);
        if (result == u"ERRORE: META vuoto") {
            // A blank line is no scan: nothing is shown or recorded.
            QCOMPARE(meta_box_of(scan_page_of(w))->text(), u"previous"_s);
            QCOMPARE(filed_scan_count(w), before);
            return;
        }
        if (result.startsWith(u"ERRORE: ")) {
            QCOMPARE(meta_box_of(scan_page_of(w))->text(), result);
            QCOMPARE(filed_scan_count(w), before);
        } else {
            QCOMPARE(filed_scan_count(w), before + 1);
            const Json record = Json::parse(result.toStdString());
            const std::string key = record["team"].get<std::string>();
            QVERIFY(db_of(w)["teams"].contains(key));
            QCOMPARE(QString::fromStdString(db_of(w)["teams"][key]["meta"].dump()), result);
            QVERIFY(read_db_file(event_path_of(w)) == db_of(w));
        }
        QVERIFY(scan_input_of(scan_page_of(w))->text().isEmpty());
    }

    void meta_spaces_are_the_listed_ones() {
        int count = 0;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const bool listed =
                std::find(std::begin(META_SPACES), std::end(META_SPACES), c) != std::end(META_SPACES);
            if (is_meta_space(c) != listed)
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
            count += listed ? 1 : 0;
        }
        QCOMPARE(count, int(std::size(META_SPACES)));
    }

    void every_meta_space_data() {
        QTest::addColumn<uint>("code");
        for (const char32_t c : META_SPACES)
            QTest::addRow("U+%04X", uint(c)) << uint(c);
    }

    // Each white-space character as the separator, around a fixed line, and alone, through the
    // scan input: two crews recorded, nothing for the blank line.
    void every_meta_space() {
        QFETCH(uint, code);
        MainWindow &w = *m_fixture->win;
        const QString space = ch(char32_t(code));
        m_fixture->scan(fields(u"201"_s, space));
        m_fixture->scan(space + space + fixed(u"202"_s) + space);
        QVERIFY(scan_input_of(scan_page_of(w))->text().isEmpty());
        meta_box_of(scan_page_of(w))->setText(u"previous"_s);
        m_fixture->scan(space);
        QCOMPARE(filed_scan_count(w), 2LL);
        QVERIFY(db_of(w)["teams"].contains("201"));
        QVERIFY(db_of(w)["teams"].contains("202"));
        QCOMPARE(meta_box_of(scan_page_of(w))->text(), u"previous"_s);
    }

    void burst_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("teams");
        QTest::newRow("two crews") << QStringList{fields(u"301"_s, u","_s), fixed(u"302"_s)}
                                   << QStringList{u"301"_s, u"302"_s};
        QTest::newRow("a refused line between two crews")
            << QStringList{fields(u"303"_s, u" "_s), u"garbage"_s, fields(u"304"_s, ch(0x1D))}
            << QStringList{u"303"_s, u"304"_s};
        QTest::newRow("Tab keys and group separators between the values")
            << QStringList{fields(u"307"_s, u"\t"_s), fields(u"308"_s, ch(0x1D))}
            << QStringList{u"307"_s, u"308"_s};
        QTest::newRow("the same crew twice")
            << QStringList{fields(u"305"_s, u","_s), fields(u"305"_s, u","_s), fields(u"306"_s, u","_s)}
            << QStringList{u"305"_s, u"306"_s};
    }

    // Whole lines, each with its Return, queued at once as a scanner's bursts arrive: every crew
    // is recorded whole, none glued to the next.
    void burst() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, teams);
        MainWindow &w = *m_fixture->win;
        for (const QString &line : lines)
            post_line(scan_input_of(scan_page_of(w)), line);
        QCoreApplication::processEvents();
        QCOMPARE(filed_scan_count(w), (long long)teams.size());
        for (const QString &team : teams) {
            const Json &entry = db_of(w)["teams"][team.toStdString()];
            QCOMPARE(QString::fromStdString(entry["meta"]["team"].get<std::string>()), team);
        }
        QVERIFY(read_db_file(event_path_of(w)) == db_of(w));
        QVERIFY(scan_input_of(scan_page_of(w))->text().isEmpty());
    }

private:
    std::unique_ptr<WindowFixture> m_fixture;
};

QTEST_MAIN(TestBadInputs)
#include "tst_bad_inputs.moc"
