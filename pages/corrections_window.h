#pragma once

#include "model/corrections.h"

#include <QtWidgets/QWidget>
#include <vector>

class CrewsPanel;
class QLabel;
class QPushButton;
class QTreeWidget;

/// The corrections of the event in a window of their own, reachable in every phase (also once
/// the SCAN tab is closed): the crews scanned with the scan corrections beside them, and the
/// record of every correction made, oldest first, as the jury reads it.
class CorrectionsWindow : public QWidget {
    Q_OBJECT
public:
    /// A separate top-level window, also when given a parent.
    explicit CorrectionsWindow(QWidget *parent = nullptr);

    /// Shows the crews of db (the open event's tree) and its corrections; the late crew can be
    /// added when late_crew_allowed. Afterwards `crews` follows the event team by team.
    void show_event(const Json &db, bool late_crew_allowed,
                    const std::vector<CorrectionInWords> &corrections);
    /// The record of corrections, oldest first.
    void show_corrections(const std::vector<CorrectionInWords> &corrections);

    /// What became of a code scanned while this window was in front, so that it is read here and
    /// not only on the SCAN tab behind. outcome: "accepted", "off_list" (accepted, not on the
    /// entry list) or "rejected".
    void show_scan_outcome(const QString &text, const QString &outcome);

    /// The crews panel, whose requests (remove a scan, add a crew, the score sheets) the main
    /// window answers and whose rows it keeps up with the event.
    CrewsPanel *crews_panel() const { return crews; }

signals:
    void remove_unscanned_requested();
    void merge_requested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Found by their object names (`crewsPanel`, `correctionsList`, `correctionsScanOutcome`,
    // `removeUnscannedBtn`, `mergeStationBtn`), as the style sheet does.
    CrewsPanel *crews = nullptr;
    QTreeWidget *records = nullptr;
    /// Hidden until a code is scanned here; dynamic property `outcome` as show_scan_outcome() got it.
    QLabel *scan_outcome = nullptr;
    /// Asks for a team that was entered on the TRIAL page but never scanned, to remove it.
    QPushButton *remove_team_btn = nullptr;
    /// Merges another station's file of the same event into this one.
    QPushButton *merge_btn = nullptr;
};
