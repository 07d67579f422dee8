#pragma once

#include "app/dialogs.h"
#include "model/event_json.h"

#include <QtCore/QModelIndex>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVector>
#include <QtGui/QBrush>
#include <functional>
#include <memory>

class BoardWindow;
class CorrectionsWindow;
class CrewsPanel;
class Header;
class MainWindow;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QWidget;
class RankingPage;
class ResultsBar;
class ScanPane;
class SerialScanner;
class ToggleCard;
class TrialPage;

// The parts of a window as a test reaches them: by type and object name, as the operator sees
// them, and the event through the window's read-only document.
Header *header_of(const MainWindow &w);
QTabWidget *tabs_of(const MainWindow &w);
QWidget *criteria_page_of(const MainWindow &w);
ScanPane *scan_page_of(const MainWindow &w);
TrialPage *trial_page_of(const MainWindow &w);
RankingPage *ranking_page_of(const MainWindow &w);
/// The board window of w; null until it was first opened.
BoardWindow *board_window_of(const MainWindow &w);
/// The corrections window of w; null until it was first opened.
CorrectionsWindow *corrections_window_of(const MainWindow &w);
enum class Card { accuracy, cap, speed, regularity, trial };
ToggleCard *card_of(const MainWindow &w, Card card);
QSpinBox *obstacle_count_spin_of(const MainWindow &w);
QPushButton *ok_button_of(const MainWindow &w);
QLabel *save_notice_of(const MainWindow &w);
QLabel *done_notice_of(const MainWindow &w);
/// The amber bar of the serial scanner, and its reader.
QLabel *scanner_notice_of(const MainWindow &w);
SerialScanner *serial_scanner_of(const MainWindow &w);
QTimer *done_timer_of(const MainWindow &w);
class WindowFixture;
/// Presses OK on w once more with the folder dialog cancelled (f answers it): true when that OK
/// asked for a folder, as it does while w remembers none. Nothing is created.
bool next_ok_asks_for_folder(WindowFixture &f, MainWindow &w);
/// The event as memory holds it, and its file.
const Json &db_of(const MainWindow &w);
QString event_path_of(const MainWindow &w);
/// The scan count the event file holds (0 with no file): what the window shows once a save
/// succeeded, and keeps showing while saves fail.
long long filed_scan_count(const MainWindow &w);
/// Clicks team's row in a crews list, as the operator picks a crew (the test fails when it is not listed).
void click_crew(CrewsPanel *panel, const QString &team);
/// The trial of the open event is closed for good.
bool trial_finished_of(const MainWindow &w);

/// A real MainWindow, shown, with every dialog answered instead of shown.
///
/// Dialogs: each call is recorded in `calls`. The next entry of `answers` (if any) is the answer;
/// otherwise a folder dialog answers `folder` (the temporary folder `dir` unless changed), a
/// question answers "no", a confirmation (FINISH) answers "yes", so that flows go on as the
/// operator who clicked meant, and a file dialog or a line dialog is cancelled.
///
///     WindowFixture f;
///     QVERIFY(f.create_event({QStringLiteral("Accuracy"), QStringLiteral("TRIAL")}));
///     f.scan(WindowFixture::meta_line(QStringLiteral("7")));
///     QCOMPARE(filed_scan_count(*f.win), 1);
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();
    WindowFixture(const WindowFixture &) = delete;
    WindowFixture &operator=(const WindowFixture &) = delete;

    /// Types title and date (digits only, e.g. "250524") into the header, checks the cards with
    /// these titles ("Accuracy", "CAP", "Speed Limits", "Regularity", "TRIAL"), sets N Obstacles
    /// and presses OK. True when the event file exists afterwards.
    bool create_event(const QStringList &criteria, const QString &title = QStringLiteral("Spring Rally 2024"),
                      const QString &date = QStringLiteral("250524"), int n_obst = 9);
    /// The same in another window (a second copy of the program), answered by this fixture.
    static bool create_event_in(MainWindow &w, const QStringList &criteria, const QString &title,
                                const QString &date = QStringLiteral("250524"), int n_obst = 9);

    /// Types line into the SCAN input and presses Return, as the scanner does.
    void scan(const QString &line);
    /// A keyboard scanner's burst: line and Return as key events to the window, which hands them
    /// to whatever widget has the keyboard focus, one right after the other.
    void scanner_burst(const QString &line);
    /// line and Return typed into whichever window has the keyboard now, as a keyboard-type device
    /// types: each key ms_per_key after the one before on the steady clock, which must be fixed
    /// (set_fixed_steady_ms) and is left at the time of the Return.
    static void type_into_active_window(const QString &line, qint64 ms_per_key);

    /// A separated-layout META line for team on date; the other fields are small fixed numbers.
    static QString meta_line(const QString &team, const QString &date = QStringLiteral("250524"));

    /// Sends one key press and release per character of text to w, then lets timers run.
    static void type(QWidget *w, const QString &text);
    /// Sends Return to w.
    static void press_return(QWidget *w);

    /// Writes db to name in the temporary folder and opens it in the window, as OPEN… does.
    /// True when the window then holds that file's event.
    bool open_event(const Json &db, const QString &name = QStringLiteral("opened.vqr.json"));

    /// The window's event changed by edit, written to its file and opened again: a file mended
    /// or written by another program meanwhile. True when the window then holds it.
    bool reopen_with(const std::function<void(Json &)> &edit);

    /// The event file written by the window.
    QString event_file() const;
    /// Titles of the dialogs of one kind ("warning", "question", "folder", ...), in call order.
    QStringList titles(const QString &kind) const;

    QTemporaryDir dir;
    QString folder;
    QStringList answers;
    QVector<Dialogs::Call> calls;
    std::unique_ptr<MainWindow> win;
};

// Issued results.
/// The RANKING tab's header line: the results' stamp and the issuing and printing buttons.
ResultsBar *results_bar_of(const MainWindow &w);

// The standby copy.
/// The amber bar of the standby copy that could not be written.
QLabel *standby_notice_of(const MainWindow &w);

// The entry list.
class EntriesWindow;
/// The entry list's window of w; null until it was first opened.
EntriesWindow *entries_window_of(const MainWindow &w);

// The rows of a list view (the crews lists, the TRIAL page's TEAMS and to-ride lists) as the
// operator sees them: what each row says and how it looks, read through the view's model.
class QListView;
struct ListRow {
    const QListView *list = nullptr;
    int row = -1;
    QModelIndex index() const;
    QString text() const;
    QVariant data(int role) const;
    /// No brush when the row has no colour of its own.
    QBrush background() const;
    QBrush foreground() const;
    int textAlignment() const;
    bool isSelected() const;
    bool isHidden() const;
    QRect rect() const;
};
int row_count(const QListView *list);
ListRow list_row(const QListView *list, int row);
/// The current row of list; row -1 when there is none.
ListRow current_row(const QListView *list);
bool has_selection(const QListView *list);
/// Clicks row k of list with the mouse.
void click_row(QListView *list, int row);

// The live results of w.
class LiveBadge;
class QAction;
/// The actions of LIVE's menu that ask for the port and for the address.
QAction *live_port_action_of(const MainWindow &w);
QAction *live_address_action_of(const MainWindow &w);
/// The live address in the board window's corner; null until the board window was first opened.
LiveBadge *board_live_badge_of(const MainWindow &w);

// --- the hall's boards ---
/// Every board window of the program (one per screen beyond the main window's, or one on it), in
/// no particular order; empty until the first opening.
QList<BoardWindow *> board_windows_of(const MainWindow &w);
