#pragma once

class CorrectionsWindow;
class CrewsPanel;
class EntriesWindow;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeWidget;
class ScanPane;

// The widgets of the SCAN tab, of its crews panel, of the corrections window and of the entry
// list's window, found by object name as the operator and the style sheet see them. A widget that
// is missing ends the test program with its name.

// The SCAN tab.
QLineEdit *scan_input_of(const ScanPane *pane);
/// The preview box: the line scanned and what became of it.
QLineEdit *meta_box_of(const ScanPane *pane);
/// "crew scanned N".
QLabel *scanned_label_of(const ScanPane *pane);
/// The outcome of the last code, large; dynamic property `outcome`.
QLabel *scan_outcome_of(const ScanPane *pane);
QPushButton *scan_finish_button_of(const ScanPane *pane);
/// "ancora da leggere: N" and the crews of the list not scanned yet.
QLabel *to_scan_label_of(const ScanPane *pane);
QListView *to_scan_list_of(const ScanPane *pane);

// The crews panel, on the SCAN tab and in the corrections window.
CrewsPanel *crews_panel_of(const ScanPane *pane);
CrewsPanel *crews_panel_of(const CorrectionsWindow *window);
QListView *crews_list_of(const CrewsPanel *panel);
QLineEdit *crew_filter_of(const CrewsPanel *panel);
QPushButton *remove_scan_button_of(const CrewsPanel *panel);
QPushButton *add_crew_button_of(const CrewsPanel *panel);
QPushButton *crew_sheet_button_of(const CrewsPanel *panel);

// The corrections window.
/// The record of corrections, oldest first.
QTreeWidget *corrections_list_of(const CorrectionsWindow *window);
/// What became of a code scanned while the window was in front; dynamic property `outcome`.
QLabel *corrections_outcome_of(const CorrectionsWindow *window);
QPushButton *remove_unscanned_button_of(const CorrectionsWindow *window);
QPushButton *merge_station_button_of(const CorrectionsWindow *window);

// The entry list's window.
QTreeWidget *entries_list_of(const EntriesWindow *window);
QLabel *entries_summary_of(const EntriesWindow *window);
QPushButton *entries_import_button_of(const EntriesWindow *window);
QPushButton *entries_add_button_of(const EntriesWindow *window);
QPushButton *entries_change_button_of(const EntriesWindow *window);
QPushButton *entries_remove_button_of(const EntriesWindow *window);
QPushButton *entries_dns_button_of(const EntriesWindow *window);
QPushButton *entries_rit_button_of(const EntriesWindow *window);
QPushButton *entries_clear_status_button_of(const EntriesWindow *window);
QPushButton *entries_class_pdf_button_of(const EntriesWindow *window);
