#pragma once

#include "model/board_status.h"
#include "model/board_view.h"
#include "model/ranking.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

class BoardTableView;
class FittedLabel;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScreen;
class QStackedWidget;
class RankingPage;
class TurnClock;

/// The rankings for the hall, in a window of their own: full screen on a second screen while
/// the main window goes on scanning and scoring. The six columns and their look are those of the
/// RANKING tab; the event title is on top, a status strip says how many crews are counted and
/// when the board was last updated, or why it could not be.
///
/// Nobody touches the hall's screen, so a list longer than the screen turns its pages by itself:
/// every list shows the same page of whole rows, the next page every few seconds (remembered in
/// the settings, changed with the strip's button), page 1 again after the last. The strip shows
/// "pagina 2/4" and a thin bar of how far the cycle has gone. A refresh keeps the page and its
/// time.
///
/// Two views: the six rankings side by side, or one ranking at the full width of the screen with
/// the crews' names, car and class, the enabled rankings in turn. Either shows the whole event,
/// one class of the entry list, or each class in turn (at full width, each class's total). A
/// cycle goes through every page of every ranking or class shown, then starts again. The view is
/// chosen from the view button at the top left and remembered for the screen the window is on,
/// so that boards on several screens each keep their own.
///
/// The window never takes the focus by itself: it is shown without activation, and where the
/// platform or its window manager activates it all the same, the keyboard goes straight back to
/// the window that had it, so the scanner keeps typing into the main window.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    /// A separate top-level window, also when given a parent.
    explicit BoardWindow(QWidget *parent = nullptr);

    enum class View { SideBySide, FullWidth };
    enum class Classes { All, EachInTurn, One };

    static constexpr int PROGRESS_STEPS = 1000;
    /// Seconds a page stays, as offered by the strip's interval button; the default is the second.
    static const std::vector<int> PAGE_SECONDS;
    static constexpr int DEFAULT_PAGE_SECONDS = 10;

    /// Shows the window: full screen on the first screen other than main_screen when there is
    /// one, else as a window on main_screen, where F11 and Esc switch full screen on and off.
    void open_beside(QScreen *main_screen);
    /// Shows the window on screen: full screen, or as a window three quarters of its size.
    void open_on(QScreen *screen, bool full_screen);

    /// Shows the rankings of an event and its status beside them, in the window's view.
    void show_board(const QString &event_title, const BoardRankings &rankings, const BoardStatus &status);

    /// Shows freshly computed rankings and the event's status beside them.
    void show_rankings(const QString &event_title, const std::vector<RankingColumn> &columns,
                       const BoardStatus &status);
    /// show_rankings with the time of the update ("HH:MM:SS") as the only status.
    void show_ranking(const QString &event_title, const std::vector<RankingColumn> &columns,
                      const QString &at);
    /// Empties the board (no event open).
    void show_no_event();
    /// The ranking could not be computed: the columns stay as they were, the footer says why.
    void show_failure(const QString &reason);

    /// Puts corner in the bottom right corner of the board, at the end of the strip (the live
    /// results' address); the board owns it from then on.
    void add_corner(QWidget *corner);

    /// Seconds a page stays on screen.
    int page_seconds() const { return seconds_per_page; }
    /// Sets the seconds a page stays and remembers them for the next board window.
    void set_page_seconds(int seconds);
    /// Turns pages by clock in place of the system's steady clock; the window owns it.
    void use_clock(TurnClock *clock);

    /// Where the window's view is remembered (the name of its screen); reads the view kept there.
    void set_place(const QString &place);
    QString place() const { return _place; }
    /// Sets the view and remembers it for the window's place.
    void set_view(View view);
    View view() const { return _view; }
    /// Sets the classes shown (crew_class for Classes::One) and remembers them for the place.
    void set_classes(Classes classes, const QString &crew_class = QString());
    Classes classes() const { return _classes; }
    QString one_class() const { return _one_class; }
    /// What the cycle goes through: rankings or classes, each paged; at least one.
    int subject_count() const { return std::max(1, int(_subjects.size())); }
    int current_subject() const { return _subject; }
    /// Pages of what is on screen now, and the one shown.
    int page_count() const;
    int current_page() const;

    /// Type size for a screen of this height: the RANKING tab's full size on a 768-line
    /// projector, and in proportion on taller screens.
    static double type_scale_for(int screen_height);

signals:
    /// The window was shown or hidden, by the program or by its window manager.
    void shown_changed(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    /// One thing the cycle shows: the six rankings (ranking empty) or one ranking at full width,
    /// of the whole event (crew_class empty) or of one class.
    struct Subject {
        QString crew_class;
        QString ranking;
    };
    void _build_subjects();
    void _restart_cycle();
    void _show_subject();
    void _show_title();
    void _show_page(int page);
    void _rebuild_menu();
    void _remember_view();
    void _on_tick();
    void _show_cycle();
    void _toggle_full_screen();
    void _fit_type_to_screen();
    void _set_footer(const QString &text, bool failed);
    /// Activates again the window that had the keyboard before the opening, if this took it.
    void _give_keys_back();

    // The widgets, by object name: the title `boardTitle`, the six rankings `boardRankings`, the
    // full-width view `boardTable`, and in the strip the status and what is still to come
    // `boardFooter`, the page and the issued results `boardPage`, the interval and view buttons
    // `hdrBtn` (those sharing a name told apart by their accessible names), the cycle's bar
    // `boardProgress`.
    FittedLabel *title = nullptr;
    RankingPage *board = nullptr;
    QLabel *footer = nullptr;
    QLabel *page_label = nullptr;        ///< "pagina 2/4", empty on a single page
    QLabel *to_come = nullptr;           ///< crews still to scan and to ride, empty when none applies
    QLabel *results_label = nullptr;     ///< the issued results' state, empty when none
    QProgressBar *progress = nullptr;    ///< how far the page cycle has gone, 0 to PROGRESS_STEPS
    QPushButton *interval_btn = nullptr; ///< "ogni 10 s": a click moves to the next interval
    BoardTableView *table = nullptr;     ///< the full-width view
    QPushButton *view_btn = nullptr;     ///< the view and the classes shown, chosen from its menu

    /// How long after an opening an activation counts as the opening's, not as the operator's click.
    static constexpr int OPENING_ACTIVATION_MS = 2000;
    QPointer<QWidget> _keys_owner; ///< the active window when the board was opened
    QElapsedTimer _opened;

    QString last_update; ///< footer text of the last shown ranking, kept under a failure
    TurnClock *clock = nullptr;
    qint64 page_shown_at = 0; ///< clock time the current page came on screen
    int seconds_per_page = DEFAULT_PAGE_SECONDS;

    QStackedWidget *views = nullptr;
    QMenu *view_menu = nullptr;
    QString _place;
    View _view = View::SideBySide;
    Classes _classes = Classes::All;
    QString _one_class;
    QString event_title;
    BoardRankings rankings;
    /// The whole event's total, made once per refresh when classes go in turn at full width.
    std::unique_ptr<BoardTable> whole_table;
    std::vector<Subject> _subjects;
    int _subject = 0;
};
