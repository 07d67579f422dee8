// The program takes its texts from a translation for the user's locale when one is installed, and
// keeps the texts written in the code otherwise.

#include "app/main_window.h"
#include "app/translation.h"
#include "pages/scan_pane.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void texts_follow_the_installed_translation_data();
    void texts_follow_the_installed_translation();
};

void TestTranslation::cleanup() {
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestTranslation::texts_follow_the_installed_translation_data() {
    QTest::addColumn<QString>("folder"); // where the .qm lies, relative to the unpacked root
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("count");

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("beside the program") << QStringLiteral("usr/bin/translations") << german << true
                                        << QStringLiteral("KRITERIEN") << QStringLiteral("Teams gelesen 0");
    QTest::newRow("installed data folder")
        << QStringLiteral("usr/share/ve-zuvuzid/translations") << german << true
        << QStringLiteral("KRITERIEN") << QStringLiteral("Teams gelesen 0");
    QTest::newRow("no translation for the locale")
        << QStringLiteral("usr/bin/translations") << QLocale(QLocale::French, QLocale::France) << false
        << QStringLiteral("CRITERIA") << QStringLiteral("crew scanned 0");
}

void TestTranslation::texts_follow_the_installed_translation() {
    QFETCH(QString, folder);
    QFETCH(QLocale, locale);
    QFETCH(bool, found);
    QFETCH(QString, tab);
    QFETCH(QString, count);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
    QVERIFY(dir.mkpath(folder));
    // The tiny German translation compiled from tst_translation_de.ts at build time.
    QVERIFY(
        QFile::copy(QStringLiteral(VZ_TEST_QM), dir.filePath(folder + QStringLiteral("/ve-zuvuzid_de.qm"))));

    QCOMPARE(install_translations(*qApp, dir.filePath(QStringLiteral("usr/bin")), locale), found);

    MainWindow window;
    const auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), tab);
    const auto *label = window.findChild<QLabel *>(QStringLiteral("scannedLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), count);
}

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
