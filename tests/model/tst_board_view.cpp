// What the hall's boards show of an event: the full-width table of one ranking (names, car,
// class and, for the total, the enabled criteria), whole or limited to one class, and the six
// columns of one class.

#include "model/board_view.h"
#include "support/test_support.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
/// The worked example with CAP switched off and an entry list: crew 7 in class A with both
/// names and a car, crew 12 in class B with a driver only, crew 3 on no list; class C has only
/// crew 99, which is not ranked; crew 7 listed a second time, in class B, counts once, in A.
Json listed_event() {
    Json db = Json::parse(read_file_bytes(fixture_path(u"worked_example.vqr.json"_s)).toStdString());
    db["criteria"]["cap"]["enabled"] = false;
    db["entries"] = Json::parse(R"([
        {"team": "7", "driver": "Marco Rossi", "co_driver": "Giulia Bianchi", "car": "Fiat 500 F", "class": "A"},
        {"team": "12", "driver": "Sara Conti", "class": "B"},
        {"team": "99", "driver": "Nessuno", "class": "C"},
        {"team": "007", "driver": "Altro", "class": "B"}])");
    return db;
}

/// A table's rows as "position|team|crew|car|class|criteria,...|value".
QStringList rows_of(const BoardTable &table) {
    QStringList out;
    for (const BoardTable::Row &r : table.rows)
        out << QStringList{QString::number(r.position), r.team, r.crew, r.car, r.crew_class,
                           r.criteria.join(u','),       r.value}
                   .join(u'|');
    return out;
}
} // namespace

class TestBoardView : public QObject {
    Q_OBJECT
private slots:
    void rankings_of_the_event();
    void table_data();
    void table();
    void columns_of_one_class();
};

void TestBoardView::rankings_of_the_event() {
    const Json db = listed_event();
    const BoardRankings r = board_rankings(db, build_ranking_columns(db));
    QCOMPARE(r.enabled, (QStringList{u"RANKING"_s, u"Accuracy"_s, u"Speed"_s, u"Regularity"_s, u"Trial"_s}));
    QVERIFY(r.has_entries);
    QCOMPARE(r.classes, (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(r.crews.value(u"7"_s).crew_class, u"A"_s);
    QCOMPARE(r.columns.size(), std::size_t(6));

    Json without = db;
    without.erase("entries");
    const BoardRankings plain = board_rankings(without, build_ranking_columns(without));
    QVERIFY(!plain.has_entries);
    QVERIFY(plain.crews.isEmpty() && plain.classes.isEmpty());
}

void TestBoardView::table_data() {
    QTest::addColumn<QString>("ranking");
    QTest::addColumn<QString>("crew_class");
    QTest::addColumn<QStringList>("criteria");
    QTest::addColumn<QStringList>("rows");
    const QStringList breakdown{u"Accuracy"_s, u"Speed"_s, u"Regularity"_s, u"Trial"_s};
    QTest::newRow("total, whole event")
        << u"RANKING"_s << QString() << breakdown
        << QStringList{u"1|3||||130,3,15,300|-76,2"_s,
                       u"2|7|Marco Rossi / Giulia Bianchi|Fiat 500 F|A|130,5,31,180|32,2"_s,
                       u"3|12|Sara Conti||B|120,0,40,120|70,0"_s};
    QTest::newRow("total, one class: positions within it")
        << u"RANKING"_s << u"B"_s << breakdown << QStringList{u"1|12|Sara Conti||B|120,0,40,120|70,0"_s};
    QTest::newRow("a criterion has no breakdown")
        << u"Accuracy"_s << QString() << QStringList()
        << QStringList{u"1|12|Sara Conti||B||120"_s, u"2|7|Marco Rossi / Giulia Bianchi|Fiat 500 F|A||130"_s,
                       u"3|3|||||130"_s};
    QTest::newRow("a criterion of one class")
        << u"Trial"_s << u"A"_s << QStringList()
        << QStringList{u"1|7|Marco Rossi / Giulia Bianchi|Fiat 500 F|A||180"_s};
    QTest::newRow("a class with no ranked crew") << u"RANKING"_s << u"C"_s << breakdown << QStringList();
    QTest::newRow("a ranking the event has not") << u"Total"_s << QString() << QStringList() << QStringList();
}

void TestBoardView::table() {
    QFETCH(QString, ranking);
    QFETCH(QString, crew_class);
    QFETCH(QStringList, criteria);
    QFETCH(QStringList, rows);
    const Json db = listed_event();
    const BoardTable t = board_table(board_rankings(db, build_ranking_columns(db)), ranking, crew_class);
    QCOMPARE(t.ranking, ranking);
    QCOMPARE(t.crew_class, crew_class);
    QCOMPARE(t.criteria, criteria);
    QCOMPARE(rows_of(t), rows);
}

// The six columns of one class: only its crews, in each column's own order, ties as they were.
void TestBoardView::columns_of_one_class() {
    const Json db = listed_event();
    const BoardRankings r = board_rankings(db, build_ranking_columns(db));
    const std::vector<RankingColumn> whole = board_columns(r, QString());
    QCOMPARE(whole.size(), r.columns.size());
    for (std::size_t i = 0; i < whole.size(); ++i)
        QCOMPARE(whole[i].rows.size(), r.columns[i].rows.size());
    const std::vector<RankingColumn> a = board_columns(r, u"A"_s);
    QCOMPARE(a.size(), std::size_t(6));
    for (const RankingColumn &col : a) {
        QCOMPARE(col.rows.size(), std::size_t(1));
        QCOMPARE(col.rows.front().team, u"7"_s);
    }
    for (const RankingColumn &col : board_columns(r, u"C"_s))
        QVERIFY(col.rows.empty());
}

QTEST_GUILESS_MAIN(TestBoardView)
#include "tst_board_view.moc"
