/*
 * Runs the window that shows rankings to a hall, either side by side or one at full width, and
 * turns its pages on a clock. A fill stores the rankings, builds _subjects, the list of rankings
 * or classes that take turns, and hands the current one to the view in front. Clock ticks then go
 * through the pages of that subject and on to the next, while the strip below shows the page and
 * the state and a bar shows the progress of the cycle. The choice of view and classes is kept in
 * the settings under the screen's name, so set_place has to run before that screen's choice
 * applies.
 */
#include "pages/board_window.h"

#include "pages/board_table_view.h"
#include "pages/fitted_label.h"
#include "pages/ranking_page.h"
#include "pages/turn_clock.h"
#include "style/app_style.h"
#include "style/repolish.h"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
/// Lines of a projected picture that the board's full-size team text (24 pt, 32 px) is made
/// for: at this height it is 1/24 of the screen, legible from the back of a hall.
constexpr int LEGIBLE_SCREEN_LINES = 768;

// One value for the whole program, unlike the view and the classes, which are kept for each place.
const char PAGE_SECONDS_KEY[] = "board/page_seconds";

/// The settings group of the view kept for a place (a screen's name, made safe as a key).
QString view_group(const QString &place) {
    // QSettings takes a slash as a group separator and does not allow a backslash in a key, and
    // screen names can hold both: "\\.\DISPLAY1" becomes "__._DISPLAY1". An empty name shares the
    // group "default".
    QString safe = place.isEmpty() ? QStringLiteral("default") : place;
    safe.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("board/views/") + safe + QLatin1Char('/');
}

// QSettings can be neither copied nor moved; returning the temporary directly builds it in the
// caller, so it must not become a named local here.
QSettings app_settings() {
    return QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
}
} // namespace

// Must stay in ascending order: the interval button finds the next value with upper_bound.
const std::vector<int> BoardWindow::PAGE_SECONDS = {5, 10, 15, 20, 30, 60};

