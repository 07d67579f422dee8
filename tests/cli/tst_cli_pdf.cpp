// `ve-zuvuzid-cli pdf FILE OUT.pdf`, run as a separate process.

#include "support/cli_run.h"
#include "support/pdf_text.h"
#include "support/small_tmpfs.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

// Runs the pdf command in a process of its own and judges it by what it leaves behind: exit code,
// standard error and the files on disk. Qt Test calls a slot once for each row its _data twin
// adds, and the slot fetches that row's columns by name. One slot reads a good PDF back as text.
// The other three expect exit code 1 with a single line of message, and check that no PDF appears,
// or that the event file or an earlier PDF keeps its bytes. Each row works in a new temporary
// folder.
class TestCliPdf : public QObject {
    Q_OBJECT
private slots:
    void writes_pdf_data();
    void writes_pdf();
    void failures_data();
    void failures();
    void refuses_the_event_file_data();
    void refuses_the_event_file();
    void failed_write_keeps_existing_pdf_data();
    void failed_write_keeps_existing_pdf();
};

void TestCliPdf::writes_pdf_data() {
    QTest::addColumn<bool>("without_platform");
    QTest::newRow("platform set") << false;
    // No platform and no display: the command picks the off-screen one itself.
    QTest::newRow("no platform, no display") << true;
}

void TestCliPdf::writes_pdf() {
    QFETCH(bool, without_platform);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"classifica.pdf"_s);
    QProcessEnvironment env = cli_environment();
    if (without_platform) {
        // With all three variables gone, Qt is given neither a platform name nor an X11 or Wayland
        // display, so the PDF can come out only if the command chooses a platform itself.
        env.remove(u"QT_QPA_PLATFORM"_s);
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
    }
    const CliRun r = run_cli({u"pdf"_s, fixture_path(u"worked_example.vqr.json"_s), out}, env);
    QCOMPARE(r.code, 0);
    QVERIFY2(QFile::exists(out), r.err.constData());
    QCOMPARE(pdf_pages(out), 1);
    const QString text = pdf_text(out);
    QVERIFY(text.contains(u"Spring Rally 2024"_s));
    // One printed row holds the first places of two columns: team 3 with -71,2, then team 12 with
    // 120. The " +" takes however many blanks the text extraction puts between cells.
    QVERIFY(text.contains(QRegularExpression(u"1 +3 +-71,2 +1 +12 +120"_s)));
}

void TestCliPdf::failures_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("out_name"); // relative to a temporary folder
    QTest::addColumn<QStringList>("mentions");
    QTest::newRow("missing event file")
        << u"nowhere.vqr.json"_s << u"a.pdf"_s << QStringList{u"nowhere.vqr.json"_s};
    QTest::newRow("value not a number")
        << fixture_path(u"pdf_bad_value.vqr.json"_s) << u"a.pdf"_s << QStringList{u"12"_s, u"punti_T"_s};
    QTest::newRow("unwritable output")
        << fixture_path(u"worked_example.vqr.json"_s) << u"no/such/dir/a.pdf"_s << QStringList{u"a.pdf"_s};
}

// Exit 1, one line on standard error saying what is wrong, no PDF.
void TestCliPdf::failures() {
    QFETCH(QString, input);
    QFETCH(QString, out_name);
    QFETCH(QStringList, mentions);
    QTemporaryDir dir;
    // A relative input is looked for in the new temporary folder, where nothing of that name
    // exists; an absolute fixture path goes through as it is.
    const QString in = QFileInfo(input).isAbsolute() ? input : dir.filePath(input);
    const QString out = dir.filePath(out_name);
    const CliRun r = run_cli({u"pdf"_s, in, out});
    QCOMPARE(r.code, 1);
    const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    for (const QString &m : mentions)
        QVERIFY2(lines.front().contains(m), qPrintable(lines.front()));
    QVERIFY(!QFile::exists(out));
}

