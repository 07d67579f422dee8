// Merging another station's file of the same event: what comes in, what conflicts, what each
// choice leaves in the document byte for byte, the record, the refusals and a second merge.

#include "model/clock.h"
#include "model/corrections.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/event_merge.h"

#include "support/test_json.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Serves as a label only: the tests hand the other document over in memory, and this path ends up
// in the record's 'file' member and in its Italian wording.
const QString OTHER_FILE = QStringLiteral("/media/stick/spring-rally-2024.vqr.json");

// Builds what the two stations must share before a merge is accepted: the same title, date and
// criteria, with only the teams differing. The trial has 3 obstacles, although the states and
// points arrays written out in the tables hold nine slots each. The refusal tests start from these
// values and change one or two of them.
Json event_with(const char *teams) {
    Criteria criteria;
    criteria.accuracy.enabled = true;
    criteria.trial.enabled = true;
    criteria.trial_n = 3;
    Json db = new_event_document(QStringLiteral("Spring Rally 2024"), QStringLiteral("25/05/24"), criteria);
    // Documents are compared as whole text, so this value has to be equal in all of them. Qt Test
    // runs a _data function before init(), which means expected() is built on the running clock
    // and ours() on the fixed one; a time taken from the clock would differ between them.
    db["created_at"] = "2024-05-25T08:00:00"; // the tables are built before the clock is fixed
    db["teams"] = js(teams);
    return db;
}

// Two stations of one event. Both scanned 3 (the same card, a second apart) and 7 (its punti_T
// read differently); the main desk alone scanned 12, the second desk alone 20 and 4 (met on the
// main desk's TRIAL tab). The trial laptop scored 6 and failed 9 out at every obstacle (zeros and
// OK TEAM); both scored 5, differently; 8 was closed with OK TEAM on the laptop only, the main desk
// still in the middle of it with the same row. The second desk closed the scan, the main desk the trial.
const char *const OURS_TEAMS =
    "{'3': {'meta': {'team': '3', 'punti_T': 10}, 'trial': {'states': [1,1,1,0,0,0,0,0,0],"
    " 'points': [100,100,100,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:00:00'},"
    "'7': {'meta': {'team': '7', 'punti_T': 12}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:05:00'},"
    "'12': {'meta': {'team': '12', 'punti_T': 8}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:10:00'},"
    "'5': {'meta': {'team': '5', 'punti_T': 4}, 'trial': {'states': [1,0,0,0,0,0,0,0,0],"
    " 'points': [100,0,0,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:15:00'},"
    "'8': {'trial': {'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0]}},"
    "'6': {'meta': {'team': '6', 'punti_T': 6}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:20:00'},"
    "'4': {'trial': {'states': [3,0,0,0,0,0,0,0,0], 'points': [20,0,0,0,0,0,0,0,0], 'completed': true}}}";

// The order of the teams matters as well as their content: the expected record lists the additions
// as 6, 4, 20, 9 and the conflicts as 7, 5, 8, the order in which they stand here. Team 3 differs
// by one second in scanned_at and yet is neither an addition nor a conflict. Team 4 has a scan and
// a zero trial here, so it completes the main desk's trial-only row without disturbing it.
const char *const THEIRS_TEAMS =
    "{'3': {'meta': {'team': '3', 'punti_T': 10}, 'trial': {'states': [1,1,1,0,0,0,0,0,0],"
    " 'points': [100,100,100,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:00:01'},"
    "'7': {'meta': {'team': '7', 'punti_T': 21}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:06:00'},"
    "'5': {'meta': {'team': '5', 'punti_T': 4}, 'trial': {'states': [2,0,0,0,0,0,0,0,0],"
    " 'points': [60,0,0,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:15:00'},"
    "'8': {'trial': {'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0], 'completed': true}},"
    "'6': {'meta': {'team': '6', 'punti_T': 6}, 'trial': {'states': [3,1,0,0,0,0,0,0,0],"
    " 'points': [19,99,0,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:20:00'},"
    "'4': {'meta': {'team': '4', 'punti_T': 2}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:25:00'},"
    "'20': {'meta': {'team': '20', 'punti_T': 15}, 'trial': {'states': Z, 'points': Z},"
    " 'scanned_at': '2024-05-25T09:30:00'},"
    "'9': {'trial': {'states': Z, 'points': Z, 'completed': true}}}";

