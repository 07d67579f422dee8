// The rankings written from the window: the CSV in the user's locale, the file names proposed and
// the confirmation that names the file.
#include "app/header.h"
#include "app/main_window.h"
#include "support/cli_run.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

class TestRankingExport : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void csv_in_the_users_locale_data();
    void csv_in_the_users_locale();
};

void TestRankingExport::csv_in_the_users_locale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator"); // what the command-line tool is given for the same file
    QTest::addColumn<QByteArray>("line");   // the first RANKING line
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << QStringLiteral(";")
                             << QByteArray("RANKING;1;5;");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral(",")
                             << QByteArray("RANKING,1,5,");
}

void TestRankingExport::csv_in_the_users_locale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    QFETCH(QByteArray, line);
    QLocale::setDefault(locale);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(QStringLiteral("8,250524,103000,114500,40,3,0,5,1,1245,450"));

    const QString chosen = QDir(f.dir.path()).filePath(QStringLiteral("out")); // no suffix typed
    f.answers << chosen;
    header_of(*f.win)->csv_btn->click();
    QCOMPARE(f.calls.last().kind, QStringLiteral("save"));
    QCOMPARE(f.calls.last().text,
             QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024-classifica.csv")));
    const QByteArray written = read_file_bytes(chosen + QStringLiteral(".csv"));
    QVERIFY2(written.contains("\r\n" + line), written.constData());
    QVERIFY(!written.contains('"'));
    QVERIFY(done_notice_of(*f.win)->isVisible());
    QCOMPARE(done_notice_of(*f.win)->text(),
             QStringLiteral("CSV salvato: ") + QDir::toNativeSeparators(chosen + QStringLiteral(".csv")));

    // One writer for both: the command-line tool gives the same bytes with the same separator;
    // its decimal mark is the board's comma, the window's the locale's.
    const CliRun cli = run_cli({QStringLiteral("rank"), QStringLiteral("--csv"),
                                QStringLiteral("--separator"), separator, f.event_file()});
    QCOMPARE(cli.code, 0);
    QString expected = QString::fromUtf8(cli.out);
    if (locale.decimalPoint() != QStringLiteral(",")) // "42,2" quoted there is 42.2 here
        expected.replace(QRegularExpression(QStringLiteral("\"(-?[0-9]+),([0-9])\"")),
                         QStringLiteral("\\1.\\2"));
    QCOMPARE(QString::fromUtf8(written), expected);
}

QTEST_MAIN(TestRankingExport)
#include "tst_ranking_export.moc"
