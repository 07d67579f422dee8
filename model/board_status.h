#pragma once

#include "model/event_json.h"

#include <QString>

/// What the hall's board says beside the rankings.
struct BoardStatus {
    QString at; ///< time of the update, "HH:MM:SS"
    int to_scan =
        -1; ///< crews of the entry list not scanned yet; -1 without a list or once the scan is closed
    int to_ride = -1; ///< scanned crews without a trial result; -1 without a trial or once it is closed
    /// The issued results' stamp and the protest time counted down on the clock
    /// (protest_countdown_text()); empty when none was issued.
    QString results;
};

/// The board's status of an event at the time at. Crews that did not start or retired are not
/// waited for.
BoardStatus board_status(const Json &db, const QString &at);
