#pragma once

#include <QtWidgets/QWidget>

class LiveBadge;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The header band: logo, title and byline, the event date, the crew counter, OPEN… and, across
/// the full width, the event title.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget *parent = nullptr);

    /// Freezes a field once it belongs to an event: no red border, no edits, no focus.
    static void freeze(QLineEdit *field);

    /// Widest text of the recent-events button, in pixels: a long file name is shortened in the
    /// middle to this, so that the header fits a 1024-pixel screen.
    static constexpr int RECENT_TEXT_MAX_W = 140;
    /// Shows text on the recent-events button, shortened with "…" where it is wider than
    /// RECENT_TEXT_MAX_W (the tooltip names the whole path).
    void show_recent_text(const QString &text);

    QLabel *logo = nullptr;
    QLabel *title = nullptr;
    QLabel *byline = nullptr;
    QLineEdit *counter = nullptr;
    QPushButton *open_btn = nullptr;
    QToolButton *recent_btn = nullptr;      ///< reopens the last event; its menu, the recent ones
    QPushButton *about_btn = nullptr;       ///< version and what the program is
    QPushButton *csv_btn = nullptr;         ///< writes the rankings as CSV
    QPushButton *board_btn = nullptr;       ///< shows or hides the board window, checked while shown
    QPushButton *corrections_btn = nullptr; ///< shows the corrections window
    QPushButton *entries_btn = nullptr;     ///< shows the entry list's window
    QPushButton *scanner_btn = nullptr;     ///< chooses how the scanner's codes arrive
    /// Switches the live results on the venue network on and off, checked while they are on;
    /// its menu holds the port and the address they are served on.
    QToolButton *live_btn = nullptr;
    /// The address of the live results and its QR code, at the right of the header while on.
    LiveBadge *live_badge = nullptr;
    QPushButton *standby_btn = nullptr; ///< chooses the standby copy's folder; shows its last write
    QLabel *date_label = nullptr;
    QLineEdit *event_date = nullptr;
    QLineEdit *event_title = nullptr;
};
