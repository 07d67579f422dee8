#pragma once

#include "model/event_json.h"

#include <QByteArrayView>
#include <QString>

// The standby copy: after every save that succeeds, the same bytes go to a second folder chosen for
// the event (a USB stick, a shared folder), through the same safe replacement as the event file.
// A copy that cannot be written never undoes or blocks the main save: the next save tries again.

/// How one standby copy went.
struct StandbyCopyResult {
    bool written = false;
    QString path;   ///< the copy's file: the event file's name in the standby folder
    QString reason; ///< the system's reason when not written
};

/// The copy's file for an event file: its name in folder.
QString standby_copy_path(const QString &event_path, const QString &folder);

/// Writes bytes, the event file as its save just wrote it, as the standby copy in folder. Never
/// touches the event file itself: a folder that holds it is refused. A copy that another running
/// copy of the program has open (its lock beside it) is refused with that holder, so that an event
/// continued on the spare computer is never overwritten. Every other failure returns the system's
/// reason; the previous copy then stays whole.
StandbyCopyResult write_standby_copy(QByteArrayView bytes, const QString &event_path, const QString &folder);

/// The save of an event followed by its standby copy when folder is not empty: save_db_atomic()
/// throws SaveError as always (and no copy is tried); the copy's outcome is returned (written false
/// with an empty reason when there is no folder).
StandbyCopyResult save_db_with_standby(const Json &db, const QString &path, const QString &folder);

/// The standby folder remembered for an event file in the program's settings; empty when none.
QString standby_folder(const QString &event_path);

/// Remembers folder as the event file's standby folder; an empty folder forgets it.
void set_standby_folder(const QString &event_path, const QString &folder);
