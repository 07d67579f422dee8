#pragma once

#include "pages/trial_setup.h"

#include <QWidget>
#include <functional>

class QPushButton;

/// The TRIAL tab: setup header, nine obstacle rows, team box, OK TEAM, FINISH and the TEAMS list.
class TrialPage : public QWidget {
    Q_OBJECT
public:
    using TeamChangeCallback = std::function<void(const QString &team, bool only_setup)>;
    using RowUpdateCallback = std::function<void(int row_idx, int state, int points)>;
    using TeamQuery = std::function<bool(const QString &team)>;
    using TeamCompletedCallback = std::function<void(const QString &team)>;

    TrialPage(TeamChangeCallback on_team_change, RowUpdateCallback on_row_update, QWidget *parent = nullptr);

    TrialSetup read_setup() const;
    void load_setup(const QVector<int> &attempt_points, const QStringList &obstacle_names);
    void init_rows_from_team(const QVector<int> &states, const QVector<int> &points);
    void load_team_points(const QVector<int> &points);
    void set_scanned_teams(const QStringList &teams);
    void mark_completed(const QStringList &teams);

    /// The team-completed query, set by the main window right after construction.
    TeamQuery is_team_completed;
    /// OK TEAM hands the team to the main window, which marks it completed and saves.
    TeamCompletedCallback on_team_completed;

    int n_obst = 9;
    QPushButton *finish_trial_btn = nullptr;

private:
    TeamChangeCallback on_team_change;
    RowUpdateCallback on_row_update;
};
