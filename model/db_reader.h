#pragma once

#include "model/event_json.h"

#include <QString>

/// Reads an event database file: UTF-8 JSON without a byte-order mark, nested no deeper than an
/// event file can be, whose members have the types an event file gives them.
/// Throws DbReadError with a message that says what is wrong and where.
Json read_db_file(const QString &path);

/// The same checks on text already in memory (what read_db_file does after reading the bytes).
Json parse_db_text(const QByteArray &bytes);

/// The largest event file read_db_file() takes, in bytes.
qint64 max_db_file_bytes();
