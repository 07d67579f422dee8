/*
 * Looks up widgets by type and object name below an owner widget, and ends the program when one is
 * not there. The public functions each fix a type and a name and pass through a thin wrapper for
 * their kind of owner, which adds the words for the message; one template does the search. The
 * crews panel is an owner too: a test first gets it from the SCAN tab or the corrections window,
 * then asks it for its parts.
 */
#include "support/scan_widgets.h"

#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/entries_window.h"
#include "pages/scan_pane.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Searches the whole tree below owner, not just its direct children. A widget with the right name
// but another type counts as missing. The result is never null, so callers use it unchecked; it
// still belongs to its parent.
template <typename T> T *named(const QWidget *owner, const char *what, const char *name) {
    // Checked first, because an owner may itself come from a lookup that gives null, such as a
    // window that does not exist yet.
    if (!owner)
        qFatal("no %s to find %s in", what, name);
    T *found = owner->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the %s has no %s", what, name);
    return found;
}

// The wrappers differ only in owner type and message, so handing over the wrong kind of owner
// fails to compile.
template <typename T> T *in_scan(const ScanPane *pane, const char *name) {
    return named<T>(pane, "SCAN tab", name);
}
template <typename T> T *in_panel(const CrewsPanel *panel, const char *name) {
    return named<T>(panel, "crews panel", name);
}
template <typename T> T *in_corrections(const CorrectionsWindow *window, const char *name) {
    return named<T>(window, "corrections window", name);
}
template <typename T> T *in_entries(const EntriesWindow *window, const char *name) {
    return named<T>(window, "entry list's window", name);
}
} // namespace

QLineEdit *scan_input_of(const ScanPane *pane) {
    return in_scan<QLineEdit>(pane, "scanInput");
}
QLineEdit *meta_box_of(const ScanPane *pane) {
    return in_scan<QLineEdit>(pane, "metaBox");
}
QLabel *scanned_label_of(const ScanPane *pane) {
    return in_scan<QLabel>(pane, "scannedLabel");
}
QLabel *scan_outcome_of(const ScanPane *pane) {
    return in_scan<QLabel>(pane, "scanOutcome");
}
QPushButton *scan_finish_button_of(const ScanPane *pane) {
    return in_scan<QPushButton>(pane, "finishBtn");
}
QLabel *to_scan_label_of(const ScanPane *pane) {
    return in_scan<QLabel>(pane, "scanToScanLabel");
}
QListView *to_scan_list_of(const ScanPane *pane) {
    return in_scan<QListView>(pane, "scanToScanList");
}

// Both places use the object name "crewsPanel"; the owner searched decides which panel is found.
CrewsPanel *crews_panel_of(const ScanPane *pane) {
    return in_scan<CrewsPanel>(pane, "crewsPanel");
}
CrewsPanel *crews_panel_of(const CorrectionsWindow *window) {
    return in_corrections<CrewsPanel>(window, "crewsPanel");
}
// From here the search starts at one panel, so the same names in another panel are not mixed up
// with it.
QListView *crews_list_of(const CrewsPanel *panel) {
    return in_panel<QListView>(panel, "crewsList");
}
QLineEdit *crew_filter_of(const CrewsPanel *panel) {
    return in_panel<QLineEdit>(panel, "crewFilter");
}
QPushButton *remove_scan_button_of(const CrewsPanel *panel) {
    return in_panel<QPushButton>(panel, "removeScanBtn");
}
QPushButton *add_crew_button_of(const CrewsPanel *panel) {
    return in_panel<QPushButton>(panel, "addCrewBtn");
}
QPushButton *crew_sheet_button_of(const CrewsPanel *panel) {
    return in_panel<QPushButton>(panel, "crewSheetBtn");
}

// The names below are string literals matched at run time: renaming a widget in the window still
// compiles and shows up only when a test asks for it.
QTreeWidget *corrections_list_of(const CorrectionsWindow *window) {
    return in_corrections<QTreeWidget>(window, "correctionsList");
}
QLabel *corrections_outcome_of(const CorrectionsWindow *window) {
    return in_corrections<QLabel>(window, "correctionsScanOutcome");
}
QPushButton *remove_unscanned_button_of(const CorrectionsWindow *window) {
    return in_corrections<QPushButton>(window, "removeUnscannedBtn");
}
QPushButton *merge_station_button_of(const CorrectionsWindow *window) {
    return in_corrections<QPushButton>(window, "mergeStationBtn");
}

// The window must exist before these are called; a null one ends the program.
QTreeWidget *entries_list_of(const EntriesWindow *window) {
    return in_entries<QTreeWidget>(window, "entriesList");
}
QLabel *entries_summary_of(const EntriesWindow *window) {
    return in_entries<QLabel>(window, "entriesSummary");
}
QPushButton *entries_import_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesImportBtn");
}
QPushButton *entries_add_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesAddBtn");
}
QPushButton *entries_change_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesChangeBtn");
}
QPushButton *entries_remove_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesRemoveBtn");
}
QPushButton *entries_dns_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesDnsBtn");
}
QPushButton *entries_rit_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesRitBtn");
}
QPushButton *entries_clear_status_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesClearStatusBtn");
}
QPushButton *entries_class_pdf_button_of(const EntriesWindow *window) {
    return in_entries<QPushButton>(window, "entriesClassPdfBtn");
}
