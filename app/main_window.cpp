#include "app/main_window.h"

#include "app/confirm_dialog.h"
#include "app/data_files.h"
#include "app/dialogs.h"
#include "app/guide_window.h"
#include "app/header.h"
#include "live/live_server.h"
#include "model/corrections.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/trial_store.h"
#include "model/value_text.h"
#include "pages/board_window.h"
#include "pages/corrections_window.h"
#include "pages/crews_panel.h"
#include "pages/entries_window.h"
#include "pages/ranking_page.h"
#include "pages/scan_pane.h"
#include "pages/trial_page.h"
#include "style/app_style.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

MainWindow::MainWindow() {
    setWindowTitle(tr("VE Zuvuzid"));
    setObjectName(QStringLiteral("root"));

    document_ = new EventDocument(this);
    connect(document_, &EventDocument::changed, this, &MainWindow::_on_document_changed);
    connect(document_, &EventDocument::saved, this, &MainWindow::_on_document_saved);
    connect(document_, &EventDocument::save_failed, this, &MainWindow::_on_save_failed);
    connect(document_, &EventDocument::change_refused, this, &MainWindow::_on_change_refused);

    header = new Header(this);

    tabs = new QTabWidget(this);
    tabs->setTabPosition(QTabWidget::North);
    tabs->tabBar()->setExpanding(true);

    _build_criteria_page();

    page_scan = new ScanPane([this](const QString &text) { return on_scan(text); }, this);
    page_scan->set_finish_enabled(false);

    page_trial = new TrialPage(
        [this](const QString &team, bool only_setup) { on_trial_team_change(team, only_setup); },
        [this](int row_idx, int state, int points) { on_trial_row_update(row_idx, state, points); }, this);
    page_trial->set_team_queries([this](const QString &team) { return document_->is_team_completed(team); },
                                 [this](const QString &team) { _mark_team_completed(team); },
                                 [this] { return _confirm_trial_finish(); },
                                 [this](const QString &team) { return _confirm_trial_team(team); });

    page_ranking = new RankingPage(this);

    tabs->addTab(_scrollable(page_criteria), tr("CRITERIA"));
    tabs->addTab(_scrollable(page_scan), tr("SCAN"));
    tabs->addTab(_scrollable(page_trial), tr("TRIAL"));
    tabs->addTab(_scrollable(_build_ranking_tab()), tr("RANKING"));

    auto *board_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+B")), this);
    board_key->setContext(Qt::WindowShortcut);
    connect(board_key, &QShortcut::activated, this, &MainWindow::toggle_board_window);

    // The desktop's own keys (Ctrl+O, Ctrl+Q, F11, F1 on this system).
    const std::pair<QKeySequence::StandardKey, void (MainWindow::*)()> standard_keys[] = {
        {QKeySequence::Open, &MainWindow::open_db_dialog},
        {QKeySequence::Quit, &MainWindow::_quit},
        {QKeySequence::FullScreen, &MainWindow::toggle_full_screen},
        {QKeySequence::HelpContents, &MainWindow::show_guide},
    };
    for (const auto &[key, handler] : standard_keys) {
        QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
        // A desktop whose key scheme lacks one of these (Quit on Windows, full screen on some
        // others) still gets the usual key; F11 is full screen on every desktop.
        if (bindings.isEmpty() && key == QKeySequence::Quit)
            bindings << QKeySequence(QStringLiteral("Ctrl+Q"));
        if (bindings.isEmpty() && key == QKeySequence::HelpContents)
            bindings << QKeySequence(Qt::Key_F1);
        if (key == QKeySequence::FullScreen && !bindings.contains(QKeySequence(Qt::Key_F11)))
            bindings << QKeySequence(Qt::Key_F11);
        for (const QKeySequence &seq : bindings) {
            auto *shortcut = new QShortcut(seq, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, handler);
        }
    }

    auto *csv_key = new QShortcut(QKeySequence(QStringLiteral("Ctrl+E")), this);
    csv_key->setContext(Qt::WindowShortcut);
    connect(csv_key, &QShortcut::activated, this, &MainWindow::export_ranking_csv_dialog);

    auto *print = new QShortcut(QKeySequence(QStringLiteral("Ctrl+P")), this);
    print->setContext(Qt::WindowShortcut);
    connect(print, &QShortcut::activated, this, &MainWindow::print_ranking_pdf_dialog);

    tabs->setTabEnabled(TAB_SCAN, false);
    tabs->setTabEnabled(TAB_TRIAL, false);
    tabs->setTabEnabled(TAB_RANKING, false);

    connect(ok_btn, &QPushButton::clicked, this, &MainWindow::lock_criteria_and_open_scan);
    connect(page_scan, &ScanPane::finish_requested, this, [this] {
        if (_confirm_scan_finish())
            enable_trial_and_ranking();
    });
    connect(header, &Header::open_requested, this, &MainWindow::open_db_dialog);
    connect(header, &Header::about_requested, this, &MainWindow::show_about);
    connect(header, &Header::reopen_requested, this, [this] {
        const QStringList recent = recent_events();
        if (!recent.isEmpty())
            open_db_file(recent.front());
    });
    connect(header, &Header::open_recent_requested, this,
            [this](const QString &path) { open_db_file(path); });
    connect(header, &Header::board_toggle_requested, this, &MainWindow::toggle_board_window);
    connect(header, &Header::csv_requested, this, &MainWindow::export_ranking_csv_dialog);
    connect(header, &Header::corrections_requested, this, &MainWindow::show_corrections_window);
    connect(header, &Header::entries_requested, this, &MainWindow::show_entries_window);
    connect(page_scan->crews_panel(), &CrewsPanel::remove_requested, this, &MainWindow::remove_scan_of);
    connect(page_scan->crews_panel(), &CrewsPanel::add_requested, this, &MainWindow::add_late_crew_dialog);
    connect(page_scan->crews_panel(), &CrewsPanel::sheet_requested, this, &MainWindow::score_sheet_dialog);
    connect(page_trial, &TrialPage::reset_requested, this, &MainWindow::reset_trial_dialog);
    connect(page_trial, &TrialPage::finish_confirmed, this, &MainWindow::on_trial_finish);
    connect(page_ranking, &RankingPage::class_changed, this, &MainWindow::_refresh_board);
    connect(page_ranking, &RankingPage::class_pdf_requested, this,
            &MainWindow::print_class_results_pdf_dialog);

    save_notice = new QLabel(this);
    save_notice->setObjectName(QStringLiteral("saveNotice"));
    save_notice->setAccessibleName(tr("Salvataggio non riuscito"));
    save_notice->setWordWrap(true);
    save_notice->setFocusPolicy(Qt::NoFocus);
    save_notice->hide();

    done_notice = new QLabel(this);
    done_notice->setObjectName(QStringLiteral("doneNotice"));
    done_notice->setWordWrap(true);
    done_notice->setFocusPolicy(Qt::NoFocus);
    done_notice->hide();
    done_timer = new QTimer(this);
    done_timer->setObjectName(QStringLiteral("doneTimer"));
    done_timer->setSingleShot(true);
    done_timer->setInterval(DONE_NOTICE_MS);
    connect(done_timer, &QTimer::timeout, done_notice, &QWidget::hide);
    _build_serial_scanner();
    _build_standby();
    _build_live();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(header);
    lay->addWidget(save_notice);
    lay->addWidget(scanner_notice);
    lay->addWidget(standby_notice);
    lay->addWidget(done_notice);
    lay->addWidget(_hline());
    lay->addWidget(tabs);

    apply_styles();

    // Connected only now, so the selection of CRITERIA that came with the first addTab runs no
    // flow rule.
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::_on_tab_changed);
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::_keep_scan_focus);
    qApp->installEventFilter(this);

    _fill_recent_menu();
}

