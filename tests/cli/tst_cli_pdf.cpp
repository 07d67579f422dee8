// `ve-zuvuzid-cli pdf FILE OUT.pdf`, run as a separate process.

#include "support/cli_run.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

class TestCliPdf : public QObject {
    Q_OBJECT
private slots:
    void writes_pdf_data();
    void writes_pdf();
    void failures_data();
    void failures();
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

QTEST_GUILESS_MAIN(TestCliPdf)
#include "tst_cli_pdf.moc"
