// Issued results through the window: the stamp of each state on every surface the window shows,
// the refusals while they are final, the score sheets from the crews list and the print preview.
#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/event_db.h"
#include "model/results_issue.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/results_bar.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/pdf_text.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Pins the model's clock to the event day, 25 May 2024, with the seconds at zero, so stamps and
// CSV times can be compared as exact text. The time holds until the next at() or until cleanup().
void at(int hour, int minute) {
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(hour, minute, 0)));
}

// An event of two crews, 5 and 8, with its scan closed: the RANKING tab in front.
bool ready(WindowFixture &f) {
    // False when the event cannot be created or when closing the scan does not bring RANKING to
    // the front, so callers wrap the call in QVERIFY.
    if (!f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}))
        return false;
    f.scan(WindowFixture::meta_line(QStringLiteral("5")));
    f.scan(QStringLiteral("8,250524,103000,114500,40,3,0,5,1,1245,450"));
    scan_finish_button_of(scan_page_of(*f.win))->click();
    QCoreApplication::processEvents();
    // With no TRIAL among the criteria, closing the scan goes straight to RANKING. The same click
    // in an event with TRIAL leads to TAB_TRIAL, as opening_a_final_event_keeps_it_final() checks.
    return tabs_of(*f.win)->currentIndex() == TAB_RANKING;
}

// Opens the corrections window through its button and returns the crews list inside it, not the
// one on the scan page. Events are processed first, so that the window is up before it is
// searched.
CrewsPanel *corrections_crews(WindowFixture &f) {
    corrections_button_of(*f.win)->click();
    QCoreApplication::processEvents();
    return crews_panel_of(corrections_window_of(*f.win));
}

