#pragma once

#include "model/corrections.h"
#include "model/event_document_object.h"
#include "model/event_json.h"
#include "model/ranking.h"
#include "model/results_issue.h"
#include "pages/scanner_burst.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>
#include <vector>

class BoardWindow;
class CorrectionsWindow;
class EntriesWindow;
class EventLock;
class Header;
class LiveBadge;
class LiveServer;
class QFrame;
class QKeyEvent;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QTabWidget;
class RankingPage;
class ResultsBar;
class ScanPane;
class SerialScanner;
class ToggleCard;
class TrialPage;

/// The four tabs, in their order on the tab bar.
enum Tab : int { TAB_CRITERIA = 0, TAB_SCAN = 1, TAB_TRIAL = 2, TAB_RANKING = 3 };

// Source texts of the header's title and byline, translated where the header shows them.
inline constexpr const char *APP_TITLE = QT_TRANSLATE_NOOP("Header", "VE ZUVUZID");
inline constexpr const char *BYLINE = QT_TRANSLATE_NOOP("Header", "scoring & ranking station");

/// The one window of the program: the layout, the phase gating and the wiring. The event itself
/// is an EventDocument; the pages and windows own only their widgets, report back through
/// callbacks and signals, and follow the document's signals.
///
/// The implementation is split by flow: main_window.cpp (construction, wiring to the document,
/// window behaviour), main_window_create.cpp, main_window_open.cpp (event lifecycle),
/// main_window_scan.cpp, main_window_trial.cpp, main_window_corrections.cpp,
/// main_window_flow.cpp (phase gating), main_window_ranking.cpp (rankings and export),
/// main_window_standby.cpp (the standby copy), main_window_merge.cpp (another station's file)
/// and main_window_entries.cpp (the entry list and the results by class). Each
/// flow asks the operator what it must and leaves the change itself to the document.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    /// The open event, read only: views and tests follow its signals and read its tree.
    const EventDocument &document() const;

    /// OPEN…: asks for an event file and opens it.
    void open_db_dialog();
    /// Opens the event file at path as OPEN… does once a file is chosen (also for a recent event).
    void open_db_file(const QString &path);
    /// The recent events, newest first, as kept in the settings store; files that are gone are left out.
    QStringList recent_events() const;
    static constexpr int RECENT_EVENTS_KEPT = 5;

    /// Opens the board window beside this one, or closes it when it is open.
    void toggle_board_window();
    void show_corrections_window();
    /// The entry list in its window (made on first opening).
    void show_entries_window();
    /// Asks for the results-by-class PDF file and writes it.
    void print_class_results_pdf_dialog();
    void print_ranking_pdf_dialog();
    void print_ranking_pdf(QPrinter *printer);
    /// Asks for a file and writes the six columns to it as CSV, in the user's locale's separator
    /// and decimal mark.
    void export_ranking_csv_dialog();
    /// "Scheda equipaggio…" of a crews list: the score sheet of team (when it is given, the
    /// operator picks it or every crew) or of every crew, to a PDF.
    void score_sheet_dialog(const QString &team);
    /// "Stampa…": the rankings, the results by class or every score sheet, through the system's
    /// print dialog with a preview, drawn as their PDFs are.
    void print_dialog();

    // Desktop conventions.
    void toggle_full_screen();
    /// F1: the user guide, installed with the program, in a window of its own at the section of
    /// the current tab.
    void show_guide();
    void show_about();
    /// Asks how the scanner's codes arrive (as typed keys, or from one of the system's serial
    /// ports), keeps the choice in the settings and reads from that port from now on.
    void choose_scanner_dialog();
    /// Asks for the standby folder of the open event (a USB stick, a shared folder), remembers it
    /// for this event file and writes the copy there at once and after every save.
    void choose_standby_dialog();
    /// "Unisci da un'altra stazione…": asks for another station's file of the same event, shows
    /// what it adds and every conflict, and merges it as the organiser chooses, saved once.
    void merge_station_dialog();

    /// The settings value of the keyboard mode, and the key that keeps the choice.
    static constexpr const char *SCANNER_KEYBOARD = "keyboard";
    static constexpr const char *SCANNER_SETTING = "scanner/port";

    /// Switches the live results on the venue network on (at the port and address of the
    /// settings) or off, as LIVE in the header does. A port in use or no network is told, and
    /// LIVE stays off.
    void switch_live(bool on);
    /// Asks for the port of the live results and keeps it in the settings.
    void choose_live_port_dialog();
    /// Asks on which of the computer's addresses the live results answer (every one by default).
    void choose_live_address_dialog();
    /// The settings keys of the live results' port and address, and the port when none is kept.
    static constexpr const char *LIVE_PORT_SETTING = "live/port";
    static constexpr const char *LIVE_BIND_SETTING = "live/bind";
    static constexpr quint16 DEFAULT_LIVE_PORT = 8080;

    /// How long the green line under the header says what was just written.
    static constexpr int DONE_NOTICE_MS = 10000;

