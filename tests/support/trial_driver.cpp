#include "support/trial_driver.h"

#include "pages/trial_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

void enter_team(TrialPage *page, const QString &text) {
    page->team_big->setFocus();
    page->team_big->selectAll();
    QTest::keyClicks(page->team_big, text);
    QTest::keyClick(page->team_big, Qt::Key_Return);
}

void click_button(QPushButton *button) {
    QVERIFY(button->isEnabled() && !button->isHidden());
    QTest::mouseClick(button, Qt::LeftButton);
}