BoardWindow::BoardWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(tr("VE Zuvuzid \u2013 Ranking"));
    // Showing the board leaves the keyboard with the window the operator is working in;
    // _give_keys_back deals with window managers that activate it all the same.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window ends the program, whether or not the board is still shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setStyleSheet(app_style_sheet());

    title = new FittedLabel(QString(), this);
    title->setObjectName(QStringLiteral("boardTitle"));
    title->setAlignment(Qt::AlignCenter);

    views = new QStackedWidget(this);
    board = new RankingPage(views);
    board->setObjectName(QStringLiteral("boardRankings"));
    board->set_paged(true);
    // Nothing here is typed into or picked: a focused list or a clicked row would be marked for
    // the whole hall.
    board->set_display_only();
    table = new BoardTableView(views);
    table->setObjectName(QStringLiteral("boardTable"));
    views->addWidget(board);
    views->addWidget(table);

    // The strip's texts shrink, and at the smallest size shorten with "…", before they would
    // widen the window beyond a small projector's screen.
    footer = new FittedLabel(QString(), this);
    footer->setObjectName(QStringLiteral("boardFooter"));
    footer->setAccessibleName(tr("Stato della classifica"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setProperty("failed", false);

    page_label = new QLabel(this);
    page_label->setObjectName(QStringLiteral("boardPage"));
    page_label->setAccessibleName(tr("Pagina mostrata"));
    to_come = new FittedLabel(QString(), this);
    to_come->setObjectName(QStringLiteral("boardFooter"));
    to_come->setAccessibleName(tr("Equipaggi ancora da leggere e da provare"));
    results_label = new FittedLabel(QString(), this);
    results_label->setObjectName(QStringLiteral("boardPage"));
    results_label->setAccessibleName(tr("Stato dei risultati emessi"));
    interval_btn = new QPushButton(this);
    interval_btn->setObjectName(QStringLiteral("hdrBtn"));
    interval_btn->setAccessibleName(tr("Secondi per pagina"));
    interval_btn->setFocusPolicy(Qt::NoFocus);
    interval_btn->setToolTip(tr("Secondi per pagina: un clic passa al valore seguente"));
    connect(interval_btn, &QPushButton::clicked, this, [this] {
        // The first value above the present one, or the smallest after the largest: 15 gives 20,
        // 60 gives 5. A value outside the list also finds its way back, 12 giving 15.
        const auto it = std::upper_bound(PAGE_SECONDS.begin(), PAGE_SECONDS.end(), seconds_per_page);
        set_page_seconds(it == PAGE_SECONDS.end() ? PAGE_SECONDS.front() : *it);
    });
    view_btn = new QPushButton(this);
    view_btn->setObjectName(QStringLiteral("hdrBtn"));
    view_btn->setAccessibleName(tr("Vista delle classifiche"));
    view_btn->setFocusPolicy(Qt::NoFocus);
    view_btn->setToolTip(tr("Che cosa mostra la finestra: le classifiche e le classi"));
    // No menu arrow: the button stays as small as its text, beside the title.
    view_btn->setStyleSheet(QStringLiteral("QPushButton::menu-indicator { image: none; width: 0px; }"));
    view_menu = new QMenu(view_btn);
    view_btn->setMenu(view_menu);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("boardProgress"));
    progress->setRange(0, PROGRESS_STEPS);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    progress->setValue(0);

    auto *strip = new QHBoxLayout;
    // add_corner looks the strip up by this name.
    strip->setObjectName(QStringLiteral("boardStrip"));
    strip->setContentsMargins(24, 0, 24, 0);
    strip->setSpacing(24);
    strip->addWidget(page_label);
    strip->addWidget(footer, 1);
    strip->addWidget(to_come);
    strip->addWidget(results_label);
    strip->addWidget(interval_btn);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 12, 0, 0);
    lay->setSpacing(0);
    // The view's button at the top left, out of the strip's room; the title stays centred.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 0, 24, 0);
    top->addWidget(view_btn, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(title, 1);
    auto *balance = new QWidget(this);
    // _rebuild_menu looks this spacer up by name and gives it its width, so it has to exist before
    // set_place is called below.
    balance->setObjectName(QStringLiteral("boardBalance"));
    top->addWidget(balance);
    lay->addLayout(top);
    lay->addWidget(views, 1);
    lay->addLayout(strip);
    lay->addSpacing(4);
    lay->addWidget(progress);

    // A stored number counts only if the button could have chosen it; a missing or unreadable one,
    // or one such as 12, gives the default.
    const int stored = app_settings().value(QLatin1String(PAGE_SECONDS_KEY), DEFAULT_PAGE_SECONDS).toInt();
    seconds_per_page = std::find(PAGE_SECONDS.begin(), PAGE_SECONDS.end(), stored) != PAGE_SECONDS.end()
                           ? stored
                           : DEFAULT_PAGE_SECONDS;
    interval_btn->setText(tr("ogni %1 s").arg(seconds_per_page));
    connect(board, &RankingPage::pages_changed, this, &BoardWindow::_show_cycle);
    connect(table, &BoardTableView::pages_changed, this, &BoardWindow::_show_cycle);
    // The clock comes before set_place, whose last step, _show_cycle, reads it as soon as there is
    // more than one page or subject. Both need the labels, the bar and the two views created
    // above.
    use_clock(new SystemTurnClock(this));
    set_place(QString());

    auto *full = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(full, &QShortcut::activated, this, &BoardWindow::_toggle_full_screen);
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, [this] {
        if (isFullScreen())
            showNormal();
    });
    show_no_event();
}

// The window becomes the corner's parent and so its owner. Corners are appended at the right end
// of the strip, in the order of the calls.
void BoardWindow::add_corner(QWidget *corner) {
    corner->setParent(this);
    if (auto *strip = findChild<QHBoxLayout *>(QStringLiteral("boardStrip")))
        strip->addWidget(corner, 0, Qt::AlignBottom);
}

// Takes ownership of next, which must not be null nor the clock already in use, since that one is
// scheduled for deletion. The page's time starts again because two clocks need not count from the
// same moment.
void BoardWindow::use_clock(TurnClock *next) {
    if (clock)
        clock->deleteLater();
    clock = next;
    clock->setParent(this);
    page_shown_at = clock->now_ms();
    connect(clock, &TurnClock::ticked, this, &BoardWindow::_on_tick);
    _show_cycle();
}

