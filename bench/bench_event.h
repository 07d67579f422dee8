#pragma once

// Events for the benchmarks, built as the program builds them: every criterion on, each crew's
// META line read by the META parser and stored as a scan, its trial rows stored one by one and
// the team closed. The last `unscored` crews are scanned but not scored, for OK TEAM.

#include "model/event_db.h"
#include "model/event_json.h"
#include "model/meta_line.h"
#include "model/trial_store.h"

#include <QString>
#include <QVector>

#include <cmath>
#include <string>
#include <vector>

inline Json bench_event(int crews, int unscored = 0) {
    Json db = Json::object();
    db["version"] = 1;
    db["event_title"] = "Benchmark rally";
    db["created_at"] = "2025-05-24T08:00:00";
    db["criteria_locked"] = true;
    db["criteria"]["accuracy"] = {{"enabled", true}, {"weight", 1.0}};
    db["criteria"]["cap"] = {{"enabled", true}, {"weight", 0.5}};
    db["criteria"]["speed"] = {{"enabled", true}, {"weight", 1.25}};
    db["criteria"]["regularity"] = {{"enabled", true}, {"avg_kmh", 42.5}};
    db["criteria"]["trial"] = {{"enabled", true}, {"weight", 0.75}, {"n", 9}};
    store_trial_setup(db, default_attempt_points(), default_obstacle_names());
    db["scan_count"] = 0;
    db["trial_closed"] = false;
    db["scan_rules"] = {{"allowed_date", "240525"}, {"locked", true}};
    db["teams"] = Json::object();

    const QVector<int> attempt_points = default_attempt_points();
    for (int i = 1; i <= crews; ++i) {
        const int late = (i * 37) % 400;
        const QString line = QStringLiteral("%1,240525,100000,10%2%3,%4,%5,0,%6,%7,125,300")
                                 .arg(i)
                                 .arg((1500 + late) / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg((1500 + late) % 60, 2, 10, QLatin1Char('0'))
                                 .arg((i * 53) % 300)
                                 .arg((i % 7) * 10)
                                 .arg((i * 11) % 60)
                                 .arg(i % 13);
        const QString key = team_key(QString::number(i));
        Json &entry = db["teams"][key.toStdString()];
        entry = Json::object();
        entry["meta"] = parse_meta_line(line);
        prepare_team_trial(entry, true);
        entry["scanned_at"] = "2025-05-24T10:30:00";
        if (i > crews - unscored)
            continue;
        for (int row = 0; row < 9; ++row) {
            const int attempt = (i + row) % 4; // 0: failed all three
            store_trial_row(db, key, row, attempt == 0 ? 2 : 1,
                            attempt == 0 ? 0 : attempt_points[std::min(attempt, 3) - 1]);
        }
        mark_trial_completed(db, key);
    }
    db["scan_count"] = crews;
    db["scan_closed"] = true; // every crew is in: scanning is over, the trial goes on
    return db;
}

/// A hostile file: crews empty team objects, nothing else ("1": {}, "2": {}, ...).
inline std::string bench_bare_teams(int crews) {
    std::string text = "{\"teams\": {";
    for (int i = 1; i <= crews; ++i) {
        text += '"' + std::to_string(i) + "\": {}";
        if (i < crews)
            text += ',';
    }
    return text + "}}";
}

/// How fast a row grows from 1 000 to 10 000 crews: t ~ n^exponent.
inline double growth_exponent(double at_1000, double at_10000) {
    return std::log10(at_10000 / at_1000);
}
