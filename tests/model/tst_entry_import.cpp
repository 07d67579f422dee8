// Reading the organiser's entry list from a spreadsheet's CSV, and storing it into the event.

#include "model/db_reader.h"
#include "model/entry_import.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "support/test_json.h"
#include "support/test_support.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Lets ImportMode travel as a column of test data, as adding_to_a_list needs. The macro
// specialises a Qt template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(ImportMode)

namespace {

// A null pointer leaves the event without an "entries" member, while "[]" gives it an empty list.
// storing() needs the first case to see where a new list is placed.
Json event_with_list(const char *entries) {
    Json db = js("{'version':1,'event_title':'T','teams':{}}");
    if (entries != nullptr)
        db["entries"] = js(entries);
    return db;
}

// By default the import is checked against an event without a list, so the only repeats it can
// find are those within the file itself.
EntryImport read(const QByteArray &csv, ImportMode mode = ImportMode::Replace,
                 const Json &db = event_with_list(nullptr)) {
    return read_entry_csv(csv, db, mode);
}

// "line:E|W:text" for each problem, to compare whole lists at once.
QStringList problems_of(const EntryImport &import) {
    QStringList out;
    // The line number is filled in first and the other two in a single pass, so a percent sign
    // inside a problem's text is not taken for a place marker.
    for (const ImportProblem &p : import.problems)
        out << u"%1:%2:%3"_s.arg(p.line).arg(p.error ? u"E"_s : u"W"_s, p.text);
    return out;
}

// Every stored field of the rows, "team|driver|co_driver|car|class".
QStringList rows_of(const EntryImport &import) {
    QStringList out;
    // An empty field keeps its bar: crew 7 with only a driver reads "7|Rossi|||". A value that
    // lands in the wrong column therefore changes the text.
    for (const ImportedRow &r : import.rows)
        out << QStringList{r.entry.team, r.entry.driver, r.entry.co_driver, r.entry.car, r.entry.crew_class}
                   .join(u'|');
    return out;
}

} // namespace

// QtTest calls the function ending in _data first, then runs the test of the same name once for
// each row it added. The names and types given to addColumn must match those in QFETCH, which is
// checked only at run time.
class TestEntryImport : public QObject {
    Q_OBJECT
private slots:
    void header_names_data();
    void header_names();
    void separators_data();
    void separators();
    void encodings_data();
    void encodings();
    void quoting_and_lines_data();
    void quoting_and_lines();
    void problems_data();
    void problems();
    void adding_to_a_list_data();
    void adding_to_a_list();
    void storing();
    void sample_event_list();
};

void TestEntryImport::header_names_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<int>("field"); // 0 number, 1 driver, 2 co-driver, 3 car, 4 class
    // The spelling serves as both the header under test and the tag of its row, so a failure names
    // the header that was not recognised.
    const std::pair<const char *, int> names[] = {
        {"numero", 0},
        {"n.", 0},
        {"team", 0},
        {"number", 0},
        {"NUMERO", 0},
        {"N.", 0},
        {"Team", 0},
        {"pilota", 1},
        {"conduttore", 1},
        {"driver", 1},
        {"Pilota", 1},
        {"DRIVER", 1},
        {"navigatore", 2},
        {"copilota", 2},
        {"co-driver", 2},
        {"Co-Driver", 2},
        {"NAVIGATORE", 2},
        {"auto", 3},
        {"vettura", 3},
        {"car", 3},
        {"Vettura", 3},
        {"classe", 4},
        {"categoria", 4},
        {"class", 4},
        {"Categoria", 4},
        // Accents and blanks around a name do not count.
        {"Catégoria", 4},
        {"Pilòta", 1},
        {"  Classe  ", 4},
        {"NÙMERO", 0},
    };
    for (const auto &[name, field] : names)
        QTest::newRow(name) << QString::fromUtf8(name) << field;
}

