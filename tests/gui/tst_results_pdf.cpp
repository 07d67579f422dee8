// The ranking PDF and the results by class with the event's notes: the event date on every page and, once
// results are issued, their stamp under the title and in the footer; the metadata of the written file.

#include "export/class_results_pdf.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_file.h"
#include "model/class_ranking.h"
#include "model/clock.h"
#include "model/db_reader.h"
#include "model/ranking.h"
#include "model/results_issue.h"
#include "support/pdf_text.h"
#include "support/test_support.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

Json worked_example() {
    return parse_db_text(read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))));
}

// The worked example's three teams and more, so that the rows go over more than one page.
Json long_event(int more = 27) {
    Json db = worked_example();
    for (int team = 100; team < 100 + more; ++team)
        db["teams"][std::to_string(team)] = Json::object();
    return db;
}

QString write_pdf(const QTemporaryDir &dir, const Json &db, const char *name) {
    QString file = dir.filePath(QString::fromUtf8(name));
    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, file);
    write_ranking_pdf(&printer, QString(), ranking_pdf_title(db), build_ranking_columns(db),
                      pdf_event_notes(db));
    return file;
}

QString write_class_pdf(const QTemporaryDir &dir, const Json &db, const char *name) {
    QString file = dir.filePath(QString::fromUtf8(name));
    QPrinter printer(QPrinter::HighResolution);
    setup_ranking_printer(&printer, file);
    const ClassResults results = class_results(db, build_ranking_columns(db));
    write_checked_pdf(&printer, QString(), ranking_pdf_title(db), [&](QPrinter *p) {
        return draw_class_results_pdf(p, ranking_pdf_title(db), results, pdf_event_notes(db));
    });
    return file;
}

} // namespace

class TestResultsPdf : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { set_fixed_clock(QDateTime()); }

    void notes_on_every_page_data() {
        QTest::addColumn<QString>("issue"); // what was issued
        QTest::addColumn<QString>("stamp"); // empty: none on the pages
        QTest::addColumn<QString>("under_title");
        QTest::addColumn<bool>("by_class"); // the results by class, or the rankings
        for (const bool by_class : {false, true}) {
            const char *const kind = by_class ? "by class, " : "rankings, ";
            QTest::addRow("%snothing issued", kind) << QString() << QString() << QString() << by_class;
            QTest::addRow("%sprovisional with protest time", kind)
                << "provisional" << QStringLiteral("PROVVISORIA n. 1 — emessa alle 17:05")
                << QStringLiteral("PROVVISORIA n. 1 — emessa alle 17:05 · reclami \\S+ alle 17:35")
                << by_class;
            QTest::addRow("%sfinal", kind) << "final" << QStringLiteral("DEFINITIVA — 17:05")
                                           << QStringLiteral("DEFINITIVA — 17:05") << by_class;
        }
    }

    // The date at the foot of every page; the stamp, when there is one, under every title and in
    // every footer; nothing of it without an issue.
    void notes_on_every_page() {
        QFETCH(QString, issue);
        QFETCH(QString, stamp);
        QFETCH(QString, under_title);
        QFETCH(bool, by_class);
        Json db = long_event(by_class ? 60 : 27);
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(17, 5, 0)));
        if (issue == QLatin1String("provisional"))
            QVERIFY(issue_provisional(db, 30).done());
        else if (issue == QLatin1String("final"))
            QVERIFY(declare_final(db).done());
        QTemporaryDir dir;
        const QString pdf =
            by_class ? write_class_pdf(dir, db, "classi.pdf") : write_pdf(dir, db, "classifica.pdf");
        const int pages = pdf_pages(pdf);
        QVERIFY(pages >= 2);
        for (int page = 1; page <= pages; ++page) {
            const QStringList lines = pdf_text(pdf, page).split(u'\n');
            QVERIFY(lines.size() > 3);
            const QString footer =
                lines.filter(QStringLiteral("pagina %1 di %2").arg(page).arg(pages)).value(0);
            QVERIFY2(footer.contains(QStringLiteral("Evento del 25/05/24")), qPrintable(footer));
            // The stamp stands under the title; on the results by class, at the right of the heading.
            if (stamp.isEmpty()) {
                if (!by_class)
                    QVERIFY2(lines.at(1).trimmed().isEmpty(), qPrintable(lines.at(1)));
                QVERIFY(!footer.contains(QStringLiteral(" · ")));
            } else {
                QVERIFY2(lines.at(1).contains(QRegularExpression(under_title)), qPrintable(lines.at(1)));
                QVERIFY2(footer.contains(QStringLiteral("Evento del 25/05/24 · ") + stamp),
                         qPrintable(footer));
            }
        }
    }

    // Title, program and creation date in the file's metadata.
    void metadata_data() {
        QTest::addColumn<bool>("by_class");
        QTest::newRow("rankings") << false;
        QTest::newRow("by class") << true;
    }
    void metadata() {
        QFETCH(bool, by_class);
        QTemporaryDir dir;
        const QString info = pdf_info(by_class ? write_class_pdf(dir, worked_example(), "classi.pdf")
                                               : write_pdf(dir, worked_example(), "classifica.pdf"));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title: +Spring Rally 2024\n"))),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("Creator: +VE Zuvuzid \\d"))));
        QVERIFY(info.contains(QRegularExpression(QStringLiteral("CreationDate: +\\S"))));
    }
};

QTEST_MAIN(TestResultsPdf)
#include "tst_results_pdf.moc"
