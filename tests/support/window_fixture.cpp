/*
 * Runs a real main window for a test and drives it by keys, clicks and files. The fixture installs
 * an answerer for the program's dialogs, then creates the window; each dialog is recorded in calls
 * and answered from the answers queue or by a default. Events are created through the CRITERIA
 * page or written as a file and opened, and scans arrive as key events. The free functions find
 * widgets, read the document and its file, and wrap rows of a list view so that tests can ask
 * about them one at a time.
 */
#include "support/window_fixture.h"

#include <QListView>

#include "app/header.h"
#include "app/main_window.h"
#include "model/clock.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_document.h"
#include "model/model_error.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/entries_window.h"
#include "pages/live_badge.h"
#include "pages/ranking_page.h"
#include "pages/results_bar.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"
#include "scanner/serial_scanner.h"
#include "support/board_widgets.h"
#include "support/header_widgets.h"
#include "support/scan_widgets.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>

namespace {
// Without a name the first descendant of type T is taken, which suits types the window has once.
// Ends the program rather than return null.
template <typename T> T *one_child(const MainWindow &w, const char *name = nullptr) {
    T *found = name ? w.findChild<T *>(QLatin1String(name)) : w.findChild<T *>();
    if (!found)
        qFatal("the window has no %s %s", T::staticMetaObject.className(), name ? name : "");
    return found;
}
} // namespace

Header *header_of(const MainWindow &w) {
    return one_child<Header>(w);
}
QTabWidget *tabs_of(const MainWindow &w) {
    return one_child<QTabWidget>(w);
}
QWidget *criteria_page_of(const MainWindow &w) {
    // The name is needed here: any widget at all would match QWidget alone.
    return one_child<QWidget>(w, "criteriaPage");
}
ScanPane *scan_page_of(const MainWindow &w) {
    return one_child<ScanPane>(w);
}
TrialPage *trial_page_of(const MainWindow &w) {
    return one_child<TrialPage>(w);
}
RankingPage *ranking_page_of(const MainWindow &w) {
    return one_child<RankingPage>(w);
}
BoardWindow *board_window_of(const MainWindow &) {
    // A window of its own, with no parent (see MainWindow): one per program.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Null when no board exists, unlike the lookups that end the program.
        if (auto *board = qobject_cast<BoardWindow *>(top))
            return board;
    }
    return nullptr;
}
CorrectionsWindow *corrections_window_of(const MainWindow &w) {
    // May be null, so a test can check whether the window exists.
    return w.findChild<CorrectionsWindow *>();
}
ToggleCard *card_of(const MainWindow &w, Card card) {
    // The cards in their order on the CRITERIA page.
    const QList<ToggleCard *> cards = criteria_page_of(w)->findChildren<ToggleCard *>();
    // The enum value is the index, so Card must keep the order in which the page's cards are
    // found. An index past the end gives null.
    return cards.value(int(card));
}
QSpinBox *obstacle_count_spin_of(const MainWindow &w) {
    return one_child<QSpinBox>(w, "obstacleCount");
}
QPushButton *ok_button_of(const MainWindow &w) {
    return one_child<QPushButton>(w, "okBtn");
}
QLabel *save_notice_of(const MainWindow &w) {
    return one_child<QLabel>(w, "saveNotice");
}
QLabel *done_notice_of(const MainWindow &w) {
    return one_child<QLabel>(w, "doneNotice");
}
QLabel *scanner_notice_of(const MainWindow &w) {
    return one_child<QLabel>(w, "scannerNotice");
}
SerialScanner *serial_scanner_of(const MainWindow &w) {
    return one_child<SerialScanner>(w, "serialScanner");
}
void click_crew(CrewsPanel *panel, const QString &team) {
    QListView *list = crews_list_of(panel);
    for (int k = 0; k < row_count(list); ++k) {
        // The team is compared with the row's UserRole data, not with the text displayed.
        if (list_row(list, k).data(Qt::UserRole).toString() == team) {
            click_row(list, k);
            return;
        }
    }
    QFAIL("crew not listed");
}
QTimer *done_timer_of(const MainWindow &w) {
    return one_child<QTimer>(w, "doneTimer");
}
// Clicks OK and tells whether exactly one more folder dialog came up than before. The empty answer
// goes to the head of the queue, ahead of answers the test has already lined up.
bool next_ok_asks_for_folder(WindowFixture &f, MainWindow &w) {
    const qsizetype before = f.titles(QStringLiteral("folder")).size();
    f.answers.prepend(QString());
    ok_button_of(w)->click();
    QCoreApplication::processEvents();
    const bool asked = f.titles(QStringLiteral("folder")).size() == before + 1;
    // No folder dialog came, so the extra answer is taken out again and does not reach a later
    // one.
    if (!asked)
        f.answers.removeFirst();
    return asked;
}

