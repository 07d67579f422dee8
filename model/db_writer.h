#pragma once

#include "model/event_json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// The exact text of the event file for db (UTF-8, two-blank indent, native line ends, no final break).
QByteArray format_db(const Json &db);

/// Writes db to path through path + ".tmp" (see ReplacingFile) and a replace in one step, flushed
/// to the device; the file keeps its permission bits. Throws SaveError naming the file and the
/// reason; the old file then stays whole. A text longer than db_file_limit() is not written at all
/// (DbTooLargeError). The text's size in bytes goes to text_bytes, when given, before anything is
/// written.
void save_db_atomic(const Json &db, const QString &path, qint64 *text_bytes = nullptr);

/// The same save of text already laid out by format_db().
void save_db_text_atomic(QByteArrayView text, const QString &path);

/// The same value as one line of compact JSON, with the escaping and number forms of the file.
QByteArray format_json_compact(const Json &value);
