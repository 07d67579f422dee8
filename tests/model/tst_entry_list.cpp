// The entry list in the event file (read, kept, written), and the rankings and results by class.

#include "model/class_ranking.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/entry_list.h"
#include "model/event_document.h"
#include "model/model_error.h"
#include "model/ranking.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList keys_of(const Json &db) {
    QStringList keys;
    for (auto it = db.begin(); it != db.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// "RANKING: 3=-71.25 7=42.25 | Accuracy: ...": every column, every pair in order.
QString columns_text(const std::vector<RankingColumn> &columns) {
    QStringList out;
    for (const RankingColumn &c : columns) {
        QStringList pairs;
        for (const RankingRow &r : c.rows)
            pairs << r.team + u'=' + QString::number(r.value, 'g', 17);
        out << c.title + u": "_s + pairs.join(u' ');
    }
    return out.join(u" | "_s);
}

QString meta(int punti_t, int p_cap) {
    return u"{'team':'x','data':'010125','ora_P':'100000','ora_A':'102500','punti_T':%1,'P_skip':0,"
           u"'P_extra':0,'P_CAP':%2,'PSpeed':0,'km_VQ':125,'AVG':300}"_s.arg(punti_t)
               .arg(p_cap);
}

// Eight teams, every regularity penalty 0. Class A: 5, 2, 9 (5 and 9 tie on the total, 50), class
// B: 4, 7 (tied in every column), class C: 3; 6 is on the list without a class, 8 is not on the
// list, 11 is on the list but has no results. In the whole event 4 and 7 tie with each other only.
Json classes_event() {
    const QString teams =
        u"'5':{'meta':%1,'trial':{'points':[60,0,0,0,0,0,0,0,0]}},"
        u"'4':{'meta':%2,'trial':{'points':[100,0,0,0,0,0,0,0,0]}},"
        u"'2':{'meta':%3,'trial':{'points':[0,0,0,0,0,0,0,0,0]}},"
        u"'8':{'meta':%4,'trial':{'points':[20,0,0,0,0,0,0,0,0]}},"
        u"'7':{'meta':%2,'trial':{'points':[100,0,0,0,0,0,0,0,0]}},"
        u"'6':{'trial':{'points':[60,0,0,0,0,0,0,0,0]}},"
        u"'9':{'meta':%5,'trial':{'points':[40,0,0,0,0,0,0,0,0]}},"
        u"'3':{'meta':%2}"_s.arg(meta(100, 10), meta(120, 0), meta(30, 10), meta(100, 10), meta(80, 10));
    const QString text =
        u"{'version':1,'event_title':'Classi','criteria':{"
        u"'accuracy':{'enabled':true,'weight':1.0},'cap':{'enabled':true,'weight':1.0},"
        u"'speed':{'enabled':false,'weight':1.0},'regularity':{'enabled':true,'avg_kmh':0.0},"
        u"'trial':{'enabled':true,'weight':1.0,'n':9}},"
        u"'teams':{%1},"
        u"'entries':[{'team':'2','driver':'Rossi','co_driver':'Neri','car':'Fiat','class':'A'},"
        u"{'team':'4','driver':'Verdi','class':'B'},{'team':'5','class':'A','status':'RIT'},"
        u"{'team':'6','driver':'Gialli'},{'team':'7','class':'B','status':'DNS'},"
        u"{'team':'009','class':'A'},{'team':'11','class':'B'},{'team':'3','class':'C'}]}"_s.arg(teams);
    return js(text.toUtf8().constData());
}

// The same event holding only the given teams, in the order of `teams`.
Json only_teams(const Json &db, const QSet<QString> &keep) {
    Json out = db;
    out["teams"] = Json::object();
    for (auto it = db["teams"].begin(); it != db["teams"].end(); ++it) {
        if (keep.contains(QString::fromStdString(it.key())))
            out["teams"][it.key()] = it.value();
    }
    return out;
}

} // namespace

class TestEntryList : public QObject {
    Q_OBJECT
private slots:
    void kept_byte_for_byte();
    void reader_refuses_data();
    void reader_refuses();
    void event_members_stay_ahead_data();
    void event_members_stay_ahead();
    void crews_by_team_key();
    void crew_labels_data();
    void crew_labels();
    void crews_still_to_scan();
    void class_ranking_is_the_event_ranking_data();
    void class_ranking_is_the_event_ranking();
    void class_ranking_keeps_ties();
    void status_changes_no_ranking();
    void results_by_class();
};

