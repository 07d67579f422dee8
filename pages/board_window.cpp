#include "pages/board_window.h"

#include "pages/fitted_label.h"
#include "pages/ranking_page.h"
#include "pages/turn_clock.h"
#include "style/app_style.h"
#include "style/repolish.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
/// Lines of a projected picture that the board's full-size team text (24 pt, 32 px) is made
/// for: at this height it is 1/24 of the screen, legible from the back of a hall.
constexpr int LEGIBLE_SCREEN_LINES = 768;

const char PAGE_SECONDS_KEY[] = "board/page_seconds";

QSettings app_settings() {
    return QSettings(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
}
} // namespace

const std::vector<int> BoardWindow::PAGE_SECONDS = {5, 10, 15, 20, 30, 60};

BoardWindow::BoardWindow(QWidget *parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("root"));
    setWindowTitle(tr("VE Zuvuzid \u2013 Ranking"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window ends the program, whether or not the board is still shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setStyleSheet(app_style_sheet());

    title = new FittedLabel(QString(), this);
    title->setObjectName(QStringLiteral("boardTitle"));
    title->setAlignment(Qt::AlignCenter);

    board = new RankingPage(this);
    board->set_paged(true);
    // Nothing here is typed into or picked: a focused list or a clicked row would be marked for
    // the whole hall.
    for (QListWidget *list : std::as_const(board->cols)) {
        list->setFocusPolicy(Qt::NoFocus);
        list->setSelectionMode(QAbstractItemView::NoSelection);
    }

    // The strip's texts shrink, and at the smallest size shorten with "…", before they would
    // widen the window beyond a small projector's screen.
    footer = new FittedLabel(QString(), this);
    footer->setObjectName(QStringLiteral("boardFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setProperty("failed", false);

    page_label = new QLabel(this);
    page_label->setObjectName(QStringLiteral("boardPage"));
    to_come = new FittedLabel(QString(), this);
    to_come->setObjectName(QStringLiteral("boardFooter"));
    results_label = new FittedLabel(QString(), this);
    results_label->setObjectName(QStringLiteral("boardPage"));
    interval_btn = new QPushButton(this);
    interval_btn->setObjectName(QStringLiteral("hdrBtn"));
    interval_btn->setFocusPolicy(Qt::NoFocus);
    interval_btn->setToolTip(tr("Secondi per pagina: un clic passa al valore seguente"));
    connect(interval_btn, &QPushButton::clicked, this, [this] {
        const auto it = std::upper_bound(PAGE_SECONDS.begin(), PAGE_SECONDS.end(), seconds_per_page);
        set_page_seconds(it == PAGE_SECONDS.end() ? PAGE_SECONDS.front() : *it);
    });
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("boardProgress"));
    progress->setRange(0, PROGRESS_STEPS);
    progress->setTextVisible(false);
    progress->setFixedHeight(6);
    progress->setValue(0);

    auto *strip = new QHBoxLayout;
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
    lay->addWidget(title);
    lay->addWidget(board, 1);
    lay->addLayout(strip);
    lay->addSpacing(4);
    lay->addWidget(progress);

    const int stored = app_settings().value(QLatin1String(PAGE_SECONDS_KEY), DEFAULT_PAGE_SECONDS).toInt();
    seconds_per_page = std::find(PAGE_SECONDS.begin(), PAGE_SECONDS.end(), stored) != PAGE_SECONDS.end()
                           ? stored
                           : DEFAULT_PAGE_SECONDS;
    interval_btn->setText(tr("ogni %1 s").arg(seconds_per_page));
    connect(board, &RankingPage::pages_changed, this, &BoardWindow::_show_cycle);
    use_clock(new SystemTurnClock(this));

    auto *full = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(full, &QShortcut::activated, this, &BoardWindow::_toggle_full_screen);
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, [this] {
        if (isFullScreen())
            showNormal();
    });
    show_no_event();
}

void BoardWindow::add_corner(QWidget *corner) {
    corner->setParent(this);
    if (auto *strip = findChild<QHBoxLayout *>(QStringLiteral("boardStrip")))
        strip->addWidget(corner, 0, Qt::AlignBottom);
}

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
    seconds_per_page = std::max(1, seconds);
    app_settings().setValue(QLatin1String(PAGE_SECONDS_KEY), seconds_per_page);
    interval_btn->setText(tr("ogni %1 s").arg(seconds_per_page));
    // The page on screen gets the whole new time.
    page_shown_at = clock->now_ms();
    _show_cycle();
}