MainWindow::~MainWindow() {
    // The pages go after this body, and the focus moves as they go: no more focus keeping then.
    disconnect(qApp, &QApplication::focusChanged, this, &MainWindow::_keep_scan_focus);
    qApp->removeEventFilter(this);
}

// The pages are laid out for a big screen; on a smaller one (a 1366 x 768 laptop) a page that
// does not fit scrolls instead of pushing the window, and its buttons, off the screen.
QScrollArea *MainWindow::_scrollable(QWidget *page) {
    auto *area = new QScrollArea(this);
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // The scanner types into whatever has the focus: the area itself must never take it.
    area->setFocusPolicy(Qt::NoFocus);
    area->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    return area;
}

QWidget *MainWindow::_page_at(int idx) const {
    auto *area = qobject_cast<QScrollArea *>(tabs->widget(idx));
    return area ? area->widget() : nullptr;
}

QFrame *MainWindow::_hline() {
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color:#333;"));
    return line;
}

void MainWindow::apply_styles() {
    setStyleSheet(app_style_sheet());
}

void MainWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A dedicated big screen: whatever un-maximised the window is undone on the next turn.
    // Full screen (F11) is the one other state the operator may choose.
    if (event->type() == QEvent::WindowStateChange && !isMaximized() && !isFullScreen())
        QTimer::singleShot(0, this, &MainWindow::showMaximized);
    if (event->type() == QEvent::ActivationChange)
        _keep_scan_focus();
}