// Every text the board window shows.
QStringList board_texts(const MainWindow &w) {
    QStringList texts;
    // The search goes down through nested widgets. Callers use contains() on the list, which
    // matches a label's whole text and not a part of it.
    for (const QLabel *label : board_window_of(w)->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT

    /// Every surface that shows results says stamp (empty: no result issued): the RANKING tab's
    /// header line, the board window's strip, the PDF and the CSV (the live pages read the same
    /// stamp from the file: tst_live_server).
    void check_surfaces(WindowFixture &f, const QString &stamp, const QString &protest,
                        const QString &csv_fields) {
        // A check that fails in here returns from this function alone: the test is marked failed,
        // but its caller goes on to the next state.
        const MainWindow &w = *f.win;
        // The header line has three forms: a fixed sentence with nothing issued, the stamp alone,
        // or stamp and protest text joined by a dot with two spaces on each side.
        const QString line = stamp.isEmpty()     ? QStringLiteral("Risultati non ancora emessi")
                             : protest.isEmpty() ? stamp
                                                 : stamp + QStringLiteral("  \u00b7  ") + protest;
        QCOMPARE(results_stamp_of(results_bar_of(w))->text(), line);

        // The board joins the same two texts with single spaces, so the header's line cannot be
        // reused here.
        const QString strip = protest.isEmpty() ? stamp : stamp + QStringLiteral(" \u00b7 ") + protest;
        // With nothing issued there is no strip text to look for, so the board goes unchecked in
        // that state.
        if (!stamp.isEmpty())
            QVERIFY2(board_texts(w).contains(strip), qPrintable(board_texts(w).join(u'|')));

        const QString pdf = QDir(f.dir.path()).filePath(QStringLiteral("ranking.pdf"));
        // One test comes through here several times with the same path. Without the removal, the
        // PDF of an earlier state could pass for the one being printed now.
        QFile::remove(pdf);
        // Replies to dialogs are queued in f.answers and taken in order, so each must be in place
        // before the action that asks.
        f.answers << pdf;
        f.win->print_ranking_pdf_dialog();
        // simplified() turns line breaks and runs of spaces into single spaces, so the page layout
        // cannot split the stamp being searched for. The protest text is not looked for in the
        // PDF.
        const QString text = pdf_text(pdf).simplified();
        QVERIFY(!text.isEmpty());
        if (stamp.isEmpty())
            QVERIFY2(!text.contains(QStringLiteral("PROVVISORIA")), qPrintable(text));
        else
            QVERIFY2(text.contains(stamp), qPrintable(text));

        const QString csv = QDir(f.dir.path()).filePath(QStringLiteral("ranking.csv"));
        f.answers << csv;
        csv_button_of(w)->click();
        // The rows end in CR LF. Splitting at the line feed leaves the carriage return on each
        // row, which is why the expected texts below end in \r.
        const QList<QByteArray> rows = read_file_bytes(csv).split('\n');
        if (csv_fields.isEmpty()) {
            QVERIFY2(!rows.first().contains("results"), rows.first().constData());
        } else {
            QCOMPARE(rows.first(), QByteArray("column,position,team,value,sort_value,results,results_at\r"));
            // csv_fields holds the last two columns together: "PROVVISORIA n. 1,2024-05-25
            // 16:05:00" fills results and results_at. The comma put before it makes results match
            // from its first character.
            QVERIFY2(rows.at(1).endsWith(',' + csv_fields.toUtf8() + '\r'), rows.at(1).constData());
        }
    }

private slots:
    // Qt Test calls this after each test, also a failed one, so a time pinned by at() does not
    // carry over into the next.
    void cleanup() { set_fixed_clock(QDateTime()); }

    void each_state_on_each_surface() {
        WindowFixture f;
        QVERIFY(ready(f));
        // Opened once for the whole test: board_texts() reads this window's labels in each state
        // that has a stamp.
        f.win->toggle_board_window();
        ResultsBar *bar = results_bar_of(*f.win);
        check_surfaces(f, QString(), QString(), QString());

        // The clock is set before the click because the issue takes its time from it: 16:05 plus
        // 30 minutes of protest gives the 16:35 expected below.
        at(16, 5);
        protest_spin_of(bar)->setValue(30);
        issue_button_of(bar)->click();
        const QString first = QStringLiteral("PROVVISORIA n. 1 \u2014 emessa alle 16:05");
        QCOMPARE(done_notice_of(*f.win)->text(), first);
        check_surfaces(f, first, QStringLiteral("reclami fino alle 16:35 \u00b7 ancora 30 min"),
                       QStringLiteral("PROVVISORIA n. 1,2024-05-25 16:05:00"));
        // The protest time counts down on the header line and the board, until it has passed.
        auto *protest_clock = f.win->findChild<QTimer *>(QStringLiteral("protestClock"));
        QVERIFY(protest_clock && protest_clock->isActive());
        // At 16:21 there are 35 - 21 = 14 minutes left. At 16:35 exactly the time already counts
        // as closed, so the last minute is not shown as "ancora 0 min".
        for (const auto &[hour, minute, protest] :
             {std::tuple{16, 21, "reclami fino alle 16:35 \u00b7 ancora 14 min"},
              std::tuple{16, 35, "reclami chiusi alle 16:35"}}) {
            at(hour, minute);
            // Pinning the clock does not make a QTimer fire, so its signal is raised by name
            // instead of waiting for it.
            QMetaObject::invokeMethod(protest_clock, "timeout");
            const QString shown = first + QStringLiteral(" \u00b7 ") + QString::fromUtf8(protest);
            QVERIFY2(board_texts(*f.win).contains(shown), qPrintable(board_texts(*f.win).join(u'|')));
            QCOMPARE(results_stamp_of(bar)->text(),
                     first + QStringLiteral("  \u00b7  ") + QString::fromUtf8(protest));
        }

        // A correction after the issue marks the results changed until the next issue.
        CrewsPanel *crews = corrections_crews(f);
        click_crew(crews, QStringLiteral("8"));
        remove_scan_button_of(crews)->click();
        QVERIFY(!has_team_entry(read_db_file(f.event_file()), QStringLiteral("8")));
        const QString changed = QStringLiteral("modificata dopo la provvisoria n. 1");
        // The changed mark takes the place of the stamp and the protest text goes, but results_at
        // keeps the time of the issue, 16:05, and not that of the correction.
        check_surfaces(f, changed, QString(), changed + QStringLiteral(",2024-05-25 16:05:00"));

        at(16, 40);
        // Zero minutes issues without a protest time, so the stamp stands alone. The new issue
        // takes number 2 and clears the changed mark.
        protest_spin_of(bar)->setValue(0);
        issue_button_of(bar)->click();
        check_surfaces(f, QStringLiteral("PROVVISORIA n. 2 \u2014 emessa alle 16:40"), QString(),
                       QStringLiteral("PROVVISORIA n. 2,2024-05-25 16:40:00"));

        at(17, 10);
        // No reply is queued, and the question then counts as accepted; a refusal has to be queued
        // as "no".
        final_button_of(bar)->click();
        QCOMPARE(f.calls.last().kind, QStringLiteral("confirm"));
        QCOMPARE(f.calls.last().title, QStringLiteral("Dichiarare definitivi i risultati?"));
        check_surfaces(f, QStringLiteral("DEFINITIVA \u2014 17:10"), QString(),
                       QStringLiteral("DEFINITIVA,2024-05-25 17:10:00"));

        at(17, 30);
        reopen_button_of(bar)->click();
        QCOMPARE(f.calls.last().title, QStringLiteral("Riaprire i risultati?"));
        check_surfaces(f, QStringLiteral("RIAPERTA \u2014 17:30"), QString(),
                       QStringLiteral("RIAPERTA,2024-05-25 17:30:00"));
        // Each issue is on the record of corrections.
        const Json file = read_db_file(f.event_file());
        // The four are the two provisional issues, the final declaration and the reopening.
        QCOMPARE(file.at("corrections").size(), std::size_t(5)); // one removal, four issues
    }

    // Final means final: every change is refused with its reason, and nothing reaches the file.
    void final_results_refuse_changes() {
        WindowFixture f;
        QVERIFY(ready(f));
        ResultsBar *bar = results_bar_of(*f.win);
        at(17, 0);
        f.answers << QStringLiteral("no"); // the operator thinks again
        final_button_of(bar)->click();
        QVERIFY(!results_final(db_of(*f.win)));
        final_button_of(bar)->click();
        QVERIFY(results_final(read_db_file(f.event_file())));
        QVERIFY(!issue_button_of(bar)->isEnabled());
        QVERIFY(!final_button_of(bar)->isEnabled());
        QVERIFY(reopen_button_of(bar)->isEnabled());
        // Taken once the results are final, to be compared after the refused corrections.
        const QByteArray file = read_file_bytes(f.event_file());

        CrewsPanel *crews = corrections_crews(f);
        click_crew(crews, QStringLiteral("5"));
        const int before = int(f.calls.size());
        remove_scan_button_of(crews)->click();
        add_crew_button_of(crews)->click();
        // One call for each click, so a confirmation or a request for the crew's line ahead of the
        // warning would raise the count.
        QCOMPARE(int(f.calls.size()), before + 2); // nothing is asked before the refusal
        for (int k = before; k < before + 2; ++k) {
            QCOMPARE(f.calls.at(k).kind, QStringLiteral("warning"));
            QCOMPARE(f.calls.at(k).title, QStringLiteral("Risultati definitivi"));
            QVERIFY2(f.calls.at(k).text.startsWith(QStringLiteral("Risultati DEFINITIVI dalle 17:00: nessuna "
                                                                  "correzione viene più fatta")),
                     qPrintable(f.calls.at(k).text));
        }
        // Compared byte for byte, so a refused attempt may not even leave an entry among the
        // corrections.
        QCOMPARE(read_file_bytes(f.event_file()), file);

        // Reopened (asked first), the correction goes through.
        f.answers << QStringLiteral("no");
        reopen_button_of(bar)->click();
        QVERIFY(results_final(db_of(*f.win)));
        reopen_button_of(bar)->click();
        QVERIFY(!results_final(read_db_file(f.event_file())));
        // Crew 5 is still selected from before the refusals, so the same button now removes it.
        remove_scan_button_of(crews)->click();
        QVERIFY(!has_team_entry(read_db_file(f.event_file()), QStringLiteral("5")));
    }

    // An event file final already (declared by the command-line tool, say) opens final: its
    // open scan and trial refuse every crew, each with the reason.
    void opening_a_final_event_keeps_it_final() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("5")));
        // The event is declared final through the model, with no click on the results bar, so the
        // window has to learn the state from what it opens.
        QVERIFY(f.reopen_with([](Json &db) { QVERIFY(declare_final(db).done()); }));
        QVERIFY(results_final(db_of(*f.win)));

        tabs_of(*f.win)->setCurrentIndex(TAB_SCAN);
        f.scan(WindowFixture::meta_line(QStringLiteral("9")));
        QVERIFY2(
            scan_outcome_of(scan_page_of(*f.win))->text().contains(QStringLiteral("Risultati DEFINITIVI")),
            qPrintable(scan_outcome_of(scan_page_of(*f.win))->text()));

        // Still crew 5 alone: crew 9 was refused and not counted.
        QCOMPARE(filed_scan_count(*f.win), 1);

        scan_finish_button_of(scan_page_of(*f.win))->click(); // closing the scan changes no result
        QCOMPARE(tabs_of(*f.win)->currentIndex(), int(TAB_TRIAL));
        // Taken after the scan is closed, because closing it is itself saved; an earlier copy
        // would differ for that reason.
        const QByteArray closed = read_file_bytes(f.event_file());
        TrialPage *trial = trial_page_of(*f.win);
        enter_team(trial, QStringLiteral("5"));
        QCOMPARE(f.titles(QStringLiteral("warning")).last(), QStringLiteral("Risultati definitivi"));
        QVERIFY(f.calls.last().text.contains(QStringLiteral("il trial non si valuta più")));
        // The refusal comes before the team is loaded, so the page has no current team.
        QVERIFY(!trial->current_team());
        QCOMPARE(read_file_bytes(f.event_file()), closed);
    }

    // "Scheda equipaggio…" in the crews list: the selected crew's sheet, or every crew's.
    void score_sheet_from_the_crews_list() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("5")));
        f.scan(QStringLiteral("8,250524,103000,114500,40,3,0,5,1,1245,450"));
        CrewsPanel *crews = crews_panel_of(scan_page_of(*f.win));

        const QString all = QDir(f.dir.path()).filePath(QStringLiteral("all.pdf"));
        f.answers << all; // nothing selected: every crew, no question
        crew_sheet_button_of(crews)->click();
        QCOMPARE(f.calls.last().kind, QStringLiteral("save"));
        // For a save question, text is the proposed path: the folder, then a name built from the
        // event title.
        QCOMPARE(f.calls.last().text,
                 QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024-schede.pdf")));
        // One page for each crew, in the order 5, 8.
        QCOMPARE(pdf_pages(all), 2);
        QVERIFY(pdf_text(all, 1).contains(QStringLiteral("TEAM 5")));
        QVERIFY(pdf_text(all, 2).contains(QStringLiteral("TEAM 8")));

        click_crew(crews, QStringLiteral("8"));
        const QString one = QDir(f.dir.path()).filePath(QStringLiteral("one"));
        // With a crew selected there are two questions, first whose sheet and then where to save
        // it, so the replies go in that order.
        f.answers << QStringLiteral("Solo TEAM 8") << one;
        crew_sheet_button_of(crews)->click();
        QCOMPARE(f.calls.at(f.calls.size() - 2).kind, QStringLiteral("item"));
        QCOMPARE(f.calls.last().text,
                 QDir(f.dir.path()).filePath(QStringLiteral("spring-rally-2024-scheda-8.pdf")));
        // The path was given without an extension, and the window adds .pdf to it.
        const QString written = one + QStringLiteral(".pdf");
        QCOMPARE(pdf_pages(written), 1);
        QVERIFY(pdf_text(written).contains(QStringLiteral("TEAM 8")));
        QVERIFY(!pdf_text(written).contains(QStringLiteral("TEAM 5")));
        QCOMPARE(done_notice_of(*f.win)->text(),
                 QStringLiteral("Scheda salvata: ") + QDir::toNativeSeparators(written));
    }

    // Each row's "what" serves three times: as the choice made in the print question, as the end
    // of the preview's title and as the end of the closing notice. It must match the window's
    // wording exactly.
    void print_preview_opens_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("printed"); // texts the printed pages hold
        QTest::newRow("rankings") << QStringLiteral("Classifiche")
                                  << QStringList{QStringLiteral("Spring Rally 2024"),
                                                 QStringLiteral("Accuracy"),
                                                 QStringLiteral("PROVVISORIA n. 1")};
        QTest::newRow("results by class")
            << QStringLiteral("Risultati per classe")
            << QStringList{QStringLiteral("generale"), QStringLiteral("PROVVISORIA n. 1")};
        QTest::newRow("score sheets") << QStringLiteral("Schede equipaggio (tutti)")
                                      << QStringList{QStringLiteral("TEAM 5"), QStringLiteral("TEAM 8"),
                                                     QStringLiteral("PROVVISORIA n. 1")};
    }
    void print_preview_opens() {
        QFETCH(QString, what);
        QFETCH(QStringList, printed);
        WindowFixture f;
        QVERIFY(ready(f));
        at(16, 5);
        issue_button_of(results_bar_of(*f.win))->click();

        QString pdf = QDir(f.dir.path()).filePath(QStringLiteral("printed.pdf"));
        // Stays at -1 if no visible preview is found, and the page check below then fails.
        int preview_pages = -1;
        QString preview_title;
        // Replies by the kind of question instead of from a queue. It captures this function's
        // variables by reference, so it must not be called after the function has returned.
        Dialogs::set_answerer([&](const Dialogs::Call &call) {
            if (call.kind == QLatin1String("item"))
                return what;
            if (call.kind != QLatin1String("print"))
                return QString();
            // The title and page count are read while the print question is being answered,
            // because the preview is on screen at that moment.
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(top); dialog && dialog->isVisible()) {
                    preview_title = dialog->windowTitle();
                    preview_pages = dialog->findChild<QPrintPreviewWidget *>()->pageCount();
                }
            }
            // The reply to the print question is a file path, which lets the printed pages be read
            // back.
            return pdf;
        });
        // The choice, the preview and the printing all happen within this click, so the results
        // can be checked as soon as it returns.
        print_button_of(results_bar_of(*f.win))->click();
        QCOMPARE(preview_title, QStringLiteral("Stampa \u2014 ") + what);
        QVERIFY(preview_pages >= 1);
        QCOMPARE(pdf_pages(pdf), preview_pages);
        const QString text = pdf_text(pdf);
        for (const QString &t : printed)
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in:\n") + text));
        QCOMPARE(done_notice_of(*f.win)->text(), QStringLiteral("Inviato alla stampa: ") + what);
    }
};

QTEST_MAIN(TestResultsWindow)
#include "tst_results_window.moc"
