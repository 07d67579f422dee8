/*
 * Checks how a META line of eleven fields becomes a JSON record, and which exact message a bad
 * line gives. Lines come in two layouts: eleven pieces separated by white space or commas, or 49
 * characters cut at fixed widths. The tables build their lines from one worked example, and the
 * tests compare the dumped record as text, so member order and number form count too. A last table
 * tries single characters both on the white-space test itself and as separators in whole lines.
 */
#include "model/meta_line.h"
#include "model/model_error.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The fields of the worked example, written one after another: 49 characters.
const QString EXAMPLE = u"007"_s + u"250125"_s + u"103000"_s + u"114200"_s + u"0012"_s + u"0003"_s +
                        u"0000"_s + u"0005"_s + u"0001"_s + u"01245"_s + u"450"_s;

// Builds the text a parsed line must dump to, adding members in the order the parser does because
// the dump is compared as a string. The numbers fill the seven keys in turn: a shorter list leaves
// the last members out, and more than seven would run past the array.
QString record(const QString &team, const QString &data, const QString &ora_p, const QString &ora_a,
               std::initializer_list<qint64> numbers) {
    Json r = Json::object();
    r["team"] = team.toStdString();
    r["data"] = data.toStdString();
    r["ora_P"] = ora_p.toStdString();
    r["ora_A"] = ora_a.toStdString();
    const char *keys[] = {"punti_T", "P_skip", "P_extra", "P_CAP", "PSpeed", "km_VQ", "AVG"};
    int i = 0;
    for (qint64 n : numbers)
        r[keys[i++]] = n;
    return QString::fromStdString(r.dump());
}

// Leading zeros go from the team and from the numbers: 007 becomes "7", 0012 becomes 12 and 01245
// becomes 1245. The date and the two times stay text, exactly as written.
const QString EXAMPLE_RECORD =
    record(u"7"_s, u"250125"_s, u"103000"_s, u"114200"_s, {12, 3, 0, 5, 1, 1245, 450});

// The pieces keep their padding, so the separated and the fixed layout must lead to the same
// record.
QString joined(const QString &sep) {
    return QStringList{u"007"_s,  u"250125"_s, u"103000"_s, u"114200"_s, u"0012"_s, u"0003"_s,
                       u"0000"_s, u"0005"_s,   u"0001"_s,   u"01245"_s,  u"450"_s}
        .join(sep);
}

// One code point as text (QString::fromUcs4 would drop a leading U+FEFF as a byte-order mark).
QString ch(char32_t c) {
    // A code point above U+FFFF takes two QChars: 0x1F600 gives a high and a low surrogate, which
    // the parser has to count as one character.
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

// The example's fields with some replaced, written one after another (fixed layout).
QString fixed(std::initializer_list<std::pair<int, QString>> changes) {
    // The widths are 3, 6, 6, 6, five times 4, 5 and 3, which add up to 49. A replacement must
    // keep its field's width for the line to stay a fixed one, and the index, counted from 0 to
    // 10, is not checked.
    QStringList fields{u"007"_s,  u"250125"_s, u"103000"_s, u"114200"_s, u"0012"_s, u"0003"_s,
                       u"0000"_s, u"0005"_s,   u"0001"_s,   u"01245"_s,  u"450"_s};
    for (const auto &[index, value] : changes)
        fields[index] = value;
    return fields.join(QString());
}

} // namespace

class TestMetaLine : public QObject {
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void rejects_data();
    void rejects();
    void white_space_set_data();
    void white_space_set();
};