// The scanner types into whatever has the focus: while SCAN is the current tab that is the scan
// input, whatever a click, the Tab key, a closed dialog or a return to the window moved it to.
// Other windows (a dialog, the board window) keep their own focus.
void MainWindow::_keep_scan_focus() {
    if (!isActiveWindow() || _page_at(tabs->currentIndex()) != page_scan || !page_scan->takes_scans())
        return;
    QWidget *focus = QApplication::focusWidget();
    // The crews filter is the one other field the operator may click into; it passes a scanned
    // code on to the input.
    if (page_scan->holds_scanner_focus(focus) || (focus && focus->window() != this))
        return;
    page_scan->focus_scan_input();
}

bool MainWindow::_scan_is_open() const {
    const Json &db = document_->json();
    return event_is_open(db) && !scan_closed(db) && tabs->isTabEnabled(TAB_SCAN);
}

bool MainWindow::_stray_keys_go_to_scan() const {
    return _scan_is_open() && tabs->currentIndex() != TAB_SCAN;
}

bool MainWindow::_is_window_shortcut(const QKeyEvent *key) const {
    const QKeySequence pressed(key->keyCombination());
    for (const QShortcut *shortcut : findChildren<QShortcut *>(Qt::FindDirectChildrenOnly)) {
        if (shortcut->isEnabled() && shortcut->keys().contains(pressed))
            return true;
    }
    return false;
}

// A scanner types into whatever has the focus. With TRIAL on, creation lands on the TRIAL tab
// while the scan is open, and a crew's code typed there reached no input and was lost. Keys that
// no text field of this window takes are gathered instead; when their Return ends what a scanner
// typed, the line goes to the SCAN tab exactly as if it had been typed into the scan input. A
// person's keystrokes (a digit pressed on a button of TRIAL) are not a code and go nowhere.
// The corrections window and the board window are watched the same way, so a code scanned while
// one of them is in front is stored or refused in words, never dropped.
bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // A key reaches the window's QWindow first and its widget next: only the widget counts.
    auto *target = qobject_cast<QWidget *>(watched);
    if (!target)
        return false;
    QWidget *const from = target->window();
    const auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // A line edit claims keys such as Ctrl+E (end of line) before the window's shortcuts:
        // the window's keys work from every widget of it.
        if (from == this && _is_window_shortcut(key)) {
            event->ignore();
            return true;
        }
        return false;
    }
    bool gathers = false;
    if (from == this)
        gathers = _stray_keys_go_to_scan();
    else if (qobject_cast<BoardWindow *>(from) || qobject_cast<GuideWindow *>(from) ||
             qobject_cast<EntriesWindow *>(from))
        gathers = _scan_is_open(); // windows that only show: a code read meanwhile is scanned
    else
        // The corrections window refuses it there in words while no scan is open; a box or dialog
        // of this program would close on its Return, the code lost.
        gathers = (corrections_window && from == corrections_window) ||
                  (qobject_cast<QDialog *>(from) && !qobject_cast<ConfirmDialog *>(from));
    if (!gathers) {
        _stray_scan.clear();
        return false;
    }
    const auto *line_edit = qobject_cast<QLineEdit *>(target);
    if ((line_edit && !line_edit->isReadOnly()) || qobject_cast<QAbstractSpinBox *>(target))
        return false; // typing meant for a field
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false; // shortcuts keep working
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString line = _stray_scan.take_scanned_line();
        if (line.isEmpty())
            return false;
        if (auto *box = qobject_cast<QMessageBox *>(from)) {
            // The box stays up, and says so: nothing can be stored before it is read and closed.
            box->setInformativeText(tr("Un QR letto mentre questo messaggio è aperto NON è stato "
                                       "registrato: %1\nChiudi il messaggio, poi scansionalo di nuovo.")
                                        .arg(line));
            QApplication::beep();
            return true;
        }
        if (qobject_cast<QDialog *>(from)) {
            // Another dialog (a choice, a merge) stays up; the bar under the header says why the
            // code went nowhere, with the refusal's sound.
            _tell_code_refused(tr("Un QR letto mentre una finestra di dialogo è aperta NON è stato "
                                  "registrato: %1 \u2014 chiudi la finestra, poi scansionalo di nuovo.")
                                   .arg(line));
            return true;
        }
        _take_code_from(from, line);
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Space presses a focused button: a Space of its own stays the operator's.
    const bool inside_code = _stray_scan.gathering();
    _stray_scan.add(text);
    return from == this || text != QStringLiteral(" ") || inside_code;
}

