#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/// How one run of the command-line tool ended.
struct CliRun {
    int code = -1; ///< the exit code; -1 when the tool crashed or did not finish in time
    QByteArray out;
    QByteArray err;
};

/// This process's environment with the locale fixed to locale (LC_ALL and LANG).
QProcessEnvironment cli_environment(const QString &locale = QStringLiteral("C.UTF-8"));

/// Runs the built command-line tool with args in env and waits for it (at most a minute).
/// Its standard output goes to stdout_file instead when one is given; file_size_limit, when not
/// negative, is the tool's limit on the size of the files it writes (as ulimit -f sets it), in bytes.
CliRun run_cli(const QStringList &args, const QProcessEnvironment &env = cli_environment(),
               const QString &stdout_file = QString(), qint64 file_size_limit = -1);