void BoardWindow::set_page_seconds(int seconds) {
    // At least one second, because _show_cycle divides by the interval. A value outside
    // PAGE_SECONDS holds for this run, but the constructor replaces it by the default at the next
    // start.
    seconds_per_page = std::max(1, seconds);
    app_settings().setValue(QLatin1String(PAGE_SECONDS_KEY), seconds_per_page);
    interval_btn->setText(tr("ogni %1 s").arg(seconds_per_page));
    // The page on screen gets the whole new time.
    page_shown_at = clock->now_ms();
    _show_cycle();
}

// Only the view in front counts; the hidden one may still hold the pages of an earlier fill.
int BoardWindow::page_count() const {
    return _view == View::FullWidth ? table->page_count() : board->page_count();
}

int BoardWindow::current_page() const {
    return _view == View::FullWidth ? table->current_page() : board->current_page();
}

void BoardWindow::_show_page(int p) {
    if (_view == View::FullWidth)
        table->show_page(p);
    else
        board->show_page(p);
}

// With 10 s a page, two pages and three subjects, the tick at 10 s shows page 2, the one at 20 s
// page 1 of the second subject, and the one at 60 s is back at the start.
void BoardWindow::_on_tick() {
    const qint64 now = clock->now_ms();
    const int pages = page_count();
    const int subjects = int(_subjects.size());
    if (pages <= 1 && subjects <= 1) {
        // With nothing to turn, the page counts as just arrived, so that when a second page
        // appears the present one still gets its full time.
        page_shown_at = now;
    } else if (now - page_shown_at >= qint64(seconds_per_page) * 1000) {
        // One page at a time, timed from its arrival: a late tick on a busy machine delays the
        // next page and never skips one.
        page_shown_at = now;
        // With a single subject the number may run one past the last page; this relies on
        // show_page taking it modulo the page count, so page 3 of 3 is followed by the first.
        if (current_page() + 1 < pages || subjects <= 1) {
            _show_page(current_page() + 1);
        } else {
            // After the last page of a ranking or class, the first page of the next.
            _subject = (_subject + 1) % subjects;
            // The rows go in first and page 0 is asked for afterwards, because a fill keeps the
            // page that was shown: without the second step the next class could open on a later
            // page.
            _show_subject();
            _show_page(0);
            _show_title();
        }
    }
    _show_cycle();
}

// Called after whatever can move the cycle, and by both views when their pages change. It only
// reads state, so extra calls in the middle of a change do no harm once the last one has run.
void BoardWindow::_show_cycle() {
    const int pages = page_count();
    const int subjects = subject_count();
    if (pages <= 1 && subjects <= 1) {
        page_label->clear();
        progress->setValue(0);
        return;
    }
    if (pages > 1)
        page_label->setText(tr("pagina %1/%2").arg(current_page() + 1).arg(pages));
    else
        page_label->clear();
    // The cycle is every ranking or class shown in turn, each an equal share of the bar.
    const qint64 interval = qint64(seconds_per_page) * 1000;
    // A late tick would otherwise push the bar into the next page's share, and a reading before
    // the page's arrival would pull it back.
    const qint64 into_page = std::clamp<qint64>(clock->now_ms() - page_shown_at, 0, interval);
    // The current subject's page count stands in for that of every subject, so a subject starts at
    // _subject/subjects however many pages it has. With 10 s, two pages, three subjects, the
    // second subject on its second page and 5 s gone: 20000 + 10000 + 5000 = 35000 of 60000 ms,
    // about 58 % of the bar.
    const qint64 done = qint64(_subject) * pages * interval + qint64(current_page()) * interval + into_page;
    progress->setValue(int(done * PROGRESS_STEPS / (qint64(subjects) * pages * interval)));
}

