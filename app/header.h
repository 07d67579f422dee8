#pragma once

#include <QtWidgets/QWidget>

class LiveBadge;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The header band: logo, title and byline, the event date, the crew counter, OPEN… and, across
/// the full width, the event title.
///
/// The window answers its buttons through the *_requested signals and shows the event's state
/// through the public calls; the widgets are the header's own. Every button leaves the focus where
/// it is (a blank in a scanned code would press a focused one).
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget *parent = nullptr);

    /// Widest text of the recent-events button, in pixels: a long file name is shortened in the
    /// middle to this, so that the header fits a 1024-pixel screen.
    static constexpr int RECENT_TEXT_MAX_W = 140;

    /// The event title as the field holds it (typed, or the opened event's).
    QString event_title_text() const;
    /// The event date as the field holds it: "25/05/24", the separators alone while empty.
    QString event_date_text() const;
    /// Shows text, the title of an opened event, in the title field.
    void show_event_title(const QString &text);
    /// Shows the date of an opened event in the date field.
    void show_event_date(const QString &date);
    /// Puts the focus in the title field, where something is missing.
    void focus_event_title();
    /// Puts the focus in the date field, where something is missing or wrong.
    void focus_event_date();
    /// The title belongs to an event now: no red border, no edits, no focus.
    void freeze_event_title();
    /// The date belongs to an event now: no red border, no edits, no focus.
    void freeze_event_date();
    /// Both the title and the date belong to an event now.
    void freeze_event_fields();

    /// Shows the number of scanned crews on the counter ("007").
    void show_scan_count(long long count);

    /// Shows the recent events: the button reopens the first one and shows text (shortened with
    /// "…" where it is wider than RECENT_TEXT_MAX_W) and summary as its tooltip; its menu lists
    /// every path. The button is off while paths is empty.
    void show_recent_events(const QStringList &paths, const QString &text, const QString &summary);

    /// Checks BOARD while a board window is shown.
    void set_board_shown(bool shown);

    /// Says on SCANNER how the scanner's codes arrive.
    void show_scanner_summary(const QString &summary);

    /// Shows the standby copy's state: text on its button, summary as the tooltip and the
    /// accessible description.
    void show_standby_state(const QString &text, const QString &summary);

    /// Shows whether the live results are on and where: LIVE checked while on, the address and
    /// its QR code at the right (the lack of a network where url is empty), nothing while off.
    void show_live_state(bool on, const QString &url);
    /// Says on LIVE what the live results do, or why they are off.
    void show_live_summary(const QString &summary);
    /// The texts of LIVE's menu: the port and the address the live results are served on.
    void show_live_settings(const QString &port_text, const QString &address_text);
    /// The live address shown at the right; empty when none is.
    QString live_address() const;

signals:
    /// OPEN…: the operator wants to open an event file.
    void open_requested();
    /// The recent-events button itself: reopen the last event.
    void reopen_requested();
    /// An entry of the recent-events menu: open the event at path.
    void open_recent_requested(const QString &path);
    /// INFO: the version and what the program is.
    void about_requested();
    /// BOARD: show the board window, or hide it while shown.
    void board_toggle_requested();
    /// CSV: write the rankings as CSV.
    void csv_requested();
    /// CORREZIONI: show the corrections window.
    void corrections_requested();
    /// ISCRITTI: show the entry list's window.
    void entries_requested();
    /// SCANNER: choose how the scanner's codes arrive.
    void scanner_choice_requested();
    /// RISERVA: choose the standby copy's folder.
    void standby_choice_requested();
    /// LIVE: switch the live results on (on true) or off.
    void live_switch_requested(bool on);
    /// LIVE's menu: choose the port the live results are served on.
    void live_port_choice_requested();
    /// LIVE's menu: choose the address the live results are served on.
    void live_address_choice_requested();

private:
    /// Freezes a field once it belongs to an event: no red border, no edits, no focus.
    static void _freeze(QLineEdit *field);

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
    QAction *live_port_action = nullptr;
    QAction *live_address_action = nullptr;
    /// The address of the live results and its QR code, at the right of the header while on.
    LiveBadge *live_badge = nullptr;
    QPushButton *standby_btn = nullptr; ///< chooses the standby copy's folder; shows its last write
    QLabel *date_label = nullptr;
    QLineEdit *event_date = nullptr;
    QLineEdit *event_title = nullptr;
};
