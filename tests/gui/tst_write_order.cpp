// The order in which every file the program writes reaches the disk: the temporary file made,
// its bytes written, the file synced, renamed over the target, the folder synced. A power cut at
// any point then leaves either the earlier file or the complete new one.
#include "app/main_window.h"
#include "model/replacing_file.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QFile>
#include <QShortcut>
#include <QtTest>

#include <functional>

namespace {

QString call_names(const std::vector<FileCall> &calls) {
    QStringList names;
    for (const FileCall c : calls) {
        switch (c) {
        case FileCall::create:
            names << QStringLiteral("create");
            break;
        case FileCall::write:
            names << QStringLiteral("write");
            break;
        case FileCall::sync:
            names << QStringLiteral("sync");
            break;
        case FileCall::rename:
            names << QStringLiteral("rename");
            break;
        case FileCall::sync_folder:
            names << QStringLiteral("sync_folder");
            break;
        }
    }
    return names.join(u' ');
}

// The window's own keyboard shortcut, as the operator presses it.
void press_shortcut(MainWindow &w, const QString &keys) {
    for (QShortcut *s : w.findChildren<QShortcut *>()) {
        if (s->key() == QKeySequence(keys)) {
            emit s->activated();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no shortcut %1").arg(keys)));
}

using Action = std::function<void(WindowFixture &, const QString &out)>;

} // namespace

Q_DECLARE_METATYPE(Action)

class TestWriteOrder : public QObject {
    Q_OBJECT

private slots:
    void calls_in_durable_order_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("calls");

        const QString durable = QStringLiteral("create write sync rename sync_folder");
        QTest::newRow("event save after a scan") << Action([](WindowFixture &f, const QString &) {
            f.scan(WindowFixture::meta_line(QStringLiteral("8")));
        }) << QString() << durable;
        QTest::newRow("CSV export") << Action([](WindowFixture &f, const QString &out) {
            f.answers << out;
            press_shortcut(*f.win, QStringLiteral("Ctrl+E"));
        }) << QStringLiteral("out.csv")
                                    << durable;
        // The printer writes the temporary file by its name, past the file's own write; the sync
        // and the rest come after it has finished.
        QTest::newRow("PDF export") << Action([](WindowFixture &f, const QString &out) {
            f.answers << out;
            press_shortcut(*f.win, QStringLiteral("Ctrl+P"));
        }) << QStringLiteral("out.pdf")
                                    << QStringLiteral("create sync rename sync_folder");
    }

    void calls_in_durable_order() {
        QFETCH(Action, action);
        QFETCH(QString, output);
        QFETCH(QString, calls);
        WindowFixture f;
        QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("CAP")}));
        f.scan(WindowFixture::meta_line(QStringLiteral("5")));
        const QString out = output.isEmpty() ? f.event_file() : QDir(f.dir.path()).filePath(output);

        record_file_calls(true);
        action(f, out);
        record_file_calls(false);

        QCOMPARE(call_names(recorded_file_calls()), calls);
        QVERIFY(QFile::exists(out));
        QVERIFY(!QFile::exists(out + QStringLiteral(".tmp")));
    }
};

QTEST_MAIN(TestWriteOrder)
#include "tst_write_order.moc"
