#pragma once

#include <QString>

class QPushButton;
class TrialPage;

/// Types a team into the TRIAL page's team box, replacing what it held, and confirms it with
/// Return, as the operator does.
void enter_team(TrialPage *page, const QString &text);

/// Clicks a button with the mouse; the test fails when the operator could not click it.
void click_button(QPushButton *button);
