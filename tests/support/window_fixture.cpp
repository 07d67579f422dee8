#include "support/window_fixture.h"

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

WindowFixture::WindowFixture()
    : folder(dir.path()) {
    Dialogs::set_answerer([this](const Dialogs::Call &call) {
        calls.push_back(call);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (call.kind == QLatin1String("folder"))
            return folder;
        if (call.kind == QLatin1String("question"))
            return QStringLiteral("no");
        if (call.kind == QLatin1String("confirm"))
            return QStringLiteral("yes");
        return QString();
    });
    win = std::make_unique<MainWindow>();
    win->showMaximized();
    QCoreApplication::processEvents();
}

WindowFixture::~WindowFixture() {
    win.reset();
    Dialogs::set_answerer({});
}

bool WindowFixture::create_event(const QStringList &criteria, const QString &title, const QString &date,
                                 int n_obst) {
    return create_event_in(*win, criteria, title, date, n_obst);
}

bool WindowFixture::create_event_in(MainWindow &w, const QStringList &criteria, const QString &title,
                                    const QString &date, int n_obst) {
    w.header->event_title->setText(title);
    w.header->event_date->setCursorPosition(0);
    type(w.header->event_date, date);
    for (ToggleCard *card : {w.card_accuracy, w.card_cap, w.card_speed, w.card_regularity, w.card_trial})
        card->button->setChecked(criteria.contains(card->button->text()));
    w.trial_n_spin->setValue(n_obst);
    w.ok_btn->click();
    QCoreApplication::processEvents();
    return !w.db_path.isEmpty() && QFile::exists(w.db_path);
}

void WindowFixture::scan(const QString &line) {
    type(win->page_scan->scan_input, line);
    press_return(win->page_scan->scan_input);
    QCoreApplication::processEvents();
}

void WindowFixture::scanner_burst(const QString &line) {
    win->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    QWindow *window = win->windowHandle();
    for (const QChar ch : line) {
        const char16_t u = ch.toUpper().unicode();
        const Qt::Key key = (u >= 0x20 && u < 0x7f) ? QTest::asciiToKey(char(u)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
    }
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
}

void WindowFixture::type_into_active_window(const QString &line, qint64 ms_per_key) {
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    qint64 now = steady_ms();
    const auto send = [&](Qt::Key key, const QString &text) {
        now += ms_per_key;
        set_fixed_steady_ms(now);
        QTest::sendKeyEvent(QTest::Click, window, key, text, Qt::NoModifier);
    };
    for (const QChar ch : line) {
        const char16_t u = ch.toUpper().unicode();
        send((u >= 0x20 && u < 0x7f) ? QTest::asciiToKey(char(u)) : Qt::Key_unknown, QString(ch));
    }
    send(Qt::Key_Return, QStringLiteral("\r"));
    QCoreApplication::processEvents();
}

QString WindowFixture::meta_line(const QString &team, const QString &date) {
    return QStringLiteral("%1,%2,103000,114200,12,3,0,5,1,1245,450").arg(team, date);
}

namespace {
void send_key(QWidget *w, int key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}
} // namespace

void WindowFixture::type(QWidget *w, const QString &text) {
    for (const QChar ch : text) {
        const QChar up = ch.toUpper();
        const int key = up.unicode() < 0x80 ? int(up.unicode()) : int(Qt::Key_unknown);
        send_key(w, key, QString(ch));
    }
    QCoreApplication::processEvents();
}

void WindowFixture::press_return(QWidget *w) {
    send_key(w, Qt::Key_Return, QStringLiteral("\r"));
}

QString WindowFixture::event_file() const {
    return win->db_path;
}

QStringList WindowFixture::titles(const QString &kind) const {
    QStringList out;
    for (const Dialogs::Call &c : calls) {
        if (c.kind == kind)
            out << c.title;
    }
    return out;
}