// Loads the choice kept for a place and shows it, without writing anything. Missing or unknown
// words fall back to the side-by-side view and all classes.
void BoardWindow::set_place(const QString &place) {
    _place = place;
    QSettings s = app_settings();
    const QString group = view_group(place);
    _view = s.value(group + QStringLiteral("view")).toString() == QLatin1String("full") ? View::FullWidth
                                                                                        : View::SideBySide;
    const QString classes = s.value(group + QStringLiteral("classes")).toString();
    _classes = classes == QLatin1String("each")  ? Classes::EachInTurn
               : classes == QLatin1String("one") ? Classes::One
                                                 : Classes::All;
    _one_class = s.value(group + QStringLiteral("class")).toString();
    // One class without a name cannot be shown; set_classes applies the same rule to new choices.
    if (_classes == Classes::One && _one_class.isEmpty())
        _classes = Classes::All;
    _build_subjects();
    _show_subject();
    _show_title();
    _rebuild_menu();
    _show_cycle();
}

// The words written here are the ones set_place compares with; change them in both, or stored
// choices fall back to the defaults.
void BoardWindow::_remember_view() {
    QSettings s = app_settings();
    const QString group = view_group(_place);
    s.setValue(group + QStringLiteral("view"),
               _view == View::FullWidth ? QStringLiteral("full") : QStringLiteral("side"));
    s.setValue(group + QStringLiteral("classes"), _classes == Classes::EachInTurn ? QStringLiteral("each")
                                                  : _classes == Classes::One      ? QStringLiteral("one")
                                                                                  : QStringLiteral("all"));
    s.setValue(group + QStringLiteral("class"), _one_class);
}

void BoardWindow::set_view(View next) {
    // Picking the entry that is already checked leaves the running cycle alone.
    if (next == _view)
        return;
    _view = next;
    _remember_view();
    _restart_cycle();
}

void BoardWindow::set_classes(Classes next, const QString &crew_class) {
    _classes = next == Classes::One && crew_class.isEmpty() ? Classes::All : next;
    // Kept only for Classes::One, so that no old class name is stored beside another choice.
    _one_class = _classes == Classes::One ? crew_class : QString();
    _remember_view();
    _restart_cycle();
}

// A new view or choice of classes starts its cycle from the first page of its first subject.
void BoardWindow::_restart_cycle() {
    _subject = 0;
    _build_subjects();
    _show_subject();
    _show_page(0);
    page_shown_at = clock->now_ms();
    _show_title();
    _rebuild_menu();
    _show_cycle();
}

// Builds the list of what takes turns. Side by side, a subject is a class or the whole scope, its
// empty ranking meaning all columns; at full width it is a class's "RANKING" or one enabled
// ranking within the scope. With classes A and B and six enabled rankings, classes in turn give
// two subjects in either view, while all classes give one side by side and six at full width. The
// list is not empty on return.
void BoardWindow::_build_subjects() {
    // Read before the list is cleared, to find the same subject again below. The bound covers the
    // empty list at the start and after show_no_event.
    const Subject before = _subject < int(_subjects.size()) ? _subjects[std::size_t(_subject)] : Subject{};
    _subjects.clear();
    // A class the list no longer has shows the whole event; the choice stays for when it is back.
    const bool each = _classes == Classes::EachInTurn && !rankings.classes.isEmpty();
    const QString scope =
        _classes == Classes::One && rankings.classes.contains(_one_class) ? _one_class : QString();
    if (_view == View::SideBySide) {
        if (each) {
            for (const QString &c : std::as_const(rankings.classes))
                _subjects.push_back({c, QString()});
        } else {
            _subjects.push_back({scope, QString()});
        }
    } else if (each) {
        for (const QString &c : std::as_const(rankings.classes))
            _subjects.push_back({c, QStringLiteral("RANKING")});
    } else {
        for (const QString &t : std::as_const(rankings.enabled))
            _subjects.push_back({scope, t});
        if (_subjects.empty())
            _subjects.push_back({scope, QStringLiteral("RANKING")});
    }
    // A class with no ranked crew yet has nothing to show: the cycle passes it by.
    if (_subjects.size() > 1) {
        // A subject counts as ranked when one row of its ranking, or of any column if it names
        // none, belongs to its class. At full width this also drops an enabled ranking that has no
        // rows in the scope.
        const auto ranked = [this](const Subject &subject) {
            for (const RankingColumn &col : rankings.columns) {
                if (!subject.ranking.isEmpty() && col.title != subject.ranking)
                    continue;
                for (const RankingRow &row : col.rows) {
                    if (subject.crew_class.isEmpty() ||
                        rankings.crews.value(row.team).crew_class == subject.crew_class)
                        return true;
                }
            }
            return false;
        };
        std::vector<Subject> kept;
        for (const Subject &subject : _subjects)
            if (ranked(subject))
                kept.push_back(subject);
        // If nothing is ranked yet the first subject stays, because callers index the list without
        // checking for an empty one.
        if (kept.empty())
            kept.push_back(_subjects.front());
        _subjects = std::move(kept);
    }
    // The place in the cycle stays where the same ranking or class is still there.
    int found = -1;
    for (int i = 0; i < int(_subjects.size()); ++i) {
        const Subject &s = _subjects[std::size_t(i)];
        if (s.crew_class == before.crew_class && s.ranking == before.ranking)
            found = i;
    }
    // Where the subject is gone, the index stays but is held within the list: index 4 with three
    // subjects left becomes 2.
    _subject = found >= 0 ? found : std::min(_subject, int(_subjects.size()) - 1);
}