const Json &db_of(const MainWindow &w) {
    return w.document().json();
}
QString event_path_of(const MainWindow &w) {
    return w.document().path();
}
// Reads the file on disk, not the document in memory: 0 when there is no file yet, -1 when it
// cannot be read.
long long filed_scan_count(const MainWindow &w) {
    const QString path = event_path_of(w);
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    try {
        return stored_scan_count(read_db_file(path));
    } catch (const DbReadError &) {
        return -1;
    }
}
bool trial_finished_of(const MainWindow &w) {
    return trial_closed(w.document().json());
}

WindowFixture::WindowFixture()
    : folder(dir.path()) {
    // Set before the window is made, so a dialog raised during its construction is answered too. A
    // queued answer goes to the next dialog whatever its kind; with the queue empty, "folder" gets
    // the fixture's folder, "question" gets "no", "confirm" gets "yes" and anything else an empty
    // string.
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
    // The window goes first, while its dialogs can still be answered; then the answerer is
    // cleared, because it holds a pointer to this fixture.
    win.reset();
    Dialogs::set_answerer({});
}

bool WindowFixture::create_event(const QStringList &criteria, const QString &title, const QString &date,
                                 int n_obst) {
    return create_event_in(*win, criteria, title, date, n_obst);
}

// Fills in the CRITERIA page and presses OK. True only when the window then has an event path and
// that file exists.
bool WindowFixture::create_event_in(MainWindow &w, const QStringList &criteria, const QString &title,
                                    const QString &date, int n_obst) {
    event_title_of(w)->setText(title);
    // The date goes in key by key from the first position, while the title is set in one go.
    event_date_of(w)->setCursorPosition(0);
    type(event_date_of(w), date);
    // Sets each card, so one left on from before is switched off unless criteria has its button's
    // text.
    for (ToggleCard *card : criteria_page_of(w)->findChildren<ToggleCard *>())
        card_button_of(card)->setChecked(criteria.contains(card_button_of(card)->text()));
    obstacle_count_spin_of(w)->setValue(n_obst);
    ok_button_of(w)->click();
    QCoreApplication::processEvents();
    return !event_path_of(w).isEmpty() && QFile::exists(event_path_of(w));
}

// Sends the keys straight to the scan box, wherever the focus is; scanner_burst() goes through the
// window instead.
void WindowFixture::scan(const QString &line) {
    type(scan_input_of(scan_page_of(*win)), line);
    press_return(scan_input_of(scan_page_of(*win)));
    QCoreApplication::processEvents();
}

void WindowFixture::scanner_burst(const QString &line) {
    win->activateWindow();
    // Keys sent to the window end up at its focus widget, so it has to be active first.
    QVERIFY(QTest::qWaitForWindowActive(win.get()));
    QWindow *window = win->windowHandle();
    for (const QChar ch : line) {
        const char16_t u = ch.toUpper().unicode();
        // 'a' becomes the key for 'A', while 'é' has no ASCII key and is sent as unknown; the text
        // sent keeps the character as it was.
        const Qt::Key key = (u >= 0x20 && u < 0x7f) ? QTest::asciiToKey(char(u)) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, QString(ch), Qt::NoModifier);
    }
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
}

// Types with a set pace, by moving the program's steady clock forward before each key instead of
// waiting. At 5 ms per key, three characters and the Return come at 5, 10, 15 and 20 ms after the
// start.
void WindowFixture::type_into_active_window(const QString &line, qint64 ms_per_key) {
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    // Starting from the present reading keeps the clock from jumping backwards.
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
    // Both values are put in by one arg() call, so a "%2" inside the team would not be replaced.
    return QStringLiteral("%1,%2,103000,114200,12,3,0,5,1,1245,450").arg(team, date);
}

namespace {
// sendEvent() delivers at once and to w itself, so neither focus nor an active window is needed.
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
        // 'a' gives 0x41, the code Qt uses for the A key; the case typed travels in the text.
        const int key = up.unicode() < 0x80 ? int(up.unicode()) : int(Qt::Key_unknown);
        send_key(w, key, QString(ch));
    }
    QCoreApplication::processEvents();
}

