#pragma once

#include <QElapsedTimer>
#include <QObject>

class QTimer;

/// The time the board window turns its pages by: milliseconds since some start, and a signal
/// each time it may have moved on. Tests give the board a clock they move by hand.
class TurnClock : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint64 now_ms() const = 0;

signals:
    /// Time went on: the board checks whether a page is due and moves its progress bar.
    void ticked();
};

/// The steady clock of the system, ticking ten times a second.
class SystemTurnClock : public TurnClock {
    Q_OBJECT
public:
    explicit SystemTurnClock(QObject *parent = nullptr);
    qint64 now_ms() const override;

private:
    QElapsedTimer elapsed;
    QTimer *timer = nullptr;
};
