// The normalisation of an opened event, including two stored keys that become one team key.

#include "model/db_migration.h"

#include "support/test_json.h"

#include <QTest>

// Feeds stored databases to migrate_db, which rewrites the Json it is given in place and returns
// whether it applied plus a list of notes. Qt Test pairs each slot with its _data method by name
// and runs the slot once per row of that table. The first pair compares the outcome with an
// expected database, and the second runs the migration twice on one database and requires the
// second pass to leave it as it was. Databases are compared as text, so the expected literals must
// have their keys in the exact order migrate_db leaves them.
class TestDbMigration : public QObject {
    Q_OBJECT

private slots:
    // Column names and types must match the QFETCH calls in migrate(), and each row streams its
    // values in the order the columns are added here.
    void migrate_data() {
        QTest::addColumn<Json>("db");
        QTest::addColumn<Json>("expected");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QStringList>("notes");

        // An object without keys gets no teams and counts as not applied, whereas the later row
        // with version and scan_count gains an empty teams at its end.
        QTest::newRow("empty object untouched") << js("{}") << js("{}") << false << QStringList();
        QTest::newRow("no database") << Json() << Json() << false << QStringList();
        QTest::newRow("missing teams added last")
            << js("{'version': 1, 'scan_count': 0}") << js("{'version': 1, 'scan_count': 0, 'teams': {}}")
            << true << QStringList();
        // Leading zeros go, but an all-zero key keeps one: 007 becomes 7 and 000 becomes 0. A
        // trial that was absent is appended after the keys the team already has, as for 12.
        QTest::newRow("re-key keeps order and the place of teams")
            << js("{'version': 1, 'teams': {'007': {}, '12': {'meta': {'team': '12'}}, '000': {}}, "
                  "'scan_closed': true}")
            << js("{'version': 1, 'teams': {'7': {'trial': {'states': Z, 'points': Z}},"
                  " '12': {'meta': {'team': '12'}, 'trial': {'states': Z, 'points': Z}},"
                  " '0': {'trial': {'states': Z, 'points': Z}}}, 'scan_closed': true}")
            << true << QStringList();
        // The 60 under scores is enough to complete the team, although its states are only filled
        // in by the migration. New keys follow points, with completed last.
        QTest::newRow("legacy scores become points and complete the team")
            << js("{'teams': {'5': {'trial': {'scores': [0, 60, 0]}}}}")
            << js("{'teams': {'5': {'trial': {'points': [0, 60, 0], 'states': Z, 'completed': true}}}}")
            << true << QStringList();
        // With points already present, scores is neither moved nor counted: its 100 does not
        // complete the team, because points and states are both 0.
        QTest::newRow("scores and points both kept")
            << js("{'teams': {'5': {'trial': {'scores': [100], 'points': [0], 'states': [0]}}}}")
            << js("{'teams': {'5': {'trial': {'scores': [100], 'points': [0], 'states': [0]}}}}") << true
            << QStringList();
        // The state 3 is what completes this team, since negative points do not count by
        // themselves, as the row with -5 shows.
        QTest::newRow("state 3 with negative points completes")
            << js("{'teams': {'5': {'trial': {'states': [0, 3, 0], 'points': [0, -20, 0]}}}}")
            << js("{'teams': {'5': {'trial': {'states': [0, 3, 0], 'points': [0, -20, 0], 'completed': "
                  "true}}}}")
            << true << QStringList();
        // The text '2' counts as a non-zero state for completion but stays text in the output.
        QTest::newRow("state stored as text completes")
            << js("{'teams': {'5': {'trial': {'states': ['2'], 'points': [0]}}}}")
            << js("{'teams': {'5': {'trial': {'states': ['2'], 'points': [0], 'completed': true}}}}") << true
            << QStringList();
        // The database comes out unchanged and applied is still true, so applied does not mean
        // that something differs.
        QTest::newRow("zeros alone do not complete")
            << js("{'teams': {'5': {'trial': {'states': [0, 0], 'points': [0, -5]}}}}")
            << js("{'teams': {'5': {'trial': {'states': [0, 0], 'points': [0, -5]}}}}") << true
            << QStringList();
        // An existing completed keeps its position at the front of trial, where a newly added one
        // would go last.
        QTest::newRow("completed false replaced in place")
            << js("{'teams': {'5': {'trial': {'completed': false, 'states': [1], 'points': [100]}}}}")
            << js("{'teams': {'5': {'trial': {'completed': true, 'states': [1], 'points': [100]}}}}") << true
            << QStringList();
        // Completion is only ever raised here: a stored true survives even when no result supports
        // it.
        QTest::newRow("closed team with zeros stays closed")
            << js("{'teams': {'5': {'trial': {'states': Z, 'points': Z, 'completed': true}}}}")
            << js("{'teams': {'5': {'trial': {'states': Z, 'points': Z, 'completed': true}}}}") << true
            << QStringList();

        // Two stored keys for one team: the first keeps its place, nothing held by one alone is lost.
        QTest::newRow("merge: trial of one, scan of the other")
            << js("{'teams': {'3': {}, '007': {'trial': {'states': [1], 'points': [100]}},"
                  " '5': {}, '7': {'meta': {'team': '7'}, 'scanned_at': 'T1'}}, 'scan_count': 1}")
            << js("{'teams': {'3': {'trial': {'states': Z, 'points': Z}},"
                  " '7': {'trial': {'states': [1], 'points': [100], 'completed': true},"
                  " 'meta': {'team': '7'}, 'scanned_at': 'T1'},"
                  " '5': {'trial': {'states': Z, 'points': Z}}}, 'scan_count': 1}")
            << true << QStringList{QStringLiteral("Team 7: due voci (007, 7) unite")};
        // Key 007 has one non-zero state and 7 has two, so the later trial replaces the earlier
        // one whole. The note names the stored key whose results were kept.
        QTest::newRow("merge: more trial results win")
            << js("{'teams': {'007': {'trial': {'states': [1, 0], 'points': [100, 0]}},"
                  " '7': {'trial': {'states': [2, 1], 'points': [60, 100], 'completed': true}}}}")
            << js("{'teams': {'7': {'trial': {'states': [2, 1], 'points': [60, 100], 'completed': true}}}}")
            << true
            << QStringList{QStringLiteral("Team 7: due voci (007, 7) unite; tenuti i risultati trial di 7")};
        // One result each is a tie, so the key stored first wins. The note says 07, the stored
        // spelling, although the team is now under 7.
        QTest::newRow("merge: equal results keep the first")
            << js("{'teams': {'07': {'trial': {'states': [1], 'points': [100], 'completed': true}},"
                  " '7': {'trial': {'states': [3], 'points': [20]}}}}")
            << js("{'teams': {'7': {'trial': {'states': [1], 'points': [100], 'completed': true}}}}") << true
            << QStringList{QStringLiteral("Team 7: due voci (07, 7) unite; tenuti i risultati trial di 07")};
        // Neither trial has results, so completed decides, even for the later key. The dropped
        // trial held nothing, hence a note without a kept-results part.
        QTest::newRow("merge: a closed trial beats an empty one")
            << js("{'teams': {'7': {'trial': {'states': Z, 'points': Z}},"
                  " '007': {'trial': {'states': Z, 'points': Z, 'completed': true}}}}")
            << js("{'teams': {'7': {'trial': {'states': Z, 'points': Z, 'completed': true}}}}") << true
            << QStringList{QStringLiteral("Team 7: due voci (7, 007) unite")};
        // Meta and scanned_at stay together from 007, while note, found only under 7, is carried
        // over after the trial added to the first entry. The merge leaves two scanned teams, so
        // scan_count goes from 3 to 2.
        QTest::newRow("merge: two scans keep the first and recount")
            << js("{'teams': {'007': {'meta': {'team': '7', 'punti_T': 1}, 'scanned_at': 'T1'},"
                  " '8': {'scanned_at': 'T2'}, '7': {'meta': {'team': '7', 'punti_T': 2}, 'scanned_at': 'T3',"
                  " 'note': 'x'}}, 'scan_count': 3}")
            << js("{'teams': {'7': {'meta': {'team': '7', 'punti_T': 1}, 'scanned_at': 'T1',"
                  " 'trial': {'states': Z, 'points': Z}, 'note': 'x'},"
                  " '8': {'scanned_at': 'T2', 'trial': {'states': Z, 'points': Z}}}, 'scan_count': 2}")
            << true
            << QStringList{QStringLiteral("Team 7: due voci (007, 7) unite; tenuta la scansione di 007")};
        // The later meta takes the place of the first one because only key 7 has a scanned_at,
        // which then lands after the added trial.
        QTest::newRow("merge: a scan time beats a bare meta")
            << js("{'teams': {'007': {'meta': {'team': 'old'}}, '7': {'meta': {'team': '7'}, 'scanned_at': "
                  "'T1'}},"
                  " 'scan_count': 1}")
            << js("{'teams': {'7': {'meta': {'team': '7'}, 'trial': {'states': Z, 'points': Z}, "
                  "'scanned_at': 'T1'}},"
                  " 'scan_count': 1}")
            << true
            << QStringList{QStringLiteral("Team 7: due voci (007, 7) unite; tenuta la scansione di 7")};
        // The empty key also becomes team 0. It appears in the note as nothing between the last
        // comma and the bracket.
        QTest::newRow("merge: three keys")
            << js("{'teams': {'0': {}, '00': {'trial': {'points': [5]}}, '': {}}}")
            << js("{'teams': {'0': {'trial': {'points': [5], 'states': Z, 'completed': true}}}}") << true
            << QStringList{QStringLiteral("Team 0: 3 voci (0, 00, ) unite")};
        // A key's text is taken byte for byte: a leading U+FEFF is a character of it, not a mark.
        QTest::newRow("key beginning with U+FEFF kept") << js("{'teams': {'\xEF\xBB\xBF"
                                                              "7': {}, '7': {}}}")
                                                        << js("{'teams': {'\xEF\xBB\xBF"
                                                              "7': {'trial': {'states': Z, 'points': Z}}, "
                                                              "'7': {'trial': {'states': Z, 'points': Z}}}}")
                                                        << true << QStringList();
        // Zero removal stops at U+FEFF, so the result is a different key from plain 7. The literal
        // is split before the 7 because a hex escape would otherwise take that digit in as well.
        QTest::newRow("zeros before U+FEFF removed") << js("{'teams': {'00\xEF\xBB\xBF"
                                                           "7': {}}}")
                                                     << js("{'teams': {'\xEF\xBB\xBF"
                                                           "7': {'trial': {'states': Z, 'points': Z}}}}")
                                                     << true << QStringList();
        // One team is scanned while scan_count says 4; the recount happens only when keys are
        // merged.
        QTest::newRow("no merge leaves a wrong scan_count alone")
            << js("{'teams': {'7': {'scanned_at': 'T1'}}, 'scan_count': 4}")
            << js("{'teams': {'7': {'scanned_at': 'T1', 'trial': {'states': Z, 'points': Z}}}, 'scan_count': "
                  "4}")
            << true << QStringList();
    }

