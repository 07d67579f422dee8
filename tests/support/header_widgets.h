#pragma once

class LiveBadge;
class MainWindow;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The header's widgets, found by object name (or, for the buttons, which share theirs, by
// accessible name), as the operator and the style sheet see them. A widget that is missing stops
// the test program with its name.
QLineEdit *event_title_of(const MainWindow &w);
QLineEdit *event_date_of(const MainWindow &w);
QLineEdit *scan_counter_of(const MainWindow &w);
QPushButton *open_button_of(const MainWindow &w);
QToolButton *recent_button_of(const MainWindow &w);
QPushButton *about_button_of(const MainWindow &w);
QPushButton *board_button_of(const MainWindow &w);
QPushButton *csv_button_of(const MainWindow &w);
QPushButton *corrections_button_of(const MainWindow &w);
QPushButton *entries_button_of(const MainWindow &w);
QPushButton *scanner_button_of(const MainWindow &w);
QPushButton *standby_button_of(const MainWindow &w);
QToolButton *live_button_of(const MainWindow &w);
/// The live address and its QR code at the right of the header.
LiveBadge *header_live_badge_of(const MainWindow &w);

// A live badge's parts (the header's or a board's corner).
QLabel *live_qr_of(const LiveBadge *badge);
QLabel *live_caption_of(const LiveBadge *badge);