void BoardWindow::_on_tick() {
    const qint64 now = clock->now_ms();
    if (board->page_count() <= 1) {
        page_shown_at = now;
    } else if (now - page_shown_at >= qint64(seconds_per_page) * 1000) {
        // One page at a time, timed from its arrival: a late tick on a busy machine delays the
        // next page and never skips one.
        page_shown_at = now;
        board->show_page(board->current_page() + 1);
    }
    _show_cycle();
}

void BoardWindow::_show_cycle() {
    const int pages = board->page_count();
    if (pages <= 1) {
        page_label->clear();
        progress->setValue(0);
        return;
    }
    page_label->setText(tr("pagina %1/%2").arg(board->current_page() + 1).arg(pages));
    const qint64 interval = qint64(seconds_per_page) * 1000;
    const qint64 into_page = std::clamp<qint64>(clock->now_ms() - page_shown_at, 0, interval);
    const qint64 done = qint64(board->current_page()) * interval + into_page;
    progress->setValue(int(done * PROGRESS_STEPS / (qint64(pages) * interval)));
}

double BoardWindow::type_scale_for(int screen_height) {
    return std::max(1.0, double(screen_height) / LEGIBLE_SCREEN_LINES);
}

void BoardWindow::open_beside(QScreen *main_screen) {
    _keys_owner = QApplication::activeWindow();
    _opened.start();
    QScreen *other = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s != main_screen) {
            other = s;
            break;
        }
    }
    if (other) {
        setScreen(other);
        setGeometry(other->geometry());
        showFullScreen();
    } else {
        if (main_screen)
            setScreen(main_screen);
        if (!isVisible() && main_screen)
            resize(main_screen->availableSize() * 3 / 4);
        show();
    }
    _fit_type_to_screen();
    _give_keys_back();
}

void BoardWindow::_give_keys_back() {
    if (_keys_owner && _keys_owner != this && isActiveWindow())
        _keys_owner->activateWindow();
}

void BoardWindow::show_ranking(const QString &event_title, const std::vector<RankingColumn> &columns,
                               const QString &at) {
    BoardStatus status;
    status.at = at;
    show_rankings(event_title, columns, status);
}

void BoardWindow::show_rankings(const QString &event_title, const std::vector<RankingColumn> &columns,
                                const BoardStatus &status) {
    const QString at = status.at;
    QStringList waiting;
    if (status.to_scan >= 0)
        waiting << tr("da scansionare: %1").arg(status.to_scan);
    if (status.to_ride >= 0)
        waiting << tr("da provare: %1").arg(status.to_ride);
    to_come->setText(waiting.join(QStringLiteral(" \u00b7 ")));
    results_label->setText(status.results);
    title->setText(event_title);
    std::size_t crews = 0;
    for (const RankingColumn &col : columns)
        crews = std::max(crews, col.rows.size());
    board->set_columns(columns);
    last_update = tr("%1 equipaggi in classifica \u00b7 aggiornato alle %2").arg(crews).arg(at);
    _set_footer(last_update, false);
}

void BoardWindow::show_no_event() {
    title->setText(QString());
    board->clear_all();
    last_update.clear();
    to_come->clear();
    results_label->clear();
    _set_footer(tr("Nessun evento aperto"), false);
}

void BoardWindow::show_failure(const QString &reason) {
    const QString failure = tr("Ranking non calcolabile: %1").arg(reason);
    _set_footer(last_update.isEmpty()
                    ? failure
                    : tr("%1 \u00b7 mostrata la classifica di prima (%2)").arg(failure, last_update),
                true);
}

void BoardWindow::_set_footer(const QString &text, bool failed) {
    footer->setText(text);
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
    const double scale = type_scale_for(s ? s->geometry().height() : height());
    board->set_type_scale(scale);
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
