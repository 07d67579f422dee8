#pragma once

#include "model/corrections.h"

#include <QtWidgets/QWidget>
#include <vector>

class QListWidget;
class QPushButton;

/// The crews scanned so far, newest first, with the corrections that act on them: removing the
/// selected crew's scan and adding a crew after the scan was closed.
///
/// Nothing here takes the keyboard focus: the panel stands beside the scan input, and the
/// scanner must keep typing there after the operator clicked the list or a button.
class CrewsPanel : public QWidget {
    Q_OBJECT
public:
    explicit CrewsPanel(QWidget *parent = nullptr);

    /// Shows the crews; the selected crew stays selected while it is listed. The late crew can be
    /// added only when late_crew_allowed (the scan is closed).
    void show_crews(const std::vector<ScannedCrew> &crews, bool late_crew_allowed);
    /// The team key of the selected crew; empty when none is selected.
    QString selected_team() const;

    QListWidget *crews_list = nullptr;
    QPushButton *remove_btn = nullptr;
    QPushButton *add_btn = nullptr;

signals:
    void remove_requested(const QString &team);
    void add_requested();
    /// The operator clicked the list: the focus belongs back where the scanner types.
    void list_clicked();

private:
    void _update_buttons();

    /// What the list shows: every save of the event shows the crews again, and most saves (a
    /// trial row, OK TEAM) change none of them.
    std::vector<ScannedCrew> _shown;
};
