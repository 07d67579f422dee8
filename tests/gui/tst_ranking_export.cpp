// The rankings written from the window: the CSV in the user's locale, the file names proposed and
// the confirmation that names the file.
#include "app/header.h"
#include "app/main_window.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "support/cli_run.h"
#include "support/header_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Drives the window's CSV export of the rankings and compares the file with what the command-line
// tool prints for the same event. Each test sets the default locale, creates an event through a
// WindowFixture, scans two crews, queues the answer to the save dialog and clicks the CSV button.
// The bytes written are checked first on their own, then against the output of the rank command
// run under the matching system locale. The default locale is state shared by the whole process,
// so it is put back after each test.
class TestRankingExport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also when a failed check has
    // returned early, so no locale leaks into the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void csv_in_the_users_locale_data();
    void csv_in_the_users_locale();
    void csv_names_the_crews_of_the_entry_list();
};

void TestRankingExport::csv_in_the_users_locale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("system_locale"); // the same language for the command-line tool
    QTest::addColumn<QByteArray>("line");       // the first RANKING line
    // Italian writes decimals with a comma, so the fields are parted by semicolons; English has a
    // decimal point and keeps the comma. Both lines say column RANKING, position 1, team 5.
    QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << QStringLiteral("it_IT.UTF-8")
                             << QByteArray("RANKING;1;5;");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << QStringLiteral("en_GB.UTF-8") << QByteArray("RANKING,1,5,");
}

void TestRankingExport::csv_in_the_users_locale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, system_locale);
    QFETCH(QByteArray, line);
    QLocale::setDefault(locale);
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(QStringLiteral("8,250524,103000,114500,40,3,0,5,1,1245,450"));

    const QString chosen = QDir(f.dir.path()).filePath(QStringLiteral("out")); // no suffix typed
    // The answer must be queued before the click, because the save dialog is asked and the file
    // written before click() returns.
    f.answers << chosen;
    csv_button_of(*f.win)->click();
    QCOMPARE(f.calls.last().kind, QStringLiteral("save"));
    QCOMPARE(f.calls.last().text,
             QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024-classifica.csv")));
    const QByteArray written = read_file_bytes(chosen + QStringLiteral(".csv"));
    // The leading line break ties the match to the start of a record below the header, and also
    // checks the CRLF line ends.
    QVERIFY2(written.contains("\r\n" + line), written.constData());
    QVERIFY(!written.contains('"'));
    QVERIFY(done_notice_of(*f.win)->isVisible());
    QCOMPARE(done_notice_of(*f.win)->text(),
             QStringLiteral("CSV salvato: ") + QDir::toNativeSeparators(chosen + QStringLiteral(".csv")));

    // One rule for both: in the same language the command-line tool writes the same bytes.
    const CliRun cli = run_cli({QStringLiteral("rank"), QStringLiteral("--csv"), f.event_file()},
                               cli_environment(system_locale));
    QCOMPARE(cli.code, 0);
    QCOMPARE(written, cli.out);
}

// With an entry list the window's CSV carries the crews' names as the command-line tool's does.
void TestRankingExport::csv_names_the_crews_of_the_entry_list() {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(QStringLiteral("8,250524,103000,114500,40,3,0,5,1,1245,450"));

    const QString listed = QDir(f.dir.path()).filePath(QStringLiteral("listed.vqr.json"));
    Json db = read_db_file(f.event_file());
    db["entries"] = js("[{'team':'5','driver':'Anna Rossi','co_driver':'Luca Bianchi','car':'Fiat 500',"
                       "'class':'Storiche'}]");
    save_db_atomic(db, listed);
    f.win->open_db_file(listed);
    // The window must now be on the copy with the entries, since the tool is run on that same file
    // below.
    QCOMPARE(f.event_file(), listed);

    const QString chosen = QDir(f.dir.path()).filePath(QStringLiteral("named.csv"));
    f.answers << chosen;
    csv_button_of(*f.win)->click();
    const QByteArray written = read_file_bytes(chosen);
    QVERIFY2(written.startsWith("column;position;team;value;sort_value;driver;co_driver;car;class\r\n"),
             written.constData());
    QVERIFY2(written.contains(";Anna Rossi;Luca Bianchi;Fiat 500;Storiche\r\n"), written.constData());
    // Four semicolons before the line end mean that driver, co_driver, car and class are all
    // empty, yet the record keeps its nine fields.
    QVERIFY2(written.contains(";;;;\r\n"), written.constData()); // crew 8 is not on the list

    const CliRun cli = run_cli({QStringLiteral("rank"), QStringLiteral("--csv"), listed},
                               cli_environment(QStringLiteral("it_IT.UTF-8")));
    QCOMPARE(cli.code, 0);
    QCOMPARE(written, cli.out);
}

QTEST_MAIN(TestRankingExport)
#include "tst_ranking_export.moc"
