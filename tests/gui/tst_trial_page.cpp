// The TRIAL page's frame and setup header: the remembered trial values, the setup-change
// notification, loading a setup, the header locks and the header offset.
#include "pages/trial_page.h"
#include "style/app_style.h"
#include "support/trial_driver.h"
#include "support/window_fixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Opens the store afresh, so it shows what was written and not what the page holds in its widgets.
QStringList stored_keys() {
    const QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    return s.allKeys();
}

// The order is that of header_spins(): three attempt points, knock-down, reverse. stored_values()
// and header_values() are compared position by position, and the index columns of the data tables
// count the same way, so the orders have to change together.
const QStringList KEYS = {QStringLiteral("trial/p1"), QStringLiteral("trial/p2"), QStringLiteral("trial/p3"),
                          QStringLiteral("trial/kd"), QStringLiteral("trial/rv")};

// One call of the page's change callback; only_setup is false for a confirmed team.
struct Notice {
    QString team;
    bool only_setup;
};
} // namespace

class TrialPageTest : public QObject {
    Q_OBJECT

    QVector<Notice> notices;
    std::unique_ptr<TrialPage> page;

    // Builds the page without showing it; tests that need focus or painting show it themselves and
    // wait for the window. No team queries are set here and row results are ignored, so what gets
    // recorded is the change callback.
    void make_page() {
        page = std::make_unique<TrialPage>(
            [this](const QString &t, bool s) {
                notices.push_back({t, s});
            },
            [](int, int, int) {});
    }
    QVector<QSpinBox *> header_spins() const {
        return {attempt_points_spin_of(page.get(), 1), attempt_points_spin_of(page.get(), 2),
                attempt_points_spin_of(page.get(), 3), knock_down_spin_of(page.get()),
                reverse_spin_of(page.get())};
    }
    QVector<int> header_values() const {
        QVector<int> v;
        for (QSpinBox *s : header_spins())
            v << s->value();
        return v;
    }
    // A key that is absent counts as -1, which keeps it apart from a stored 0 and makes a
    // comparison with header_values() fail if one of the five was not written.
    QVector<int> stored_values() const {
        QVector<int> v;
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        for (const QString &k : KEYS)
            v << (s.contains(k) ? s.value(k).toInt() : -1);
        return v;
    }

private slots:
    // The page loads its values when it is made, so the store has to be empty before that; a test
    // that wants stored values writes them first and calls make_page() afterwards.
    void init() {
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        s.clear();
        s.sync();
        notices.clear();
        page.reset();
    }

    // The store the page remembers its values in lies in Qt's test folder, never in the user's
    // configuration folder, also when this program is run by hand outside ctest's private home.
    void settings_stay_out_of_the_users_folder() {
        QVERIFY(QStandardPaths::isTestModeEnabled());
        const QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        // The folder follows the XDG convention: XDG_CONFIG_HOME if set, otherwise .config in the
        // home folder. The slash added in the check below keeps a neighbour such as .config-test
        // from matching as if it lay inside.
        const QString user_config =
            qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
        QVERIFY2(!s.fileName().startsWith(user_config + u'/'), qPrintable(s.fileName()));
    }

    void empty_store_gives_defaults_and_stays_empty() {
        make_page();
        QCOMPARE(header_values(), (QVector<int>{100, 60, 20, 1, 3}));
        // Showing the defaults must not save them: the store gets its keys once a value is
        // changed, not by opening the page.
        QVERIFY(stored_keys().isEmpty());
        QVERIFY(notices.isEmpty());
    }

