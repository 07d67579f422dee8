#pragma once

#include <QLockFile>
#include <QString>

/// Keeps an event file to one running copy of the program: while it lives it holds the lock file
/// beside the event (`<file>.lock`) that every copy takes before it writes the event.
class EventLock {
public:
    /// Takes the lock of event_path at once, without waiting. A lock left by a copy that is no
    /// longer running (a crash) is taken over. Throws LockError naming the holder (host, process,
    /// program) when another running copy holds the event, or the reason when no lock can be made.
    explicit EventLock(const QString &event_path);
    EventLock(const EventLock &) = delete;
    EventLock &operator=(const EventLock &) = delete;

    /// True when event_path is the file this lock is for, by whatever name it is reached.
    bool covers(const QString &event_path) const;

    /// The lock file of an event file: beside the file itself (links resolved), named `<file>.lock`.
    static QString lock_path_for(const QString &event_path);

private:
    QString m_event;
    QLockFile m_file;
};