// Returns a new document on each call, so a test can merge into one and compare it with another
// untouched one. The count of 5 covers the rows with a scanned_at: 3, 7, 12, 5 and 6. Teams 8 and
// 4 have a trial but no scan.
Json ours() {
    Json db = event_with(OURS_TEAMS);
    db["scan_count"] = 5;
    close_trial(db);
    return db;
}

// The count of 6 covers 3, 7, 5, 6, 4 and 20; 8 and 9 have no scan. Closing the scan here, while
// the main desk left it open, is what produces the 'scan_closed' entry among the expected
// additions.
Json theirs() {
    Json db = event_with(THEIRS_TEAMS);
    db["scan_count"] = 6;
    close_scan(db);
    return db;
}

// The three conflicts as each side holds them.
const char *const SCAN_7_OURS = "{'meta': {'team': '7', 'punti_T': 12}, 'scanned_at': '2024-05-25T09:05:00'}";
// A scan is chosen as a unit of meta and scanned_at: taking this side brings 09:06:00 along with
// the 21, not the 21 under the time of our own scan.
const char *const SCAN_7_THEIRS =
    "{'meta': {'team': '7', 'punti_T': 21}, 'scanned_at': '2024-05-25T09:06:00'}";
// A trial is likewise chosen whole, with states, points and completed together; the two sides of
// team 5 are not mixed obstacle by obstacle.
const char *const TRIAL_5_OURS =
    "{'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0], 'completed': true}";
const char *const TRIAL_5_THEIRS =
    "{'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0], 'completed': true}";
// States and points equal those of the other side. The absent 'completed' is the only difference,
// and it is enough to make a conflict.
const char *const TRIAL_8_OURS = "{'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0]}";
const char *const TRIAL_8_THEIRS =
    "{'states': [2,0,0,0,0,0,0,0,0], 'points': [60,0,0,0,0,0,0,0,0], 'completed': true}";

