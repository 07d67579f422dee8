#pragma once

#include "model/event_json.h"

#include <QtWidgets/QWidget>
#include <functional>

class CrewsModel;
class QLineEdit;
class QListView;
class QPushButton;

/// The crews scanned so far, newest first, with the corrections that act on them: removing the
/// selected crew's scan and adding a crew after the scan was closed.
///
/// Only the team filter takes the keyboard focus, and only when clicked: the panel stands beside
/// the scan input, and the scanner must keep typing there after the operator clicked the list or
/// a button. What the scanner types into the filter (more than a team number) is passed on.
class CrewsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CrewsPanel(QWidget *parent = nullptr);

    /// Shows the scanned crews of db (the open event's tree, which the list reads its rows from
    /// from now on); the selected crew stays selected while it is listed. The late crew can be
    /// added only when late_crew_allowed (the scan is closed).
    void show_crews(const Json &db, bool late_crew_allowed);
    /// Team key's row follows the event shown: added, taken away or shown again, the other rows
    /// left as they are.
    void follow_team(const QString &key);
    void set_late_crew_allowed(bool late_crew_allowed);
    /// The team key of the selected crew; empty when none is selected.
    QString selected_team() const;

    /// Digits at most of a team number typed into the filter; a longer text is a scanned code.
    static constexpr int TEAM_FILTER_MAX_DIGITS = 6;

    /// Where a scanner's code typed into the filter goes, piece by piece as it arrives, ended
    /// true with its Return; it answers false when nothing can take it, and the filter then keeps
    /// the text.
    void pass_scanner_text_to(std::function<bool(const QString &text, bool ended)> receiver);
    /// Whether widget is the team filter (the one field of the panel that takes the focus).
    bool is_team_filter(const QWidget *widget) const;

signals:
    void remove_requested(const QString &team);
    void add_requested();
    /// The score sheets are asked for; team is the selected crew, empty when none is selected.
    void sheet_requested(const QString &team);
    /// The operator clicked the list: the focus belongs back where the scanner types.
    void list_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _update_buttons();
    void _on_filter_edited(const QString &text);
    void _on_filter_return();
    void _apply_filter();
    /// Hides row unless its team number begins with what the filter holds.
    void _filter_row(int row);
    /// team stays selected while it is listed.
    void _keep_selected(const QString &team);
    QString _filter_prefix() const;

    /// Passing a scanned code on: everything typed into the filter goes after it until its Return
    /// or until the filter loses the focus.
    bool _passing = false;
    /// Whether rows may be hidden by the filter.
    bool _filtered = false;

    CrewsModel *_crews = nullptr;
    std::function<bool(const QString &text, bool ended)> pass_scanner_text;

    // Found by their object names (`crewsList`, `crewFilter`, `removeScanBtn`, `addCrewBtn`,
    // `crewSheetBtn`; the panel itself is `crewsPanel`), as the style sheet does.
    /// The crews, newest scan first, each row's team key under CrewsModel::TEAM_ROLE.
    QListView *crews_list = nullptr;
    /// Shows only the crews whose team number begins with the digits typed.
    QLineEdit *team_filter = nullptr;
    QPushButton *remove_btn = nullptr;
    QPushButton *add_btn = nullptr;
    /// "Scheda equipaggio…": the score sheet of the selected crew, or of every crew.
    QPushButton *sheet_btn = nullptr;
};