// Each name puts its column's value into its field of the crew; the number may be the only column.
void TestEntryImport::header_names() {
    QFETCH(QString, header);
    QFETCH(int, field);
    // For field 0 the tested name is the number column itself and "altro" is an unknown neighbour.
    // For the others it stands beside "numero": "pilota" gives "numero;pilota" and then
    // "7;Valore".
    const QString csv =
        field == 0 ? u"%1;altro\n7;x\n"_s.arg(header) : u"numero;%1\n7;Valore\n"_s.arg(header);
    const EntryImport import = read(csv.toUtf8());
    // Only errors count here, because the unknown column "altro" draws a warning and the problem
    // list is then not empty.
    QVERIFY2(!import.has_errors(), qPrintable(problems_of(import).join(u'\n')));
    QCOMPARE(import.rows.size(), size_t(1));
    const Entry &e = import.rows.front().entry;
    QCOMPARE(e.team, u"7"_s);
    // The empty first element makes the index equal to the field number. With field 0 no index in
    // the loop matches, so all four texts must be empty and the "x" under "altro" must have gone
    // nowhere.
    const QString values[] = {QString(), e.driver, e.co_driver, e.car, e.crew_class};
    for (int i = 1; i < 5; ++i)
        QCOMPARE(values[i], i == field ? u"Valore"_s : QString());
}

void TestEntryImport::separators_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("rows");
    // The choice rests on the header, so commas in the rows do not matter: ";" finds three known
    // names there, while "," sees one unknown field, "N.;Pilota;Auto".
    QTest::newRow("semicolon, commas inside the names")
        << QByteArray("N.;Pilota;Auto\n7;Rossi, Mario;Fiat 500, F\n") << u";"_s
        << QStringList{u"7|Rossi, Mario||Fiat 500, F|"_s};
    QTest::newRow("comma") << QByteArray("numero,pilota,classe\n7,Rossi,A\n") << u","_s
                           << QStringList{u"7|Rossi|||A"_s};
    QTest::newRow("tab, empty field kept in place")
        << QByteArray("numero\tpilota\tnavigatore\tclasse\n7\t\tBianchi\tA\n") << u"\t"_s
        << QStringList{u"7||Bianchi||A"_s};
    // ";" and "," both find one known name in two fields: the first candidate, ";", is taken.
    QTest::newRow("tie: semicolon first")
        << QByteArray("numero;x,pilota\n7;y,Rossi\n") << u";"_s << QStringList{u"7||||"_s};
}

// The separator under which the header names the most known columns, then has the most fields.
void TestEntryImport::separators() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, separator);
    QFETCH(QStringList, rows);
    const EntryImport import = read(csv);
    QCOMPARE(QString(import.separator), separator);
    // In the tie row ";" splits the header into "numero" and "x,pilota", and "," into "numero;x"
    // and "pilota". Taking ";" leaves the second column unknown, so Rossi is not stored and the
    // row reads "7||||".
    QCOMPARE(rows_of(import), rows);
}

void TestEntryImport::encodings_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("driver");
    // A hex escape in C++ runs on while hex digits follow. That is why the Windows-1252 literal
    // below is split after \x92: the A of Angelo would otherwise become part of the escape.
    QTest::newRow("UTF-8") << QByteArray("numero;pilota\n7;Niccol\xc3\xb2 \xe2\x82\xac\n") << u"UTF-8"_s
                           << u"Niccolò €"_s;
    // The byte-order mark is no part of the first column's name.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbfnumero;pilota\n7;Citro\xc3\xabn\n")
                                    << u"UTF-8"_s << u"Citroën"_s;
    // Bytes that are no UTF-8: Windows-1252, where 0x80 is the euro sign and 0x92 a quote.
    QTest::newRow("Windows-1252") << QByteArray("numero;pilota\n7;Niccol\xf2 \x80 D\x92"
                                                "Angelo\n")
                                  << u"Windows-1252"_s << u"Niccolò € D\u2019Angelo"_s;
    // Here the bytes that are no UTF-8 stand in the header, so "N°" must be decoded before it can
    // be recognised as the number column. "Città" is unknown and gives no error.
    QTest::newRow("Windows-1252 header")
        << QByteArray("N\xb0;Pilota;Citt\xe0\n7;Rossi;x\n") << u"Windows-1252"_s << u"Rossi"_s;
}

