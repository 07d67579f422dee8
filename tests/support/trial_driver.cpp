/*
 * Finds the TRIAL page's widgets and works them with simulated keys and mouse clicks. Lookups go
 * by object name, or by accessible name for the setup spin boxes, and end the program when nothing
 * matches, so the pointers returned need no check. The two action helpers at the end build on
 * QTest.
 */
#include "support/trial_driver.h"

#include "pages/trial_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// The type must match as well as the name; the widget found stays owned by the page.
template <typename T> T *named(const TrialPage *page, const char *name) {
    T *found = page->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("the TRIAL page has no %s", name);
    return found;
}

// The spin boxes share the object name "hdrSpin", so the caption tells them apart. It is compared
// whole and with case, so a changed accessible name on the page must be changed here too.
QSpinBox *header_spin(const TrialPage *page, const QString &caption) {
    for (QSpinBox *spin : page->findChildren<QSpinBox *>(QStringLiteral("hdrSpin"))) {
        if (spin->accessibleName() == caption)
            return spin;
    }
    qFatal("the TRIAL page has no setup spin box %s", qPrintable(caption));
}
} // namespace

QSpinBox *attempt_points_spin_of(const TrialPage *page, int attempt) {
    // Attempt 2 looks for "Points 2º attempt".
    return header_spin(page, QStringLiteral("Points %1º attempt").arg(attempt));
}
QSpinBox *knock_down_spin_of(const TrialPage *page) {
    return header_spin(page, QStringLiteral("knocked down"));
}
QSpinBox *reverse_spin_of(const TrialPage *page) {
    return header_spin(page, QStringLiteral("reverse"));
}
QLineEdit *team_box_of(const TrialPage *page) {
    return named<QLineEdit>(page, "trialTeamBox");
}
QLabel *team_notice_of(const TrialPage *page) {
    return named<QLabel>(page, "trialTeamNotice");
}
QLineEdit *total_box_of(const TrialPage *page) {
    return named<QLineEdit>(page, "trialTotalBox");
}
QLabel *total_label_of(const TrialPage *page) {
    return named<QLabel>(page, "trialTotalLabel");
}
QPushButton *ok_team_button_of(const TrialPage *page) {
    return named<QPushButton>(page, "trialOkTeamBtn");
}
QPushButton *finish_trial_button_of(const TrialPage *page) {
    return named<QPushButton>(page, "trialFinishBtn");
}
QListView *teams_list_of(const TrialPage *page) {
    return named<QListView>(page, "trialTeamsList");
}
QLabel *to_ride_label_of(const TrialPage *page) {
    return named<QLabel>(page, "trialToRideLabel");
}
QListView *to_ride_list_of(const TrialPage *page) {
    return named<QListView>(page, "trialToRideList");
}
QPushButton *reset_trial_button_of(const TrialPage *page) {
    return named<QPushButton>(page, "trialResetBtn");
}

void enter_team(TrialPage *page, const QString &text) {
    QLineEdit *box = team_box_of(page);
    box->setFocus();
    // With the old text selected, the first key typed replaces it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void click_button(QPushButton *button) {
    // QVERIFY leaves only this function: the failure is recorded, but the calling test goes on.
    // isHidden() asks about the button itself, not about the page around it.
    QVERIFY(button->isEnabled() && !button->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
}