protected:
    /// Catches a scanner's code typed while another tab is current and hands it to the scan.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Event creation and scanning.
    void lock_criteria_and_open_scan();
    /// Returns false when the scan stopped on a failed save (the input then keeps its text).
    bool on_scan(const QString &meta_text);

    // Phase gating.
    void enable_trial_and_ranking();
    void on_trial_finish();
    /// The questions FINISH asks before closing the scan or the trial for good; true for yes.
    bool _confirm_scan_finish();
    bool _confirm_trial_finish();
    void _on_tab_changed(int idx);
    void _enforce_flow_locks();
    /// While SCAN is current and the window active, gives the scan input back any focus it lost.
    void _keep_scan_focus();
    /// True while a code typed outside the scan input would be lost: an event is open, its scan
    /// is open, and another tab is current.
    bool _stray_keys_go_to_scan() const;
    /// An event is open and its scan too: a scanned code can be stored.
    bool _scan_is_open() const;

    // Trial flow.
    void on_trial_team_change(const QString &team, bool only_setup = false);
    void on_trial_row_update(int row_idx, int state, int points);
    /// A team never met before (no scan, no entry) is entered only when the operator says so.
    bool _confirm_trial_team(const QString &team);
    void _mark_team_completed(const QString &team);

    // Opening a saved event.
    /// The event at path is the window's now: its title in the window title, first of the recent events.
    void _event_taken(const QString &path);
    void _fill_recent_menu();
    void _quit();
    /// scan_count, scan_started and FINISH from the document's scan_count.
    void _take_scan_count();

    // Rankings and export.
    void _refresh_board();
    /// The board refresh for the board window, while it is shown; never moves the focus.
    void _refresh_board_window();
    /// The file an export proposes: "<event file name>-classifica.<suffix>" in the event's folder.
    QString _proposed_export_path(const QString &suffix) const;
    void _show_done(const QString &text);

    // Corrections: each asks first, changes the document through model/, records itself and saves once.
    /// Removes the scan of team key (SCAN page or corrections window).
    void remove_scan_of(const QString &key);
    /// Adds one crew's META line after the scan was closed.
    void add_late_crew_dialog();
    /// Asks for a team whose trial counts as completed and resets it, so it can be scored again.
    void reset_trial_dialog();
    /// Asks for a team entered on TRIAL that was never scanned and removes it.
    void remove_unscanned_team_dialog();
    /// The window a question is asked over: the corrections window while it is the active one.
    QWidget *_question_parent();
    /// After a correction removed team key's scan or entry: the TRIAL page no longer scores it.
    void _end_trial_team_of(const QString &key);
    /// The crews lists and the corrections record, from the document.
    void _refresh_correction_views();
    /// A change of the document, noted for the views: the TRIAL page's crews to ride follow it at
    /// once (memory), the crews lists and the corrections record at the next save (the file).
    void _follow_change(EventDocument::Change what, const QString &team);
    /// A save reached the file: the rows of the teams changed since the last one follow it.
    void _show_changed_rows();
    /// The record of corrections in words, each crew named as the entry list names it.
    std::vector<CorrectionInWords> _corrections_in_words() const;

    // The entry list (main_window_entries.cpp): each asks what it must, then the document
    // changes, saves and (once the event is under way) records.
    void import_entries_dialog();
    void add_entry_dialog();
    void change_entry_dialog(const QString &team);
    void remove_entry_of(const QString &team);
    void set_entry_status_of(const QString &team, const QString &status);
    /// False, after telling the operator, when the list cannot be changed now.
    bool _entries_editable();
    /// The window the entry list's questions open over: its own while it is shown.
    QWidget *_entries_asker();
    void _tell_entries_outcome(EventDocument::Correction outcome, const QString &done);
    void _refresh_entries_window();
    void _fill_entries_window();
    /// The SCAN page's crews of the list not scanned yet, from what memory holds.
    void _show_crews_to_scan();
    /// The TRIAL page's crews to ride, with their names when there is a list.
    void _show_teams_to_ride();

    void apply_styles();

    // What follows the document.
    /// Memory changed: the TRIAL page's crews to ride follow what memory holds.
    void _on_document_changed(EventDocument::Change what, const QString &team);
    /// A save reached the file: the red bar goes, the scan count, the board window, the
    /// correction views and a RANKING tab in view show the event as written.
    void _on_document_saved();
    /// A save failed: the red bar (file and reason) until a save succeeds, and a warning box
    /// unless the scan asked for none.
    void _on_save_failed(const QString &reason);
    /// A change was refused because its file would pass the reader's limit and memory went back:
    /// the count, the rows of the team being scored and the views show the event as it was, and
    /// a box says why unless the scan asked for none.
    void _on_change_refused(const QString &reason);

    QFrame *_hline();
    QScrollArea *_scrollable(QWidget *page);
    /// The page shown by tab idx (inside its scroll area).
    QWidget *_page_at(int idx) const;
    void _build_criteria_page();
    /// Before the window takes on the event file path: true when the window may write it, with
    /// lock holding the newly taken lock (left empty when the document holds the lock of path
    /// already). False, after telling the operator, when another running copy holds it.
    bool _lock_event_file(const QString &path, std::unique_ptr<EventLock> &lock);
    void _set_counter(long long count);
    /// False, after telling the operator, when the event's corrections record is not a list.
    bool _corrections_recordable();
    /// The document's scan count as written: its label and FINISH, the header counter.
    void _show_scan_count();

    /// The event, its file, its lock and its save.
    EventDocument *document_ = nullptr;

    // Widgets (owned through the object tree).
    Header *header = nullptr;
    QTabWidget *tabs = nullptr;
    QWidget *page_criteria = nullptr;
    ScanPane *page_scan = nullptr;
    TrialPage *page_trial = nullptr;
    RankingPage *page_ranking = nullptr;
    /// The rankings for the hall in windows of their own, one per screen beyond this window's
    /// (one on this screen when there is no other); made on first opening. They have no parent,
    /// so that window managers do not keep them stacked above this window.
    std::vector<std::unique_ptr<BoardWindow>> board_windows;
    /// The crews and the corrections of the event, in every phase; made on first opening.
    CorrectionsWindow *corrections_window = nullptr;
    /// The entry list; made on first opening.
    EntriesWindow *entries_window = nullptr;
    ToggleCard *card_accuracy = nullptr;
    ToggleCard *card_cap = nullptr;
    ToggleCard *card_speed = nullptr;
    ToggleCard *card_regularity = nullptr;
    ToggleCard *card_trial = nullptr;
    QSpinBox *trial_n_spin = nullptr;
    QPushButton *ok_btn = nullptr;
    /// The red bar under the header while the file lacks changes that memory holds.
    QLabel *save_notice = nullptr;
    /// A green line under the header that says for a while what was just written (a PDF, a CSV).
    QLabel *done_notice = nullptr;
    QTimer *done_timer = nullptr;
    /// The amber bar beside the red one: the serial scanner that went away, or a code of it refused
    /// while the SCAN tab cannot be shown.
    QLabel *scanner_notice = nullptr;
    QTimer *_scanner_notice_timer = nullptr;
    /// Reads the scanner in serial mode; no port chosen while the scanner types as a keyboard.
    SerialScanner *serial_scanner = nullptr;

    // The flow of the open event.
    /// The folder new events are created in: chosen at the first OK, or the opened event's.
    QString db_dir;
    /// The scan count as shown: the document's, as of its last save that succeeded.
    long long scan_count = 0;
    bool scan_started = false;
    bool trial_finished = false;
    /// How a failed save is told besides the red bar: a warning box, or (while scanning, where
    /// the scanner's Return would close the box and its next code would be lost) nothing more.
    enum class SaveReport { bar_and_box, bar_only };
    SaveReport save_report = SaveReport::bar_and_box;
    /// True while an event file is being opened: the tabs, and the RANKING tab with them, are set
    /// for it at the end.
    bool opening = false;
    /// What the crews lists and the corrections record have not shown yet (main_window_views.cpp):
    /// the teams whose rows changed, every row (another event took the open one's place), the record.
    QStringList _rows_to_show;
    bool _show_every_row = false;
    bool _show_corrections = false;
    /// The window every question of the correction under way opens over, chosen when it starts:
    /// while one of its dialogs closes, no window of the program is the active one.
    QPointer<QWidget> _asker;
    /// A code typed outside the scan input (or in the corrections or board window), until its Return.
    ScannerBurst _stray_scan;
    /// A scanner's line typed outside the scan input: scanned, or refused in words where it was typed.
    void _take_code_from(QWidget *from, const QString &line);
    /// True when key is one of this window's own shortcuts.
    bool _is_window_shortcut(const QKeyEvent *key) const;

    // The scanner in serial mode.
    /// A line from the serial scanner: scanned as a code typed into SCAN would be, whatever
    /// window or tab is in front; refused in words while the SCAN tab cannot be entered.
    void take_serial_line(const QString &line);
    /// The serial scanner as the settings choose it, its amber bar and its wiring.
    void _build_serial_scanner();
    /// A code that cannot be scanned now (from the serial scanner, or typed into a dialog): told on
    /// SCAN as a refusal, and in the amber bar.
    void _tell_code_refused(const QString &message);
    /// The amber bar from the serial scanner's state.
    void _show_scanner_state();

    // The standby copy.
    /// The amber bar of the standby copy, its wiring to the document and the header's button.
    void _build_standby();
    /// The event file path is the window's now: its remembered standby folder is the document's.
    void _take_standby_folder(const QString &path);
    /// The header's button and the amber bar from the document's standby copy.
    void _show_standby_state();
    /// The amber bar under the header while the standby copy could not be written.
    QLabel *standby_notice = nullptr;

    // Merging another station's file.
    /// After a merge changed the event: the phase gating, the counts and the TRIAL page follow.
    void _after_merge(const MergeOutcome &outcome);
    // Issued results (main_window_results.cpp).
    /// The RANKING tab: the results' header line above the rankings.
    QWidget *_build_ranking_tab();
    /// The header line from the document's results.
    void _show_results_state();
    void _issue_provisional(std::optional<int> protest_minutes);
    /// Asks first, with a question a scanner cannot answer.
    void _declare_final();
    /// Asks first; the reopening goes on the record.
    void _reopen_results();
    /// The header line shows what was issued, or the operator learns why nothing was.
    void _after_issue(const EventDocument::Issued &issued, const QString &title);
    /// True, after telling the operator why, while the results are final and change refused.
    bool _refused_while_final(ResultsChange change);
    /// The RANKING tab's header line: the stamp and the issuing buttons.
    ResultsBar *results_bar = nullptr;
    /// While a protest time runs, the header line and the board window count it down.
    void _tick_protest_clock();
    QTimer *_protest_clock = nullptr;
    static constexpr int PROTEST_TICK_MS = 20000;

    // The live results on the venue network (main_window_live.cpp).
    /// LIVE's menu and wiring; the server follows the document's saves.
    void _build_live();
    /// Gives the server the event as the file holds it, with the time of the file.
    void _publish_live();
    /// LIVE, its tooltip and menu, and the address in the header and on the board, from the
    /// server's state and the address the phones reach it at.
    void _show_live_state();
    /// A board window's corner with the live address; once, when that board window is made.
    void _put_live_corner_on(BoardWindow &board);
    /// The server of the live results; runs on threads of its own while LIVE is on.
    std::unique_ptr<LiveServer> live_server;
    /// The live address in each board window's corner; each owned by its board window.
    QList<QPointer<LiveBadge>> board_live_badges;
    /// Looks again at the computer's addresses while LIVE is on: a network joined or left, or a
    /// new address from the venue's router.
    QTimer *_live_address_timer = nullptr;
};
