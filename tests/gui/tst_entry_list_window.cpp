// The entry list through the real window: the import with its preview, the edits of one crew and
// their record, a scan of a crew not on the list, the crews still to read, names on TRIAL and in
// the corrections, the class selector of RANKING and the results by class as PDF.

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/entries_window.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/pdf_text.h"
#include "support/scan_widgets.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const char *const CREWS_CSV = "N.;Pilota;Navigatore;Vettura;Classe\r\n"
                              "1;Marco Rossi;Giulia Bianchi;Fiat 500;Storiche\r\n"
                              "2;Luca Ferrari;Sara Conti;Lancia Fulvia;Storiche\r\n"
                              "3;Andrea Ricci;Paolo Greco;Fiat Panda;Youngtimer\r\n";

/// The crews of the list as "team:driver:class:status".
QString list_of(const MainWindow &w) {
    QStringList out;
    for (const Entry &e : stored_entries(db_of(w)))
        out << QStringLiteral("%1:%2:%3:%4").arg(e.team, e.driver, e.crew_class, e.status);
    return out.join(u' ');
}

/// The texts of a list view's rows.
QStringList rows_of(const QListView *view) {
    QStringList out;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data().toString();
    return out;
}

/// "position team" of each row of a ranking column.
QString ranking_of(const RankingPage *page, const QString &title) {
    QStringList out;
    const QListWidget *list = ranking_list_of(page, title);
    for (int r = 0; r < list->count(); ++r)
        out << QStringLiteral("%1 %2")
                   .arg(list->item(r)->data(RankingRole::Position).toInt())
                   .arg(list->item(r)->data(RankingRole::Team).toString());
    return out.join(u", "_s);
}

QPushButton *entries_button(const MainWindow &w, const char *name) {
    return entries_window_of(w)->findChild<QPushButton *>(QLatin1String(name));
}

/// Selects team's row of the entry list's window, as the organiser clicks it.
void select_entry(const MainWindow &w, const QString &team) {
    QTreeWidget *list = entries_list_of(entries_window_of(w));
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        if (list->topLevelItem(r)->text(0) == team) {
            list->setCurrentItem(list->topLevelItem(r));
            return;
        }
    }
    QFAIL(qPrintable(u"TEAM %1 not in the entry list's window"_s.arg(team)));
}

} // namespace

class TestEntryListWindow : public QObject {
    Q_OBJECT

    /// Writes csv into the fixture's folder and imports it through the window, answering the
    /// dialogs with answers after the file.
    static void import(WindowFixture &f, const QByteArray &csv, const QStringList &answers) {
        const QString path = f.dir.filePath(u"iscritti.csv"_s);
        QVERIFY(write_file_bytes(path, csv));
        entries_button_of(*f.win)->click();
        QVERIFY(entries_window_of(*f.win));
        f.answers = QStringList{path} + answers;
        entries_button(*f.win, "entriesImportBtn")->click();
        QVERIFY(f.answers.isEmpty());
    }