void BoardWindow::_show_subject() {
    // The cast gives both branches of the conditional a common type, as neither view class derives
    // from the other.
    views->setCurrentWidget(_view == View::FullWidth ? static_cast<QWidget *>(table) : board);
    if (_subjects.empty())
        return;
    const Subject &s = _subjects[std::size_t(_subject)];
    // Classes in turn keep the type and the columns of the whole event's rows, which include
    // every class's: the board does not change its look from one class to the next.
    const bool classes_in_turn = _classes == Classes::EachInTurn && _subjects.size() > 1;
    if (_view == View::FullWidth) {
        // Built on first need and reused for each class. That holds because classes in turn at
        // full width all show the same ranking, "RANKING"; subjects with different rankings would
        // need a table each. show_board and show_no_event drop it when the rankings change.
        if (classes_in_turn && !whole_table)
            whole_table = std::make_unique<BoardTable>(board_table(rankings, s.ranking, QString()));
        table->set_table(board_table(rankings, s.ranking, s.crew_class), rankings.has_entries,
                         classes_in_turn ? whole_table.get() : nullptr);
    } else if (classes_in_turn) {
        board->set_columns(board_columns(rankings, s.crew_class), rankings.columns);
    } else {
        board->set_columns(board_columns(rankings, s.crew_class));
    }
}

// Joins the event, the ranking and the class, leaving out what the subject does not name: side by
// side with all classes only the event's title is shown.
void BoardWindow::_show_title() {
    if (event_title.isEmpty() || _subjects.empty()) {
        title->setText(event_title);
        return;
    }
    const Subject &s = _subjects[std::size_t(_subject)];
    QStringList parts{event_title};
    if (!s.ranking.isEmpty())
        parts << RankingPage::heading(s.ranking);
    if (!s.crew_class.isEmpty())
        parts << tr("classe %1").arg(s.crew_class);
    title->setText(parts.join(QStringLiteral(" \u00b7 ")));
}

