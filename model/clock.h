#pragma once

#include <QDateTime>

/// Local date and time to whole seconds, "YYYY-MM-DDTHH:MM:SS". Tests may fix the clock.
QString now_iso_seconds();

/// Makes now_iso_seconds() return this time until reset with an invalid QDateTime.
void set_fixed_clock(const QDateTime &fixed);
