#include "model/clock.h"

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
