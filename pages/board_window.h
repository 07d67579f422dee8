#pragma once

#include "model/ranking.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class FittedLabel;
class QLabel;
class QScreen;
class RankingPage;

/// The rankings for the hall, in a window of their own: full screen on a second screen while
/// the main window goes on scanning and scoring. The six columns, their pagers and their look
/// are those of the RANKING tab; the event title is on top, a footer says how many crews are
/// counted and when the board was last updated, or why it could not be.
///
/// The window never takes the focus by itself: it is shown without activation, and where the
/// platform or its window manager activates it all the same, the keyboard goes straight back to
/// the window that had it, so the scanner keeps typing into the main window.
class BoardWindow : public QWidget {
    Q_OBJECT
public:
    /// A separate top-level window, also when given a parent.
    explicit BoardWindow(QWidget *parent = nullptr);

    FittedLabel *title = nullptr;
    RankingPage *board = nullptr;
    QLabel *footer = nullptr;

    /// Shows the window: full screen on the first screen other than main_screen when there is
    /// one, else as a window on main_screen, where F11 and Esc switch full screen on and off.
    void open_beside(QScreen *main_screen);

    /// Shows a freshly computed ranking; at is the time of the update ("HH:MM:SS").
    void show_ranking(const QString &event_title, const std::vector<RankingColumn> &columns,
                      const QString &at);
    /// Empties the board (no event open).
    void show_no_event();
    /// The ranking could not be computed: the columns stay as they were, the footer says why.
    void show_failure(const QString &reason);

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
    void _toggle_full_screen();
    void _fit_type_to_screen();
    void _set_footer(const QString &text, bool failed);
    /// Activates again the window that had the keyboard before the opening, if this took it.
    void _give_keys_back();

    /// How long after an opening an activation counts as the opening's, not as the operator's click.
    static constexpr int OPENING_ACTIVATION_MS = 2000;
    QPointer<QWidget> _keys_owner; ///< the active window when the board was opened
    QElapsedTimer _opened;

    QString last_update; ///< footer text of the last shown ranking, kept under a failure
};
