#include "pages/trial_page.h"

#include <QPushButton>
#include <QVBoxLayout>

// Stand-in until the trial page is built: offers what the main window needs.
TrialPage::TrialPage(TeamChangeCallback team_change, RowUpdateCallback row_update, QWidget *parent)
    : QWidget(parent)
    , on_team_change(std::move(team_change))
    , on_row_update(std::move(row_update))
{
    auto *lay = new QVBoxLayout(this);
    finish_trial_btn = new QPushButton(QStringLiteral("FINISH"), this);
    finish_trial_btn->setObjectName(QStringLiteral("trialFinishBtn"));
    lay->addWidget(finish_trial_btn);
}

TrialSetup TrialPage::read_setup() const
{
    TrialSetup s;
    s.attempt_points = {100, 60, 20};
    for (int n = 1; n <= 9; ++n)
        s.obstacle_names << QStringLiteral("%1 Obst.").arg(n);
    return s;
}

void TrialPage::load_setup(const QVector<int> &, const QStringList &) {}
void TrialPage::init_rows_from_team(const QVector<int> &, const QVector<int> &) {}
void TrialPage::load_team_points(const QVector<int> &) {}
void TrialPage::set_scanned_teams(const QStringList &) {}
void TrialPage::mark_completed(const QStringList &) {}
