#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The process arguments after the program name, decoded as the system passed them.
QStringList command_line_words(int argc, char *argv[]);

/// Writes bytes to standard output unchanged (UTF-8 whatever the locale) and flushes. When that
/// fails (a full disk behind a redirection) it says so on standard error and returns false.
bool write_stdout(const QByteArray &bytes);

/// Writes text to standard error as UTF-8, followed by a line end.
void write_stderr_line(const QString &line);

/// text with its line breaks and other control characters written as escapes (\n, \u001f), so
/// that a message quoting a stored key stays one line.
QString single_line(const QString &text);
