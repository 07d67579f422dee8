#include "app/main_window.h"
#include "pages/scan_pane.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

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

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void labels_read_their_values();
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
    QAccessibleInterface *count = QAccessible::queryAccessibleInterface(scan_page_of(*f.win)->scanned_label);
    QVERIFY(count->text(QAccessible::Name).startsWith(QStringLiteral("Crews scanned count")));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