/// The merged document, written out in full: the conflicts' sides as chosen, everything else the same.
Json expected(bool scan_7_theirs, bool trial_5_theirs, bool trial_8_theirs) {
    // Spells a choice as the record stores it in 'choice'.
    const auto side = [](bool theirs) { return theirs ? std::string("theirs") : std::string("ours"); };
    // The chosen scan is parsed because its two members do not stand together in the document:
    // team 7 has its trial between meta and scanned_at, so each is spliced into its own place
    // below.
    const std::string scan_7 = scan_7_theirs ? SCAN_7_THEIRS : SCAN_7_OURS;
    const Json scan7 = js(scan_7.c_str());
    // Member order is part of the expectation, since the comparison is made on formatted text. Our
    // teams keep their places and the new ones, 20 and 9, follow at the end. In team 4 the trial
    // comes before meta because the scan joins a row that already existed.
    const std::string teams =
        std::string(
            "{'3': {'meta': {'team': '3', 'punti_T': 10}, 'trial': {'states': [1,1,1,0,0,0,0,0,0],"
            " 'points': [100,100,100,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:00:00'},"
            "'7': {'meta': ") +
        text_of(scan7["meta"]).replace('"', '\'').toStdString() +
        ", 'trial': {'states': Z, 'points': Z}, 'scanned_at': '" + scan7["scanned_at"].get<std::string>() +
        "'},"
        "'12': {'meta': {'team': '12', 'punti_T': 8}, 'trial': {'states': Z, 'points': Z},"
        " 'scanned_at': '2024-05-25T09:10:00'},"
        "'5': {'meta': {'team': '5', 'punti_T': 4}, 'trial': " +
        (trial_5_theirs ? TRIAL_5_THEIRS : TRIAL_5_OURS) +
        ", 'scanned_at': '2024-05-25T09:15:00'},"
        "'8': {'trial': " +
        (trial_8_theirs ? TRIAL_8_THEIRS : TRIAL_8_OURS) +
        "},"
        "'6': {'meta': {'team': '6', 'punti_T': 6}, 'trial': {'states': [3,1,0,0,0,0,0,0,0],"
        " 'points': [19,99,0,0,0,0,0,0,0], 'completed': true}, 'scanned_at': '2024-05-25T09:20:00'},"
        "'4': {'trial': {'states': [3,0,0,0,0,0,0,0,0], 'points': [20,0,0,0,0,0,0,0,0], 'completed': true},"
        " 'meta': {'team': '4', 'punti_T': 2}, 'scanned_at': '2024-05-25T09:25:00'},"
        "'20': {'meta': {'team': '20', 'punti_T': 15}, 'trial': {'states': Z, 'points': Z},"
        " 'scanned_at': '2024-05-25T09:30:00'},"
        "'9': {'trial': {'states': Z, 'points': Z, 'completed': true}}}";
    // Both sides of a conflict are recorded whichever was chosen, so the value that lost can still
    // be read from the document. The additions name team and kind without the values, and the
    // closed scan has no team. The trial closed on our side is not listed, because it did not come
    // from the other file.
    const std::string record =
        "{'at': '2024-05-25T12:00:00', 'action': 'merge', 'file': '/media/stick/spring-rally-2024.vqr.json',"
        " 'added': [{'team': '6', 'kind': 'trial'}, {'team': '4', 'kind': 'scan'},"
        " {'team': '20', 'kind': 'scan'}, {'team': '9', 'kind': 'trial'}, {'kind': 'scan_closed'}],"
        " 'conflicts': ["
        "{'team': '7', 'kind': 'scan', 'choice': '" +
        side(scan_7_theirs) + "', 'ours': " + SCAN_7_OURS + ", 'theirs': " + SCAN_7_THEIRS +
        "},"
        "{'team': '5', 'kind': 'trial', 'choice': '" +
        side(trial_5_theirs) + "', 'ours': " + TRIAL_5_OURS + ", 'theirs': " + TRIAL_5_THEIRS +
        "},"
        "{'team': '8', 'kind': 'trial', 'choice': '" +
        side(trial_8_theirs) + "', 'ours': " + TRIAL_8_OURS + ", 'theirs': " + TRIAL_8_THEIRS + "}]}";

    Json db = event_with(teams.c_str());
    // The two counts are not summed: our 5 grows by the two scans that came in, 4 and 20, and a
    // team scanned at both desks counts once.
    db["scan_count"] = 7; // 3, 7, 12, 5, 6, 4 and 20
    // One closing comes from each station: the trial was closed in ours() and the scan in
    // theirs().
    close_trial(db);
    close_scan(db);
    // One merge leaves one record, however many teams it brought in or conflicts it settled.
    db["corrections"] = Json::array({js(record.c_str())});
    return db;
}

// Makes the callback that merge_into asks about a conflict. Names such as "scan 7" or "trial 5"
// select the other file's side and a conflict not listed keeps ours, so choosing({}) keeps ours
// throughout. The list is captured by value because the callback outlives the argument it was made
// from.
ConflictChoice choosing(const QStringList &theirs_for) {
    return [theirs_for](const MergeConflict &c) {
        const QString name =
            (c.kind == MergeKind::scan ? QStringLiteral("scan ") : QStringLiteral("trial ")) + c.team;
        return theirs_for.contains(name) ? MergeSide::theirs : MergeSide::ours;
    };
}

} // namespace

