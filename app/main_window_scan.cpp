#include "app/main_window.h"

#include "model/clock.h"
#include "model/event_db.h"
#include "model/meta_line.h"
#include "model/model_error.h"
#include "model/number_conv.h"
#include "pages/scan_pane.h"

#include <QLineEdit>

namespace {

QString text_at(const Json &obj, const char *key) {
    if (!obj.is_object())
        return {};
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

bool is_scanned(const Json &entry) {
    return !text_at(entry, "scanned_at").isEmpty();
}

} // namespace

bool MainWindow::on_scan(const QString &meta_text) {
    // An empty document opened from a file holds no event: the scan must not vanish unseen.
    if (!event_is_open(db)) {
        page_scan->meta_box->setText(QStringLiteral("NESSUN EVENTO APERTO \u2014 QR rifiutato"));
        return true;
    }

    Json rec;
    try {
        rec = parse_meta_line(meta_text);
    } catch (const MetaError &e) {
        page_scan->meta_box->setText(QStringLiteral("ERRORE: %1").arg(e.message()));
        return true;
    }

    // Plain text comparison: the date is never parsed, and no rule means every date is accepted.
    const QString allowed = text_at(db.value("scan_rules", Json::object()), "allowed_date");
    const QString rec_date = text_at(rec, "data");
    if (!allowed.isEmpty() && !rec_date.isEmpty() && rec_date != allowed) {
        page_scan->meta_box->setText(
            QStringLiteral("DATA NON VALIDA (%1 \u2260 %2) \u2014 QR rifiutato").arg(rec_date, allowed));
        return true;
    }

    const QString key = team_key(trim_white_space(text_at(rec, "team")).toString());
    if (!db.contains("teams") || !db["teams"].is_object())
        db["teams"] = Json::object();
    Json &teams = db["teams"];
    const std::string k = key.toStdString();
    if (teams.contains(k) && is_scanned(teams[k])) {
        page_scan->meta_box->setText(QStringLiteral("TEAM %1 già scansionato").arg(key));
        return true;
    }

    Json &entry = teams[k]; // a new team goes last; a team met on the TRIAL tab keeps its place
    if (!entry.is_object())
        entry = Json::object();
    entry["meta"] = rec;
    prepare_team_trial(entry, true);
    entry["scanned_at"] = now_iso_seconds().toStdString();

    long long scanned = 0;
    for (const auto &item : teams.items())
        scanned += is_scanned(item.value()) ? 1 : 0;
    db["scan_count"] = scanned;

    // No box while scanning: the scanner's next Return would close it and its code would be lost.
    if (!_save_db(SaveReport::bar_only)) {
        page_scan->meta_box->setText(
            QStringLiteral("ERRORE: QR non salvato su disco \u2014 %1").arg(save_failure));
        return false;
    }

    scan_count = db["scan_count"].get<long long>();
    page_scan->set_scanned_count(scan_count);
    _set_counter(scan_count);
    scan_started = true;

    _enforce_flow_locks();
    return true;
}
