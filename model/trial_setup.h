#pragma once

#include <QStringList>
#include <QVector>

/// The number of obstacle rows, and so the largest obstacle count of an event.
constexpr int MAX_OBSTACLES = 9;
/// The obstacle count of an event that sets none, and of the TRIAL page before an event is open.
constexpr int DEFAULT_OBSTACLE_COUNT = MAX_OBSTACLES;

/// The event's trial setup: the points for a pass at attempts 1 to 3 and the nine obstacle names.
struct TrialSetup {
    QVector<int> attempt_points; ///< three values
    QStringList obstacle_names;  ///< nine names, at most 9 characters each
};

/// The points taken off a row for each knock-down and each reverse.
struct TrialPenalties {
    int knock_down = 1;
    int reverse = 3;
};

/// Points for a pass at attempts 1 to 3 until the operator sets others: 100, 60, 20.
QVector<int> default_attempt_points();
/// The penalties until the operator sets others: 1 per knock-down, 3 per reverse.
TrialPenalties default_trial_penalties();
/// The name of obstacle n (1 to 9) until the operator renames it: "{n} Obst.".
QString default_obstacle_name(int n);
/// The nine default names in row order.
QStringList default_obstacle_names();

/// A row's points: the attempt points of its pass (0 without one) less the penalties of its
/// knock-downs and reverses; negative when the penalties outweigh the pass.
int obstacle_row_points(int pass_points, int knock_downs, int reverses, const TrialPenalties &penalties);