void TestEntryImport::encodings() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, encoding);
    QFETCH(QString, driver);
    const EntryImport import = read(csv);
    QCOMPARE(import.encoding, encoding);
    QVERIFY2(!import.has_errors(), qPrintable(problems_of(import).join(u'\n')));
    QCOMPARE(import.rows.size(), size_t(1));
    QCOMPARE(import.rows.front().entry.driver, driver);
}

void TestEntryImport::quoting_and_lines_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("lines");
    // Within the quoted car each doubled quote stands for one. Of the three quotes after Musone,
    // the first two are the name's own and the third closes the field.
    QTest::newRow("separator and doubled quotes inside quotes")
        << QByteArray("numero;pilota;auto\r\n7;\"Rossi; Mario\";\"Fiat 1100 \"\"Musone\"\"\"\r\n")
        << QStringList{u"7|Rossi; Mario||Fiat 1100 \"Musone\"|"_s} << QList<int>{2};
    // A line break inside a cell is one blank of the name; the next row still gets its own line.
    QTest::newRow("line break inside quotes")
        << QByteArray("numero;pilota\r\n7;\"Rossi\r\nMario\"\r\n8;Bianchi\r\n")
        << QStringList{u"7|Rossi Mario|||"_s, u"8|Bianchi|||"_s} << QList<int>{2, 4};
    QTest::newRow("blank lines and an empty spreadsheet row skipped")
        << QByteArray("\nnumero;pilota\n\n7;Rossi\n;\n  ;  \n8;Bianchi")
        << QStringList{u"7|Rossi|||"_s, u"8|Bianchi|||"_s} << QList<int>{4, 7};
    // A quoted field may have blanks before and after its quotes, "007" becomes 7, and a run of
    // blanks inside a name shrinks to one.
    QTest::newRow("blanks around values, a quoted number")
        << QByteArray("numero;pilota;classe\n \"007\" ;  Rossi   Mario ; A \n")
        << QStringList{u"7|Rossi Mario|||A"_s} << QList<int>{2};
    QTest::newRow("old Mac line ends") << QByteArray("numero;pilota\r7;Rossi\r8;Bianchi\r")
                                       << QStringList{u"7|Rossi|||"_s, u"8|Bianchi|||"_s} << QList<int>{2, 3};
}

// Fields as a spreadsheet quotes them; each row knows the line of the file it begins on.
void TestEntryImport::quoting_and_lines() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, lines);
    const EntryImport import = read(csv);
    QVERIFY2(!import.has_errors(), qPrintable(problems_of(import).join(u'\n')));
    QCOMPARE(rows_of(import), rows);
    QList<int> got;
    for (const ImportedRow &r : import.rows)
        got << r.line;
    QCOMPARE(got, lines);
}

