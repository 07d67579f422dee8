#include "pages/turn_clock.h"

#include <QTimer>

namespace {
/// Often enough for a progress bar that moves smoothly from the back of a hall.
constexpr int TICK_MS = 100;
} // namespace

SystemTurnClock::SystemTurnClock(QObject *parent)
    : TurnClock(parent)
    , timer(new QTimer(this)) {
    elapsed.start();
    timer->setInterval(TICK_MS);
    connect(timer, &QTimer::timeout, this, &TurnClock::ticked);
    timer->start();
}

qint64 SystemTurnClock::now_ms() const {
    return elapsed.elapsed();
}
