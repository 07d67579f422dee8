#include "app/main_window.h"

#include "model/corrections.h"
#include "model/entry_list.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"

// The views follow the document row by row: a change names the team it concerns, and only that
// team's rows are shown again. Building a list from the whole event costs as much as the save at
// the size of a large event, and most changes (a scan, a trial row, OK TEAM) touch one team.

void MainWindow::_follow_change(EventDocument::Change what, const QString &team) {
    using Change = EventDocument::Change;
    const Json &db = document_->json();
    const bool of_a_team = what == Change::scan || what == Change::team_trial || what == Change::correction;
    // Another event, a merge or a change of the entry list (the crews' names) touch any row.
    if (what == Change::whole || what == Change::merge || what == Change::entries ||
        (of_a_team && team.isEmpty())) {
        _show_teams_to_ride();
        _show_crews_to_scan();
        _show_every_row = true;
        _show_corrections = true;
        return;
    }
    // The crews still to read go when the scan closes, and change with a scan or a correction.
    if (what == Change::phase || what == Change::scan || what == Change::correction)
        _show_crews_to_scan();
    if (!of_a_team)
        return;
    // The crews still to ride show what memory holds, whether or not the file gets it.
    page_trial->follow_team_to_ride(team, scanned_without_trial_result(db, team),
                                    has_entry_list(db) ? crew_label(db, team) : QString());
    // A trial row or OK TEAM changes nothing the crews lists show.
    if (what != Change::team_trial && !_rows_to_show.contains(team))
        _rows_to_show << team;
    if (what == Change::correction)
        _show_corrections = true;
}

void MainWindow::_show_changed_rows() {
    if (_show_every_row) {
        _refresh_correction_views();
        return;
    }
    const Json &db = document_->json();
    const bool late_crew_allowed = scan_closed(db);
    page_scan->crews_panel()->set_late_crew_allowed(late_crew_allowed);
    if (corrections_window)
        corrections_window->crews_panel()->set_late_crew_allowed(late_crew_allowed);
    for (const QString &team : std::as_const(_rows_to_show)) {
        page_scan->crews_panel()->follow_team(team);
        if (corrections_window)
            corrections_window->crews_panel()->follow_team(team);
    }
    if (_show_corrections && corrections_window)
        corrections_window->show_corrections(_corrections_in_words());
    _rows_to_show.clear();
    _show_corrections = false;
}
