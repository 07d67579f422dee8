// The program takes its texts from a translation for the user's locale when one is installed, and
// keeps the texts written in the code otherwise.

#include "app/main_window.h"
#include "app/translation.h"
#include "pages/scan_pane.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// Translators are installed on the application object and so outlive a single test row. Each row
// therefore installs its own before it builds any widget, and cleanup() takes them away again.
class TestTranslation : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void texts_follow_the_installed_translation_data();
    void texts_follow_the_installed_translation();
    void toolkit_buttons_in_the_window_language_data();
    void toolkit_buttons_in_the_window_language();
};

// Qt Test runs this after every data row. Without it the German texts of one row would still be
// installed in the next, where the French row expects "CRITERIA". findChildren() returns a
// separate list, so deleting the translators inside the loop does not disturb the iteration.
void TestTranslation::cleanup() {
    for (QTranslator *translator : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

void TestTranslation::texts_follow_the_installed_translation_data() {
    QTest::addColumn<QString>("folder"); // where the .qm lies, relative to the unpacked root
    QTest::addColumn<QLocale>("locale");
    // The result expected from install_translations().
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("count");

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("beside the program") << QStringLiteral("usr/bin/translations") << german << true
                                        << QStringLiteral("KRITERIEN") << QStringLiteral("Teams gelesen 0");
    QTest::newRow("installed data folder")
        << QStringLiteral("usr/share/ve-zuvuzid/translations") << german << true
        << QStringLiteral("KRITERIEN") << QStringLiteral("Teams gelesen 0");
    // The German file is still copied into place here, but the locale is French: the call must
    // return false and the texts of the code must stay.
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
    // Needed even when the translation lies under usr/share, because usr/bin is the folder handed
    // over as the program's own.
    QVERIFY(dir.mkpath(QStringLiteral("usr/bin")));
    // QFile::copy() does not create missing folders, so the target folder has to exist first.
    QVERIFY(dir.mkpath(folder));
    // The tiny German translation compiled from tst_translation_de.ts at build time.
    QVERIFY(
        QFile::copy(QStringLiteral(VZ_TEST_QM), dir.filePath(folder + QStringLiteral("/ve-zuvuzid_de.qm"))));

    // Comes before the window is built, so that the texts set during its construction are already
    // looked up in the translation.
    QCOMPARE(install_translations(*qApp, dir.filePath(QStringLiteral("usr/bin")), locale), found);

    MainWindow window;
    const auto *tabs = window.findChild<QTabWidget *>();
    QVERIFY(tabs);
    QCOMPARE(tabs->tabText(0), tab);
    const auto *label = window.findChild<QLabel *>(QStringLiteral("scannedLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), count);
}

// Qt's own buttons speak the window's language: Italian, the language of the texts in the code,
// whatever the locale, unless the program's translation for the locale was found.
void TestTranslation::toolkit_buttons_in_the_window_language_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("translated");     // the program's own translation lies beside it
    QTest::addColumn<QStringList>("buttons"); // Yes, No, Cancel, Save and the folder dialog's Choose

    // Same order as the list read from the dialogs in the test. The ampersands mark the shortcut
    // letters and belong to the button's text, so they are compared too.
    const QStringList italian = {QStringLiteral("&S\u00ec"), QStringLiteral("&No"), QStringLiteral("Annulla"),
                                 QStringLiteral("Salva"), QStringLiteral("S&cegli")};
    QTest::newRow("C locale") << QLocale::c() << false << italian;
    QTest::newRow("French locale, no translation")
        << QLocale(QLocale::French, QLocale::France) << false << italian;
    // A German locale alone is not enough: without the program's own translation the buttons stay
    // Italian, so that one window does not mix two languages.
    QTest::newRow("German locale, no translation")
        << QLocale(QLocale::German, QLocale::Germany) << false << italian;
    QTest::newRow("German translation")
        << QLocale(QLocale::German, QLocale::Germany) << true
        << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen"),
                       QStringLiteral("Speichern"), QStringLiteral("&Ausw\u00e4hlen")};
}

void TestTranslation::toolkit_buttons_in_the_window_language() {
    QFETCH(QLocale, locale);
    QFETCH(bool, translated);
    QFETCH(QStringList, buttons);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // In the other rows the folder stays empty, so nothing can be found and the call below has to
    // return false.
    if (translated) {
        QVERIFY(dir.mkpath(QStringLiteral("translations")));
        QVERIFY(QFile::copy(QStringLiteral(VZ_TEST_QM),
                            dir.filePath(QStringLiteral("translations/ve-zuvuzid_de.qm"))));
    }
    // Here the temporary folder itself stands for the program's folder, with the translation in
    // "translations" right below it.
    QCOMPARE(install_translations(*qApp, dir.path(), locale), translated);

    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel |
                         QDialogButtonBox::Save);
    QFileDialog folder;
    // A native dialog has no Qt widgets to search, so Qt's own dialog is forced and its button box
    // can be found as a child.
    folder.setOption(QFileDialog::DontUseNativeDialog);
    // With a folder to be picked, the dialog's Open button is labelled Choose, which is the text
    // compared last.
    folder.setFileMode(QFileDialog::Directory);
    const auto *folder_buttons = folder.findChild<QDialogButtonBox *>();
    QVERIFY(folder_buttons);
    const QStringList shown = {
        box.button(QDialogButtonBox::Yes)->text(), box.button(QDialogButtonBox::No)->text(),
        box.button(QDialogButtonBox::Cancel)->text(), box.button(QDialogButtonBox::Save)->text(),
        folder_buttons->button(QDialogButtonBox::Open)->text()};
    QCOMPARE(shown, buttons);
}

// Creates the QApplication that the widgets and qApp need, then runs the tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
