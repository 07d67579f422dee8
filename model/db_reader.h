#pragma once

#include "model/event_json.h"

#include <QString>

/// Reads an event database file: UTF-8 JSON without a byte-order mark, nested no deeper than an
/// event file can be, whose members have the types an event file gives them.
/// Throws DbReadError with a message that says what is wrong and where.
Json read_db_file(const QString &path);

/// The same checks on text already in memory (what read_db_file does after reading the bytes).
Json parse_db_text(const QByteArray &bytes);

/// The largest event file the reader takes, in bytes. Every save holds to it too, so that what the
/// program writes it always reads back.
qint64 db_file_limit();

/// The limit as the operator reads it ("128 MiB").
QString db_file_limit_text();

/// A smaller limit for tests, which cannot write files of the real size quickly; 0 restores it.
void set_db_file_limit_for_tests(qint64 bytes);
