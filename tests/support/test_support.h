#pragma once

#include <QByteArray>
#include <QString>

/// Path of a file under tests/fixtures.
QString fixture_path(const QString &name);
/// The whole content of a file; an empty array when it cannot be read.
QByteArray read_file_bytes(const QString &path);
/// Writes bytes to path (creating it); returns false on failure.
bool write_file_bytes(const QString &path, const QByteArray &bytes);