void BoardWindow::_rebuild_menu() {
    view_menu->clear();
    // Clearing the menu removes its actions but not the groups, which are separate children of it
    // and would pile up with each rebuild.
    qDeleteAll(view_menu->findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly));
    auto *view_group = new QActionGroup(view_menu);
    const auto add_view = [&](const QString &text, View v) {
        QAction *a = view_menu->addAction(text);
        a->setCheckable(true);
        a->setChecked(_view == v);
        view_group->addAction(a);
        connect(a, &QAction::triggered, this, [this, v] { set_view(v); });
    };
    add_view(tr("Sei classifiche affiancate"), View::SideBySide);
    add_view(tr("Una classifica a tutta larghezza"), View::FullWidth);
    QString classes_text;
    // A choice other than all classes keeps this section even when the event lists no classes, so
    // that it can still be undone.
    if (!rankings.classes.isEmpty() || _classes != Classes::All) {
        view_menu->addSeparator();
        auto *class_group = new QActionGroup(view_menu);
        const auto add_classes = [&](const QString &text, Classes c, const QString &crew_class) {
            QAction *a = view_menu->addAction(text);
            a->setCheckable(true);
            // The entries for single classes share the same Classes value, so the name decides
            // which one is checked.
            a->setChecked(_classes == c && (c != Classes::One || crew_class == _one_class));
            class_group->addAction(a);
            connect(a, &QAction::triggered, this, [this, c, crew_class] { set_classes(c, crew_class); });
        };
        add_classes(tr("Tutte le classi"), Classes::All, QString());
        add_classes(tr("Ogni classe a turno"), Classes::EachInTurn, QString());
        for (const QString &c : std::as_const(rankings.classes))
            add_classes(tr("Classe %1").arg(c), Classes::One, c);
        // The chosen class stays in the menu, checked, while the list lacks it: with A and B
        // listed and C chosen, the entries are A, B and C.
        if (_classes == Classes::One && !rankings.classes.contains(_one_class))
            add_classes(tr("Classe %1").arg(_one_class), Classes::One, _one_class);
        classes_text = _classes == Classes::EachInTurn ? tr("classi a turno")
                       : _classes == Classes::One      ? _one_class
                                                       : QString();
    }
    const QString view_text = _view == View::FullWidth ? tr("tutta larghezza") : tr("affiancate");
    view_btn->setText(classes_text.isEmpty() ? view_text
                                             : QStringLiteral("%1 \u00b7 %2").arg(view_text, classes_text));
    // As wide as the button, on the title's other side, so that the title stays in the middle.
    if (QWidget *balance = view_btn->parentWidget()->findChild<QWidget *>(QStringLiteral("boardBalance")))
        balance->setFixedWidth(view_btn->sizeHint().width());
}

double BoardWindow::type_scale_for(int screen_height) {
    return std::max(1.0, double(screen_height) / LEGIBLE_SCREEN_LINES);
}

// Takes the first screen that is not the main one, full screen. With a single screen the board
// opens there as an ordinary window, so that it does not cover the main window entirely.
void BoardWindow::open_beside(QScreen *main_screen) {
    QScreen *other = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != main_screen) {
            other = s;
            break;
        }
    }
    open_on(other ? other : main_screen, other != nullptr);
}

void BoardWindow::open_on(QScreen *on, bool full_screen) {
    // Noted before the window is shown, because showing it may already change which window is
    // active.
    _keys_owner = QApplication::activeWindow();
    _opened.start();
    // Loads this screen's own view and classes before the window appears; opening again on the
    // same screen keeps what is set.
    if (on && on->name() != _place)
        set_place(on->name());
    if (full_screen && on) {
        // Screen and geometry are set before going full screen, so that the window fills this
        // screen and not the one it was on.
        setScreen(on);
        setGeometry(on->geometry());
        showFullScreen();
    } else {
        if (on)
            setScreen(on);
        // Only a window not yet visible is sized, 1440 by 810 on 1920 by 1080 available; one
        // already open keeps the size the user gave it.
        if (!isVisible() && on)
            resize(on->availableSize() * 3 / 4);
        show();
    }
    _fit_type_to_screen();
    _give_keys_back();
}

// Runs right after opening and again from changeEvent for a late activation. It acts only if the
// board really has become the active window, and not if the board itself was active when it was
// opened.
void BoardWindow::_give_keys_back() {
    if (_keys_owner && _keys_owner != this && isActiveWindow())
        _keys_owner->activateWindow();
}

void BoardWindow::show_ranking(const QString &title_text, const std::vector<RankingColumn> &columns,
                               const QString &at) {
    BoardStatus status;
    status.at = at;
    show_rankings(title_text, columns, status);
}

