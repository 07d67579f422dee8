// Where the program finds its data files: beside itself first, then in the installed data folder.

#include "app/data_files.h"
#include "support/test_support.h"

#include <QDir>
#include <QtTest>

class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void finds_the_logo_data();
    void finds_the_logo();
};

void TestDataFiles::finds_the_logo_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("found"); // relative to the unpacked root; empty = not found

    QTest::newRow("beside the program") << true << false << QStringLiteral("usr/bin/VE Zuvuzid.png");
    QTest::newRow("installed data folder")
        << false << true << QStringLiteral("usr/share/ve-zuvuzid/VE Zuvuzid.png");
    QTest::newRow("both: beside wins") << true << true << QStringLiteral("usr/bin/VE Zuvuzid.png");
    QTest::newRow("neither") << false << false << QString();
}

void TestDataFiles::finds_the_logo() {
    QFETCH(bool, beside);
    QFETCH(bool, installed);
    QFETCH(QString, found);

    // A package unpacked anywhere: the lookup goes by the program's folder, not by a fixed prefix.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(dir.mkpath(QStringLiteral("usr/share/ve-zuvuzid")));
    const QString name = QStringLiteral("VE Zuvuzid.png");
    if (beside)
        QVERIFY(write_file_bytes(dir.filePath(QStringLiteral("usr/bin/") + name), "png"));
    if (installed)
        QVERIFY(write_file_bytes(dir.filePath(QStringLiteral("usr/share/ve-zuvuzid/") + name), "png"));
    // A folder of that name is no logo.
    QVERIFY(dir.mkpath(QStringLiteral("usr/share/ve-zuvuzid/other.png")));

    const QString expected = found.isEmpty() ? QString() : dir.filePath(found);
    QCOMPARE(find_data_file(dir.filePath(QStringLiteral("usr/bin")), name), expected);
    QCOMPARE(find_data_file(dir.filePath(QStringLiteral("usr/bin")), QStringLiteral("other.png")), QString());
}

QTEST_MAIN(TestDataFiles)
#include "tst_data_files.moc"