// Opening a file with a list and saving it again writes the list as it was, members the program
// does not know included; a file without a list gets none.
void TestEntryList::kept_byte_for_byte() {
    for (const QString &name : {u"entries.vqr.json"_s, u"worked_example.vqr.json"_s}) {
        const QByteArray bytes = read_file_bytes(fixture_path(name));
        Json db = parse_db_text(bytes);
        migrate_db(db);
        if (name == u"entries.vqr.json"_s) {
            QCOMPARE(format_db(db), bytes);
        } else {
            QVERIFY(!db.contains("entries"));
            QCOMPARE(text_of(db), text_of(parse_db_text(format_db(db))));
        }
    }
}

void TestEntryList::reader_refuses_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QString>("message");
    QTest::newRow("not an array") << QByteArray("{}") << u"entries: non è un array di oggetti"_s;
    QTest::newRow("crew not an object")
        << QByteArray("[7]") << u"entries, elemento 1: non è un oggetto (7)"_s;
    QTest::newRow("no team") << QByteArray("[{'driver':'Rossi'}]") << u"entries, elemento 1: manca team"_s;
    QTest::newRow("team a number") << QByteArray("[{'team':7}]")
                                   << u"entries, elemento 1, team: non è un testo (7)"_s;
    for (const char *key : {"driver", "co_driver", "car", "class"}) {
        QTest::newRow(key) << QByteArray("[{'team':'7'},{'team':'8','") + key + "':null}]"
                           << u"entries, elemento 2, %1: non è un testo (null)"_s.arg(QString::fromUtf8(key));
    }
    QTest::newRow("status unknown")
        << QByteArray("[{'team':'7','status':'ritirato'}]")
        << u"entries, elemento 1, status: atteso \"DNS\" o \"RIT\" (\"ritirato\")"_s;
    QTest::newRow("status in lower case")
        << QByteArray("[{'team':'7','status':'dns'}]")
        << u"entries, elemento 1, status: atteso \"DNS\" o \"RIT\" (\"dns\")"_s;
    QTest::newRow("status not a text") << QByteArray("[{'team':'7','status':true}]")
                                       << u"entries, elemento 1, status: non è un testo (true)"_s;
    QTest::newRow("accepted: statuses, unknown members, an empty list")
        << QByteArray("[{'team':'7','status':'DNS','nota':1},{'team':'8','status':'RIT'}]") << QString();
    QTest::newRow("accepted: empty") << QByteArray("[]") << QString();
}

