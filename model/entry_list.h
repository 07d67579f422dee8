#pragma once

#include "model/event_json.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The entry list: the crews known before the event, with their names, car and class, kept as the
// top-level `entries` array, one object per crew in the list's order. A crew is matched to its
// results by team key. The list changes no ranking; it names crews and groups them by class.

/// `status` of a crew that did not start, and of one that retired.
inline constexpr const char *STATUS_NOT_STARTED = "DNS";
inline constexpr const char *STATUS_RETIRED = "RIT";

/// One crew of the list. Empty texts are absent in the file.
struct Entry {
    QString team; ///< the team key
    QString driver;
    QString co_driver;
    QString car;
    QString crew_class; ///< stored as `class`
    QString status;     ///< empty, STATUS_NOT_STARTED or STATUS_RETIRED
};

/// The crews of the list by team key; where a file names a team twice, the first one counts.
using EntryIndex = QHash<QString, Entry>;

/// True when the event has an entry list (an `entries` array, even an empty one).
bool has_entry_list(const Json &db);

/// The crews of the list in its order (none without a list). The team is read through team_key(),
/// so a hand-written "007" is crew 7.
std::vector<Entry> stored_entries(const Json &db);

EntryIndex entry_index(const Json &db);

/// An entry as stored: `team`, then `driver`, `co_driver`, `car`, `class` and `status`, each only
/// when not empty.
Json entry_json(const Entry &entry);

/// The crew in words: "driver / co-driver", or the one of the two that is given.
QString crew_names(const Entry &entry);

/// The classes of the list, each once, in the order they first appear; crews without a class
/// belong to none.
QStringList entry_classes(const Json &db);

/// Sets a top-level member of the document. A member not there yet goes before `entries`, so that
/// the event's own members stay ahead of the list however late they are added.
void set_event_member(Json &db, const char *key, Json value);

/// How a person reads a crew wherever it is listed: "TEAM 12 · Mario Rossi / Luca Bianchi",
/// with " · DNS" or " · RIT" after a crew that did not start or retired. Without a list it is
/// "TEAM 12"; with one, a team not on it reads "TEAM 57 · non nell'elenco iscritti".
QString crew_label(const Json &db, const QString &team);
/// The same over an index already built (entry_index), for a whole list of crews at once.
/// has_list: the event has an entry list (has_entry_list).
QString crew_label(const EntryIndex &index, bool has_list, const QString &team);

/// True when the event has an entry list and team is not on it: a test card, a misprinted code.
bool team_off_list(const Json &db, const QString &team);

/// The crews of the list not scanned yet, in the list's order; crews that did not start or
/// retired are not waited for and are left out. Empty without a list.
std::vector<Entry> entries_to_scan(const Json &db);