void BoardWindow::show_rankings(const QString &title_text, const std::vector<RankingColumn> &columns,
                                const BoardStatus &status) {
    BoardRankings r;
    r.columns = columns;
    // The enabled rankings follow the order of TITLES, not that of the columns, and the break
    // lists each title once however many columns carry it. A column whose title is not in TITLES
    // gets no full-width turn of its own.
    for (const QString &t : RankingPage::TITLES) {
        for (const RankingColumn &c : columns) {
            if (c.title == t) {
                r.enabled << t;
                break;
            }
        }
    }
    show_board(title_text, r, status);
}

// Replaces all that is shown without touching page_shown_at, so frequent updates do not hold the
// cycle on one page.
void BoardWindow::show_board(const QString &title_text, const BoardRankings &next,
                             const BoardStatus &status) {
    const QString at = status.at;
    QStringList waiting;
    // A negative count means there is none to show and leaves its text out; zero is shown.
    if (status.to_scan >= 0)
        waiting << tr("da scansionare: %1").arg(status.to_scan);
    if (status.to_ride >= 0)
        waiting << tr("da provare: %1").arg(status.to_ride);
    to_come->setText(waiting.join(QStringLiteral(" \u00b7 ")));
    results_label->setText(status.results);
    event_title = title_text;
    std::size_t crews = 0;
    // The longest column, not the sum, since one crew can stand in several rankings: columns of
    // 12, 10 and 12 rows give 12.
    for (const RankingColumn &col : next.columns)
        crews = std::max(crews, col.rows.size());
    // Compared before rankings is replaced. The menu is rebuilt only for a new list of classes, so
    // an ordinary update does not empty it while it is open.
    const bool classes_changed = next.classes != rankings.classes;
    rankings = next;
    // Has to go before _show_subject, which would otherwise fit the new rows to the old event's
    // widths.
    whole_table.reset();
    _build_subjects();
    _show_subject();
    _show_title();
    if (classes_changed)
        _rebuild_menu();
    last_update = tr("%1 equipaggi in classifica \u00b7 aggiornato alle %2").arg(crews).arg(at);
    _set_footer(last_update, false);
    _show_cycle();
}

// The choice of view and classes is kept for the next event. last_update is cleared so that a
// later failure does not refer to a ranking no longer on screen.
void BoardWindow::show_no_event() {
    event_title.clear();
    title->setText(QString());
    rankings = BoardRankings{};
    whole_table.reset();
    _subjects.clear();
    _subject = 0;
    board->clear_all();
    table->clear();
    last_update.clear();
    to_come->clear();
    results_label->clear();
    _rebuild_menu();
    _set_footer(tr("Nessun evento aperto"), false);
}

// Leaves the earlier ranking on screen and says in the footer how old it is.
void BoardWindow::show_failure(const QString &reason) {
    const QString failure = tr("Ranking non calcolabile: %1").arg(reason);
    // Both texts go into one arg call, so a "%2" inside the reason is not taken for a placeholder.
    _set_footer(last_update.isEmpty()
                    ? failure
                    : tr("%1 \u00b7 mostrata la classifica di prima (%2)").arg(failure, last_update),
                true);
}

void BoardWindow::_set_footer(const QString &text, bool failed) {
    footer->setText(text);
    // Style rules that depend on a property are applied again only when the widget is polished
    // anew, which is needed just when the state changes.
    if (footer->property("failed").toBool() != failed) {
        footer->setProperty("failed", failed);
        repolish(footer);
    }
}

void BoardWindow::_toggle_full_screen() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
}

void BoardWindow::_fit_type_to_screen() {
    const QScreen *s = screen();
    // The screen's height decides, not the window's, so resizing the window on one screen keeps
    // the type. The window's height serves only while there is no screen.
    const double scale = type_scale_for(s ? s->geometry().height() : height());
    board->set_type_scale(scale);
    table->set_type_scale(scale);
    title->set_type_scale(scale);
}

void BoardWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    emit shown_changed(true);
}

void BoardWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    emit shown_changed(false);
}

void BoardWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        _fit_type_to_screen();
    // Full screen makes some window managers activate the window some time after it is shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && _opened.isValid() &&
        _opened.elapsed() < OPENING_ACTIVATION_MS)
        QTimer::singleShot(0, this, &BoardWindow::_give_keys_back);
}

void BoardWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    _fit_type_to_screen();
}