    /// The text of the last preview shown.
    static QString last_preview(const WindowFixture &f) {
        for (auto it = f.calls.crbegin(); it != f.calls.crend(); ++it) {
            if (it->kind == u"preview"_s)
                return it->text;
        }
        return QString();
    }

private slots:
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(10, 0, 0))); }

    // The preview shows the first rows as stored and every problem by line; errors store nothing.
    void import_with_preview_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("in_preview");
        QTest::addColumn<QString>("stored");

        QTest::newRow("clean list")
            << QByteArray(CREWS_CSV) << u"yes"_s
            << QStringList{u"3 equipaggi da importare"_s,
                           u"2 | 1 | Marco Rossi | Giulia Bianchi | Fiat 500 | Storiche"_s}
            << u"1:Marco Rossi:Storiche: 2:Luca Ferrari:Storiche: 3:Andrea Ricci:Youngtimer:"_s;
        QTest::newRow("unknown column, a warning")
            << QByteArray("numero;pilota;sponsor\n007;Rossi;Acme\n") << u"yes"_s
            << QStringList{u"7 | Rossi"_s, u"riga 1: avviso:"_s, u"1 avviso (ignorato)"_s} << u"7:Rossi::"_s;
        QTest::newRow("errors store nothing")
            << QByteArray("numero;pilota\n1;Rossi\nx;Verdi\n1;Bis\n") << u"yes"_s
            << QStringList{u"errori 2"_s, u"riga 3: errore: numero non valido 'x'"_s,
                           u"riga 4: errore: equipaggio 1"_s}
            << u""_s;
        QTest::newRow("preview declined")
            << QByteArray(CREWS_CSV) << u"no"_s << QStringList{u"3 equipaggi"_s} << u""_s;
    }
    void import_with_preview() {
        QFETCH(QByteArray, csv);
        QFETCH(QString, answer);
        QFETCH(QStringList, in_preview);
        QFETCH(QString, stored);
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s, u"TRIAL"_s}));
        import(f, csv, {answer});
        const QString preview = last_preview(f);
        for (const QString &part : in_preview)
            QVERIFY2(preview.contains(part), qPrintable(preview));
        QCOMPARE(list_of(*f.win), stored);
        QCOMPARE(has_entry_list(read_db_file(f.event_file())), !stored.isEmpty());
        QCOMPARE(entries_list_of(entries_window_of(*f.win))->topLevelItemCount(),
                 int(stored_entries(db_of(*f.win)).size()));
    }

    // A second import replaces the list or adds to it, as the organiser chooses.
    void second_import_replaces_or_adds() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s}));
        import(f, CREWS_CSV, {u"yes"_s});
        import(f, "numero;pilota\n4;Neri\n", {u"Aggiungi in fondo all'elenco attuale"_s, u"yes"_s});
        QCOMPARE(list_of(*f.win).count(u':') / 3, 4);
        QVERIFY(list_of(*f.win).endsWith(u"4:Neri::"_s));
        // Adding a number already listed is an error of the preview.
        import(f, "numero;pilota\n2;Doppio\n", {u"Aggiungi in fondo all'elenco attuale"_s, u"yes"_s});
        QVERIFY2(last_preview(f).contains(u"riga 2: errore: equipaggio 2 già nell'elenco iscritti"_s),
                 qPrintable(last_preview(f)));
        import(f, "numero;pilota\n9;Solo\n", {u"Sostituisci l'elenco attuale (4 equipaggi)"_s, u"yes"_s});
        QVERIFY2(last_preview(f).contains(u"1 equipaggio al posto dell'elenco attuale"_s),
                 qPrintable(last_preview(f)));
        QCOMPARE(list_of(*f.win), u"9:Solo::"_s);
    }

    // A scanned number not on the list is stored, said in amber and marked in the crews list;
    // a crew scanned leaves "ancora da leggere", and so does one marked DNS.
    void scan_with_a_list() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s, u"TRIAL"_s}));
        import(f, CREWS_CSV, {u"yes"_s});
        ScanPane *scan = scan_page_of(*f.win);
        QVERIFY(to_scan_label_of(scan)->isVisibleTo(scan));
        QCOMPARE(to_scan_label_of(scan)->text(), u"ancora da leggere: 3"_s);

        f.scan(WindowFixture::meta_line(u"57"_s));
        QCOMPARE(scan_outcome_of(scan)->property("outcome").toString(), u"off_list"_s);
        QVERIFY2(scan_outcome_of(scan)->text().contains(u"TEAM 57 non è nell'elenco iscritti"_s),
                 qPrintable(scan_outcome_of(scan)->text()));
        QVERIFY(has_team_entry(read_db_file(f.event_file()), u"57"_s));
        QVERIFY(crews_list_of(crews_panel_of(scan))
                    ->model()
                    ->index(0, 0)
                    .data()
                    .toString()
                    .startsWith(u"TEAM 57 \u00b7 non nell'elenco iscritti"_s));

        f.scan(WindowFixture::meta_line(u"2"_s));
        QCOMPARE(scan_outcome_of(scan)->property("outcome").toString(), u"accepted"_s);
        QVERIFY(crews_list_of(crews_panel_of(scan))
                    ->model()
                    ->index(0, 0)
                    .data()
                    .toString()
                    .startsWith(u"TEAM 2 \u00b7 Luca Ferrari / Sara Conti"_s));
        QCOMPARE(to_scan_label_of(scan)->text(), u"ancora da leggere: 2"_s);
        QCOMPARE(rows_of(to_scan_list_of(scan)),
                 (QStringList{u"TEAM 1 \u00b7 Marco Rossi / Giulia Bianchi"_s,
                              u"TEAM 3 \u00b7 Andrea Ricci / Paolo Greco"_s}));

        select_entry(*f.win, u"3"_s);
        entries_button(*f.win, "entriesDnsBtn")->click();
        QCOMPARE(rows_of(to_scan_list_of(scan)),
                 (QStringList{u"TEAM 1 \u00b7 Marco Rossi / Giulia Bianchi"_s}));
        select_entry(*f.win, u"3"_s);
        entries_button(*f.win, "entriesClearStatusBtn")->click();
        QCOMPARE(to_scan_label_of(scan)->text(), u"ancora da leggere: 2"_s);
    }

    // The list's window closed while a crew is scanned shows the crew read once it opens again.
    void closed_list_caught_up_when_shown() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s}));
        import(f, CREWS_CSV, {u"yes"_s});
        EntriesWindow *entries = entries_window_of(*f.win);
        entries->close();
        f.scan(WindowFixture::meta_line(u"2"_s));
        entries_button_of(*f.win)->click();
        QVERIFY(entries->isVisible());
        QStringList read;
        const QTreeWidget *list = entries_list_of(entries);
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            read << list->topLevelItem(r)->text(0) + u':' + list->topLevelItem(r)->text(6);
        QCOMPARE(read, (QStringList{u"1:–"_s, u"2:letto"_s, u"3:–"_s}));
    }

    // Add, change and remove one crew, set and clear DNS/RIT: each saved; once the scan has
    // started each is on the record, which names the crew.
    void edit_one_crew() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s}));
        entries_button_of(*f.win)->click();
        // Before the scan: the list is being prepared and nothing is recorded. A number already
        // listed is refused and the form comes back as typed.
        f.answers = QStringList{u"12\tMario Rossi\tLuca Neri\tFiat 500\tA"_s};
        entries_button(*f.win, "entriesAddBtn")->click();
        f.answers = QStringList{u"012\tAltro\t\t\t"_s, u""_s, u"14\tAnna Verdi\t\t\tB"_s};
        entries_button(*f.win, "entriesAddBtn")->click();
        QCOMPARE(f.titles(u"warning"_s), QStringList{u"Equipaggio non aggiunto"_s});
        QCOMPARE(f.calls.constLast().text, u"Numero: 012\nPilota: Altro\nNavigatore: \nAuto: \nClasse: "_s);
        QCOMPARE(list_of(*f.win), u"12:Mario Rossi:A: 14:Anna Verdi:B:"_s);
        QVERIFY(!db_of(*f.win).contains("corrections"));

        f.scan(WindowFixture::meta_line(u"12"_s));
        select_entry(*f.win, u"14"_s);
        f.answers = QStringList{u"14\tAnna Verdi\tPia Blu\t\tB"_s};
        entries_button(*f.win, "entriesChangeBtn")->click();
        select_entry(*f.win, u"12"_s);
        entries_button(*f.win, "entriesRitBtn")->click();
        QCOMPARE(list_of(*f.win), u"12:Mario Rossi:A:RIT 14:Anna Verdi:B:"_s);
        select_entry(*f.win, u"14"_s);
        entries_button(*f.win, "entriesRemoveBtn")->click(); // the confirmation answers yes
        QCOMPARE(list_of(*f.win), u"12:Mario Rossi:A:RIT"_s);
        QCOMPARE(stored_entries(read_db_file(f.event_file())).size(), size_t(1));

        corrections_button_of(*f.win)->click();
        QTreeWidget *records = corrections_list_of(corrections_window_of(*f.win));
        QCOMPARE(records->topLevelItemCount(), 3);
        QCOMPARE(records->topLevelItem(0)->text(1), u"Iscrizione modificata"_s);
        QCOMPARE(records->topLevelItem(0)->text(2), u"TEAM 14 \u00b7 non nell'elenco iscritti"_s);
        QCOMPARE(records->topLevelItem(1)->text(2), u"TEAM 12 \u00b7 Mario Rossi / Luca Neri \u00b7 RIT"_s);
        QCOMPARE(records->topLevelItem(2)->text(1), u"Equipaggio tolto dall'elenco iscritti"_s);
        QVERIFY2(records->topLevelItem(2)->text(3).contains(u"Pia Blu"_s),
                 qPrintable(records->topLevelItem(2)->text(3)));
        // The crews list of the corrections window names the crew as well.
        QVERIFY(crews_list_of(crews_panel_of(corrections_window_of(*f.win)))
                    ->model()
                    ->index(0, 0)
                    .data()
                    .toString()
                    .startsWith(u"TEAM 12 \u00b7 Mario Rossi / Luca Neri \u00b7 RIT"_s));
    }

    // On TRIAL a listed crew is entered without a question, one neither scanned nor listed only
    // once the operator says so; the team box and the crews to ride show the names.
    void trial_with_a_list() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s, u"TRIAL"_s}));
        import(f, CREWS_CSV, {u"yes"_s});
        f.scan(WindowFixture::meta_line(u"1"_s));
        scan_finish_button_of(scan_page_of(*f.win))->click();
        TrialPage *trial = trial_page_of(*f.win);
        tabs_of(*f.win)->setCurrentIndex(2);
        QCOMPARE(tabs_of(*f.win)->currentIndex(), 2);
        QVERIFY(rows_of(to_ride_list_of(trial)).contains(u"TEAM 1\nMarco Rossi / Giulia Bianchi"_s));

        const qsizetype asked = f.titles(u"confirm"_s).size();
        enter_team(trial, u"3"_s); // listed, not scanned
        QCOMPARE(f.titles(u"confirm"_s).size(), asked);
        QCOMPARE(trial->findChild<QLabel *>(u"trialTeamNames"_s)->text(), u"Andrea Ricci / Paolo Greco"_s);
        trial->end_team();
        QVERIFY(trial->findChild<QLabel *>(u"trialTeamNames"_s)->text().isEmpty());

        f.answers = QStringList{u"no"_s};
        enter_team(trial, u"88"_s);
        QCOMPARE(f.titles(u"confirm"_s).size(), asked + 1);
        QCOMPARE(f.titles(u"confirm"_s).constLast(), u"TEAM non in elenco"_s);
        QVERIFY(!has_team_entry(db_of(*f.win), u"88"_s));
        enter_team(trial, u"88"_s); // yes this time
        QVERIFY(has_team_entry(db_of(*f.win), u"88"_s));
        QCOMPARE(trial->findChild<QLabel *>(u"trialTeamNames"_s)->text(), u"non nell'elenco iscritti"_s);
    }

    // All classes by default (the tab as without a list); one class ranks its crews from 1.
    void class_selector() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s}));
        RankingPage *ranking = ranking_page_of(*f.win);
        QComboBox *class_box = ranking_class_box_of(ranking);
        for (const char *team : {"1", "2", "3"})
            f.scan(WindowFixture::meta_line(QLatin1String(team)));
        scan_finish_button_of(scan_page_of(*f.win))->click();
        tabs_of(*f.win)->setCurrentIndex(3);
        QVERIFY(!class_box->isVisibleTo(ranking));
        const QString whole = ranking_of(ranking, u"RANKING"_s);

        import(f, CREWS_CSV, {u"yes"_s});
        tabs_of(*f.win)->setCurrentIndex(1);
        tabs_of(*f.win)->setCurrentIndex(3);
        QVERIFY(class_box->isVisibleTo(ranking));
        QCOMPARE(class_box->currentText(), u"Tutte le classi"_s);
        QCOMPARE(ranking_of(ranking, u"RANKING"_s), whole);
        // One class: its crews in the order of the whole ranking, counted from 1.
        class_box->setCurrentIndex(2);
        emit class_box->activated(2);
        QCOMPARE(class_box->currentText(), u"Classe Youngtimer"_s);
        QCOMPARE(ranking_of(ranking, u"RANKING"_s), u"1 3"_s);
        QCOMPARE(ranking_of(ranking, u"Accuracy"_s), u"1 3"_s);
        class_box->setCurrentIndex(1);
        emit class_box->activated(1);
        QStringList storiche;
        for (const QString &row : whole.split(u", "_s)) {
            if (!row.endsWith(u" 3"_s))
                storiche << QStringLiteral("%1 %2").arg(storiche.size() + 1).arg(row.section(u' ', 1));
        }
        QCOMPARE(ranking_of(ranking, u"RANKING"_s), storiche.join(u", "_s));
        // A list without that class any more shows every crew again.
        import(f, "numero;pilota\n1;Rossi\n", {u"Sostituisci l'elenco attuale (3 equipaggi)"_s, u"yes"_s});
        QVERIFY(!class_box->isVisibleTo(ranking));
        QCOMPARE(ranking_of(ranking, u"RANKING"_s), whole);
    }

    // The results by class as PDF, from the RANKING tab and from the entry list's window.
    void class_results_pdf() {
        WindowFixture f;
        QVERIFY(f.create_event({u"Accuracy"_s}));
        import(f, CREWS_CSV, {u"yes"_s});
        f.scan(WindowFixture::meta_line(u"1"_s));
        f.scan(WindowFixture::meta_line(u"3"_s));
        scan_finish_button_of(scan_page_of(*f.win))->click();
        const QString out = f.dir.filePath(u"classi"_s);
        f.answers = QStringList{out};
        entries_button(*f.win, "entriesClassPdfBtn")->click();
        // One table per class, each crew by its names.
        const QString text = pdf_text(out + u".pdf"_s);
        for (const QString &part : {u"Classe Storiche"_s, u"Classe Youngtimer"_s,
                                    u"Marco Rossi / Giulia Bianchi"_s, u"Andrea Ricci / Paolo Greco"_s})
            QVERIFY2(text.contains(part), qPrintable(text));
        QVERIFY(done_notice_of(*f.win)->text().contains(u"PDF per classe salvato"_s));
        // The RANKING tab's button, once the tab is open; a PDF that cannot be written is told.
        tabs_of(*f.win)->setCurrentIndex(3);
        f.answers = QStringList{f.dir.filePath(u"no/such/folder/classi.pdf"_s)};
        ranking_class_pdf_button_of(ranking_page_of(*f.win))->click();
        QVERIFY(f.titles(u"warning"_s).contains(u"Salvataggio non riuscito"_s));
        QVERIFY(has_entry_list(read_db_file(f.event_file())));
    }
};

QTEST_MAIN(TestEntryListWindow)
#include "tst_entry_list_window.moc"