void TestMetaLine::parses_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("fixed example") << EXAMPLE << EXAMPLE_RECORD;
    QTest::newRow("commas") << joined(u","_s) << EXAMPLE_RECORD;
    QTest::newRow("blanks") << joined(u" "_s) << EXAMPLE_RECORD;
    // A run of blanks and commas separates once, and runs at the ends add no empty pieces, so
    // eleven values remain.
    QTest::newRow("mixed runs, commas at the ends")
        << u",  007 ,250125,,103000\t114200 , 0012,0003,0000,0005,0001,01245,450,"_s << EXAMPLE_RECORD;
    // White space around the line is taken off before its length is measured, otherwise the count
    // would exceed 49.
    QTest::newRow("fixed with blanks around") << u"  \t"_s + EXAMPLE + u" \r\n"_s << EXAMPLE_RECORD;

    // 49 characters that also split into 11 pieces: the separated layout wins.
    const QString sep49 = u"0000007,250125,103000,114200,012,3,0,5,1,1245,450"_s;
    // Cut at the fixed widths, this line would give the team "000" and a date of "0007,2".
    QTest::newRow("49 chars, 11 pieces") << sep49 << EXAMPLE_RECORD;

    // 49 characters with blanks inside fields: cut at the fixed widths, blanks kept in texts.
    QTest::newRow("fixed with inner blanks")
        << fixed({{0, u"0 7"_s}, {1, u"25 125"_s}, {4, u"  12"_s}})
        << record(u" 7"_s, u"25 125"_s, u"103000"_s, u"114200"_s, {12, 3, 0, 5, 1, 1245, 450});
    // The comma splits this line into two pieces, not eleven, so the fixed widths apply and the
    // comma stays in the text.
    QTest::newRow("fixed with a comma inside a text field")
        << fixed({{1, u"2501,5"_s}})
        << record(u"7"_s, u"2501,5"_s, u"103000"_s, u"114200"_s, {12, 3, 0, 5, 1, 1245, 450});

    // Stripping leading zeros stops short of an empty team: 000 leaves a single 0.
    QTest::newRow("team 000 fixed") << fixed({{0, u"000"_s}})
                                    << record(u"0"_s, u"250125"_s, u"103000"_s, u"114200"_s,
                                              {12, 3, 0, 5, 1, 1245, 450});
    QTest::newRow("team 0 separated")
        << u"0 250125 103000 114200 1 2 3 4 5 6 7"_s
        << record(u"0"_s, u"250125"_s, u"103000"_s, u"114200"_s, {1, 2, 3, 4, 5, 6, 7});
    QTest::newRow("team 0070 separated")
        << u"0070 250125 103000 114200 1 2 3 4 5 6 7"_s
        << record(u"70"_s, u"250125"_s, u"103000"_s, u"114200"_s, {1, 2, 3, 4, 5, 6, 7});
    // Zeros are stripped only at the front, also before a letter, and the zero inside A07 stays.
    // The x, y and z show that the three text fields are taken without any check of their form.
    QTest::newRow("team 0A07 gives A07")
        << u"0A07 x y z 1 2 3 4 5 6 7"_s << record(u"A07"_s, u"x"_s, u"y"_s, u"z"_s, {1, 2, 3, 4, 5, 6, 7});
    QTest::newRow("negative and signed values")
        << u"12 250125 103000 114200 -5 +7 -0 -0012 +0 -1 -450"_s
        << record(u"12"_s, u"250125"_s, u"103000"_s, u"114200"_s, {-5, 7, 0, -12, 0, -1, -450});
    // The sign uses one of the field's four positions.
    QTest::newRow("negative in the fixed layout")
        << fixed({{6, u"-005"_s}})
        << record(u"7"_s, u"250125"_s, u"103000"_s, u"114200"_s, {12, 3, -5, 5, 1, 1245, 450});
    // Both ends of the range are accepted; the values one step beyond them are among the rejected
    // lines.
    QTest::newRow("64-bit limits") << u"1 d p a 9223372036854775807 -9223372036854775808 0 0 0 0 0"_s
                                   << record(u"1"_s, u"d"_s, u"p"_s, u"a"_s,
                                             {std::numeric_limits<qint64>::max(),
                                              std::numeric_limits<qint64>::min(), 0, 0, 0, 0, 0});

    // An astral character is one character: 49 code points (50 UTF-16 units) are a fixed line.
    const QString astral = fixed({{1, u"25012"_s + ch(0x1F600)}});
    QTest::newRow("astral character in a fixed field")
        << astral
        << record(u"7"_s, u"25012"_s + ch(0x1F600), u"103000"_s, u"114200"_s, {12, 3, 0, 5, 1, 1245, 450});

    // U+200B is not white space: it stays part of the value next to it.
    QTest::newRow("zero-width space is no separator")
        << u"7"_s + ch(0x200B) + u" 250125 103000 114200 1 2 3 4 5 6 7"_s
        << record(u"7"_s + ch(0x200B), u"250125"_s, u"103000"_s, u"114200"_s, {1, 2, 3, 4, 5, 6, 7});
}

void TestMetaLine::parses() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(parse_meta_line(line).dump()), expected);
}