void TestEntryImport::problems_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("problems");
    // The rows kept beside the problems: a bad number drops its own row only, whereas a fault in
    // the header leaves none.
    QTest::addColumn<int>("rows");
    QTest::newRow("empty number") << QByteArray("numero;pilota\n7;Rossi\n;Bianchi\n")
                                  << QStringList{u"3:E:numero mancante"_s} << 1;
    QTest::newRow("number with a letter")
        << QByteArray("numero;pilota\n12a;Rossi\n")
        << QStringList{u"2:E:numero non valido '12a': servono solo cifre"_s} << 0;
    QTest::newRow("number with a fraction")
        << QByteArray("numero;pilota\n7.0;Rossi\n")
        << QStringList{u"2:E:numero non valido '7.0': servono solo cifre"_s} << 0;
    // The first crew 7 stays and the later one is refused, which leaves 7 and 8. The message
    // points back to the line of the one kept.
    QTest::newRow("same number twice") << QByteArray("numero;pilota\n7;Rossi\n8;Verdi\n7;Bianchi\n")
                                       << QStringList{u"4:E:equipaggio 7 ripetuto: è già alla riga 2"_s} << 2;
    // Numbers are compared after their leading zeros are dropped. The message adds the spelling in
    // the file when it differs from the number.
    QTest::newRow("007 and 7 are one crew")
        << QByteArray("numero;pilota\n7;Rossi\n007;Bianchi\n")
        << QStringList{u"3:E:equipaggio 7 (scritto '007') ripetuto: è già alla riga 2"_s} << 1;
    // The separator at the end of the header makes a fourth column without a name, which gets no
    // warning.
    QTest::newRow("unknown column is a warning")
        << QByteArray("numero;Telefono;pilota;\n7;333;Rossi;\n")
        << QStringList{u"1:W:colonna 'Telefono' sconosciuta: ignorata"_s} << 1;
    QTest::newRow("fields past the header")
        << QByteArray("numero;pilota\n7;Rossi;Mario\n8;Bianchi;\n")
        << QStringList{u"2:W:campi oltre le colonne dell'intestazione: ignorati"_s} << 2;
    QTest::newRow("no number column")
        << QByteArray("pilota;auto\nRossi;Fiat\n")
        << QStringList{u"1:E:manca la colonna del numero (intestazione 'numero', 'n.', 'team' o 'number')"_s}
        << 0;
    QTest::newRow("two columns for the driver")
        << QByteArray("numero;Pilota;Driver\n7;Rossi;Bianchi\n")
        << QStringList{u"1:E:le colonne 'Pilota' e 'Driver' indicano entrambe: pilota"_s} << 0;
    QTest::newRow("header only") << QByteArray("numero;pilota\r\n")
                                 << QStringList{u"1:E:nessun equipaggio dopo l'intestazione"_s} << 0;
    QTest::newRow("empty file") << QByteArray("") << QStringList{u"1:E:il file è vuoto"_s} << 0;
    // Reading stops at the misplaced quote, so crew 9 on the line after it is not among the rows
    // and only crew 7 is.
    QTest::newRow("stray quote") << QByteArray("numero;pilota\n7;Rossi\n8;Bianchi \"Il Baffo\"\n9;Verdi\n")
                                 << QStringList{u"3:E:virgolette fuori posto: un campo tra virgolette va "
                                                u"chiuso prima del separatore, e le "
                                                u"virgolette al suo interno vanno raddoppiate"_s}
                                 << 1;
    // Without the check the rest of the file would become one name, and its crews would vanish.
    QTest::newRow("quote never closed") << QByteArray("numero;pilota\n7;Rossi\n8;\"Bianchi\n9;Verdi\n")
                                        << QStringList{u"3:E:virgolette aperte e mai chiuse"_s} << 1;
    // The length is given because the literal holds NUL bytes: without it the array would end at
    // the first one, after three bytes.
    QTest::newRow("UTF-16 or other binary")
        << QByteArray("\xff\xfen\0u\0m\0", 8)
        << QStringList{u"1:E:il file contiene byte NUL: non è un CSV di testo (salvalo come CSV UTF-8)"_s}
        << 0;
    QTest::newRow("byte-order mark, then no UTF-8")
        << QByteArray("\xef\xbb\xbfnumero;pilota\n7;Rossi\n8;Citt\xe0\n")
        << QStringList{u"3:E:testo UTF-8 non valido, benché il file lo dichiari"_s} << 0;
    // The limit itself is allowed: crew 7 has a name of exactly MAX_ENTRY_TEXT characters and is
    // kept, crew 8 has one more and is refused.
    QTest::newRow("text too long") << "numero;pilota;auto\n7;Rossi;" + QByteArray(MAX_ENTRY_TEXT, 'x') +
                                          "\n8;" + QByteArray(MAX_ENTRY_TEXT + 1, 'y') + ";Fiat\n"
                                   << QStringList{u"3:E:pilota troppo lungo (oltre %1 caratteri)"_s.arg(
                                          MAX_ENTRY_TEXT)}
                                   << 1;
    QByteArray many = "numero\n";
    for (int i = 1; i <= MAX_ENTRIES + 2; ++i)
        many += QByteArray::number(i) + '\n';
    QTest::newRow("too many crews")
        << many
        << QStringList{u"%1:E:troppi equipaggi: l'elenco iscritti ne tiene al più %2"_s.arg(MAX_ENTRIES + 2)
                           .arg(MAX_ENTRIES)}
        << MAX_ENTRIES;
    // The missing number drops its row, while the extra "z" is a mere warning, so crew 7 is the
    // one row kept.
    QTest::newRow("problems in line order")
        << QByteArray("numero;Note;pilota\n;x;Rossi\n7;y;Verdi;z\n")
        << QStringList{u"1:W:colonna 'Note' sconosciuta: ignorata"_s, u"2:E:numero mancante"_s,
                       u"3:W:campi oltre le colonne dell'intestazione: ignorati"_s}
        << 1;
}

