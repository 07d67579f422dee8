// File names, team keys and the team-completed rule.

#include "model/event_db.h"

#include "support/test_json.h"

#include <QDir>
#include <QTest>

namespace {
// The split keeps empty parts, so a doubled blank would add an empty key, and an empty text would
// give a list holding one empty key. The "empty" row therefore uses QStringList{} directly.
QStringList keys_of(QStringView words) {
    return words.toString().split(u' ');
}
} // namespace

// Qt Test runs a slot once per row of the table filled by the slot of the same name plus _data. A
// QFETCH name and type must match its addColumn, and renaming one slot of a pair means renaming
// the other.
class TestEventDb : public QObject {
    Q_OBJECT

private slots:
    void team_number_order_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("numbers, not texts") << keys_of(u"10 3 2 100 21") << keys_of(u"2 3 10 21 100");
        // Both numbers exceed 64 bits, so a conversion to an integer could not order them. The one
        // with 20 digits comes before the one with 30, although its text starts with a 9.
        QTest::newRow("longer than any integer")
            << keys_of(u"123456789012345678901234567890 99999999999999999999")
            << keys_of(u"99999999999999999999 123456789012345678901234567890");
        // Only keys made of digits alone sort as numbers. The minus sign makes -3 a text, placed
        // after 12 and before A1 because '-' has a lower code than the letters.
        QTest::newRow("letters after the numbers, by text")
            << keys_of(u"b7 12 A1 -3 0") << keys_of(u"0 12 -3 A1 b7");
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void team_number_order() {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, sorted);
        QCOMPARE(sorted_by_team_number(keys), sorted);
    }

    void slug_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::newRow("plain") << QStringLiteral("Spring Rally 2024") << QStringLiteral("spring-rally-2024");
        QTest::newRow("blanks and apostrophe")
            << QStringLiteral("  Raduno d'Estate  ") << QStringLiteral("raduno-d-estate");
        QTest::newRow("accented letter")
            << QStringLiteral("Citt\u00e0 di Castello") << QStringLiteral("citt-di-castello");
        QTest::newRow("accented capitals")
            << QStringLiteral("\u00c9T\u00c9 2025") << QStringLiteral("t-2025");
        QTest::newRow("date") << QStringLiteral("Raduno 25/05/24") << QStringLiteral("raduno-25-05-24");
        QTest::newRow("underscores") << QStringLiteral("A__B") << QStringLiteral("a-b");
        // With no usable character left, a fixed slug is used, so the file name has a base.
        // Different titles of this kind share the same slug.
        QTest::newRow("only punctuation") << QStringLiteral("!!!") << QStringLiteral("ve-zuvuzid");
        QTest::newRow("only accented")
            << QStringLiteral("\u00e0\u00e8\u00ec") << QStringLiteral("ve-zuvuzid");
        QTest::newRow("only dashes") << QStringLiteral("---") << QStringLiteral("ve-zuvuzid");
        QTest::newRow("empty") << QString() << QStringLiteral("ve-zuvuzid");
        // The Kelvin sign has the plain letter k as its lower case. It survives only if the title
        // is lowered before other characters are filtered out; the other order would give 2.
        QTest::newRow("Kelvin sign") << QStringLiteral("\u212a2") << QStringLiteral("k2");
        // In lower case this letter becomes i followed by a combining dot. The i stays and the dot
        // turns into a dash, hence i-zmir.
        QTest::newRow("dotted capital I") << QStringLiteral("\u0130zmir") << QStringLiteral("i-zmir");
        QTest::newRow("Unicode blanks")
            << QStringLiteral("\u2003Rally\u00a0 Uno\u3000") << QStringLiteral("rally-uno");
        // The letter takes two UTF-16 units. Both fall into one run, so one dash comes out, not
        // two.
        QTest::newRow("letter outside the BMP") << QStringLiteral("a\U0001D400b") << QStringLiteral("a-b");
    }

    void slug() {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QCOMPARE(slugify(title), slug);
    }

    void event_file_names_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file_name");
        QTest::newRow("plain") << QStringLiteral("Spring Rally 2024")
                               << QStringLiteral("spring-rally-2024.vqr.json");
        QTest::newRow("nothing usable") << QStringLiteral("!!!") << QStringLiteral("ve-zuvuzid.vqr.json");
    }
    void event_file_names() {
        QFETCH(QString, title);
        QFETCH(QString, file_name);
        QCOMPARE(event_file_name(title), file_name);
        // Taking the ending off must lead back to the slug: spring-rally-2024.vqr.json gives
        // spring-rally-2024.
        QCOMPARE(event_file_base_name(file_name), slugify(title));
        // The pattern has to match what event_file_name makes, or a listing by that pattern would
        // miss the saved event.
        QVERIFY(QDir::match(event_file_pattern(), file_name));
    }

    void event_file_base_names_data() {
        QTest::addColumn<QString>("file_name");
        QTest::addColumn<QString>("base");
        // The ending is recognised in either case, while the rest of the name keeps its capitals.
        QTest::newRow("ending in capitals") << QStringLiteral("Rally.VQR.JSON") << QStringLiteral("Rally");
        QTest::newRow("only the ending") << QStringLiteral(".vqr.json") << QString();
        QTest::newRow("another JSON file") << QStringLiteral("notes.json") << QStringLiteral("notes.json");
        QTest::newRow("ending not at the end")
            << QStringLiteral("rally.vqr.json.bak") << QStringLiteral("rally.vqr.json.bak");
        // One ending is removed, from the end only; the inner one belongs to the base name.
        QTest::newRow("ending only once")
            << QStringLiteral("a.vqr.json.vqr.json") << QStringLiteral("a.vqr.json");
    }
    void event_file_base_names() {
        QFETCH(QString, file_name);
        QTEST(event_file_base_name(file_name), "base");
    }

    void key_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("007") << QStringLiteral("007") << QStringLiteral("7");
        QTest::newRow("000") << QStringLiteral("000") << QStringLiteral("0");
        // An empty text has the same key as 000: once the leading zeros are gone nothing is left,
        // and the key is then 0.
        QTest::newRow("empty") << QString() << QStringLiteral("0");
        QTest::newRow("10") << QStringLiteral("10") << QStringLiteral("10");
        // Leading zeros go even before a letter, while in A07 the zero is not leading and stays.
        // In " 07" the blank comes first, so nothing is removed.
        QTest::newRow("0A7") << QStringLiteral("0A7") << QStringLiteral("A7");
        QTest::newRow("A07") << QStringLiteral("A07") << QStringLiteral("A07");
        QTest::newRow("no trimming") << QStringLiteral(" 07") << QStringLiteral(" 07");
    }

    void key() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(team_key(text), key);
    }

    void completed_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<QString>("team");
        QTest::addColumn<bool>("completed");
        // One document serves the rows below, with a team for each case. A row passes the team as
        // typed, which need not be the stored key: 007 has to find 7.
        const Json db = js("{'teams': {"
                           "'7': {'trial': {'states': [0, 3, 0], 'points': [0, -10, 0]}},"
                           "'8': {'trial': {'states': [0, 0], 'points': [0, 0]}},"
                           "'9': {'trial': {'states': [0], 'points': [0], 'completed': true}},"
                           "'10': {'trial': {'points': [0, 0, 20]}},"
                           "'11': {'meta': {}},"
                           "'12': {'trial': {'states': [0, 0], 'points': [-20, 0], 'completed': false}},"
                           "'13': {'trial': {'states': ['0', ' 2 '], 'points': [0, 0]}},"
                           "'14': {'trial': {'states': [0.5], 'points': [0], 'completed': 'true'}}}}");
        // State 3 in the second row is enough, whatever the points. Without states, points count
        // only when positive: 20 does for team 10, -20 does not for team 12.
        QTest::newRow("passed row with negative points") << db << QStringLiteral("7") << true;
        QTest::newRow("typed with zeros") << db << QStringLiteral("007") << true;
        QTest::newRow("only zeros") << db << QStringLiteral("8") << false;
        QTest::newRow("closed with zeros") << db << QStringLiteral("9") << true;
        QTest::newRow("positive points, no states") << db << QStringLiteral("10") << true;
        QTest::newRow("no trial") << db << QStringLiteral("11") << false;
        QTest::newRow("negative points only") << db << QStringLiteral("12") << false;
        // Elements are read as integers as the TRIAL page reads them: a text holding one counts.
        QTest::newRow("state stored as text") << db << QStringLiteral("13") << true;
        // Read as an integer, 0.5 becomes 0, and the text 'true' is not the boolean true, so
        // neither completes the team.
        QTest::newRow("fraction below one, completed as text") << db << QStringLiteral("14") << false;
        QTest::newRow("unknown team") << db << QStringLiteral("99") << false;
        QTest::newRow("empty team") << db << QString() << false;
        QTest::newRow("no database") << Json() << QStringLiteral("7") << false;
        QTest::newRow("no teams") << js("{'version': 1}") << QStringLiteral("7") << false;
    }

    void completed() {
        QFETCH(Json, db);
        QFETCH(QString, team);
        QFETCH(bool, completed);
        QCOMPARE(is_team_completed(db, team), completed);
    }

    // An empty document holds no event, like no document at all.
    void event_open_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<bool>("open");
        QTest::newRow("no database") << Json() << false;
        QTest::newRow("empty document") << Json::object() << false;
        QTest::newRow("list") << js("[1]") << false;
        QTest::newRow("text") << Json("x") << false;
        QTest::newRow("one member") << js("{'version': 1}") << true;
    }

    void event_open() {
        QFETCH(Json, db);
        QFETCH(bool, open);
        QCOMPARE(event_is_open(db), open);
    }

    void completed_list() {
        // Only a boolean true in completed puts a team on this list. Team 1 has just a state, team
        // 2 is no object and team 0 holds the number 1, so 3 and 9 remain.
        const Json db =
            js("{'teams': {'3': {'trial': {'completed': true}}, '1': {'trial': {'states': [1]}},"
               " '2': 5, '0': {'trial': {'completed': 1}}, '9': {'trial': {'completed': true}}}}");
        // The outer parentheses are needed because the macro would otherwise take the comma inside
        // the braces as one between its arguments.
        QCOMPARE(completed_teams(db), (QStringList{QStringLiteral("3"), QStringLiteral("9")}));
        QCOMPARE(completed_teams(Json()), QStringList());
        // The key as stored, so that it finds its entry again.
        const Json marked = js("{'teams': {'\xEF\xBB\xBF"
                               "7': {'trial': {'completed': true}}}}");
        // U+FEFF is the character the three bytes above encode in UTF-8. Their literal ends before
        // the 7 because a hex escape would read the 7 as one more digit.
        QCOMPARE(completed_teams(marked), QStringList{QStringLiteral("\uFEFF"
                                                                     "7")});
    }

    void prepare_data() {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<bool>("move_scores");
        QTest::addColumn<Json>("expected");
        QTest::newRow("new entry") << Json() << true << js("{'trial': {'states': Z, 'points': Z}}");
        QTest::newRow("scanned entry keeps member order")
            << js("{'meta': {'team': '7'}, 'scanned_at': 'x'}") << false
            << js("{'meta': {'team': '7'}, 'scanned_at': 'x', 'trial': {'states': Z, 'points': Z}}");
        // The two arrays may differ in length; neither is padded or cut to match the other.
        QTest::newRow("existing arrays keep their length")
            << js("{'trial': {'points': [5, 0], 'states': [1]}}") << true
            << js("{'trial': {'points': [5, 0], 'states': [1]}}");
        // The moved scores become points before the missing states are added, so points come first
        // here. Without the move, states are added first and the old scores stay beside new
        // points.
        QTest::newRow("legacy scores moved") << js("{'trial': {'scores': [60, 0, 0]}}") << true
                                             << js("{'trial': {'points': [60, 0, 0], 'states': Z}}");
        QTest::newRow("legacy scores left without the move")
            << js("{'trial': {'scores': [60]}}") << false
            << js("{'trial': {'scores': [60], 'states': Z, 'points': Z}}");
        // Existing points win over legacy scores: the move must not overwrite [2] with [1], and
        // the scores are not dropped either.
        QTest::newRow("scores and points both kept")
            << js("{'trial': {'scores': [1], 'points': [2], 'states': [0]}}") << true
            << js("{'trial': {'scores': [1], 'points': [2], 'states': [0]}}");
    }

    void prepare() {
        QFETCH(Json, entry);
        QFETCH(bool, move_scores);
        QFETCH(Json, expected);
        prepare_team_trial(entry, move_scores);
        // Comparing the written texts makes the order of the members part of the check.
        QCOMPARE(text_of(entry), text_of(expected));
    }
};

QTEST_GUILESS_MAIN(TestEventDb)
#include "tst_event_db.moc"
