#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The process arguments after the program name, decoded as the system passed them; a leading
/// U+FEFF is part of the word like any other character.
QStringList command_line_words(int argc, char *argv[]);

/// Writes bytes to standard output unchanged (UTF-8 whatever the locale) and flushes. When that
/// fails (a full disk behind a redirection) it says so on standard error and returns false.
bool write_stdout(const QByteArray &bytes);

/// Writes line to standard error as UTF-8, followed by a line end. Its line breaks and other
/// control characters are written as escapes (\n, \u001b): a message quoting a stored key or a
/// META line stays one line and sends nothing to the terminal but text.
void write_stderr_line(const QString &line);

/// text with its line breaks and other control characters written as escapes, as
/// write_stderr_line() writes it: a line that quotes a stored key stays one line.
QString single_line(const QString &text);
