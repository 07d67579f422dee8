#pragma once

#include <QDateTime>

/// Local date and time to whole seconds, "YYYY-MM-DDTHH:MM:SS". Tests may fix the clock.
QString now_iso_seconds();

/// Makes now_iso_seconds() return this time until reset with an invalid QDateTime.
void set_fixed_clock(const QDateTime &fixed);

/// Milliseconds of a steady clock, for telling a scanner's typing from a person's. Tests may fix it.
qint64 steady_ms();

/// Makes steady_ms() return ms until reset with a negative value.
void set_fixed_steady_ms(qint64 ms);
