#pragma once

#include <QString>

/// `entries EVENT CSV [--replace]`: imports an entry list into an event file while holding the
/// event's lock, and saves it as the window does. Every problem of the list goes to standard
/// error, one a line; with an error nothing is stored. Adds to the list unless replace is set.
/// Returns the exit status: 0 when the list was stored, 1 when nothing was.
int run_entries_command(const QString &event_path, const QString &csv_path, bool replace);
