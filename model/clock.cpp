/*
 * Gives the wall clock and a steady millisecond counter, each replaceable by a fixed value kept in
 * a function-local static that the setters write and the readers check first.
 */
#include "model/clock.h"

#include <QElapsedTimer>

namespace {
QDateTime &fixed_clock() {
    static QDateTime fixed;
    return fixed;
}
} // namespace

QString now_iso_seconds() {
    const QDateTime now = fixed_clock().isValid() ? fixed_clock() : QDateTime::currentDateTime();
    return now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

void set_fixed_clock(const QDateTime &fixed) {
    fixed_clock() = fixed;
}

namespace {
qint64 &fixed_steady() {
    // Negative means not fixed, so 0 is a usable fixed time.
    static qint64 fixed = -1;
    return fixed;
}
} // namespace

qint64 steady_ms() {
    if (fixed_steady() >= 0)
        return fixed_steady();
    static QElapsedTimer since_start;
    if (!since_start.isValid())
        since_start.start();
    return since_start.elapsed();
}

void set_fixed_steady_ms(qint64 ms) {
    fixed_steady() = ms;
}