// Events posted in answer are not processed here; scan() does that after calling it.
void WindowFixture::press_return(QWidget *w) {
    send_key(w, Qt::Key_Return, QStringLiteral("\r"));
}

// Writes db into the fixture's folder and opens it. True only when the document's first change
// signal reports the whole document as changed.
bool WindowFixture::open_event(const Json &db, const QString &name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(format_db(db)) < 0)
        return false;
    // Closed so that the content is on disk before the window reads it.
    file.close();
    // Has to listen before the file is opened, or a signal sent during the call would be missed.
    QSignalSpy taken(&win->document(), &EventDocument::changed);
    win->open_db_file(path);
    QCoreApplication::processEvents();
    return !taken.isEmpty() &&
           taken.first().at(0).value<EventDocument::Change>() == EventDocument::Change::whole;
}

bool WindowFixture::reopen_with(const std::function<void(Json &)> &edit) {
    // A copy, so the edit reaches the window only through the file.
    Json db = db_of(*win);
    edit(db);
    // Only the file name is kept: the edited event lands in the fixture's folder even if the open
    // one lies elsewhere.
    return open_event(db, QFileInfo(event_file()).fileName());
}

QString WindowFixture::event_file() const {
    return event_path_of(*win);
}

QStringList WindowFixture::titles(const QString &kind) const {
    QStringList out;
    for (const Dialogs::Call &c : calls) {
        if (c.kind == kind)
            out << c.title;
    }
    return out;
}

// The rows of a list view.
QModelIndex ListRow::index() const {
    // Looked up anew on each call, so a ListRow means a row number, not an item: after rows move
    // it shows whatever now stands there.
    return list->model()->index(row, 0);
}
QString ListRow::text() const {
    return data(Qt::DisplayRole).toString();
}
QVariant ListRow::data(int role) const {
    return index().data(role);
}
QBrush ListRow::background() const {
    return qvariant_cast<QBrush>(data(Qt::BackgroundRole));
}
QBrush ListRow::foreground() const {
    return qvariant_cast<QBrush>(data(Qt::ForegroundRole));
}
int ListRow::textAlignment() const {
    return data(Qt::TextAlignmentRole).toInt();
}
bool ListRow::isSelected() const {
    return list->selectionModel()->isSelected(index());
}
bool ListRow::isHidden() const {
    return list->isRowHidden(row);
}
QRect ListRow::rect() const {
    return list->visualRect(index());
}
int row_count(const QListView *list) {
    return list->model()->rowCount();
}
ListRow list_row(const QListView *list, int row) {
    return ListRow{list, row};
}
ListRow current_row(const QListView *list) {
    // Row -1 stands for no current row.
    return ListRow{list, list->currentIndex().isValid() ? list->currentIndex().row() : -1};
}
bool has_selection(const QListView *list) {
    return list->selectionModel()->hasSelection();
}
void click_row(QListView *list, int row) {
    // visualRect() is in viewport coordinates, hence the click goes to the viewport; the row has
    // to be scrolled into view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list_row(list, row).rect().center());
}

// Issued results.
ResultsBar *results_bar_of(const MainWindow &w) {
    return one_child<ResultsBar>(w, "resultsBar");
}

// The standby copy.
QLabel *standby_notice_of(const MainWindow &w) {
    return one_child<QLabel>(w, "standbyNotice");
}

// The entry list.
EntriesWindow *entries_window_of(const MainWindow &w) {
    // Null when there is no such window, so a test can ask whether it exists.
    return w.findChild<EntriesWindow *>();
}

// The live results of w.
QAction *live_port_action_of(const MainWindow &w) {
    return one_child<QAction>(w, "livePortAction");
}
QAction *live_address_action_of(const MainWindow &w) {
    return one_child<QAction>(w, "liveAddressAction");
}
LiveBadge *board_live_badge_of(const MainWindow &w) {
    const BoardWindow *board = board_window_of(w);
    // Null both without a board and when the board has no such badge.
    return board ? board->findChild<LiveBadge *>(QStringLiteral("boardLive")) : nullptr;
}

// --- the hall's boards ---
QList<BoardWindow *> board_windows_of(const MainWindow &) {
    // Windows of their own, with no parent (see MainWindow).
    QList<BoardWindow *> boards;
    // Gathers the boards of the whole program, in no promised order; the window passed in does not
    // narrow the search.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *board = qobject_cast<BoardWindow *>(top))
            boards << board;
    }
    return boards;
}
