#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class TrialPage;

// The TRIAL page's widgets, found by object name (or, for the setup header's spin boxes, which
// share theirs, by accessible name), as the operator and the style sheet see them.
QSpinBox *attempt_points_spin_of(const TrialPage *page, int attempt);
QSpinBox *knock_down_spin_of(const TrialPage *page);
QSpinBox *reverse_spin_of(const TrialPage *page);
QLineEdit *team_box_of(const TrialPage *page);
QLabel *team_notice_of(const TrialPage *page);
QLineEdit *total_box_of(const TrialPage *page);
QLabel *total_label_of(const TrialPage *page);
QPushButton *ok_team_button_of(const TrialPage *page);
QPushButton *finish_trial_button_of(const TrialPage *page);
QListView *teams_list_of(const TrialPage *page);
QLabel *to_ride_label_of(const TrialPage *page);
QListView *to_ride_list_of(const TrialPage *page);
QPushButton *reset_trial_button_of(const TrialPage *page);

/// Types a team into the TRIAL page's team box, replacing what it held, and confirms it with
/// Return, as the operator does.
void enter_team(TrialPage *page, const QString &text);

/// Clicks a button with the mouse; the test fails when the operator could not click it.
void click_button(QPushButton *button);
