#pragma once

#include "model/trial_setup.h"
#include "pages/obstacle_row.h"
#include "pages/team_list_model.h"

#include <QHash>
#include <QModelIndex>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

/// The TRIAL tab: setup header, nine obstacle rows, team box, OK TEAM, FINISH and the TEAMS list.
/// Its widgets carry object names (`trialTeamBox`, `trialOkTeamBtn`, `trialTeamsList`, ...) by
/// which the style sheet and the tests find them.
///
/// The implementation is split by concern: trial_page.cpp (frame and setup header),
/// trial_page_rows.cpp (obstacle rows) and trial_page_teams.cpp (team flow and TEAMS list).
class TrialPage : public QWidget {
    Q_OBJECT
public:
    using TeamChangeCallback = std::function<void(const QString &team, bool only_setup)>;
    using RowUpdateCallback = std::function<void(int row_idx, int state, int points)>;
    using TeamQuery = std::function<bool(const QString &team)>;
    using TeamCompletedCallback = std::function<void(const QString &team)>;

    TrialPage(TeamChangeCallback on_team_change, RowUpdateCallback on_row_update, QWidget *parent = nullptr);

    /// What the page asks its event: whether a team's trial counts as completed; OK TEAM hands
    /// the team over to be marked completed and saved; FINISH asks before anything changes
    /// (false leaves the page as it was; unset, FINISH goes ahead).
    /// A team typed in the team box is entered only when confirm_team says yes (the box emptied
    /// otherwise); unset, every team is entered.
    void set_team_queries(TeamQuery is_completed, TeamCompletedCallback on_completed,
                          std::function<bool()> confirm_finish = {}, TeamQuery confirm_team = {});

    // Setup header.
    TrialSetup read_setup() const;
    /// Puts an event's trial setup into the page without notifying the main window.
    void load_setup(const QVector<int> &attempt_points, const QStringList &obstacle_names);
    /// True once the setup header is locked for the event (the first team was entered).
    bool is_setup_locked() const { return trial_header_locked; }
    /// Locks the setup header's spin boxes for the event; the row counters stay as they are.
    void lock_setup();

    // Obstacle rows.
    /// The obstacles in use (1 to 9); the rows beyond them are greyed out.
    int obstacle_count() const { return n_obst; }
    void set_obstacle_count(int n);
    /// Prepares the rows for a team just loaded: the first open row at attempt 1, the others closed.
    void init_rows_from_team(const QVector<int> &states, const QVector<qint64> &points);
    /// Every row in use is concluded (the team can be confirmed with OK TEAM).
    bool all_rows_concluded() const { return _is_all_rows_concluded(); }
    /// The row being scored; none before the first attempt and between teams.
    std::optional<int> active_row() const { return _active_row; }

    // Team flow.
    /// Shows stored row points on the rows and in both totals.
    void load_team_points(const QVector<qint64> &points);
    void set_scanned_teams(const QStringList &teams);
    /// The TEAMS list of an event just opened: its completed teams (keys), by team number, green;
    /// what set_scanned_teams() and mark_completed() of the same teams show, built once.
    void show_completed_teams(const QStringList &teams);
    void mark_completed(const QStringList &teams);
    /// Shows these team keys, in order of team number, as scanned but not ridden yet; each as its
    /// text in labels where it has one (the crew's names), else as its key.
    void set_teams_to_ride(const QStringList &teams, const QHash<QString, QString> &labels = {});
    /// Team key is among the crews to ride (to_ride) or not, shown as label when it has one; the
    /// others are left as they are.
    void follow_team_to_ride(const QString &key, bool to_ride, const QString &label = QString());
    /// The names of the crew just entered, beside the team box until the team is done with.
    void show_team_names(const QString &names);
    /// Ends the team being scored without storing anything: team box cleared, no current team,
    /// scoring reset. Called when another event takes the open one's place.
    void end_team();
    /// The team (given by its key) is no longer in the event: ended if being scored, and out of
    /// the TEAMS list.
    void forget_team(const QString &key);
    /// The team being scored, once its entry was confirmed; none between teams.
    std::optional<QString> current_team() const { return _current_team; }
    /// The team box as typed, white space (the META parser's) trimmed.
    QString team_in_box() const;
    /// Team key's trial was reset: when it is the team on the page its rows belong to the old
    /// result and the team is ended; the TEAMS list's colours follow the completed rule afresh.
    void forget_team_result(const QString &key);
    /// The TEAMS list's row of a team; invalid when the team is not listed.
    QModelIndex index_of(const QString &team) const;