void TestMetaLine::rejects_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QString() << u"META vuoto"_s;
    QTest::newRow("only white space") << u" \t\r\n"_s + ch(0x1C) + ch(0x85) + ch(0x3000) << u"META vuoto"_s;
    // White space is trimmed before counting but commas are not: of the four characters here,
    // three are left.
    QTest::newRow("only commas") << u" , ,"_s << u"META incompleto: attesi 49 char, ricevuti 3"_s;
    QTest::newRow("48 chars") << EXAMPLE.left(48) << u"META incompleto: attesi 49 char, ricevuti 48"_s;
    QTest::newRow("50 chars") << EXAMPLE + u"0"_s << u"META incompleto: attesi 49 char, ricevuti 50"_s;
    QTest::newRow("48 chars with blanks around")
        << u"   "_s + EXAMPLE.left(48) + u"  "_s << u"META incompleto: attesi 49 char, ricevuti 48"_s;
    // Ten pieces are not enough for the separated layout, so the line is judged as a fixed one and
    // the message reports its 38 characters, not the number of values.
    QTest::newRow("10 values") << u"7,250125,103000,114200,12,3,0,5,1,1245"_s
                               << u"META incompleto: attesi 49 char, ricevuti 38"_s;
    QTest::newRow("12 values") << u"7,250125,103000,114200,12,3,0,5,1,1245,450,9"_s
                               << u"META incompleto: attesi 49 char, ricevuti 44"_s;
    // The count is in code points: the date is one character short, and the surrogate pair does
    // not make up for it.
    QTest::newRow("48 code points, 49 UTF-16 units")
        << fixed({{1, u"2501"_s + ch(0x1F600)}}) << u"META incompleto: attesi 49 char, ricevuti 48"_s;
    QTest::newRow("zero-width space counts as a character")
        << EXAMPLE + ch(0x200B) << u"META incompleto: attesi 49 char, ricevuti 50"_s;

    QTest::newRow("km_VQ 12a4") << u"7,250125,103000,114200,12,3,0,5,1,12a4,450"_s
                                << u"km_VQ non numerico: '12a4'"_s;
    // Fields are checked in order, so the x in punti_T is reported and the y in AVG is not
    // reached.
    QTest::newRow("first bad field wins")
        << u"7 250125 103000 114200 x 3 0 5 1 1245 y"_s << u"punti_T non numerico: 'x'"_s;
    QTest::newRow("AVG last") << u"7 250125 103000 114200 1 3 0 5 1 1245 4.5"_s
                              << u"AVG non numerico: '4.5'"_s;
    QTest::newRow("sign alone") << u"7 250125 103000 114200 1 - 0 5 1 1245 450"_s
                                << u"P_skip non numerico: '-'"_s;
    QTest::newRow("two signs") << u"7 250125 103000 114200 1 2 +-3 5 1 1245 450"_s
                               << u"P_extra non numerico: '+-3'"_s;
    // U+FF15 is a digit in Unicode, yet only ASCII digits form a number here.
    QTest::newRow("non-ASCII digits") << u"7 250125 103000 114200 1 2 3 "_s + ch(0xFF15) + u" 1 1245 450"_s
                                      << u"P_CAP non numerico: '"_s + ch(0xFF15) + u"'"_s;
    // One above the largest 64-bit value: the digits are fine, so the message speaks of the range
    // and not of a value that is no number.
    QTest::newRow("above 64 bits") << u"7 250125 103000 114200 1 2 3 4 9223372036854775808 1245 450"_s
                                   << u"PSpeed fuori intervallo: '9223372036854775808'"_s;
    QTest::newRow("below 64 bits") << u"7 250125 103000 114200 1 2 3 4 5 -9223372036854775809 450"_s
                                   << u"km_VQ fuori intervallo: '-9223372036854775809'"_s;
    // A blank between digits is refused, while leading blanks in a number field are accepted: the
    // inner-blanks row reads "  12" as 12.
    QTest::newRow("blank inside a fixed integer field")
        << fixed({{9, u"012 4"_s}}) << u"km_VQ non numerico: '012 4'"_s;
}

void TestMetaLine::rejects() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    try {
        // Getting past this call is the failure. The record is dumped into the message to show
        // what the line was taken for, and an exception of another type is not caught below.
        const Json record = parse_meta_line(line);
        QFAIL(qPrintable(u"parsed: "_s + QString::fromStdString(record.dump())));
    } catch (const MetaError &e) {
        QCOMPARE(e.message(), message);
    }
}

void TestMetaLine::white_space_set_data() {
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("space");

    const uint spaces[] = {0x09, 0x0A,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,   0x1E,   0x1F,   0x20,  0x85,
                           0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // Many of these sit right beside a white-space character, such as 0x08, 0x0E, 0x84 and 0x86,
    // to pin the edges of the set. The comma belongs here because it separates fields without
    // being white space.
    const uint others[] = {0x00,   0x08,   0x0E,   0x1B,   0x21,   0x7F,    0x84, 0x86, 0x180E,
                           0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x1F600, u'a', u','};
    for (uint c : spaces)
        QTest::addRow("U+%04X", c) << c << true;
    for (uint c : others)
        QTest::addRow("U+%04X", c) << c << false;
}

void TestMetaLine::white_space_set() {
    QFETCH(uint, code);
    QFETCH(bool, space);
    QCOMPARE(is_meta_space(char32_t(code)), space);

    // The same character as the separator of a separated line, and around a fixed one.
    const QString sep = ch(char32_t(code));
    if (space) {
        // Each white-space character has to work in both roles: between the eleven values, and
        // around a fixed line where it is trimmed away.
        QCOMPARE(QString::fromStdString(parse_meta_line(joined(sep)).dump()), EXAMPLE_RECORD);
        QCOMPARE(QString::fromStdString(parse_meta_line(sep + EXAMPLE + sep).dump()), EXAMPLE_RECORD);
    } else if (code != u',') {
        // A character that is not white space stays in the line, so 1 + 49 makes 50 characters and
        // the fixed layout no longer fits.
        try {
            parse_meta_line(sep + EXAMPLE);
            QFAIL("a 50-character line parsed");
        } catch (const MetaError &e) {
            QCOMPARE(e.message(), u"META incompleto: attesi 49 char, ricevuti 50"_s);
        }
    }
}

QTEST_GUILESS_MAIN(TestMetaLine)
#include "tst_meta_line.moc"
