/*
 * Feeds raw byte reads to ScannerLines and compares the lines that come back. The reads are cut at
 * awkward places, such as between CR and LF or inside a UTF-8 character, because the object
 * carries an unfinished line from one add to the next. Kept and refused lines are turned into one
 * list of texts, so that their order is checked too. A second test drops the unfinished part
 * between reads.
 */
#include "scanner/scanner_lines.h"

#include <QtTest>

namespace {
/// Texts written as UTF-8 literals, to keep tables of cases readable.
QStringList texts(std::initializer_list<const char *> list) {
    QStringList out;
    for (const char *text : list)
        out << QString::fromUtf8(text);
    return out;
}

/// The lines as text; a refused one as "<too long: N>".
QStringList shown(const std::vector<ScannerLines::Line> &lines) {
    QStringList out;
    // A count above zero marks a refused line; it is shown in place of the text, so a refusal
    // cannot pass for a short code.
    for (const ScannerLines::Line &line : lines)
        out << (line.overlong_chars > 0 ? QStringLiteral("<too long: %1>").arg(line.overlong_chars)
                                        : line.text);
    return out;
}

QByteArray repeated(const QByteArray &piece, qsizetype times) {
    QByteArray out;
    for (qsizetype i = 0; i < times; ++i)
        out += piece;
    return out;
}
} // namespace

class TestScannerLines : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void unfinished_line_dropped();
};

void TestScannerLines::lines_data() {
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("expected");
    // The cases at the limit are built from the constant, so they follow it if it changes.
    const qsizetype max = ScannerLines::MAX_LINE_CHARS;
    const QString longest(max, QLatin1Char('1'));

    QTest::newRow("CR") << QList<QByteArray>{"a,1\rb,2\r"} << texts({"a,1", "b,2"});
    QTest::newRow("LF") << QList<QByteArray>{"a,1\nb,2\n"} << texts({"a,1", "b,2"});
    QTest::newRow("CR LF") << QList<QByteArray>{"a,1\r\nb,2\r\n"} << texts({"a,1", "b,2"});
    // The CR ends the line at once; the LF that opens the next read must not add a line or disturb
    // the one behind it.
    QTest::newRow("CR LF split between reads")
        << QList<QByteArray>{"a,1\r", "\nb,2\r", "\n"} << texts({"a,1", "b,2"});
    // The CR after the LF closes an empty line, which is dropped like the ones in the next case.
    QTest::newRow("LF CR ends twice") << QList<QByteArray>{"a\n\rb\n"} << texts({"a", "b"});
    QTest::newRow("empty lines are no code") << QList<QByteArray>{"\r\r\n\n\r"} << QStringList{};
    QTest::newRow("a line waits for its end") << QList<QByteArray>{"ab", "c"} << QStringList{};
    QTest::newRow("a line over three reads") << QList<QByteArray>{"ab", "c", "d\r"} << texts({"abcd"});
    // The two bytes of one character arrive apart. Decoding each read by itself would give two
    // invalid pieces.
    QTest::newRow("UTF-8 split between reads") << QList<QByteArray>{"\xc3", "\xa8\r"} << texts({"\u00e8"});
    // The literal is broken after \x1d because a hex escape takes all the hex digits that follow
    // and would swallow the 8.
    QTest::newRow("blanks and group separator kept") << QList<QByteArray>{" 7\x1d"
                                                                          "8 \r"}
                                                     << texts({" 7\u001d8 "});
    QTest::newRow("longest line kept")
        << QList<QByteArray>{longest.toLatin1() + "\r"} << QStringList{longest};
    // The refusal reports the full length, one over the limit, and the next line is read as usual.
    QTest::newRow("one character more refused")
        << QList<QByteArray>{longest.toLatin1() + "1\r", "7,ok\r"}
        << QStringList{QStringLiteral("<too long: %1>").arg(max + 1), QStringLiteral("7,ok")};
    // Each character takes two bytes, so this line is twice the limit in bytes and still allowed.
    QTest::newRow("characters counted, not bytes")
        << QList<QByteArray>{repeated("\xc3\xa8", max) + "\n"} << QStringList{QString(max, QChar(0xe8))};
    // The count has to add up over 100 reads of 1000 characters, and the refusal comes only with
    // the CR in the read after them.
    QTest::newRow("100000 characters over many reads, then a code")
        << QList<QByteArray>(100, repeated("9", 1000)) + QList<QByteArray>{"\r\n7,ok\r\n"}
        << texts({"<too long: 100000>", "7,ok"});
}

void TestScannerLines::lines() {
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, expected);
    // One object for all the reads of a row: the pieces of a split line meet only there.
    ScannerLines lines;
    QStringList got;
    for (const QByteArray &bytes : reads)
        got << shown(lines.add(bytes));
    QCOMPARE(got, expected);
}

// A device that goes away in the middle of a code: what it sent next is a code of its own.
void TestScannerLines::unfinished_line_dropped() {
    ScannerLines lines;
    QVERIFY(lines.add("12,2505").empty());
    // Without this the next read would complete the old piece and give "12,25057,ok".
    lines.drop_unfinished();
    QCOMPARE(shown(lines.add("7,ok\r")), texts({"7,ok"}));

    // The same with a piece already past the limit: if the drop left the overlong state behind,
    // the good code after it would be refused too.
    QVERIFY(lines.add(QByteArray(ScannerLines::MAX_LINE_CHARS + 5, 'x')).empty());
    lines.drop_unfinished();
    QCOMPARE(shown(lines.add("8,ok\r")), texts({"8,ok"}));
}

QTEST_GUILESS_MAIN(TestScannerLines)
#include "tst_scanner_lines.moc"
