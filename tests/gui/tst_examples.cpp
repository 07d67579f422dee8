// The sample event and the rehearsal META lines installed with the package: the sample opens in
// the program without being rewritten, and the lines, scanned into a new event of the same day,
// are refused exactly where the examples' README says and give the sample's crews.

#include "app/header.h"
#include "app/main_window.h"
#include "model/db_reader.h"
#include "model/ranking.h"
#include "pages/scan_pane.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString SAMPLE = QStringLiteral("raduno-delle-colline-2026.vqr.json");

QString example_path(const QString &name) {
    return QDir(QStringLiteral(VZ_EXAMPLES_DIR)).filePath(name);
}

} // namespace

class TestExamples : public QObject {
    Q_OBJECT
private slots:
    void sample_event_opens_unchanged();
    void rehearsal_lines();
};

void TestExamples::sample_event_opens_unchanged() {
    const QByteArray committed = read_file_bytes(example_path(SAMPLE));
    QVERIFY(!committed.isEmpty());

    WindowFixture f;
    const QString path = f.dir.filePath(SAMPLE);
    QVERIFY(write_file_bytes(path, committed));
    f.answers << path;
    open_button_of(*f.win)->click();
    QCoreApplication::processEvents();

    QCOMPARE(event_path_of(*f.win), path);
    QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("040"));
    QVERIFY(trial_finished_of(*f.win));
    // Opening normalises and saves at once: a file in the program's own layout comes out the same.
    QCOMPARE(read_file_bytes(path), committed);

    const std::vector<RankingColumn> columns = build_ranking_columns(db_of(*f.win));
    QCOMPARE(int(columns.size()), 6);
    for (const RankingColumn &column : columns)
        QCOMPARE(int(column.rows.size()), 40);
}

void TestExamples::rehearsal_lines() {
    // Line numbers (from 1) of the deliberate mistakes and what the SCAN tab answers them.
    const QMap<int, QString> refused{
        {7, QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 48")},
        {11, QStringLiteral("TEAM 9 già scansionato")},
        {14, QStringLiteral("DATA NON VALIDA (130626 \u2260 140626) \u2014 QR rifiutato")},
        {21, QStringLiteral("ERRORE: km_VQ non numerico: 'O85'")},
        {28, QStringLiteral("ERRORE: META incompleto: attesi 49 char, ricevuti 41")},
        {37, QStringLiteral("TEAM 3 già scansionato")},
    };
    const QStringList lines =
        QString::fromUtf8(read_file_bytes(example_path(QStringLiteral("meta-lines.txt"))))
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 46);

    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP"), QStringLiteral("Regularity"),
                            QStringLiteral("TRIAL")},
                           QStringLiteral("Prova scanner"), QStringLiteral("140626"), 5));
    int accepted = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        f.scan(lines.at(i));
        if (refused.contains(number)) {
            QCOMPARE(meta_box_of(scan_page_of(*f.win))->text(), refused.value(number));
        } else {
            ++accepted;
            QVERIFY2(!meta_box_of(scan_page_of(*f.win))->text().startsWith(QStringLiteral("ERRORE")),
                     qPrintable(QStringLiteral("line %1").arg(number)));
        }
        QCOMPARE(filed_scan_count(*f.win), accepted);
    }
    QCOMPARE(accepted, 40);

    // The crews come out in the sample's order with the sample's results.
    const Json sample = parse_db_text(read_file_bytes(example_path(SAMPLE)));
    const Json &teams = db_of(*f.win)["teams"];
    QCOMPARE(int(teams.size()), int(sample["teams"].size()));
    auto scanned = teams.begin();
    for (auto it = sample["teams"].begin(); it != sample["teams"].end(); ++it, ++scanned) {
        QCOMPARE(QString::fromStdString(scanned.key()), QString::fromStdString(it.key()));
        QVERIFY2(scanned.value()["meta"] == it.value()["meta"], it.key().c_str());
    }
}

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
