#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The process arguments after the program name, decoded as the system passed them.
QStringList command_line_words(int argc, char *argv[]);

/// Writes bytes to standard output unchanged (UTF-8 whatever the locale) and flushes.
bool write_stdout(const QByteArray &bytes);

/// Writes text to standard error as UTF-8, followed by a line end.
void write_stderr_line(const QString &line);
