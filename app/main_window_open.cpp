#include "app/dialogs.h"
#include "app/header.h"
#include "app/main_window.h"
#include "model/db_migration.h"
#include "model/db_reader.h"
#include "model/event_db.h"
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
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

const Json &member_or_null(const Json &obj, const char *key) {
    static const Json null_value;
    if (!obj.is_object())
        return null_value;
    const auto it = obj.find(key);
    return it == obj.end() ? null_value : *it;
}

bool is_true(const Json &obj, const char *key) {
    const Json &v = member_or_null(obj, key);
    return v.is_boolean() && v.get<bool>();
}

// A stored number as an integer, fractions cut toward zero; fallback when absent or not a number.
long long as_integer(const Json &v, long long fallback) {
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::fabs(d) < 9.0e18)
            return static_cast<long long>(std::trunc(d));
    }
    return fallback;
}

double as_real(const Json &v, double fallback) {
    return v.is_number() ? v.get<double>() : fallback;
}

const Json &criterion(const Json &db, const char *name) {
    return member_or_null(member_or_null(db, "criteria"), name);
}

} // namespace

void MainWindow::open_db_dialog() {
    QString start;
    if (!db_dir.isEmpty())
        start = db_dir;
    else if (!db_path.isEmpty() && !QFileInfo(db_path).path().isEmpty())
        start = QFileInfo(db_path).path();
    else
        start = QDir::homePath();

    const QString path = Dialogs::open_file(this, QStringLiteral("Apri database"), start,
                                            QStringLiteral("VE Zuvuzid (*.vqr.json)"));
    if (path.isEmpty())
        return;
    // The new event's lock first: a refusal leaves the open event, and its lock, as they are.
    std::unique_ptr<EventLock> lock;
    if (!_lock_event_file(path, lock))
        return;

    Json opened;
    try {
        opened = read_db_file(path);
    } catch (const DbReadError &e) {
        page_scan->meta_box->setText(QStringLiteral("Errore apertura DB: ") + e.message());
        return;
    }

    const bool ranking_was_current = tabs->currentIndex() == 3;

    db = std::move(opened);
    _hold_lock(std::move(lock));
    // Nothing of the team being scored may reach the opened event.
    page_trial->end_team();
    trial_finished = is_true(db, "trial_closed");
    db_path = path;
    db_dir = QFileInfo(path).absolutePath();
    scan_count = as_integer(member_or_null(db, "scan_count"), 0);
    const bool scan_closed = is_true(db, "scan_closed");
    page_scan->finish_btn->setEnabled(scan_count > 0 && !scan_closed);
    scan_started = scan_count > 0;

    const Json &title = member_or_null(db, "event_title");
    header->event_title->setText(title.is_string() ? QString::fromStdString(title.get<std::string>())
                                                   : QString());
    _set_counter(scan_count);

    if (!_migrate_db())
        return;

    const QStringList completed = completed_teams(db);
    page_trial->set_scanned_teams(completed);
    page_trial->mark_completed(completed);

    card_accuracy->button->setChecked(is_true(criterion(db, "accuracy"), "enabled"));
    card_cap->button->setChecked(is_true(criterion(db, "cap"), "enabled"));
    card_speed->button->setChecked(is_true(criterion(db, "speed"), "enabled"));
    card_regularity->button->setChecked(is_true(criterion(db, "regularity"), "enabled"));
    card_trial->button->setChecked(is_true(criterion(db, "trial"), "enabled"));

    card_accuracy->set_control_value(as_real(member_or_null(criterion(db, "accuracy"), "weight"), 1.0));
    card_cap->set_control_value(as_real(member_or_null(criterion(db, "cap"), "weight"), 1.0));
    card_speed->set_control_value(as_real(member_or_null(criterion(db, "speed"), "weight"), 1.0));
    card_trial->set_control_value(as_real(member_or_null(criterion(db, "trial"), "weight"), 1.0));
    card_regularity->set_control_value(as_real(member_or_null(criterion(db, "regularity"), "avg_kmh"), 0.0));

    const long long n = as_integer(member_or_null(criterion(db, "trial"), "n"), 9);
    trial_n_spin->setValue(
        static_cast<int>(std::clamp<long long>(n, trial_n_spin->minimum(), trial_n_spin->maximum())));
    trial_n_spin->setEnabled(false);
    page_trial->n_obst = trial_n_spin->value();

    // A file without a trial setup shows the defaults. The reader lets only integer points and
    // text names through, so the conversions below meet nothing else.
    QVector<int> points = default_attempt_points();
    QStringList names = default_obstacle_names();
    const Json &setup = member_or_null(db, "trial_setup");
    const Json &stored_points = member_or_null(setup, "attempt_points");
    if (stored_points.is_array()) {
        points.clear();
        for (const Json &p : stored_points)
            points << static_cast<int>(std::clamp<long long>(as_integer(p, 0), -1000000, 1000000));
    }
    const Json &stored_names = member_or_null(setup, "obstacle_names");
    if (stored_names.is_array()) {
        names.clear();
        for (const Json &name : stored_names)
            names << (name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    }
    page_trial->load_setup(points, names);

    const Json &allowed = member_or_null(member_or_null(db, "scan_rules"), "allowed_date");
    const QString allowed_date =
        allowed.is_string() ? QString::fromStdString(allowed.get<std::string>()) : QString();
    if (allowed_date.size() == 6) {
        header->event_date->setText(allowed_date.left(2) + QLatin1Char('/') + allowed_date.mid(2, 2) +
                                    QLatin1Char('/') + allowed_date.mid(4, 2));
        Header::freeze(header->event_date);
    }

    for (ToggleCard *card : {card_accuracy, card_cap, card_speed, card_regularity, card_trial})
        card->setEnabled(false);
    ok_btn->setEnabled(false);

    const bool trial_on = is_true(criterion(db, "trial"), "enabled");
    tabs->setTabEnabled(0, false);
    tabs->setTabEnabled(1, !scan_closed);
    tabs->setTabEnabled(2, trial_on && !trial_finished);
    tabs->setTabEnabled(3, scan_closed && (!trial_on || trial_finished));

    if (trial_on && !trial_finished)
        tabs->setCurrentIndex(2);
    else if (scan_closed)
        tabs->setCurrentIndex(3);
    else
        tabs->setCurrentIndex(1);

    _enforce_flow_locks();

    // Staying on RANKING passes through no tab change; refresh so the board never shows the
    // columns of the event that was open before.
    if (ranking_was_current && tabs->currentIndex() == 3)
        _refresh_board();

    if (tabs->currentIndex() == 1) {
        page_scan->set_scanned_count(scan_count);
        QTimer::singleShot(0, page_scan->scan_input, [input = page_scan->scan_input] { input->setFocus(); });
    }
}

bool MainWindow::_migrate_db() {
    const MigrationResult result = migrate_db(db);
    if (!result.applied)
        return true;
    if (!result.notes.isEmpty())
        page_scan->meta_box->setText(result.notes.join(QStringLiteral(" — ")));
    return _save_db();
}