void MainWindow::_take_code_from(QWidget *from, const QString &line) {
    if (_scan_is_open()) {
        tabs->setCurrentIndex(TAB_SCAN);
        page_scan->take_line(line);
        if (corrections_window && from == corrections_window)
            corrections_window->show_scan_outcome(page_scan->outcome_text(), page_scan->outcome_kind());
        return;
    }
    // Only the corrections window gathers while no scan is open: say there why nothing was stored.
    const QString why = !document_->is_open()
                            ? tr("NESSUN EVENTO APERTO \u2014 QR rifiutato: %1").arg(line)
                            : tr("SCAN chiuso \u2014 QR non registrato: %1. Un equipaggio arrivato in "
                                 "ritardo si aggiunge con \u00abAggiungi equipaggio\u2026\u00bb.")
                                  .arg(line);
    if (corrections_window)
        corrections_window->show_scan_outcome(why, QStringLiteral("rejected"));
    page_scan->sound_alert();
}

void MainWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    QTabBar *bar = tabs ? tabs->tabBar() : nullptr;
    if (!bar)
        return;
    const int w = tabs->width();
    const int n = std::max(1, tabs->count());
    const int tab_w = std::max(160, (w - 8 * (n - 1)) / n);
    bar->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(tab_w));
}

const EventDocument &MainWindow::document() const {
    return *document_;
}

void MainWindow::_on_document_changed(EventDocument::Change what, const QString &team) {
    _follow_change(what, team);
    // An opened file that holds no event leaves nothing of the last event's rankings in view.
    if (what == EventDocument::Change::whole && !document_->is_open())
        page_ranking->clear_all();
}

void MainWindow::_on_save_failed(const QString &reason) {
    save_notice->setText(tr("EVENTO NON SALVATO \u2014 %1. Le modifiche sono solo in memoria "
                            "finch\u00e9 un salvataggio riesce: non chiudere il programma.")
                             .arg(reason));
    save_notice->setAccessibleDescription(save_notice->text());
    save_notice->show();
    if (save_report == SaveReport::bar_and_box)
        Dialogs::warning(_question_parent(), tr("Salvataggio non riuscito"),
                         tr("L'evento non è stato salvato su disco.\n\n%1").arg(reason));
}

