#include "app/dialogs.h"
#include "app/header.h"
#include "app/main_window.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/db_writer.h"
#include "model/event_db.h"
#include "model/event_document.h"
#include "model/event_lock.h"
#include "model/model_error.h"
#include "model/trial_store.h"
#include "pages/scan_pane.h"
#include "pages/toggle_card.h"
#include "pages/trial_page.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

void MainWindow::open_db_dialog() {
    QString start;
    if (!db_dir.isEmpty())
        start = db_dir;
    else if (!db_path.isEmpty() && !QFileInfo(db_path).path().isEmpty())
        start = QFileInfo(db_path).path();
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

    Json opened;
    try {
        opened = read_db_file(path);
    } catch (const DbReadError &e) {
        page_scan->meta_box->setText(tr("Errore apertura DB: ") + e.message());
        return;
    }

    // Normalised and saved before the window takes the event: a document that would be written
    // past the reader's limit is refused with the open event kept. Any other failed save is told
    // once the window shows the event, as every failed save is; memory holds the normalised event.
    const MigrationResult migration = migrate_db(opened);
    QString save_failure_now;
    qint64 text_bytes = -1;
    if (migration.applied) {
        try {
            save_db_atomic(opened, path, &text_bytes);
        } catch (const DbTooLargeError &e) {
            Dialogs::warning(this, tr("Evento troppo grande"),
                             tr("%1.\n\nL'evento non è stato aperto.").arg(e.message()));
            return;
        } catch (const SaveError &e) {
            save_failure_now = e.message();
        }
    }

    const bool ranking_was_current = tabs->currentIndex() == TAB_RANKING;

    db = std::move(opened);
    _event_taken(path);
    _hold_lock(std::move(lock));
    // Nothing of the team being scored may reach the opened event.
    page_trial->end_team();
    trial_finished = trial_closed(db);
    db_path = path;
    db_dir = QFileInfo(path).absolutePath();
    header->event_title->setText(event_title(db));
    if (!migration.notes.isEmpty())
        page_scan->meta_box->setText(migration.notes.join(QStringLiteral(" \u2014 ")));
    // A merge of keys like 7 and 007 that dropped a scan recounted scan_count.
    _take_scan_count();
    const bool closed = scan_closed(db);
    // The title is the file's now: nothing typed or scanned may change it.
    Header::freeze(header->event_title);
    _set_counter(team_count(db));

    page_trial->set_teams_to_ride(scanned_teams_without_trial_result(db));
    const QStringList completed = completed_teams(db);
    page_trial->set_scanned_teams(completed);
    page_trial->mark_completed(completed);

    const Criteria criteria = read_criteria(db);
    card_accuracy->button->setChecked(criteria.accuracy.enabled);
    card_cap->button->setChecked(criteria.cap.enabled);
    card_speed->button->setChecked(criteria.speed.enabled);
    card_regularity->button->setChecked(criteria.regularity.enabled);
    card_trial->button->setChecked(criteria.trial.enabled);

    card_accuracy->set_control_value(criteria.accuracy.value);
    card_cap->set_control_value(criteria.cap.value);
    card_speed->set_control_value(criteria.speed.value);
    card_trial->set_control_value(criteria.trial.value);
    card_regularity->set_control_value(criteria.regularity.value);

    trial_n_spin->setValue(criteria.trial_n);
    trial_n_spin->setEnabled(false);
    page_trial->n_obst = trial_n_spin->value();

    const TrialSetup setup = read_trial_setup(db);
    page_trial->load_setup(setup.attempt_points, setup.obstacle_names);

    const QString date = shown_event_date(db);
    if (!date.isEmpty()) {
        header->event_date->setText(date);
        Header::freeze(header->event_date);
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
        QTimer::singleShot(0, page_scan->scan_input, [input = page_scan->scan_input] { input->setFocus(); });
    }

    page_trial->set_teams_to_ride(scanned_teams_without_trial_result(db));
    if (migration.applied)
        _show_save_result(save_failure_now, SaveReport::bar_and_box, text_bytes);
    else {
        _db_before_change.reset();
        _refresh_correction_views();
    }
}

void MainWindow::_take_scan_count() {
    scan_count = stored_scan_count(db);
    page_scan->finish_btn->setEnabled(scan_count > 0 && !scan_closed(db));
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
    const QString title = event_title(db);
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
}

// The button reopens the last event in one click; its menu holds the others.
void MainWindow::_fill_recent_menu() {
    const QStringList recent = recent_events();
    QToolButton *button = header->recent_btn;
    button->setEnabled(!recent.isEmpty());
    header->show_recent_text(recent.isEmpty() ? tr("RECENTI")
                                              : tr("\u21bb %1").arg(QFileInfo(recent.front()).fileName()));
    button->setToolTip(recent.isEmpty() ? tr("Nessun evento recente")
                                        : QDir::toNativeSeparators(recent.front()));
    QMenu *menu = button->menu();
    menu->clear();
    for (const QString &path : recent) {
        QAction *action = menu->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { open_db_file(path); });
    }
}
