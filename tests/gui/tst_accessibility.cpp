#include "app/main_window.h"
#include "pages/scan_pane.h"
#include "support/scan_widgets.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

/// Every node of the accessibility tree under iface, depth first.
void collect(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out, int depth = 0) {
    if (!iface || depth > 64)
        return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

/// What a screen reader reads of a node: its name and its description.
QString spoken(QAccessibleInterface *iface) {
    return iface->text(QAccessible::Name) + QLatin1Char('\n') + iface->text(QAccessible::Description);
}

/// A translation that marks every text it is asked for: a text without the mark did not go
/// through the translation, so it would stay as it is in another language.
class MarkingTranslator : public QTranslator {
public:
    static constexpr QChar MARK = u'\u2192';
    QString translate(const char *, const char *source, const char *, int) const override {
        return MARK + QString::fromUtf8(source);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void labels_read_their_values();
    void names_are_in_the_window_language();
};

// A label's accessible name replaces its text: every label shown must still be read with the text
// it shows, the changing ones included, as the tree of the running window gives them.
void TestAccessibility::labels_read_their_values() {
    WindowFixture f;
    QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
    tabs_of(*f.win)->setCurrentIndex(1);
    f.scan(WindowFixture::meta_line(QStringLiteral("4")));
    f.scan(WindowFixture::meta_line(QStringLiteral("9")));
    f.scan(WindowFixture::meta_line(QStringLiteral("9")));
    QCoreApplication::processEvents();

    QList<QAccessibleInterface *> nodes;
    collect(QAccessible::queryAccessibleInterface(f.win.get()), nodes);
    QStringList checked;
    for (QAccessibleInterface *node : nodes) {
        auto *label = qobject_cast<QLabel *>(node->object());
        if (!label || !label->isVisible() || label->text().isEmpty())
            continue;
        QVERIFY2(spoken(node).contains(label->text()),
                 qPrintable(QStringLiteral("%1 shows \"%2\" but reads \"%3\"")
                                .arg(label->objectName(), label->text(), spoken(node))));
        checked << label->text();
    }
    QVERIFY(checked.contains(QStringLiteral("crew scanned 2")));
    QVERIFY(checked.contains(QStringLiteral("TEAM 9 già scansionato")));

    // The count keeps a name of its own that says what it counts.
    QAccessibleInterface *count =
        QAccessible::queryAccessibleInterface(scanned_label_of(scan_page_of(*f.win)));
    QVERIFY(count->text(QAccessible::Name).startsWith(QStringLiteral("Numero di equipaggi scansionati")));
}

// What a screen reader says is in the language of the visible texts: every accessible name and
// description is taken through the translation (so a translated window is read in its language),
// and the texts written in the code are Italian, as the window's are.
void TestAccessibility::names_are_in_the_window_language() {
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    auto win = std::make_unique<MainWindow>();
    QCoreApplication::removeTranslator(&marking);

    // Words of English names that no text of the window holds: the window's own English words (the
    // criteria's titles, "TEAM", "trial") are not among them. A name or description that repeats a
    // text the window shows ("crew scanned 0") is in the window's language whatever its words.
    const QStringList english = {
        QStringLiteral("the"),       QStringLiteral("of"),         QStringLiteral("and"),
        QStringLiteral("or"),        QStringLiteral("after"),      QStringLiteral("show"),
        QStringLiteral("hide"),      QStringLiteral("open"),       QStringLiteral("event"),
        QStringLiteral("title"),     QStringLiteral("date"),       QStringLiteral("crews"),
        QStringLiteral("crew"),      QStringLiteral("scanned"),    QStringLiteral("remove"),
        QStringLiteral("add"),       QStringLiteral("number"),     QStringLiteral("obstacle"),
        QStringLiteral("obstacles"), QStringLiteral("attempt"),    QStringLiteral("name"),
        QStringLiteral("criterion"), QStringLiteral("multiplier"), QStringLiteral("increase"),
        QStringLiteral("decrease"),  QStringLiteral("confirm"),    QStringLiteral("finish"),
        QStringLiteral("teams"),     QStringLiteral("score"),      QStringLiteral("again"),
        QStringLiteral("input"),     QStringLiteral("preview"),    QStringLiteral("count"),
        QStringLiteral("save"),      QStringLiteral("failure"),    QStringLiteral("export"),
        QStringLiteral("rankings"),  QStringLiteral("window"),     QStringLiteral("about"),
        QStringLiteral("program"),   QStringLiteral("create"),     QStringLiteral("average"),
        QStringLiteral("pass"),      QStringLiteral("fail"),       QStringLiteral("without"),
    };
    QStringList shown;
    for (const QLabel *label : win->findChildren<QLabel *>())
        shown << label->text();
    QStringList read;
    for (const QWidget *w : win->findChildren<QWidget *>()) {
        for (const QString &text : {w->accessibleName(), w->accessibleDescription()}) {
            if (text.isEmpty())
                continue;
            const QString where = QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
            QVERIFY2(text.startsWith(MarkingTranslator::MARK),
                     qPrintable(where + QStringLiteral(" is not translated")));
            if (shown.contains(text))
                continue;
            const QStringList words = QString(text)
                                          .remove(MarkingTranslator::MARK)
                                          .split(QRegularExpression(QStringLiteral("\\W+")));
            for (const QString &word : words)
                QVERIFY2(!english.contains(word, Qt::CaseInsensitive),
                         qPrintable(where + QStringLiteral(" is English (%1)").arg(word)));
        }
        read << w->accessibleName();
    }
    QVERIFY(read.contains(MarkingTranslator::MARK + QStringLiteral("Apri evento")));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