    // Text comparison also catches a changed key order or a number turned into text. QCOMPARE
    // leaves the slot on the first mismatch, so notes are compared only once the database matches.
    void migrate() {
        QFETCH(Json, db);
        QFETCH(Json, expected);
        QFETCH(bool, applied);
        QFETCH(QStringList, notes);
        const MigrationResult result = migrate_db(db);
        QCOMPARE(text_of(db), text_of(expected));
        QCOMPARE(result.applied, applied);
        QCOMPARE(result.notes, notes);
    }

    // No expected column is needed, since the first pass supplies the reference. In the merge row
    // that pass leaves the single key 7, so the second has nothing to join.
    void migrate_twice_changes_nothing_more_data() {
        QTest::addColumn<Json>("db");
        QTest::newRow("merge and legacy scores") << js(
            "{'teams': {'007': {'trial': {'scores': [0, 60]}}, '7': {'scanned_at': 'T'}}, 'scan_count': 1}");
        // Found by fuzzing: the second normalisation took the U+FEFF and the zeros after it away.
        QTest::newRow("zeros, U+FEFF, zeros") << js("{'teams': {'0000\xEF\xBB\xBF"
                                                    "0000.0\\u0000': {}, '': {'scanned_at': ''}}}");
    }

    // The text must be taken between the two calls because migrate_db works in place. Notes from
    // the first pass are ignored, as a merge there is legitimate; a note from the second would
    // mean keys were still being joined.
    void migrate_twice_changes_nothing_more() {
        QFETCH(Json, db);
        migrate_db(db);
        const QByteArray once = text_of(db);
        const MigrationResult again = migrate_db(db);
        QCOMPARE(text_of(db), once);
        QVERIFY(again.notes.isEmpty());
    }
};

// Runs the slots without a GUI application. The moc include has to follow the class, because
// Q_OBJECT is used in a source file and the generated code needs the full definition.
QTEST_GUILESS_MAIN(TestDbMigration)
#include "tst_db_migration.moc"