// The tests treat merge_into as all or nothing: it either changes the document it is given and
// appends a record, or leaves the text of that document identical and says why or reports no
// change. plan_merge shows the same decisions without touching either document.
class TestEventMerge : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row, but after the _data function that built the rows. Noon is the
    // time the expected records carry in 'at'.
    void init() { set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(12, 0, 0))); }
    // Runs after each row, also a failed one, so neither noon nor the 12:30 that one test sets
    // stays in place for what follows.
    void cleanup() { set_fixed_clock(QDateTime()); }

    // Three conflicts with two sides each give eight combinations; these rows take the two uniform
    // ones and a mixed one. The mixed row takes trial 8 but keeps trial 5, which shows that two
    // conflicts of the same kind are decided separately.
    void merges_with_each_choice_data() {
        QTest::addColumn<QStringList>("theirs_for");
        QTest::addColumn<Json>("expected_db");
        QTest::newRow("keep ours everywhere") << QStringList() << expected(false, false, false);
        QTest::newRow("take theirs everywhere")
            << QStringList{QStringLiteral("scan 7"), QStringLiteral("trial 5"), QStringLiteral("trial 8")}
            << expected(true, true, true);
        QTest::newRow("one choice per conflict")
            << QStringList{QStringLiteral("scan 7"), QStringLiteral("trial 8")}
            << expected(true, false, true);
    }

    void merges_with_each_choice() {
        QFETCH(QStringList, theirs_for);
        QFETCH(Json, expected_db);
        Json db = ours();
        // The merge works on db in place, while theirs() is a temporary; the outcome carries the
        // plan it followed and whether anything changed.
        const MergeOutcome outcome = merge_into(db, theirs(), choosing(theirs_for), OTHER_FILE);
        QVERIFY(outcome.plan.refusal.isEmpty());
        QVERIFY(outcome.changed);
        // Comparing the formatted text rather than the trees also catches a team or member that
        // landed in the wrong place.
        QCOMPARE(format_db(db), format_db(expected_db));
        // What the program writes, it reads back.
        QCOMPARE(format_db(parse_db_text(format_db(db))), format_db(db));
    }

    void a_merge_is_on_the_record_in_words() {
        Json db = ours();
        // Only trial 5 is taken from the other file, so the sentence has to show both wordings: a
        // value kept for 7 and 8, and a value taken for 5.
        merge_into(db, theirs(), choosing({QStringLiteral("trial 5")}), OTHER_FILE);
        const std::vector<CorrectionInWords> words = corrections_in_words(db);
        QCOMPARE(words.size(), size_t(1));
        QCOMPARE(words[0].at, QStringLiteral("2024-05-25T12:00:00"));
        QCOMPARE(words[0].action, QStringLiteral("Unione da un'altra stazione"));
        // A merge concerns the whole event, so its team column is empty and the teams are named
        // inside the text instead.
        QCOMPARE(words[0].team, QString());
        // The text follows the record's order: the file, the additions, then the conflicts. A scan
        // is called "scansione" as an addition but "META" as a conflict, and the closed scan
        // appears without a team.
        QCOMPARE(words[0].replaced,
                 QStringLiteral("da /media/stick/spring-rally-2024.vqr.json; aggiunti: trial TEAM 6, "
                                "scansione TEAM 4, scansione TEAM 20, trial TEAM 9, SCAN chiuso; conflitti: "
                                "META TEAM 7 \u2192 tenuto il valore di questo evento, trial TEAM 5 \u2192 "
                                "preso il valore dell'altro file, trial TEAM 8 \u2192 tenuto il valore di "
                                "questo evento"));
    }

    void the_same_file_twice_adds_nothing_data() {
        QTest::addColumn<bool>("take_theirs");
        QTest::newRow("conflicts kept ours") << false;
        QTest::newRow("conflicts taken from theirs") << true;
    }

    void the_same_file_twice_adds_nothing() {
        QFETCH(bool, take_theirs);
        // Gives the same answer to whatever conflict is asked about, so both merges in a row are
        // decided alike.
        const ConflictChoice choose = [take_theirs](const MergeConflict &) {
            return take_theirs ? MergeSide::theirs : MergeSide::ours;
        };
        Json db = ours();
        QVERIFY(merge_into(db, theirs(), choose, OTHER_FILE).changed);
        const QByteArray once = format_db(db);
        // Half an hour passes between the merges: a record written or stamped again by the second
        // one would carry 12:30 and show up in the final text comparison.
        set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(12, 30, 0)));
        const MergeOutcome again = merge_into(db, theirs(), choose, OTHER_FILE);
        // Answering the three remaining conflicts with ours again is no change, so repeated merges
        // do not fill the record list.
        QVERIFY(!again.changed);
        QVERIFY(again.plan.additions.empty());
        // Conflicts kept ours are still conflicts; taken from theirs they are gone.
        QCOMPARE(again.plan.conflicts.size(), size_t(take_theirs ? 0 : 3));
        QCOMPARE(format_db(db), once); // no second record either
    }

    void a_result_on_one_side_only_is_an_addition() {
        // Theirs has no trial result for 6 (zeros), ours has none for 9: nothing conflicts, and a
        // side without a result never takes away the other's.
        Json db =
            event_with("{'6': {'trial': {'states': [1,0,0,0,0,0,0,0,0], 'points': [100,0,0,0,0,0,0,0,0]}},"
                       "'9': {'trial': {'states': Z, 'points': Z}}}");
        // The two zero trials differ in meaning: 6 has no 'completed' and so counts as having no
        // result, while 9 with 'completed' is a result of its own, a team that failed every
        // obstacle.
        const Json other = event_with("{'6': {'trial': {'states': Z, 'points': Z}},"
                                      "'9': {'trial': {'states': Z, 'points': Z, 'completed': true}}}");
        const MergePlan plan = plan_merge(db, other);
        QVERIFY(plan.conflicts.empty());
        QCOMPARE(plan.additions.size(), size_t(1));
        QCOMPARE(plan.additions[0].team, QStringLiteral("9"));
        QVERIFY(plan.additions[0].kind == MergeKind::trial);
        // Swapping the arguments checks that the absence of conflicts does not depend on which
        // document is the receiving one.
        QVERIFY(plan_merge(other, db).conflicts.empty());
        QCOMPARE(plan_merge(other, db).additions.size(), size_t(1)); // 6 the other way round
    }

    // The other file's entry list and issued results are named, never merged: this station keeps
    // its own, and the merge leaves them as they were.
    void entries_and_results_are_named_not_merged_data() {
        // Each extra is a piece of JSON without its outer braces, which lets two of them be joined
        // with a comma as in the last row. The third column holds words that the notes must
        // contain, in their order.
        QTest::addColumn<QString>("our_extra");
        QTest::addColumn<QString>("their_extra");
        QTest::addColumn<QStringList>("named");
        const QString list_a = u"'entries': [{'team': '7', 'driver': 'Rossi'}]"_s;
        const QString list_b =
            u"'entries': [{'team': '7', 'driver': 'Rossi'}, {'team': '20', 'driver': 'Neri'}]"_s;
        const QString issued =
            u"'results': {'state': 'provisional', 'issues': 1, 'issued_at': '2024-05-25T11:00:00'}"_s;
        // A note is expected when the other file has something that differs from ours. An equal
        // list, or one that only we have, gives none, since nothing is then left behind.
        QTest::newRow("neither has them") << QString() << QString() << QStringList();
        QTest::newRow("the same list") << list_a << list_a << QStringList();
        QTest::newRow("only ours has a list") << list_a << QString() << QStringList();
        QTest::newRow("a list only there") << QString() << list_a << QStringList{u"elenco iscritti"_s};
        QTest::newRow("another list") << list_a << list_b << QStringList{u"elenco iscritti"_s};
        QTest::newRow("results issued there") << QString() << issued << QStringList{u"risultati emessi"_s};
        QTest::newRow("both") << list_a << list_b + u", "_s + issued
                              << QStringList{u"elenco iscritti"_s, u"risultati emessi"_s};
    }
    void entries_and_results_are_named_not_merged() {
        QFETCH(QString, our_extra);
        QFETCH(QString, their_extra);
        QFETCH(QStringList, named);
        // Takes the document by value and returns the extended copy. The fragment gets its braces
        // here and its members are set at the top level, next to 'teams'.
        const auto with = [](Json db, const QString &extra) {
            if (!extra.isEmpty())
                db.update(js((u"{"_s + extra + u"}"_s).toUtf8().constData()));
            return db;
        };
        Json mine = with(ours(), our_extra);
        const Json other = with(theirs(), their_extra);
        const MergePlan plan = plan_merge(mine, other);
        QVERIFY(plan.refusal.isEmpty());
        // The sizes are compared first because a failed QCOMPARE leaves the test, so the loop
        // below cannot index past the end of left_out.
        QCOMPARE(plan.left_out.size(), named.size());
        for (int k = 0; k < named.size(); ++k)
            QVERIFY2(plan.left_out[k].contains(named[k]), qPrintable(plan.left_out[k]));
        // A member that is absent reads as null here, so the comparison after the merge also fails
        // if a list or results were copied into an event that had none.
        const Json before_entries = mine.value("entries", Json());
        const Json before_results = mine.value("results", Json());
        // The merge still goes through and brings the teams in; what is left out is reported
        // beside it and is no reason to refuse.
        QVERIFY(merge_into(mine, other, choosing({}), OTHER_FILE).changed);
        QVERIFY(mine.value("entries", Json()) == before_entries);
        QVERIFY(mine.value("results", Json()) == before_results);
    }

    void closed_on_either_side_stays_closed() {
        // No teams on either side means no conflicts, so the closings are the only thing the two
        // documents can differ in and the merges can pass an empty choice.
        Json closed = event_with("{}");
        close_scan(closed);
        close_trial(closed);
        Json open = event_with("{}");
        Json db = closed;
        QVERIFY(!merge_into(db, open, {}, OTHER_FILE).changed); // nothing reopens
        QCOMPARE(format_db(db), format_db(closed));
        // The same pair the other way round: both closings now come in from the other file, and
        // they alone count as a change.
        db = open;
        const MergeOutcome outcome = merge_into(db, closed, {}, OTHER_FILE);
        QVERIFY(outcome.changed);
        QVERIFY(scan_closed(db));
        QVERIFY(trial_closed(db));
    }

    void refuses_another_event_data() {
        // The first column is a keyword that the test body turns into an edit of the other
        // document; the second is the complete message. In the pairs our value comes first, as the
        // heading announces.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        const QString head = QStringLiteral("non è dello stesso evento (questo evento \u2260 altro file): ");
        QTest::newRow("title") << "title"
                               << head +
                                      QStringLiteral("titolo \"Spring Rally 2024\" \u2260 \"Autumn Rally\"");
        QTest::newRow("date") << "date" << head + QStringLiteral("data 250524 \u2260 260524");
        // An emptied date does not pass as a match: it is refused and shown as a dash.
        QTest::newRow("no date") << "no date" << head + QStringLiteral("data 250524 \u2260 \u2013");
        QTest::newRow("a criterion's weight")
            << "weight" << head + QStringLiteral("criteri: Accuracy (peso 1.0 \u2260 1.5)");
        QTest::newRow("a criterion on")
            << "cap on" << head + QStringLiteral("criteri: CAP (attivo no \u2260 sì)");
        QTest::newRow("the obstacles")
            << "obstacles" << head + QStringLiteral("criteri: ostacoli 3 \u2260 5");
        QTest::newRow("the attempt points")
            << "points"
            << head + QStringLiteral("impostazione del trial: punti dei tentativi 100 60 20 \u2260 90 60 20");
        QTest::newRow("an obstacle's name")
            << "name"
            << head + QStringLiteral("impostazione del trial: ostacolo 2 \"2 Obst.\" \u2260 \"Ponte\"");
        // Differences are gathered rather than stopping at the first one, and are joined with a
        // semicolon.
        QTest::newRow("several at once")
            << "title and date"
            << head + QStringLiteral(
                          "titolo \"Spring Rally 2024\" \u2260 \"Autumn Rally\"; data 250524 \u2260 260524");
        QTest::newRow("no event") << "empty" << QStringLiteral("non è un evento");
    }

    void refuses_another_event() {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        Json other = theirs();
        // Title and date are looked for inside the keyword so that "title and date" triggers both
        // edits and "no date" still reaches the date; the other keywords are compared whole.
        if (change.contains(QLatin1String("title")))
            other["event_title"] = "Autumn Rally";
        if (change.contains(QLatin1String("date")))
            other["scan_rules"]["allowed_date"] = change == QLatin1String("no date") ? "" : "260524";
        if (change == QLatin1String("weight"))
            other["criteria"]["accuracy"]["weight"] = 1.5;
        if (change == QLatin1String("cap on"))
            other["criteria"]["cap"]["enabled"] = true;
        if (change == QLatin1String("obstacles"))
            other["criteria"]["trial"]["n"] = 5;
        if (change == QLatin1String("points"))
            other["trial_setup"]["attempt_points"][0] = 90;
        // Index 1 is the second obstacle, which the message counts from one as "ostacolo 2".
        if (change == QLatin1String("name"))
            other["trial_setup"]["obstacle_names"][1] = "Ponte";
        if (change == QLatin1String("empty"))
            other = Json::object();
        Json db = ours();
        const MergeOutcome outcome = merge_into(db, other, {}, OTHER_FILE);
        QCOMPARE(outcome.plan.refusal, refusal);
        QVERIFY(!outcome.changed);
        QVERIFY(outcome.plan.additions.empty());
        // The document is compared with a newly built one, so a refusal that came after part of
        // the work was done would fail here.
        QCOMPARE(format_db(db), format_db(ours()));
    }

    void refuses_what_could_not_be_opened_again() {
        // A META nested as deep as a file may hold is deeper still inside the merge record, which
        // the reader would refuse: the merge is refused instead of a file that no longer opens.
        std::string deep = "1";
        // Wraps the 1 in twelve objects, adding an opening at the front and a brace at the back
        // each time. Counting the root as level 1, meta starts at level 4 under 'teams' but at
        // level 7 inside a conflict's side in the record, so the innermost object moves from level
        // 15 to level 18.
        for (int i = 0; i < 12; ++i)
            deep.insert(0, "{'a': ").append("}");
        // Team 20 is an ordinary scan that could come in by itself; the unchanged document at the
        // end shows that it is held back together with team 7.
        const std::string teams =
            "{'7': {'meta': " + deep +
            ", 'trial': {'states': Z, 'points': Z}, 'scanned_at': 'S'},"
            "'20': {'meta': {'team': '20'}, 'trial': {'states': Z, 'points': Z}, 'scanned_at': 'S'}}";
        Json other = event_with(teams.c_str());
        parse_db_text(format_db(other)); // the other file itself reads
        Json db = ours();
        const MergeOutcome outcome = merge_into(db, other, {}, OTHER_FILE);
        QVERIFY(!outcome.changed);
        QVERIFY2(outcome.plan.refusal.startsWith(QStringLiteral("l'evento unito non si potrebbe riaprire: ")),
                 qPrintable(outcome.plan.refusal));
        QCOMPARE(format_db(db), format_db(ours()));
    }

    void a_record_list_not_ours_refuses() {
        Json db = ours();
        // A string in place of the list leaves no place to append the record. The merge is then
        // refused, rather than replacing the value or bringing teams in unrecorded.
        db["corrections"] = "not a list";
        const Json before = db;
        const MergeOutcome outcome = merge_into(db, theirs(), {}, OTHER_FILE);
        QVERIFY(!outcome.plan.refusal.isEmpty());
        QVERIFY(!outcome.changed);
        QCOMPARE(format_db(db), format_db(before));
    }
};

QTEST_GUILESS_MAIN(TestEventMerge)
#include "tst_event_merge.moc"