void TestEntryList::reader_refuses() {
    QFETCH(QByteArray, entries);
    QFETCH(QString, message);
    const QByteArray text =
        js_text("{'version':1,'teams':{},'entries':") + js_text(entries.constData()) + '}';
    try {
        parse_db_text(text);
        QVERIFY2(message.isEmpty(), "read without a complaint");
    } catch (const DbReadError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestEntryList::event_members_stay_ahead_data() {
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("closing the scan, no list")
        << QByteArray("{'version':1,'teams':{},'corrections':[]}") << u"close_scan"_s
        << QStringList{u"version"_s, u"teams"_s, u"corrections"_s, u"scan_closed"_s};
    QTest::newRow("closing the scan with a list")
        << QByteArray("{'version':1,'teams':{},'entries':[],'corrections':[]}") << u"close_scan"_s
        << QStringList{u"version"_s, u"teams"_s, u"scan_closed"_s, u"entries"_s, u"corrections"_s};
    QTest::newRow("closing the trial of a file without trial_closed")
        << QByteArray("{'version':1,'teams':{},'entries':[]}") << u"close_trial"_s
        << QStringList{u"version"_s, u"teams"_s, u"trial_closed"_s, u"entries"_s};
    QTest::newRow("opening a file with a list and no teams")
        << QByteArray("{'version':1,'entries':[{'team':'7'}]}") << u"migrate"_s
        << QStringList{u"version"_s, u"teams"_s, u"entries"_s};
    QTest::newRow("opening a file without a list adds none")
        << QByteArray("{'version':1}") << u"migrate"_s << QStringList{u"version"_s, u"teams"_s};
}

// The event's own members come before the list, however late they are added.
void TestEntryList::event_members_stay_ahead() {
    QFETCH(QByteArray, document);
    QFETCH(QString, operation);
    QFETCH(QStringList, keys);
    Json db = js(document.constData());
    if (operation == u"close_scan"_s)
        close_scan(db);
    else if (operation == u"close_trial"_s)
        close_trial(db);
    else
        migrate_db(db);
    QCOMPARE(keys_of(db), keys);
    if (db.contains("entries"))
        QCOMPARE(text_of(db["entries"]), text_of(js(document.constData())["entries"]));
}

// A crew is its team key: "009" on the list is team 9; where a file lists a team twice the first counts.
void TestEntryList::crews_by_team_key() {
    const Json db = js("{'version':1,'entries':[{'team':'009','driver':'A'},{'team':' 12 ','co_driver':'B'},"
                       "{'team':'9','driver':'C'}]}");
    const EntryIndex index = entry_index(db);
    QCOMPARE(index.value(u"9"_s).driver, u"A"_s);
    QCOMPARE(index.value(u"12"_s).co_driver, u"B"_s);
    QCOMPARE(crew_names(index.value(u"9"_s)), u"A"_s);
    QCOMPARE(crew_names(index.value(u"12"_s)), u"B"_s);
    QCOMPARE(crew_names({u"1"_s, u"Rossi"_s, u"Neri"_s, {}, {}, {}}), u"Rossi / Neri"_s);
    QVERIFY(!has_entry_list(js("{'version':1}")));
    QVERIFY(has_entry_list(js("{'version':1,'entries':[]}")));
}

namespace {
// Crew 3 scanned, 5 entered on TRIAL only, 8 scanned but not on the list; 4 DNS, 6 RIT.
Json scanned_event(bool with_list) {
    const char *list = with_list
                           ? ",'entries':[{'team':'3','driver':'Rossi','co_driver':'Neri'},"
                             "{'team':'4','driver':'Verdi','status':'DNS'},{'team':'5','car':'Fiat'},"
                             "{'team':'06','co_driver':'Bo','status':'RIT'},{'team':'7','driver':'Gialli'}]"
                           : "";
    return js(
        QStringLiteral("{'version':1,'teams':{'3':{'meta':{'team':'3'},'scanned_at':'2024-05-25T09:00:00'},"
                       "'5':{'trial':{'points':[0,0,0,0,0,0,0,0,0]}},"
                       "'8':{'meta':{'team':'8'},'scanned_at':'2024-05-25T09:01:00'}}%1}")
            .arg(QLatin1String(list))
            .toUtf8()
            .constData());
}
} // namespace

void TestEntryList::crew_labels_data() {
    QTest::addColumn<bool>("with_list");
    QTest::addColumn<QString>("team");
    QTest::addColumn<QString>("label");
    QTest::newRow("no list") << false << u"3"_s << u"TEAM 3"_s;
    QTest::newRow("both names") << true << u"3"_s << u"TEAM 3 \u00b7 Rossi / Neri"_s;
    QTest::newRow("no names") << true << u"5"_s << u"TEAM 5"_s;
    QTest::newRow("did not start") << true << u"4"_s << u"TEAM 4 \u00b7 Verdi \u00b7 DNS"_s;
    QTest::newRow("retired, key of 06") << true << u"6"_s << u"TEAM 6 \u00b7 Bo \u00b7 RIT"_s;
    QTest::newRow("not on the list") << true << u"8"_s << u"TEAM 8 \u00b7 non nell'elenco iscritti"_s;
}

void TestEntryList::crew_labels() {
    QFETCH(bool, with_list);
    QFETCH(QString, team);
    QFETCH(QString, label);
    const Json db = scanned_event(with_list);
    QCOMPARE(crew_label(db, team), label);
    QCOMPARE(team_off_list(db, team), with_list && team == u"8"_s);
}

void TestEntryList::crews_still_to_scan() {
    QVERIFY(entries_to_scan(scanned_event(false)).empty());
    // 3 is scanned; 4 and 6 are not waited for; 5 was entered on TRIAL but never scanned.
    QStringList teams;
    for (const Entry &e : entries_to_scan(scanned_event(true)))
        teams << e.team;
    QCOMPARE(teams, (QStringList{u"5"_s, u"7"_s}));
}

void TestEntryList::class_ranking_is_the_event_ranking_data() {
    QTest::addColumn<QString>("crew_class");
    QTest::addColumn<QStringList>("teams");
    QTest::newRow("A") << u"A"_s << QStringList{u"5"_s, u"2"_s, u"9"_s};
    QTest::newRow("B, one crew without results") << u"B"_s << QStringList{u"4"_s, u"7"_s};
    QTest::newRow("C") << u"C"_s << QStringList{u"3"_s};
    QTest::newRow("no such class") << u"a"_s << QStringList{};
}

// Each of the six class columns is what ranking an event of only that class's crews gives: the
// same values in the same order, so the same positions and ties.
void TestEntryList::class_ranking_is_the_event_ranking() {
    QFETCH(QString, crew_class);
    QFETCH(QStringList, teams);
    const Json db = classes_event();
    const QSet<QString> members = class_teams(db, crew_class);
    QCOMPARE(members, QSet<QString>(teams.begin(), teams.end()) +
                          (crew_class == u"B"_s ? QSet{u"11"_s} : QSet<QString>{}));
    const std::vector<RankingColumn> in_class = columns_of_teams(build_ranking_columns(db), members);
    QCOMPARE(in_class.size(), size_t(6));
    QCOMPARE(columns_text(in_class), columns_text(build_ranking_columns(only_teams(db, members))));
    for (const RankingColumn &c : in_class)
        QCOMPARE(int(c.rows.size()), teams.size());
}

// Ties keep the order of `teams` within the class as in the whole event: 5 and 9 tie on the total,
// 4 and 7 on Accuracy; positions count from 1 within the class.
void TestEntryList::class_ranking_keeps_ties() {
    const Json db = classes_event();
    const std::vector<RankingColumn> a = columns_of_teams(build_ranking_columns(db), class_teams(db, u"A"_s));
    QCOMPARE(columns_text({a.front()}), u"RANKING: 2=40 5=50 9=50"_s);
    const std::vector<RankingColumn> b = columns_of_teams(build_ranking_columns(db), class_teams(db, u"B"_s));
    QCOMPARE(columns_text({b[1]}), u"Accuracy: 4=120 7=120"_s);
}

void TestEntryList::status_changes_no_ranking() {
    Json db = classes_event();
    const QString with_status = columns_text(build_ranking_columns(db));
    db.erase("entries");
    QCOMPARE(with_status, columns_text(build_ranking_columns(db)));
}

// One table per class in the list's order, then the ranked crews in no class (6 without a class,
// 8 not on the list); positions within each table, enabled criteria only.
void TestEntryList::results_by_class() {
    const Json db = classes_event();
    const ClassResults results = class_results(db, build_ranking_columns(db));
    QCOMPARE(results.criteria, (std::vector<QString>{u"Accuracy"_s, u"CAP"_s, u"Regularity"_s, u"Trial"_s}));
    QStringList tables;
    for (const ResultTable &t : results.tables) {
        QStringList rows;
        for (const ResultRow &r : t.rows) {
            QStringList values;
            for (double v : r.criteria)
                values << QString::number(v);
            rows << u"%1.%2 %3 [%4] %5"_s.arg(r.position)
                        .arg(r.team, crew_names(r.entry), values.join(u','))
                        .arg(r.total);
        }
        tables << u"%1 %2: %3"_s.arg(int(t.kind)).arg(t.crew_class, rows.join(u"; "_s));
    }
    QCOMPARE(tables,
             (QStringList{
                 u"1 A: 1.2 Rossi / Neri [30,10,0,0] 40; 2.5  [100,10,0,60] 50; 3.9  [80,10,0,40] 50"_s,
                 u"1 B: 1.4 Verdi [120,0,0,100] 20; 2.7  [120,0,0,100] 20"_s, u"1 C: 1.3  [120,0,0,0] 120"_s,
                 u"2 : 1.6 Gialli [0,0,0,60] -60; 2.8  [100,10,0,20] 90"_s}));

    // Without classes, one table of the whole event.
    Json plain = classes_event();
    plain["entries"] = js("[{'team':'2','driver':'Rossi'}]");
    const ClassResults whole = class_results(plain, build_ranking_columns(plain));
    QCOMPARE(whole.tables.size(), size_t(1));
    QCOMPARE(whole.tables.front().kind, ResultTable::WholeEvent);
    QCOMPARE(whole.tables.front().rows.size(), size_t(8));
}

QTEST_APPLESS_MAIN(TestEntryList)
#include "tst_entry_list.moc"