    /// The obstacle rows, in order; the page decides which is open and what each shows.
    const std::vector<ObstacleRow> &obstacle_rows() const { return rows; }

signals:
    /// FINISH was clicked, confirmed, and the page's own FINISH handler has run.
    void finish_confirmed();
    /// The operator asked to score a team's trial again ("Rifai trial…").
    void reset_requested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _lock_header_once();
    void _maybe_lock_trial_header();
    void _setup_changed();
    void _sync_header_offset();
    void _fit_obst_name_width();

    bool _is_all_rows_concluded() const;
    void _reset_row_visual(ObstacleRow &row);
    void _recompute_row_points(int i);
    /// A knock-down or reverse counter of row i changed: recompute, and store a concluded row again.
    void _on_counter_changed(int i);
    int _row_final_points(int i) const;
    void _on_row_clicked(int i);
    void _activate_row(int i);
    void _toggle_attempt(int i, int a, const QString &role);
    void _update_attempt_visual(int i, int a);
    void _set_attempt_ready(int i, int a);

    void _team_changed();
    void _on_team_entered();
    void _on_ok_team_clicked();
    void _on_finish_clicked();
    void _reset_scoring();
    void _update_ok_team_enabled();
    /// The TEAMS list's row of team, added at the end when it is not listed.
    int _ensure_item(const QString &team);
    /// The team's look from the event's state: completed, being scored, or neither.
    TeamListModel::Look _look_from_state(const QString &team) const;
    void _resort_list_numeric();
    /// A crew's names as a row of the crews to ride shows them: one a line.
    static QString _to_ride_text(QString label);
    /// The crews to ride shown with names (a few lines each, smaller type) or as team numbers.
    void _name_to_ride_rows(bool named);

    void _build_header();
    void _load_setup();
    void _save_setup();
    void _build_rows(QVBoxLayout *into);
    QWidget *_build_left_column();
    QWidget *_build_right_column();
    QWidget *_build_teams_column();
    /// True when the typed team t may be entered (confirm_team asked unless t is already current).
    bool _team_confirmed(const QString &t);
    bool _asking_team = false;
    bool _completed(const QString &team) const;
    /// The sum of the points the first count rows show.
    QString _points_total(int count) const;
    /// The knock-down and reverse penalties as the header sets them.
    TrialPenalties _penalties() const;
    void _show_total(const QString &total);

    TeamChangeCallback on_team_change;
    RowUpdateCallback on_row_update;
    /// The team-completed query of the event.
    TeamQuery is_team_completed;
    std::function<bool()> confirm_finish;
    /// OK TEAM hands the team to the event, which marks it completed and saves.
    TeamCompletedCallback on_team_completed;
    /// Asked before a team typed in the team box is entered; false leaves it out, the box emptied.
    /// Unset, every team is entered.
    TeamQuery confirm_team;

    // Setup header.
    QSpinBox *p1 = nullptr;
    QSpinBox *p2 = nullptr;
    QSpinBox *p3 = nullptr;
    QSpinBox *kd_penalty = nullptr;
    QSpinBox *rv_penalty = nullptr;
    // Obstacle rows.
    std::vector<ObstacleRow> rows;
    // Team flow.
    QLineEdit *team_big = nullptr;
    /// Under the team box: why a confirmed team was not loaded (object name `trialTeamNotice`).
    QLabel *team_notice = nullptr;
    /// Under the team box: the names of the crew being scored (object name `trialTeamNames`).
    QLabel *team_names = nullptr;
    QLineEdit *total_big = nullptr;
    QLabel *total_label = nullptr;
    QPushButton *ok_team_btn = nullptr;
    QPushButton *finish_trial_btn = nullptr;
    /// The TEAMS list, in the order the teams came (sorted when an event is opened or a team
    /// marked completed by the event).
    QListView *scanned_list = nullptr;
    TeamListModel *_teams = nullptr;
    /// The scanned teams that have no trial result yet: "TO RIDE: n" above their keys.
    QLabel *to_ride_label = nullptr;
    QListView *to_ride_list = nullptr;
    TeamListModel *_to_ride = nullptr;
    /// Under the TEAMS list: asks for a team whose trial is to be scored again.
    QPushButton *reset_trial_btn = nullptr;
    QHBoxLayout *hdr = nullptr;
    QWidget *hdr_wrap = nullptr;
    QWidget *_hdr_left_spacer = nullptr;
    bool _loading = false;
    bool _header_locked = false;
    bool trial_header_locked = false;
    int n_obst = DEFAULT_OBSTACLE_COUNT;
    std::optional<int> _active_row;
    std::optional<QString> _current_team;
};
