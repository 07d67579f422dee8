// Another station's file merged through the real window: "Unisci da un'altra stazione…" in the
// corrections window, the additions and the conflicts side by side in the merge dialog, the
// organiser's choice, one save, the record, and the tabs following a scan and a trial closed on
// the other station; a file of another event refused with its reason, a cancelled merge and a
// file with nothing new leaving the event as it was.

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/event_document_object.h"
#include "model/event_lock.h"
#include "model/event_merge.h"
#include "model/results_issue.h"
#include "model/trial_store.h"
#include "pages/corrections_window.h"
#include "pages/merge_dialog.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"
#include "support/test_json.h"
#include "support/test_support.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

/// Current tab and enabled tabs: "3|0001".
QString tab_state(const MainWindow &w) {
    QString enabled;
    for (int k = 0; k < 4; ++k)
        enabled += tabs_of(w)->isTabEnabled(k) ? u'1' : u'0';
    return QString::number(tabs_of(w)->currentIndex()) + u'|' + enabled;
}

/// The calls of one kind, in order.
QVector<Dialogs::Call> calls_of(const WindowFixture &f, const QString &kind) {
    QVector<Dialogs::Call> out;
    for (const Dialogs::Call &c : f.calls) {
        if (c.kind == kind)
            out << c;
    }
    return out;
}

/// The laptop's file: a copy of the event file taken in the morning, on which the trial of 9
/// was scored at the obstacle, 12 scanned, 7 scanned again with other points, the scan and the
/// trial closed.
QString laptop_file(const WindowFixture &f) {
    QString path = f.dir.filePath(QStringLiteral("laptop.vqr.json"));
    QFile::remove(path);
    if (!QFile::copy(f.event_file(), path))
        return QString();
    {
        EventDocument laptop;
        laptop.open(path, laptop.lock_for(path));
        if (!laptop.take_scan_line(WindowFixture::meta_line(QStringLiteral("12"))).saved ||
            !laptop.store_trial_row(QStringLiteral("9"), 0, 1, 100) ||
            !laptop.mark_team_completed(QStringLiteral("9")) || !laptop.close_scan() || !laptop.close_trial())
            return QString();
    }
    Json db = read_db_file(path);
    db["teams"]["7"]["meta"]["punti_T"] = 99;
    save_db_atomic(db, path);
    return path;
}

/// Merges path through the corrections window, the dialogs answered by answers.
void merge_from(WindowFixture &f, const QString &path, const QStringList &answers) {
    f.win->show_corrections_window();
    QCoreApplication::processEvents();
    f.answers << path << answers;
    merge_station_button_of(corrections_window_of(*f.win))->click();
    QCoreApplication::processEvents();
}

} // namespace

class TestMergeWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(15, 0, 0))); }
    void cleanup() { set_fixed_clock(QDateTime()); }

    void merge_with_the_organisers_choice_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("points_of_7");
        QTest::newRow("keep ours") << "ours" << 12;
        QTest::newRow("take theirs") << "theirs" << 99;
    }
    void merge_with_the_organisers_choice() {
        QFETCH(QString, choice);
        QFETCH(int, points_of_7);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        for (const char *team : {"7", "9"})
            f.scan(WindowFixture::meta_line(QString::fromLatin1(team)));
        const QString laptop = laptop_file(f);
        QVERIFY(!laptop.isEmpty());
        // The scan is closed here too, and team 7 is being scored when the laptop's file comes in.
        scan_finish_button_of(scan_page_of(*f.win))->click();
        QCOMPARE(tabs_of(*f.win)->currentIndex(), 2);
        enter_team(trial_page_of(*f.win), QStringLiteral("7"));
        QCOMPARE(trial_page_of(*f.win)->current_team(), std::optional<QString>(QStringLiteral("7")));
        QSignalSpy saved(&f.win->document(), &EventDocument::saved);

        merge_from(f, laptop, {choice});

        const QVector<Dialogs::Call> open = calls_of(f, QStringLiteral("open"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.at(0).title, QStringLiteral("Unisci da un'altra stazione"));
        QCOMPARE(open.at(0).parent, static_cast<QWidget *>(corrections_window_of(*f.win)));
        const QVector<Dialogs::Call> asked = calls_of(f, QStringLiteral("merge"));
        QCOMPARE(asked.size(), 1);
        const QStringList lines = asked.at(0).text.split(u'\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), QStringLiteral("Altro file: %1").arg(QDir::toNativeSeparators(laptop)));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("aggiunto TEAM 9: risultati trial")),
                 qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("aggiunto TEAM 12: scansione")),
                 qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("aggiunto: TRIAL chiuso nell'altro file"));
        // The conflict with both values side by side.
        QVERIFY2(lines.at(4).startsWith(QStringLiteral("conflitto TEAM 7: META diversi")),
                 qPrintable(lines.at(4)));
        const QStringList sides = lines.at(4).split(QStringLiteral(" | "));
        QCOMPARE(sides.size(), 3);
        QVERIFY2(sides.at(1).startsWith(QStringLiteral("questo evento: data 250524")),
                 qPrintable(sides.at(1)));
        QVERIFY2(sides.at(1).contains(QStringLiteral("punti_T 12 \u00b7")), qPrintable(sides.at(1)));
        QVERIFY2(sides.at(2).startsWith(QStringLiteral("altro file: data 250524")), qPrintable(sides.at(2)));
        QVERIFY2(sides.at(2).contains(QStringLiteral("punti_T 99 \u00b7")), qPrintable(sides.at(2)));

        QCOMPARE(saved.size(), 1);
        QCOMPARE(read_file_bytes(f.event_file()), format_db(db_of(*f.win)));
        const Json file = read_db_file(f.event_file());
        QCOMPARE(stored_scan_count(file), 3);
        QCOMPARE(filed_scan_count(*f.win), 3);
        QVERIFY(team_meta(file, QStringLiteral("7")).at("punti_T") == points_of_7);
        QVERIFY(is_team_completed(file, QStringLiteral("9")));
        QVERIFY(scan_closed(file));
        QVERIFY(trial_closed(file));

        // Closed on the laptop, closed here: only RANKING is left, and 7 is no longer scored.
        QCOMPARE(tab_state(*f.win), QStringLiteral("3|0001"));
        QCOMPARE(trial_page_of(*f.win)->current_team(), std::nullopt);
        QVERIFY2(done_notice_of(*f.win)->text().startsWith(QStringLiteral("Unito da")),
                 qPrintable(done_notice_of(*f.win)->text()));

        // On the record, as the jury reads it.
        const QTreeWidget *records = corrections_list_of(corrections_window_of(*f.win));
        QCOMPARE(records->topLevelItemCount(), 1);
        QCOMPARE(records->topLevelItem(0)->text(1), QStringLiteral("Unione da un'altra stazione"));
        QVERIFY2(records->topLevelItem(0)->toolTip(3).contains(
                     QStringLiteral("META TEAM 7 \u2192 %1")
                         .arg(merge_side_text(choice == QLatin1String("theirs") ? MergeSide::theirs
                                                                                : MergeSide::ours))),
                 qPrintable(records->topLevelItem(0)->toolTip(3)));
    }

    // A scan closed on the other desk is closed here while this desk still scans: SCAN closes
    // and the TRIAL tab opens, as after FINISH.
    // The other file's entry list, which the merge does not bring in, is said before merging:
    // in the dialog, in amber, and in the plan as the window hands it on.
    void the_dialog_names_the_list_left_out() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy")}));
        Json other = db_of(*f.win);
        other["entries"] = js("[{'team': '20', 'driver': 'Neri'}]");
        const MergePlan plan = plan_merge(db_of(*f.win), other);
        QCOMPARE(plan.left_out.size(), qsizetype(1));
        MergeDialog dialog(QStringLiteral("laptop.vqr.json"), plan, f.win.get());
        dialog.show();
        const QList<QLabel *> notes = dialog.findChildren<QLabel *>(QStringLiteral("mergeLeftOut"));
        QCOMPARE(notes.size(), 1);
        QVERIFY(notes.at(0)->isVisible());
        QCOMPARE(notes.at(0)->text(), plan.left_out.at(0));
        QVERIFY(notes.at(0)->text().startsWith(QStringLiteral("l'elenco iscritti dell'altro file")));
        QVERIFY(MergeDialog::plan_in_words(QStringLiteral("laptop.vqr.json"), plan)
                    .endsWith(QStringLiteral("\nnon unito: ") + plan.left_out.at(0)));
    }

    void scan_closed_there_closes_it_here() {
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        tabs_of(*f.win)->setCurrentIndex(1);
        QCOMPARE(tab_state(*f.win), QStringLiteral("1|0100"));
        const QString desk = f.dir.filePath(QStringLiteral("desk.vqr.json"));
        QVERIFY(QFile::copy(f.event_file(), desk));
        {
            EventDocument other;
            other.open(desk, other.lock_for(desk));
            QVERIFY(other.take_scan_line(WindowFixture::meta_line(QStringLiteral("12"))).saved);
            QVERIFY(other.close_scan());
        }
        merge_from(f, desk, {QStringLiteral("merge")});
        QVERIFY(scan_closed(read_db_file(f.event_file())));
        QCOMPARE(tab_state(*f.win), QStringLiteral("2|0110")); // as FINISH leaves them
        QVERIFY(!scan_finish_button_of(scan_page_of(*f.win))->isEnabled());
        QCOMPARE(scan_counter_of(*f.win)->text(), QStringLiteral("002"));
    }

    void nothing_merged_leaves_the_event_data() {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("told");
        QTest::newRow("another event") << "autumn"
                                       << ""
                                       << "Unione non possibile"
                                       << "titolo";
        QTest::newRow("not an event file") << "garbage"
                                           << ""
                                           << "Unione non possibile"
                                           << "garbage.vqr.json";
        QTest::newRow("cancelled") << "laptop"
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("nothing new") << "copy"
                                     << ""
                                     << "Nulla da unire"
                                     << "non aggiunge nulla";
        QTest::newRow("results final") << "final"
                                       << ""
                                       << "Risultati definitivi"
                                       << "DEFINITIVI";
    }
    void nothing_merged_leaves_the_event() {
        QFETCH(QString, other);
        QFETCH(QString, answer);
        QFETCH(QString, warning);
        QFETCH(QString, told);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("7")));
        QString path = f.dir.filePath(other + QStringLiteral(".vqr.json"));
        if (other == QLatin1String("laptop")) {
            path = laptop_file(f);
        } else if (other == QLatin1String("final")) {
            path = laptop_file(f);
            QVERIFY(f.reopen_with([](Json &db) {
                close_scan(db);
                close_trial(db);
                QVERIFY(issue_provisional(db).refusal.isEmpty());
                QVERIFY(declare_final(db).refusal.isEmpty());
            }));
        } else if (other == QLatin1String("autumn")) {
            Json db = db_of(*f.win);
            db["event_title"] = "Autumn Rally";
            save_db_atomic(db, path);
        } else if (other == QLatin1String("garbage")) {
            QVERIFY(write_file_bytes(path, "{ not an event"));
        } else {
            QVERIFY(QFile::copy(f.event_file(), path));
        }
        const QByteArray before = read_file_bytes(f.event_file());
        const QString tabs_before = tab_state(*f.win);
        const size_t records_before = corrections_in_words(db_of(*f.win)).size();

        merge_from(f, path, {answer});

        QCOMPARE(read_file_bytes(f.event_file()), before);
        QCOMPARE(tab_state(*f.win), tabs_before);
        QCOMPARE(corrections_in_words(db_of(*f.win)).size(), records_before);
        const QVector<Dialogs::Call> warnings = calls_of(f, QStringLiteral("warning"));
        QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QCOMPARE(warnings.at(0).title, warning);
            QVERIFY2(warnings.at(0).text.contains(told), qPrintable(warnings.at(0).text));
        }
        // Only a file that would change the event is shown to the organiser.
        QCOMPARE(calls_of(f, QStringLiteral("merge")).size(), other == QLatin1String("laptop") ? 1 : 0);
    }
};

QTEST_MAIN(TestMergeWindow)
#include "tst_merge_window.moc"
