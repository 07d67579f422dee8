#include "pages/board_window.h"

#include "pages/fitted_label.h"
#include "pages/ranking_page.h"
#include "style/app_style.h"
#include "style/repolish.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
/// Lines of a projected picture that the board's full-size team text (24 pt, 32 px) is made
/// for: at this height it is 1/24 of the screen, legible from the back of a hall.
constexpr int LEGIBLE_SCREEN_LINES = 768;
} // namespace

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
    // Refreshed after every save: a paging column must not fall back to its first page each time.
    board->fill_keeps_page = true;
    // Nothing here is typed into or picked: a focused list or a clicked row would be marked for
    // the whole hall.
    for (QListWidget *list : std::as_const(board->cols)) {
        list->setFocusPolicy(Qt::NoFocus);
        list->setSelectionMode(QAbstractItemView::NoSelection);
    }

    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("boardFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setProperty("failed", false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 12, 0, 8);
    lay->setSpacing(0);
    lay->addWidget(title);
    lay->addWidget(board, 1);
    lay->addWidget(footer);

    auto *full = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(full, &QShortcut::activated, this, &BoardWindow::_toggle_full_screen);
    auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(leave, &QShortcut::activated, this, [this] {
        if (isFullScreen())
            showNormal();
    });
    show_no_event();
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
    title->setText(event_title);
    std::size_t crews = 0;
    for (const RankingColumn &col : columns) {
        board->set_column(col.title, col.rows);
        crews = std::max(crews, col.rows.size());
    }
    last_update = tr("%1 equipaggi in classifica \u00b7 aggiornato alle %2").arg(crews).arg(at);
    _set_footer(last_update, false);
}

void BoardWindow::show_no_event() {
    title->setText(QString());
    board->clear_all();
    last_update.clear();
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
