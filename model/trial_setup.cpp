/*
 * Supplies the trial's default points, penalties and obstacle names, and works out an obstacle
 * row's points.
 */
#include "model/trial_setup.h"

QVector<int> default_attempt_points() {
    return {100, 60, 20};
}

TrialPenalties default_trial_penalties() {
    return TrialPenalties{};
}

QString default_obstacle_name(int n) {
    return QStringLiteral("%1 Obst.").arg(n);
}

QStringList default_obstacle_names() {
    QStringList names;
    for (int n = 1; n <= MAX_OBSTACLES; ++n)
        names << default_obstacle_name(n);
    return names;
}

// A pass worth 60 with 2 knock-downs and 1 reverse gives 60 - (2 * 1 + 1 * 3) = 55 at the default
// penalties.
int obstacle_row_points(int pass_points, int knock_downs, int reverses, const TrialPenalties &penalties) {
    return pass_points - (knock_downs * penalties.knock_down + reverses * penalties.reverse);
}
