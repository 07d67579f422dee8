#pragma once

#include <QStringList>
#include <QVector>

/// The event's trial setup: the points for a pass at attempts 1 to 3 and the nine obstacle names.
struct TrialSetup {
    QVector<int> attempt_points; ///< three values
    QStringList obstacle_names;  ///< nine names, at most 9 characters each
};