    void stored_values_are_loaded_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("shown");
        // A number outside the range is pulled to the nearest limit, 1500 to 999, -4 to 0 and 51
        // to 50, while a text that is not a whole number leaves the default: 7.5 is not rounded to
        // 7 or 8 but gives 60.
        QTest::newRow("p1 above range is clamped") << "trial/p1"
                                                   << "1500" << 0 << 999;
        QTest::newRow("p2 plain") << "trial/p2"
                                  << "70" << 1 << 70;
        QTest::newRow("p3 blanks and sign") << "trial/p3"
                                            << " +15 " << 2 << 15;
        QTest::newRow("kd negative is clamped") << "trial/kd"
                                                << "-4" << 3 << 0;
        QTest::newRow("rv above range is clamped") << "trial/rv"
                                                   << "51" << 4 << 50;
        QTest::newRow("not a number keeps the default") << "trial/p1"
                                                        << "lots" << 0 << 100;
        QTest::newRow("fraction keeps the default") << "trial/p2"
                                                    << "7.5" << 1 << 60;
    }
    void stored_values_are_loaded() {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(int, shown);
        {
            QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
            s.setValue(key, stored);
            s.sync();
        }
        make_page();
        QCOMPARE(header_values().at(index), shown);
        // Loading writes nothing back: the stored text stays as it was, and no other key appears.
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        // Clamping affects the shown value alone: 1500 shows as 999 and is still 1500 in the
        // store. Loading must therefore not go through the saving that follows a change by hand.
        QCOMPARE(s.allKeys(), QStringList{key});
        QCOMPARE(s.value(key).toString(), stored);
        QVERIFY(notices.isEmpty());
    }

    void changing_a_value_writes_all_five_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("notifies");
        QTest::newRow("p1") << 0 << true;
        QTest::newRow("p2") << 1 << true;
        QTest::newRow("p3") << 2 << true;
        // Knock-down and reverse values are remembered like the others but raise no setup notice.
        QTest::newRow("knock-down") << 3 << false;
        QTest::newRow("reverse") << 4 << false;
    }
    void changing_a_value_writes_all_five() {
        QFETCH(int, index);
        QFETCH(bool, notifies);
        make_page();
        // setText() fills the box without confirming a team, so no notice comes from here; the
        // blanks show that the notice carries the trimmed text.
        team_box_of(page.get())->setText(QStringLiteral("  12 "));
        QSpinBox *spin = header_spins().at(index);
        QTest::keyClick(spin, Qt::Key_Up);
        // One step on one box has to store all five: raising p1 gives 101, 60, 20, 1, 3. A key
        // left out would read as -1.
        QCOMPARE(stored_values(), header_values());
        QCOMPARE(notices.size(), notifies ? 1 : 0);
        if (notifies) {
            QCOMPARE(notices[0].team, QStringLiteral("12"));
            QVERIFY(notices[0].only_setup);
        }
    }

    void typed_value_is_stored() {
        make_page();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QTest::keyClick(attempt_points_spin_of(page.get(), 2), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(attempt_points_spin_of(page.get(), 2), QStringLiteral("70"));
        QCOMPARE(attempt_points_spin_of(page.get(), 2)->value(), 70);
        QCOMPARE(stored_values(), (QVector<int>{100, 70, 20, 1, 3}));
        // The typing goes through 7 before it reaches 70, so the number of notices is left open;
        // one at least is required.
        QVERIFY(!notices.isEmpty());
        QCOMPARE(page->read_setup().attempt_points, (QVector<int>{100, 70, 20}));
    }

    void obstacle_name_edit_notifies() {
        make_page();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QLineEdit *name = page->obstacle_rows()[3].name;
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ponte lungo"));
        // Typing alone is silent; Return finishes the edit and gives exactly one notice. The field
        // takes nine characters, so the last two of Ponte lungo are dropped.
        QVERIFY(notices.isEmpty());
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].only_setup);
        const TrialSetup s = page->read_setup();
        QCOMPARE(s.obstacle_names.size(), 9);
        QCOMPARE(s.obstacle_names[3], QStringLiteral("Ponte lun"));
        QCOMPARE(s.obstacle_names[0], QStringLiteral("1 Obst."));
        QCOMPARE(s.obstacle_names[8], QStringLiteral("9 Obst."));
    }

    void read_setup_returns_all_nine_names_whatever_the_count() {
        make_page();
        // The count limits the rows in use, not the setup: the names of unused rows are returned
        // too.
        page->set_obstacle_count(3);
        QCOMPARE(page->read_setup().obstacle_names.size(), 9);
    }

    void load_setup_data() {
        QTest::addColumn<QVector<int>>("points");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QVector<int>>("header");
        QTest::addColumn<QStringList>("shown");
        QStringList defaults;
        for (int n = 1; n <= 9; ++n)
            defaults << QStringLiteral("%1 Obst.").arg(n);
        QStringList nine;
        for (int n = 1; n <= 9; ++n)
            nine << QStringLiteral("Ost %1").arg(n);
        QTest::newRow("full setup") << QVector<int>{80, 50, 10} << nine << QVector<int>{80, 50, 10} << nine;
        QStringList long_name = defaults;
        long_name[0] = QStringLiteral("Passerella");
        QStringList long_shown = defaults;
        long_shown[0] = QStringLiteral("Passerell");
        // One name is given for nine rows: it is cut to Passerell, nine characters, and the other
        // rows keep their defaults.
        QTest::newRow("long name cut to nine") << QVector<int>{100, 60, 20} << QStringList{u"Passerella ab"_s}
                                               << QVector<int>{100, 60, 20} << long_shown;
        QStringList five = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s};
        QStringList five_shown = five + defaults.mid(5);
        QTest::newRow("five names leave the rest")
            << QVector<int>{100, 60, 20} << five << QVector<int>{100, 60, 20} << five_shown;
        // Missing entries leave the box as it was: 90 replaces the first value, 60 and 20 stay.
        QTest::newRow("short attempt points")
            << QVector<int>{90} << QStringList{} << QVector<int>{90, 60, 20} << defaults;
    }
    void load_setup() {
        QFETCH(QVector<int>, points);
        QFETCH(QStringList, names);
        QFETCH(QVector<int>, header);
        QFETCH(QStringList, shown);
        make_page();
        knock_down_spin_of(page.get())->setValue(2); // written with the attempt points when they change
        QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
        // Changing the knock-down just above has written all five keys, so the store is emptied
        // again; whatever it holds at the end comes from load_setup().
        s.clear();
        page->load_setup(points, names);
        const TrialSetup got = page->read_setup();
        QCOMPARE(got.attempt_points, header);
        QCOMPARE(got.obstacle_names, shown);
        QVERIFY(notices.isEmpty());
        // Loading writes to the store when it changes a spin box and then writes all five, the
        // knock-down of 2 included: 80, 50, 10, 2, 3 for the full setup. When the points equal
        // those shown, nothing changes and the store stays empty.
        if (header != QVector<int>{100, 60, 20})
            QCOMPARE(stored_values(), (QVector<int>{header[0], header[1], header[2], 2, 3}));
        else
            QVERIFY(stored_keys().isEmpty());
    }

    void first_attempt_click_locks_header_even_when_ignored() {
        make_page();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->set_obstacle_count(2);
        // A button of a row beyond the obstacle count, forced on: the click itself is ignored.
        QPushButton *b = page->obstacle_rows()[5].pair(1).pass;
        // A disabled button takes no mouse clicks, so it is enabled by hand to let the click reach
        // the page.
        b->setEnabled(true);
        QTest::mouseClick(b, Qt::LeftButton);
        // The header locks on the click, whether or not the row accepts it.
        for (QSpinBox *spin : header_spins())
            QVERIFY(!spin->isEnabled());
        QVERIFY(page->is_setup_locked());
        QVERIFY(!b->isChecked()); // flipped back: the row did not take it
        QVERIFY(!page->obstacle_rows()[5].attempts().done());
        // Row counters are not header spin boxes.
        page->obstacle_rows()[0].kd->setEnabled(true);
        page->lock_setup();
        QVERIFY(page->obstacle_rows()[0].kd->isEnabled());
        // Opening another event later sets values but never unlocks.
        page->load_setup({70, 40, 10}, {});
        // The lock disables the boxes for the user; a disabled spin box still takes values set by
        // the program, so loading can change them.
        QCOMPARE(attempt_points_spin_of(page.get(), 1)->value(), 70);
        for (QSpinBox *spin : header_spins())
            QVERIFY(!spin->isEnabled());
    }

    void header_lock_once() {
        make_page();
        page->lock_setup();
        QVERIFY(page->is_setup_locked());
        for (QSpinBox *spin : header_spins())
            QVERIFY(!spin->isEnabled());
        QVERIFY(page->obstacle_rows()[0].name->isEnabled()); // names are not part of the lock
    }

    void header_offset_follows_name_width() {
        make_page();
        // Without the style sheet the field has this width; once the sheet is set and the page is
        // shown, it is refitted to the font.
        QCOMPARE(page->obstacle_rows()[0].name->width(), 120);
        page->setStyleSheet(app_style_sheet());
        page->resize(1500, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QLineEdit *name = page->obstacle_rows()[0].name;
        // Nine of the letter W stand for the widest name, as names are cut to nine characters; the
        // width then follows the font.
        const int fitted = QFontMetrics(name->font()).horizontalAdvance(QStringLiteral("WWWWWWWWW")) + 32;
        QCOMPARE(name->width(), fitted);
        QCOMPARE(page->obstacle_rows()[8].name->width(), fitted);
        // The spacer grows with the name field. QTRY_COMPARE runs the event loop and tries again,
        // so the width may arrive a little after the window is shown; later resizing and reopening
        // must leave it unchanged at once.
        QTRY_COMPARE(page->findChild<QWidget *>(QStringLiteral("trialHeaderSpacer"))->width(),
                     32 + fitted + 2);
        page->resize(1700, 1000);
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("trialHeaderSpacer"))->width(), 32 + fitted + 2);
        page->hide();
        page->show();
        QCOMPARE(page->findChild<QWidget *>(QStringLiteral("trialHeaderSpacer"))->width(), 32 + fitted + 2);
    }

    // objectName is what style-sheet selectors and findChild() go by, and accessibleName is what a
    // screen reader speaks, which matters for the attempt buttons because they carry no text.
    void widgets_carry_their_names() {
        make_page();
        QCOMPARE(team_box_of(page.get())->objectName(), QStringLiteral("trialTeamBox"));
        QCOMPARE(team_box_of(page.get())->accessibleName(), QStringLiteral("TEAM del trial"));
        QCOMPARE(total_box_of(page.get())->objectName(), QStringLiteral("trialTotalBox"));
        QCOMPARE(total_box_of(page.get())->accessibleName(), QStringLiteral("Totale del trial"));
        QVERIFY(total_box_of(page.get())->isReadOnly());
        QCOMPARE(total_box_of(page.get())->text(), QStringLiteral("points"));
        QCOMPARE(ok_team_button_of(page.get())->accessibleName(), QStringLiteral("Conferma TEAM"));
        QCOMPARE(ok_team_button_of(page.get())->objectName(), QStringLiteral("trialOkTeamBtn"));
        QCOMPARE(finish_trial_button_of(page.get())->accessibleName(), QStringLiteral("Chiudi il trial"));
        QCOMPARE(finish_trial_button_of(page.get())->objectName(), QStringLiteral("trialFinishBtn"));
        QVERIFY(!ok_team_button_of(page.get())->isEnabled());
        QVERIFY(!finish_trial_button_of(page.get())->isEnabled());
        QCOMPARE(teams_list_of(page.get())->accessibleName(), QStringLiteral("TEAM"));
        QCOMPARE(total_label_of(page.get())->text(), QStringLiteral("Totale trial: 0"));
        QCOMPARE(page->findChildren<QSpinBox *>(QStringLiteral("hdrSpin")).size(), 5);
        const ObstacleRow &r = page->obstacle_rows()[2];
        // The row at index 2 is spoken as obstacle 3: indexes start at 0, spoken numbers and
        // attempts at 1.
        QCOMPARE(r.name->accessibleName(), QStringLiteral("Nome ostacolo 3"));
        QCOMPARE(r.name->objectName(), QStringLiteral("obstName"));
        QCOMPARE(r.kd->accessibleName(), QStringLiteral("Abbattimenti ostacolo 3"));
        QCOMPARE(r.rv->accessibleName(), QStringLiteral("Retromarce ostacolo 3"));
        QCOMPARE(r.pair(2).fail->accessibleName(), QStringLiteral("Ostacolo 3, tentativo 2, fallito"));
        QCOMPARE(r.pair(2).pass->accessibleName(), QStringLiteral("Ostacolo 3, tentativo 2, superato"));
        for (const ObstacleRow &row : page->obstacle_rows()) {
            for (int a = 1; a <= 3; ++a) {
                for (QPushButton *b : {row.pair(a).fail, row.pair(a).pass}) {
                    QVERIFY(b->text().isEmpty());
                    QCOMPARE(b->objectName(), QStringLiteral("attemptBtn"));
                    QCOMPARE(b->property("attempt").toInt(), a);
                    QVERIFY(!b->isEnabled());
                }
                QCOMPARE(row.pair(a).fail->property("role").toString(), QStringLiteral("fail"));
                QCOMPARE(row.pair(a).pass->property("role").toString(), QStringLiteral("pass"));
            }
            // With no team confirmed the scoring widgets of every row are off, but the names can
            // already be edited.
            QVERIFY(!row.kd->isEnabled());
            QVERIFY(!row.rv->isEnabled());
            QVERIFY(row.name->isEnabled());
        }
    }

    void role_property_gives_the_colours() {
        make_page();
        page->setStyleSheet(app_style_sheet());
        page->resize(1500, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Filling the rows opens the first one; a disabled button would be painted grey and not in
        // its role colour.
        page->init_rows_from_team(QVector<int>(9, 0), QVector<qint64>(9, 0)); // row 1 ready at attempt 1
        const QImage fail = page->obstacle_rows()[0].pair(1).fail->grab().toImage();
        const QImage pass = page->obstacle_rows()[0].pair(1).pass->grab().toImage();
        // The centre lies away from any border, and the button has no text, so the pixel shows the
        // plain background colour.
        const QPoint mid(fail.width() / 2, fail.height() / 2);
        QCOMPARE(fail.pixelColor(mid), QColor(QStringLiteral("#bb2222")));
        QCOMPARE(pass.pixelColor(QPoint(pass.width() / 2, pass.height() / 2)),
                 QColor(QStringLiteral("#1db954")));
    }

    // The buttons are not re-polished when their state changes: the colour of each state has to
    // come from the sheet as it paints, also after the button was painted in another state.
    void attempt_colours_follow_the_state_data() {
        // Checked wins over disabled: a scored button keeps its colour after it is turned off, and
        // the grey is for unchecked ones. For pass, checked and ready share #1db954, so its
        // unchecked disabled case is the one that shows a change.
        QTest::addColumn<bool>("is_pass");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("colour");
        QTest::newRow("fail checked") << false << true << true << QStringLiteral("#ff3b30");
        QTest::newRow("pass checked") << true << true << true << QStringLiteral("#1db954");
        QTest::newRow("fail disabled") << false << false << false << QStringLiteral("#333333");
        QTest::newRow("pass disabled") << true << false << false << QStringLiteral("#333333");
        QTest::newRow("fail checked, disabled") << false << true << false << QStringLiteral("#ff3b30");
        QTest::newRow("pass checked, disabled") << true << true << false << QStringLiteral("#1db954");
    }
    void attempt_colours_follow_the_state() {
        QFETCH(bool, is_pass);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QString, colour);
        // One row on its own, under the application style sheet as on the page.
        QWidget host;
        host.setStyleSheet(app_style_sheet());
        auto *lay = new QVBoxLayout(&host);
        ObstacleRow row(0, &host);
        lay->addWidget(row.widget);
        host.resize(1500, 200);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QPushButton *b = is_pass ? row.pair(1).pass : row.pair(1).fail;
        const auto centre = [b] {
            const QImage img = b->grab().toImage();
            return img.pixelColor(QPoint(img.width() / 2, img.height() / 2));
        };
        // The button is first painted in the ready state, so a colour that sticks from an earlier
        // painting would be caught below.
        row.make_pair_ready(1);
        QCOMPARE(centre(), QColor(is_pass ? QStringLiteral("#1db954") : QStringLiteral("#bb2222")));
        b->setChecked(checked);
        row.apply_pair_look(1);
        row.set_pair_enabled(1, enabled);
        QCOMPARE(centre(), QColor(colour));
        // Back to ready: the colour of the unscored button again.
        row.make_pair_ready(1);
        QCOMPARE(centre(), QColor(is_pass ? QStringLiteral("#1db954") : QStringLiteral("#bb2222")));
    }

    // Inside a window carrying the application style sheet, as in the program.
    void plain_texts_are_readable_on_black() {
        QWidget root;
        root.setObjectName(QStringLiteral("root"));
        root.setStyleSheet(app_style_sheet());
        auto *trial = new TrialPage(nullptr, nullptr, &root); // owned by root
        root.resize(1600, 900);
        trial->resize(1600, 900);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // The brightest pixel of the text; glyph smoothing may keep it a shade below the colour.
        const auto brightest = [&root](QWidget *w) {
            // The picture is cut out of root and not grabbed from the widget alone, so it includes
            // whatever is painted behind the text, as on screen.
            const QImage im = root.grab(QRect(w->mapTo(&root, QPoint(0, 0)), w->size())).toImage();
            QColor best(Qt::black);
            for (int y = 0; y < im.height(); ++y)
                for (int x = 0; x < im.width(); ++x)
                    if (im.pixelColor(x, y).lightness() > best.lightness())
                        best = im.pixelColor(x, y);
            return best;
        };
        // Accepts a difference of 12 per channel: for #bfffbf the red value 191 may be seen as
        // anything from 179 to 203.
        const auto near = [](const QColor &seen, const char *expected) {
            const QColor want(QLatin1String{expected});
            const bool close = std::abs(seen.red() - want.red()) <= 12 &&
                               std::abs(seen.green() - want.green()) <= 12 &&
                               std::abs(seen.blue() - want.blue()) <= 12;
            if (!close)
                qWarning("seen %s, expected %s", qPrintable(seen.name()), expected);
            return close;
        };
        const ObstacleRow &row = trial->obstacle_rows()[0];
        QVERIFY(near(brightest(row.index_lbl), "#bfffbf"));
        QVERIFY(near(brightest(row.pts_lbl), "#bfffbf"));
        QVERIFY(near(brightest(total_label_of(trial)), "#bfffbf"));
        // The name field is not cut by its row.
        QVERIFY(row.widget->rect().contains(row.name->geometry()));
        // Disabling the page disables its children too, so the label has to take the sheet's
        // disabled colour.
        trial->setEnabled(false);
        QVERIFY(near(brightest(row.index_lbl), "#777777"));
    }

    // The style sheet's minimum sizes must not undo the widgets' own fixed sizes.
    void fixed_sizes_hold_under_the_style_sheet() {
        QWidget root;
        root.setObjectName(QStringLiteral("root"));
        auto *trial = new TrialPage(nullptr, nullptr, &root); // owned by root
        root.setStyleSheet(app_style_sheet());                // set after the page, as the window does
        root.resize(1600, 900);
        trial->resize(1600, 900);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        for (QSpinBox *spin :
             {attempt_points_spin_of(trial, 1), attempt_points_spin_of(trial, 2),
              attempt_points_spin_of(trial, 3), knock_down_spin_of(trial), reverse_spin_of(trial)}) {
            QCOMPARE(spin->width(), 112);
            // Still centred in its column.
            const QWidget *col = spin->parentWidget()->parentWidget();
            // Both points are compared in the coordinates of the column, two parents up; one pixel
            // is allowed because the middle of an even width is rounded.
            const int centre = spin->mapTo(col, spin->rect().center()).x();
            QVERIFY(std::abs(centre - col->rect().center().x()) <= 1);
        }
        // Locking the header and opening the page again keep them.
        trial->lock_setup();
        // Locking changes the enabled state, and hiding and showing brings the page up again;
        // neither may let the sheet's sizes replace the fixed ones.
        trial->hide();
        trial->show();
        QCOMPARE(attempt_points_spin_of(trial, 1)->width(), 112);
        QCOMPARE(reverse_spin_of(trial)->width(), 112);
        QCOMPARE(team_box_of(trial)->size(), QSize(220, 80));
        QCOMPARE(total_box_of(trial)->size(), QSize(220, 80));
        QCOMPARE(ok_team_button_of(trial)->size(), QSize(220, 60));
        QCOMPARE(finish_trial_button_of(trial)->size(), QSize(220, 60));
        QCOMPARE(teams_list_of(trial)->width(), 120);
        const ObstacleRow &row = trial->obstacle_rows()[0];
        QCOMPARE(row.index_lbl->width(), 32);
        QCOMPARE(row.pts_lbl->width(), 50);
        QCOMPARE(row.pair(2).fail->size(), QSize(56, 28));
        QCOMPARE(row.pair(2).fail->parentWidget()->width(), 120);
    }

    void team_being_scored_shows_yellow_when_selected() {
        make_page();
        page->setStyleSheet(app_style_sheet());
        page->resize(1600, 900);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Confirming a team selects its item, and a selected item is normally painted in the
        // highlight colour, which would cover the item's own yellow; so the painted pixel is read,
        // not the item's brush.
        enter_team(page.get(), QStringLiteral("12"));
        const ListRow item = list_row(teams_list_of(page.get()), 0);
        QVERIFY(item.isSelected());
        const QRect r = item.rect();
        const QImage im = teams_list_of(page.get())->viewport()->grab(r).toImage();
        // Two pixels from the left edge and half way down is clear of the centred text.
        QCOMPARE(im.pixelColor(2, r.height() / 2).name(), QStringLiteral("#ffff66"));
    }
};

// QTEST_MAIN creates the application object that the widgets need, then runs the private slots; a
// function ending in _data fills the table for the test of the same name.
QTEST_MAIN(TrialPageTest)
#include "tst_trial_page.moc"