void MainWindow::_on_change_refused(const QString &reason) {
    _take_scan_count();
    _set_counter(team_count(document_->json()));
    // The team being scored shows its rows as memory holds them again.
    const QString team = team_key(page_trial->team_in_box());
    if (!team.isEmpty() && has_team_entry(document_->json(), team)) {
        const Json trial =
            document_->json().at("teams").at(team.toStdString()).value("trial", Json::object());
        if (trial.is_object() && !trial_completed_flag(trial)) {
            page_trial->init_rows_from_team(trial_states_of(trial), trial_points_of(trial));
            page_trial->load_team_points(trial_points_of(trial));
        }
    }
    _refresh_board_window();
    _refresh_correction_views();
    _refresh_entries_window();
    if (save_report == SaveReport::bar_and_box)
        Dialogs::warning(_question_parent(), tr("Evento troppo grande"), reason);
}

void MainWindow::_on_document_saved() {
    save_notice->hide();
    // The count shown is the count written: a scan or a scan correction that reached the file.
    if (document_->scan_count() != scan_count)
        _show_scan_count();
    _refresh_board_window();
    _show_changed_rows();
    _refresh_entries_window();
    // The RANKING tab rebuilds when it becomes current; a change saved while it is shown (a
    // correction from the corrections window, once every phase is closed) must not leave it stale.
    if (!opening && tabs->currentWidget() && tabs->currentIndex() == TAB_RANKING)
        _refresh_board();
}

// Closing now would lose what only memory holds: ask, with a question a scanner cannot answer.
void MainWindow::closeEvent(QCloseEvent *event) {
    const QString &save_failure = document_->save_failure();
    if (!save_failure.isEmpty() &&
        !Dialogs::confirm(this, tr("Evento non salvato"),
                          tr("%1.\n\nLe ultime modifiche non sono nel file: chiudendo ora "
                             "andranno perse.")
                              .arg(save_failure),
                          tr("CHIUDI SENZA SALVARE"))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::_show_done(const QString &text) {
    done_notice->setText(text);
    done_notice->show();
    done_timer->start();
}

void MainWindow::_set_counter(long long count) {
    header->show_scan_count(count);
}

bool MainWindow::_lock_event_file(const QString &path, std::unique_ptr<EventLock> &lock) {
    try {
        lock = document_->lock_for(path);
        return true;
    } catch (const LockError &e) {
        QString title;
        switch (e.reason()) {
        case LockError::Reason::held_elsewhere:
            title = tr("Evento in uso");
            break;
        case LockError::Reason::lock_file:
            title = tr("Evento non bloccabile");
            break;
        case LockError::Reason::several_names:
            title = tr("Evento con più nomi");
            break;
        }
        Dialogs::warning(this, title, e.message());
        return false;
    }
}

void MainWindow::toggle_full_screen() {
    if (isFullScreen())
        showMaximized();
    else
        showFullScreen();
}

void MainWindow::_quit() {
    close(); // through closeEvent, which asks when memory holds what the file lacks
}

void MainWindow::show_guide() {
    const QString guide =
        find_data_file(QCoreApplication::applicationDirPath(), QStringLiteral("doc/guide.md"));
    if (guide.isEmpty()) {
        Dialogs::warning(this, tr("Guida non trovata"),
                         tr("La guida (doc/guide.md) non è installata con il programma."));
        return;
    }
    // The guide's section on each tab, by the anchor of its heading.
    static const char *const tab_sections[] = {"1-create-the-event-criteria",
                                               "2-read-the-crews-qr-codes-scan", "3-score-the-trial-trial",
                                               "4-show-the-rankings-ranking"};
    const int tab = tabs->currentIndex();
    const QString section =
        tab >= 0 && tab < int(std::size(tab_sections)) ? QString::fromLatin1(tab_sections[tab]) : QString();
    auto *window = findChild<GuideWindow *>();
    if (!window)
        window = new GuideWindow(this);
    window->show_section(guide, section);
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::show_about() {
    Dialogs::about(this, tr("Informazioni su VE Zuvuzid"),
                   tr("VE Zuvuzid %1\n\nStazione di punteggio e classifica per raduni a squadre di un "
                      "giorno: legge i QR degli equipaggi, valuta il trial e mostra sei classifiche.")
                       .arg(QCoreApplication::applicationVersion().isEmpty()
                                ? QStringLiteral(VZ_VERSION)
                                : QCoreApplication::applicationVersion()));
}