// Every problem on its line; a list with an error stores nothing.
void TestEntryImport::problems() {
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, problems);
    QFETCH(int, rows);
    const EntryImport import = read(csv);
    QCOMPARE(problems_of(import), problems);
    QCOMPARE(int(import.rows.size()), rows);

    Json db = event_with_list(nullptr);
    const Json before = db;
    // Taken from the expected texts, not from the import, so the check below does not rest on
    // has_errors().
    bool has_error = false;
    for (const QString &p : problems)
        has_error = has_error || p.contains(u":E:"_s);
    QCOMPARE(store_entry_import(db, import, ImportMode::Replace), !has_error);
    if (has_error)
        QCOMPARE(text_of(db), text_of(before));
}

void TestEntryImport::adding_to_a_list_data() {
    QTest::addColumn<ImportMode>("mode");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("adding: a listed number is an error")
        << ImportMode::Add << QStringList{u"3:E:equipaggio 7 (scritto '07') già nell'elenco iscritti"_s};
    QTest::newRow("replacing: the old list does not count") << ImportMode::Replace << QStringList{};
}

void TestEntryImport::adding_to_a_list() {
    QFETCH(ImportMode, mode);
    QFETCH(QStringList, problems);
    const Json db = event_with_list("[{'team':'7','driver':'Rossi'}]");
    const EntryImport import = read("numero;pilota\n8;Bianchi\n07;Verdi\n", mode, db);
    QCOMPARE(problems_of(import), problems);

    // The crews already listed count towards the list's size when adding, not when replacing.
    Json full = event_with_list("[]");
    // The loop stops one short of MAX_ENTRIES, which leaves one free place. When adding, 90001
    // takes it and 90002 is refused; when replacing, both fit.
    for (int i = 1; i < MAX_ENTRIES; ++i)
        full["entries"].push_back(entry_json({QString::number(i), {}, {}, {}, {}, {}}));
    // These numbers must not be among those listed above, or adding would refuse them as repeats
    // and not for lack of room.
    const QByteArray two = "numero\n90001\n90002\n";
    QCOMPARE(read(two, mode, full).rows.size(), mode == ImportMode::Add ? size_t(1) : size_t(2));
}

