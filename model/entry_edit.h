#pragma once

#include "model/entry_list.h"
#include "model/event_json.h"

#include <QString>

// Changes of the entry list made one crew at a time in the window. Once the event is under way
// (a crew scanned or entered, or the scan closed) each change also goes on the record of
// corrections, with the crew as it was, so the jury can read what the list said before.

/// The `action` of each change of the list on the record of corrections.
inline constexpr const char *ENTRY_ADDED = "entry_added";
inline constexpr const char *ENTRY_CHANGED = "entry_changed";
inline constexpr const char *ENTRY_REMOVED = "entry_removed";
inline constexpr const char *ENTRY_STATUS = "entry_status";
inline constexpr const char *ENTRIES_IMPORTED = "entries_imported";

/// True once a crew was scanned or entered on TRIAL, or the scan closed: from then on a change
/// of the list is a correction of the event and is recorded.
bool event_under_way(const Json &db);

/// Why entry (its team as typed) cannot be on the list in place of the crew replaced (empty when
/// a crew is added): a number missing or not made of digits, a number already on the list, a
/// text too long, a list already full. Empty when it can. The team is read through team_key().
QString entry_refusal(const Json &db, const Entry &entry, const QString &replaced = QString());

/// Appends entry (its team as typed) to the end of the list, made when absent. False, with db
/// unchanged, when entry_refusal() refuses it.
bool add_entry(Json &db, Entry entry);
/// Replaces the crew of team key with entry (which may carry another number), in its place in
/// the list; its status stays unless entry sets one. False, with db unchanged, when team is not
/// on the list, entry_refusal() refuses it or nothing would change.
bool change_entry(Json &db, const QString &team, Entry entry);
/// Removes the crew of team key from the list (its scans and scores stay). False when it is not
/// on the list.
bool remove_entry(Json &db, const QString &team);
/// Sets the `status` of the crew of team key: STATUS_NOT_STARTED, STATUS_RETIRED, or empty to
/// clear it. False, with db unchanged, when it is not on the list, the status is none of these,
/// or it is already so.
bool set_entry_status(Json &db, const QString &team, const QString &status);
/// Records an import of the list once the event is under way: replaced holds the list before a
/// replace, nothing for an add.
void record_entries_import(Json &db, const Json &list_before, bool replaced);
