#include "app/dialogs.h"
#include "app/header.h"
#include "app/main_window.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/trial_store.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

void MainWindow::open_db_dialog() {
    QString start;
    if (!db_dir.isEmpty())
        start = db_dir;
    else if (!document_->path().isEmpty() && !QFileInfo(document_->path()).path().isEmpty())
        start = QFileInfo(document_->path()).path();
    else
        start = QDir::homePath();

    const QString path =
        Dialogs::open_file(this, tr("Apri database"), start, tr("VE Zuvuzid (%1)").arg(event_file_pattern()));
    if (path.isEmpty())
        return;
    open_db_file(path);
}

void MainWindow::open_db_file(const QString &path) {
    // The new event's lock first: a refusal leaves the open event, and its lock, as they are.
    std::unique_ptr<EventLock> lock;
    if (!_lock_event_file(path, lock))
        return;

    const bool ranking_was_current = tabs->currentIndex() == TAB_RANKING;
    // The tabs are set for the opened event here, and the RANKING tab with them: what follows the
    // opening's save leaves it alone.
    QScopedValueRollback<bool> still_opening(opening, true);
    EventDocument::Opened opened;
    try {
        opened = document_->open(path, std::move(lock));
    } catch (const DbReadError &e) {
        page_scan->show_note(tr("Errore apertura DB: ") + e.message());
        return;
    } catch (const DbTooLargeError &e) {
        Dialogs::warning(this, tr("Evento troppo grande"),
                         tr("%1.\n\nL'evento non è stato aperto.").arg(e.message()));
        return;
    }
    const Json &db = document_->json();

    _event_taken(path);
    // Nothing of the team being scored may reach the opened event.
    page_trial->end_team();
    trial_finished = trial_closed(db);
    db_dir = QFileInfo(path).absolutePath();
    header->show_event_title(event_title(db));
    if (!opened.notes.isEmpty())
        page_scan->show_note(opened.notes.join(QStringLiteral(" \u2014 ")));
    // A merge of keys like 7 and 007 that dropped a scan recounted scan_count.
    _take_scan_count();
    const bool closed = scan_closed(db);
    // The title is the file's now: nothing typed or scanned may change it.
    header->freeze_event_title();
    _set_counter(team_count(db));

    page_trial->show_completed_teams(completed_teams(db));

    const Criteria criteria = read_criteria(db);
    card_accuracy->set_on(criteria.accuracy.enabled);
    card_cap->set_on(criteria.cap.enabled);
    card_speed->set_on(criteria.speed.enabled);
    card_regularity->set_on(criteria.regularity.enabled);
    card_trial->set_on(criteria.trial.enabled);

    card_accuracy->set_control_value(criteria.accuracy.value);
    card_cap->set_control_value(criteria.cap.value);
    card_speed->set_control_value(criteria.speed.value);
    card_trial->set_control_value(criteria.trial.value);
    card_regularity->set_control_value(criteria.regularity.value);

    trial_n_spin->setValue(criteria.trial_n);
    trial_n_spin->setEnabled(false);
    page_trial->set_obstacle_count(trial_n_spin->value());

    const TrialSetup setup = read_trial_setup(db);
    page_trial->load_setup(setup.attempt_points, setup.obstacle_names);

    const QString date = shown_event_date(db);
    if (!date.isEmpty()) {
        header->show_event_date(date);
        header->freeze_event_date();
    }

    for (ToggleCard *card : {card_accuracy, card_cap, card_speed, card_regularity, card_trial})
        card->setEnabled(false);
    ok_btn->setEnabled(false);

    const bool trial = trial_on(db);
    tabs->setTabEnabled(TAB_CRITERIA, false);
    tabs->setTabEnabled(TAB_SCAN, !closed);
    tabs->setTabEnabled(TAB_TRIAL, trial && !trial_finished);
    tabs->setTabEnabled(TAB_RANKING, closed && (!trial || trial_finished));

    if (trial && !trial_finished)
        tabs->setCurrentIndex(TAB_TRIAL);
    else if (closed)
        tabs->setCurrentIndex(TAB_RANKING);
    else
        tabs->setCurrentIndex(TAB_SCAN);

    _enforce_flow_locks();

    // Staying on RANKING passes through no tab change; refresh so the board never shows the
    // columns of the event that was open before.
    if (ranking_was_current && tabs->currentIndex() == TAB_RANKING)
        _refresh_board();

    if (tabs->currentIndex() == TAB_SCAN) {
        page_scan->set_scanned_count(scan_count);
        QTimer::singleShot(0, page_scan, [page = page_scan] { page->focus_scan_input(); });
    }

    // The opening's save is told now that the window shows the event, as every save is.
    if (opened.unsaved)
        _on_save_failed(document_->save_failure());
    else if (opened.written)
        _on_document_saved();
    else
        _refresh_correction_views();
}

void MainWindow::_take_scan_count() {
    scan_count = document_->scan_count();
    page_scan->set_finish_enabled(scan_count > 0 && !scan_closed(document_->json()));
    scan_started = scan_count > 0;
}

namespace {
const QString RECENT_KEY = QStringLiteral("recent/events");
} // namespace

QStringList MainWindow::recent_events() const {
    const QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    QStringList out;
    for (const QString &path : s.value(RECENT_KEY).toStringList()) {
        if (QFileInfo(path).isFile())
            out << path;
    }
    return out;
}

void MainWindow::_event_taken(const QString &path) {
    const QString title = event_title(document_->json());
    setWindowTitle(title.isEmpty() ? tr("VE Zuvuzid") : tr("%1 \u2014 VE Zuvuzid").arg(title));
    setWindowFilePath(path);

    const QString full = QFileInfo(path).absoluteFilePath();
    QSettings s(QStringLiteral("VE_Zuvuzid"), QStringLiteral("App"));
    QStringList recent = s.value(RECENT_KEY).toStringList();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > RECENT_EVENTS_KEPT)
        recent.removeLast();
    s.setValue(RECENT_KEY, recent);
    _fill_recent_menu();
    _take_standby_folder(path);
}

// The button reopens the last event in one click; its menu holds the others.
void MainWindow::_fill_recent_menu() {
    const QStringList recent = recent_events();
    header->show_recent_events(
        recent, recent.isEmpty() ? tr("RECENTI") : tr("\u21bb %1").arg(QFileInfo(recent.front()).fileName()),
        recent.isEmpty() ? tr("Nessun evento recente") : QDir::toNativeSeparators(recent.front()));
}