// Replacing puts the file's crews in place of the list; adding appends them after the stored ones,
// which stay as they were (status included). A new list goes after the event's members.
void TestEntryImport::storing() {
    // Crew 9 comes before crew 3 to show that the file's order is kept, not sorted. The empty
    // fields must end up as absent members, not as empty texts.
    const QByteArray csv = "numero;pilota;navigatore;auto;classe\n9;Rossi;;Fiat;A\n3;Bianchi;Neri;;\n";
    Json db = event_with_list(nullptr);
    QVERIFY(store_entry_import(db, read(csv), ImportMode::Replace));
    QCOMPARE(text_of(db), js_text("{'version':1,'event_title':'T','teams':{},'entries':["
                                  "{'team':'9','driver':'Rossi','car':'Fiat','class':'A'},"
                                  "{'team':'3','driver':'Bianchi','co_driver':'Neri'}]}"));

    db = event_with_list("[{'team':'1','status':'DNS','note':'x'}]");
    // A member placed after the list shows that adding extends the list where it stands and does
    // not move it to the end.
    db["corrections"] = Json::array();
    // Reading gets the same event and mode as storing, since the check against crews already
    // listed is made while reading.
    QVERIFY(store_entry_import(db, read(csv, ImportMode::Add, db), ImportMode::Add));
    QCOMPARE(text_of(db), js_text("{'version':1,'event_title':'T','teams':{},'entries':["
                                  "{'team':'1','status':'DNS','note':'x'},"
                                  "{'team':'9','driver':'Rossi','car':'Fiat','class':'A'},"
                                  "{'team':'3','driver':'Bianchi','co_driver':'Neri'}],'corrections':[]}"));

    db = event_with_list("[{'team':'1','status':'DNS'}]");
    QVERIFY(store_entry_import(db, read(csv), ImportMode::Replace));
    QCOMPARE(stored_entries(db).size(), size_t(2));
    QCOMPARE(stored_entries(db).front().team, u"9"_s);

    // No event, nothing stored.
    Json empty = Json::object();
    QVERIFY(!store_entry_import(empty, read(csv), ImportMode::Replace));
    QCOMPARE(text_of(empty), QByteArray("{}"));
}

// The list shipped beside the sample event: every crew of the event on it, two more that never came.
void TestEntryImport::sample_event_list() {
    // VZ_EXAMPLES_DIR has to be defined as a string literal, because it is joined to the file name
    // at compile time.
    const Json db = read_db_file(QStringLiteral(VZ_EXAMPLES_DIR "/raduno-delle-colline-2026.vqr.json"));
    const EntryImport import = read_entry_csv(
        read_entry_csv_file(QStringLiteral(VZ_EXAMPLES_DIR "/raduno-delle-colline-2026-iscritti.csv")), db,
        ImportMode::Add);
    QCOMPARE(problems_of(import), QStringList{});
    QCOMPARE(import.separator, u';');
    QCOMPARE(import.encoding, u"UTF-8"_s);
    QStringList listed;
    for (const ImportedRow &r : import.rows) {
        QVERIFY(!r.entry.driver.isEmpty() && !r.entry.co_driver.isEmpty() && !r.entry.car.isEmpty());
        // The comparison is case-sensitive, so a class in another spelling fails here.
        QVERIFY(QStringList({u"Storiche"_s, u"Youngtimer"_s, u"Moderne"_s}).contains(r.entry.crew_class));
        listed << r.entry.team;
    }
    QStringList teams;
    for (auto it = db["teams"].begin(); it != db["teams"].end(); ++it)
        teams << QString::fromStdString(it.key());
    for (const QString &t : teams)
        QVERIFY2(listed.contains(t), qPrintable(t));
    // Repeated numbers are errors and none was reported, so with every team found above this size
    // leaves exactly two crews beyond those of the event.
    QCOMPARE(listed.size(), teams.size() + 2);
    QVERIFY(listed.contains(u"13"_s) && listed.contains(u"17"_s));
}

// The main function made here creates no application object, which these tests do without. The
// .moc include has to follow, since the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestEntryImport)
#include "tst_entry_import.moc"