void TestCliPdf::refuses_the_event_file_data() {
    QTest::addColumn<QString>("out_kind");
    QTest::newRow("same name") << u"same"_s;
    QTest::newRow("another spelling") << u"spelling"_s;
    QTest::newRow("symbolic link") << u"symlink"_s;
    QTest::newRow("hard link") << u"hardlink"_s;
    // The output's temporary file would be the event file, and a stale one is removed.
    QTest::newRow("event named as the temporary file") << u"temporary"_s;
}

// The output names the event file itself, by any path: refused, the event stays as it was.
void TestCliPdf::refuses_the_event_file() {
    QFETCH(QString, out_kind);
    QTemporaryDir dir;
    QString event = dir.filePath(u"EV.vqr.json"_s);
    QString out = event;
    if (out_kind == u"spelling"_s) {
        // The folder has to exist, or the path through sub/.. would not lead to the event file.
        QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
        out = dir.filePath(u"sub/../EV.vqr.json"_s);
    } else if (out_kind == u"symlink"_s) {
        out = dir.filePath(u"link.pdf"_s);
        // A symbolic link can be made before its target exists; the event is written below, and
        // the link then leads to it.
        QVERIFY(QFile::link(event, out));
    } else if (out_kind == u"hardlink"_s) {
        out = dir.filePath(u"hard.pdf"_s);
    } else if (out_kind == u"temporary"_s) {
        // The two paths differ here, but the output's name with .tmp added is the event's, so
        // comparing the output alone with the event would not be enough.
        event = dir.filePath(u"classifica.pdf.tmp"_s);
        out = dir.filePath(u"classifica.pdf"_s);
    }
    const QByteArray stored = read_file_bytes(fixture_path(u"worked_example.vqr.json"_s));
    QVERIFY(write_file_bytes(event, stored));
    // A hard link needs an existing file, so it can be made only once the event is written.
    if (out_kind == u"hardlink"_s)
        QVERIFY(::link(QFile::encodeName(event).constData(), QFile::encodeName(out).constData()) == 0);

    const CliRun r = run_cli({u"pdf"_s, event, out});
    QCOMPARE(r.code, 1);
    const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().contains(u"è il file dell'evento"_s), qPrintable(lines.front()));
    QCOMPARE(read_file_bytes(event), stored);
}

void TestCliPdf::failed_write_keeps_existing_pdf_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    // The expected reason is the system's own text for the error number, so the test holds no
    // wording of its own.
    QTest::newRow("disk fills part-way") << u"disk-full"_s << QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("file-size limit") << u"size-limit"_s << QString::fromLocal8Bit(std::strerror(EFBIG));
}

// A PDF cut short is never left behind: exit 1 with the reason, the earlier PDF as it was.
void TestCliPdf::failed_write_keeps_existing_pdf() {
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    SmallTmpfs disk(64 * 1024);
    QTemporaryDir dir;
    QString out = dir.filePath(u"classifica.pdf"_s);
    if (cause == u"disk-full"_s) {
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        out = disk.file_path(u"classifica.pdf"_s);
    }
    // The earlier PDF goes in before the disk is filled, while there is still room for it. Leaving
    // 4096 bytes lets the new export begin but not end.
    QVERIFY(write_file_bytes(out, "%PDF-1.4 the earlier export"));
    if (cause == u"disk-full"_s)
        QVERIFY(disk.fill_leaving(4096));

    // Only the size-limit row passes a limit of 4096; the disk-full row passes -1 and has to fail
    // on the full disk alone.
    const CliRun r = run_cli({u"pdf"_s, fixture_path(u"worked_example.vqr.json"_s), out}, cli_environment(),
                             QString(), cause == u"size-limit"_s ? 4096 : -1);
    QCOMPARE(r.code, 1);
    const QStringList lines = QString::fromUtf8(r.err).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.front().contains(QDir::toNativeSeparators(out)), qPrintable(lines.front()));
    QVERIFY2(lines.front().contains(reason), qPrintable(lines.front()));
    QCOMPARE(read_file_bytes(out), QByteArray("%PDF-1.4 the earlier export"));
    // The failed export must also clear away its unfinished temporary file, the output's name with
    // .tmp added.
    QVERIFY(!QFile::exists(out + u".tmp"_s));
}

QTEST_GUILESS_MAIN(TestCliPdf)
#include "tst_cli_pdf.moc"
